// Takes screenshots of the sample surveys on a desktop and on a phone, to look at after a change of their design.
//
//     VELTO_HOST=build/release/bin/velto-host VELTO_SURVEYS=examples/surveys node screenshots.mjs FOLDER
//
// It writes one PNG for each page and size into FOLDER.

import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { Host, launchBrowser } from './velto_host.mjs';

const sizes = {
    desktop: { viewport: { width: 1280, height: 860 } },
    phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

async function next(page) {
    await Promise.all([page.waitForNavigation(), page.click('.button.next')]);
}

/** Each step leaves the page to photograph under its name. */
const walks = {
    coffee: [
        ['drink', async (page) => page.waitForSelector('input[name="U1"]')],
        ['moments', async (page) => {
            await page.check('input[name="U1"][value="1"]');
            await next(page);
        }],
        ['cups', async (page) => {
            await page.check('input[name="M3 5"]');
            await page.check('input[name="M3 7"]');
            await next(page);
            await page.fill('input[name="C4"]', '3');
            await page.locator('input[name="C4"]').blur();
            await page.check('input[name="U5"][value="11"]');
            await page.waitForFunction(() => document.querySelector('.velto-live4_1').textContent.includes('21'));
        }],
        ['error', async (page) => {
            await page.fill('input[name="C6"]', '400');
            await next(page);
        }],
        ['matters', async (page) => {
            await page.fill('input[name="C6"]', '40');
            await next(page);
            await page.check('input[name="chkM7 15"]');
            await page.check('input[name="chkM7 13"]');
        }],
        ['grid', async (page) => {
            await next(page);
            await page.fill('input[name="D8"]', '01/09/2010');
            await next(page);
            for (const brand of [18, 19, 20])
                await page.check(`input[name="M9 ${brand}"]`);
            await next(page);
            await page.check('input[name="U11"][value="23"]');
        }],
        ['final', async (page) => {
            await page.check('input[name="U13"][value="24"]');
            await page.check('input[name="U15"][value="25"]');
            await next(page);
            await page.fill('textarea[name="S18"]', 'Strong, and no sugar.');
            await next(page);
        }],
    ],
    'coffee-pages': [
        ['drink', async (page) => page.waitForSelector('input[name="U0"]')],
        ['error', async (page) => {
            await page.check('input[name="U0"][value="1"]');
            await page.fill('input[name="C1"]', '30');
            await next(page);
        }],
        ['moments', async (page) => {
            await page.fill('input[name="C1"]', '3');
            await next(page);
            await page.check('input[name="M2 5"]');
        }],
        ['final', async (page) => {
            await next(page);
            await page.fill('textarea[name="S3"]', 'Strong, and no sugar.');
            await next(page);
        }],
    ],
};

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
