// What a browser asks of velto-host by itself while it shows the pages of a survey: nothing that it asks is refused, so
// that its console stays free of errors that the survey did not cause.
//
// Run by CTest, which names the host program in VELTO_HOST and the surveys folder in VELTO_SURVEYS.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { Host, launchBrowser } from './velto_host.mjs';

let browser;
let host;
before(async () => {
    browser = await launchBrowser();
    host = await Host.start();
});
after(async () => {
    await host?.stop();
    await browser?.close();
});

test('the pages of both samples, with and without the script, ask for nothing that is refused', async () => {
    const firstField = { coffee: 'U1', 'coffee-pages': 'U0' };
    for (const survey of Object.keys(firstField)) {
        for (const javaScriptEnabled of [true, false]) {
            const context = await browser.newContext({ javaScriptEnabled });
            const page = await context.newPage();
            const refused = [];
            const asked = [];
            context.on('response', (response) => {
                asked.push(new URL(response.url()).pathname);
                if (response.status() >= 400)
                    refused.push(`${response.status()} ${response.url()}`);
            });
            page.on('console', (message) => {
                if (message.type() === 'error')
                    refused.push(`${message.text()} ${message.location().url}`);
            });

            await page.goto(host.startAddress(survey));
            await page.waitForSelector(`input[name="${firstField[survey]}"]`, { timeout: 10000 });
            // The browser asks for the icon once the page has loaded, and its answer comes after.
            await page.waitForLoadState('load');
            const icon = await context.request.get(`${host.baseUrl}favicon.ico`);
            assert.ok(icon.status() < 400, `the icon is answered with ${icon.status()}`);
            await page.waitForTimeout(300);
            assert.deepEqual(refused, [], `${survey}, script ${javaScriptEnabled}, asked ${asked.join(' ')}`);
            await context.close();
        }
    }
});
