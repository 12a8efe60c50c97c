// Pages in Chromium, on a desktop and on a phone, pass axe-core with no critical or serious fault.
//
// Run by CTest, which names the host program in VELTO_HOST and the surveys folder in VELTO_SURVEYS.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';

import { sizes } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The faults of the page that would stop or mislead a respondent, one line each. */
async function faultsOf(page, name) {
    await page.evaluate(axeSource);
    const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    return violations.filter((violation) => violation.impact === 'critical' || violation.impact === 'serious')
        .map((violation) => `${name}: ${violation.id} at ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

let browser;
let host;
before(async () => {
    [browser, host] = await Promise.all([launchBrowser(), Host.start()]);
});
after(async () => {
    await Promise.all([browser?.close(), host?.stop()]);
});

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
