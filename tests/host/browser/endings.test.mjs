// What the address of an interview shows once it has ended, in Chromium on a desktop and a phone, each with and
// without JavaScript, and what the interview's file keeps: a completed interview, one that a full quota stopped, and
// one screened out without saving.
//
// Run by CTest, which names the host program in VELTO_HOST and the survey of this test in VELTO_ENDING_SURVEYS.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Host, launchBrowser } from './velto_host.mjs';

/** Each test goes through its case on a desktop and on a phone, each with and without JavaScript. */
const ways = [];
for (const [device, size] of Object.entries({
    desktop: { viewport: { width: 1280, height: 900 } },
    phone: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true },
})) {
    for (const javaScriptEnabled of [true, false]) {
        const name = `${device} ${javaScriptEnabled ? 'with' : 'without'} JavaScript`;
        ways.push({ name, options: { ...size, javaScriptEnabled } });
    }
}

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
    /** The file of a completed interview, for each way. */
    const completedFiles = {};

    test('a finished interview opened again shows its end, and its file keeps every byte', async () => {
        const finished = [];
        for (const [index, way] of ways.entries()) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, 2);
            await page.fill('textarea[name="S1"]', 'mine');
            await next(page);
            assert.equal(await page.textContent('#final'), 'mine', way.name);
            completedFiles[way.name] = file();

            // The browser of the interview sees its final page again; another one with the address sees no answer.
            await page.reload();
            assert.equal(await page.textContent('#final'), 'mine', way.name);
            const stranger = await browser.newContext(ways[(index + 1) % ways.length].options);
            const other = await stranger.newPage();
            await other.goto(page.url());
            assert.equal(await other.textContent('#completed'), 'Answered already.', way.name);
            assert.doesNotMatch(await other.content(), /mine/, way.name);
            await stranger.close();
            finished.push({ way, context, page, file });
        }

        // After a restart the host saves what it held and reads the file again.
        await host.restart();
        for (const { way, context, page, file } of finished) {
            await page.reload();
            assert.equal(await page.textContent('#completed'), 'Answered already.', way.name);
            assert.deepEqual(file(), completedFiles[way.name], way.name);
            await context.close();
        }
    });

    test('a full cell shows the survey\'s own page, and reloads and old pages keep it there', async () => {
        // One coffee drinker fills the cell.
        const first = await browser.newContext(ways[0].options);
        const { page: filled } = await answerDrink(first, 1);
        await filled.fill('textarea[name="S1"]', 'strong');
        await next(filled);
        assert.equal(await filled.textContent('#final'), 'strong');
        await first.close();

        const stopped = [];
        for (const way of ways) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, 1);
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', way.name);
            const record = file();
            for (let reload = 0; reload < 3; ++reload) {
                await page.reload();
                assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', way.name);
            }
            await page.goBack();
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', way.name);
            assert.deepEqual(file(), record, way.name);
            stopped.push({ way, context, page, file, record });
        }
        await host.restart();
        for (const { way, context, page, file, record } of stopped) {
            await page.reload();
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', way.name);
            assert.deepEqual(file(), record, way.name);
            await context.close();
        }
    });

    test('a respondent screened out leaves neither answers nor identity in the file', async () => {
        for (const way of ways) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, 3);
            assert.equal(await page.textContent('#screenout'), 'Not for you.', way.name);
            await page.reload();
            assert.equal(await page.textContent('#screenout'), 'Not for you.', way.name);

            const userAgent = await page.evaluate(() => navigator.userAgent);
            // The browser's own identity and its screen are known only where the identity page's script ran.
            const told = ['127.0.0.1', ...(way.options.javaScriptEnabled ? [userAgent, 'screen-width'] : [])];
            for (const text of told) {
                assert.ok(completedFiles[way.name].includes(utf16(text)), `${way.name}: a completed one keeps ${text}`);
                assert.ok(!file().includes(utf16(text)), `${way.name}: the screened-out one keeps ${text}`);
            }
            await context.close();
        }
    });
});
