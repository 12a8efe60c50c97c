// What the address of an interview shows once it has ended, in Chromium with and without JavaScript, and what the
// interview's file keeps: a completed interview, one that a full quota stopped, and one screened out without saving.
//
// Run by CTest, which names the host program in VELTO_HOST and the survey of this test in VELTO_ENDING_SURVEYS.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Host, launchBrowser } from './velto_host.mjs';

const desktop = { viewport: { width: 1280, height: 900 } };
const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, javaScriptEnabled: false };

let browser;
let host;
before(async () => {
    browser = await launchBrowser();
    host = await Host.start(process.env.VELTO_ENDING_SURVEYS);
});
after(async () => {
    await browser?.close();
    await host?.stop();
});

async function next(page) {
    await Promise.all([page.waitForNavigation(), page.click('.button.next')]);
}

/** Starts an interview and answers the first question; gives the page and the interview's file. */
async function answerDrink(context, drink) {
    const page = await context.newPage();
    await page.goto(host.startAddress('endings'));
    await page.waitForSelector('input[name="U0"]', { timeout: 10000 });
    const number = Number(await page.inputValue('input[name="Intvw"]').then((text) => text.split('-')[0]));
    await page.check(`input[name="U0"][value="${drink}"]`);
    await next(page);
    const file = () => readFileSync(path.join(host.dataFolder, 'interviews', 'endings', `Intvw${number}`));
    return { page, file };
}

/** The bytes of a text of the interview file, which holds its texts in UTF-16. */
function utf16(text) {
    return Buffer.from(text, 'utf16le');
}

describe('an interview that has ended', () => {
    let completedFile;

    test('a finished interview opened again shows its end, and its file keeps every byte', async () => {
        const context = await browser.newContext(desktop);
        const { page, file } = await answerDrink(context, 1);
        await page.fill('textarea[name="S1"]', 'mine');
        await next(page);
        assert.equal(await page.textContent('#final'), 'mine');
        const record = file();
        completedFile = record;

        // The browser of the interview sees its final page again; another one with the address sees no answer.
        await page.reload();
        assert.equal(await page.textContent('#final'), 'mine');
        const stranger = await browser.newContext(phone);
        const other = await stranger.newPage();
        await other.goto(page.url());
        assert.equal(await other.textContent('#completed'), 'Answered already.');
        assert.doesNotMatch(await other.content(), /mine/);

        // After a restart the host saves what it held and reads the file again.
        await host.restart();
        await page.reload();
        assert.equal(await page.textContent('#completed'), 'Answered already.');
        assert.deepEqual(file(), record);
        await context.close();
        await stranger.close();
    });

    test('a full cell shows the survey\'s own page, and reloads and old pages keep it there', async () => {
        for (const options of [desktop, phone]) {
            const context = await browser.newContext(options);
            const { page, file } = await answerDrink(context, 1);
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.');
            const stopped = file();
            for (let reload = 0; reload < 3; ++reload) {
                await page.reload();
                assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.');
            }
            await page.goBack();
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.');
            assert.deepEqual(file(), stopped);
            await context.close();
        }
    });

    test('a respondent screened out leaves neither answers nor identity in the file', async () => {
        const context = await browser.newContext(desktop);
        const { page, file } = await answerDrink(context, 3);
        assert.equal(await page.textContent('#screenout'), 'Not for you.');
        await page.reload();
        assert.equal(await page.textContent('#screenout'), 'Not for you.');

        const userAgent = await page.evaluate(() => navigator.userAgent);
        for (const told of [userAgent, '127.0.0.1', 'screen-width']) {
            assert.ok(completedFile.includes(utf16(told)), `a completed interview keeps ${told}`);
            assert.ok(!file().includes(utf16(told)), `the screened-out one keeps ${told}`);
        }
        await context.close();
    });
});
