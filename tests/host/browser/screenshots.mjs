// Takes screenshots of the sample surveys on a desktop and on a phone, to look at after a change of their design.
//
//     VELTO_HOST=build/release/bin/velto-host VELTO_SURVEYS=examples/surveys node screenshots.mjs FOLDER
//
// It writes one PNG for each page and size into FOLDER.

import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { sizes, walks } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

const folder = process.argv[2] ?? 'screenshots';
mkdirSync(folder, { recursive: true });
const host = await Host.start();
const browser = await launchBrowser();
try {
    for (const [survey, steps] of Object.entries(walks)) {
        for (const [size, options] of Object.entries(sizes)) {
            const context = await browser.newContext(options);
            const page = await context.newPage();
            await page.goto(host.startAddress(survey));
            for (const [name, step] of steps) {
                await step(page);
                const file = path.join(folder, `${survey}-${size}-${name}.png`);
                await page.screenshot({ path: file, fullPage: true });
                console.log(file);
            }
            await context.close();
        }
    }
} finally {
    await browser.close();
    await host.stop();
}
