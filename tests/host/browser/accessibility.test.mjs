// Pages in Chromium, on a desktop and on a phone, pass axe-core with no critical or serious fault.
//
// Run by CTest, which names the host program in VELTO_HOST and the surveys folder in VELTO_SURVEYS.

import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { sizes, walks } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The faults of the page that would stop or mislead a respondent, one line each. */
async function faultsOf(page, name) {
    await page.evaluate(axeSource);
    const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return violations.filter((violation) => violation.impact === 'critical' || violation.impact === 'serious')
        .map((violation) => `${name}: ${violation.id} at ${violation.nodes.map((node) => node.target).join(', ')}`);
}

/** The samples, with the quota cell of coffee drinkers full already. */
function samplesWithFullCell() {
    const folder = mkdtempSync(path.join(tmpdir(), 'velto-full-'));
    cpSync(process.env.VELTO_SURVEYS, folder, { recursive: true });
    const quota = path.join(folder, 'coffee.quota.xml');
    writeFileSync(quota, readFileSync(quota, 'utf8').replace(/(<Response Code="1" MaxTarget=)"\d+"/, '$1"0"'));
    return folder;
}

let browser;
let host;
let full;
let fullFolder;
before(async () => {
    fullFolder = samplesWithFullCell();
    [browser, host, full] = await Promise.all([launchBrowser(), Host.start(), Host.start(fullFolder)]);
});
after(async () => {
    await Promise.all([browser?.close(), host?.stop(), full?.stop()]);
    rmSync(fullFolder, { recursive: true, force: true });
});

for (const [size, options] of Object.entries(sizes)) {
    describe(`on a ${size}`, () => {
        for (const [survey, steps] of Object.entries(walks)) {
            test(`every page of ${survey}`, async () => {
                const context = await browser.newContext(options);
                const page = await context.newPage();
                const faults = [];

                // The identity page before the first is left out: it shows nothing, its markup is the library's
                // own, and its timed refresh is what moves on a browser whose script did not send it.
                await page.goto(host.startAddress(survey));
                for (const [name, step] of steps) {
                    await step(page);
                    faults.push(...await faultsOf(page, name));
                }

                // The address of the finished interview opened again, and a respondent whom a full cell stops.
                await page.goto(page.url());
                faults.push(...await faultsOf(page, 'reopened'));
                if (survey === 'coffee') {
                    await page.goto(full.startAddress(survey));
                    await steps[0][1](page);
                    await steps[1][1](page);
                    assert.match(await page.textContent('body'), /already have enough answers/);
                    faults.push(...await faultsOf(page, 'out of quota'));
                }
                assert.deepEqual(faults, []);
                await context.close();
            });
        }
    });
}

test('the host\'s own pages', async () => {
    const faults = [];
    for (const [size, options] of Object.entries(sizes)) {
        const context = await browser.newContext(options);
        const page = await context.newPage();
        const refused = await page.goto(`${host.baseUrl}cgi-bin/VeltoExt.dll?Action=GoTo&Survey=coffee&shortcut=Cups`);
        assert.equal(refused.status(), 403);
        faults.push(...await faultsOf(page, `${size} refused`));
        await context.close();
    }
    assert.deepEqual(faults, []);
});
