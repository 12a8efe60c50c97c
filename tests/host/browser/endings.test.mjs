// What the address of an interview shows once it has ended, in Chromium on a desktop and a phone, each with and
// without JavaScript, and what the interview's file keeps: a completed interview, one that a full quota stopped, and
// one screened out without saving.
//
// Run by CTest, which names the host program in VELTO_HOST, the samples in VELTO_SURVEYS and the surveys of this test
// in VELTO_ENDING_SURVEYS. They are served from a folder of their own, beside the sample's page packages.

import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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

/** The survey on classic screens, and its twin on DOM pages. */
const surveyNames = ['endings', 'endings-pages'];

let browser;
let surveys;
let host;
before(async () => {
    browser = await launchBrowser();
    surveys = mkdtempSync(path.join(tmpdir(), 'velto-endings-'));
    for (const name of readdirSync(process.env.VELTO_ENDING_SURVEYS))
        cpSync(path.join(process.env.VELTO_ENDING_SURVEYS, name), path.join(surveys, name));
    cpSync(path.join(process.env.VELTO_SURVEYS, 'coffee-pages'), path.join(surveys, 'coffee-pages'), { recursive: true });
    host = await Host.start(surveys);
});
after(async () => {
    await browser?.close();
    await host?.stop();
    if (surveys)
        rmSync(surveys, { recursive: true, force: true });
});

async function next(page) {
    await Promise.all([page.waitForNavigation(), page.click('.button.next')]);
}

/** Starts an interview and answers the first question; gives the page and the interview's file. */
async function answerDrink(context, survey, drink) {
    const page = await context.newPage();
    await page.goto(host.startAddress(survey));
    await page.waitForSelector('input[name="U0"]', { timeout: 10000 });
    const number = Number(await page.inputValue('input[name="Intvw"]').then((text) => text.split('-')[0]));
    await page.check(`input[name="U0"][value="${drink}"]`);
    await next(page);
    const file = () => readFileSync(path.join(host.dataFolder, 'interviews', survey, `Intvw${number}`));
    return { page, file };
}

/** The bytes of a text of the interview file, which holds its texts in UTF-16. */
function utf16(text) {
    return Buffer.from(text, 'utf16le');
}

/** Each survey in each way. */
const runs = surveyNames.flatMap((survey) => ways.map((way) => ({ survey, way, name: `${survey}, ${way.name}` })));

describe('an interview that has ended', () => {
    /** The file of a completed interview, for each run. */
    const completedFiles = {};

    test('a finished interview opened again shows its end, and its file keeps every byte', async () => {
        const finished = [];
        for (const [index, { survey, way, name }] of runs.entries()) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, survey, 2);
            await page.fill('textarea[name="S1"]', 'mine');
            await next(page);
            assert.equal(await page.textContent('#final'), 'mine', name);
            completedFiles[name] = file();

            // The browser of the interview sees its final page again; another one with the address sees no answer.
            await page.reload();
            assert.equal(await page.textContent('#final'), 'mine', name);
            const stranger = await browser.newContext(ways[(index + 1) % ways.length].options);
            const other = await stranger.newPage();
            await other.goto(page.url());
            assert.equal(await other.textContent('#completed'), 'Answered already.', name);
            assert.doesNotMatch(await other.content(), /mine/, name);
            await stranger.close();
            finished.push({ name, context, page, file });
        }

        // After a restart the host saves what it held and reads the file again.
        await host.restart();
        for (const { name, context, page, file } of finished) {
            await page.reload();
            assert.equal(await page.textContent('#completed'), 'Answered already.', name);
            assert.deepEqual(file(), completedFiles[name], name);
            await context.close();
        }
    });

    test('a full cell shows the survey\'s own page, and reloads and old pages keep it there', async () => {
        // One coffee drinker fills the cell of each survey.
        for (const survey of surveyNames) {
            const first = await browser.newContext(ways[0].options);
            const { page: filled } = await answerDrink(first, survey, 1);
            await filled.fill('textarea[name="S1"]', 'strong');
            await next(filled);
            assert.equal(await filled.textContent('#final'), 'strong', survey);
            await first.close();
        }

        const stopped = [];
        for (const { survey, way, name } of runs) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, survey, 1);
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', name);
            const record = file();
            for (let reload = 0; reload < 3; ++reload) {
                await page.reload();
                assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', name);
            }
            await page.goBack();
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', name);
            assert.deepEqual(file(), record, name);
            stopped.push({ name, context, page, file, record });
        }
        await host.restart();
        for (const { name, context, page, file, record } of stopped) {
            await page.reload();
            assert.equal(await page.textContent('#quota'), 'We have enough coffee drinkers.', name);
            assert.deepEqual(file(), record, name);
            await context.close();
        }
    });

    test('a respondent screened out leaves neither answers nor identity in the file', async () => {
        for (const { survey, way, name } of runs) {
            const context = await browser.newContext(way.options);
            const { page, file } = await answerDrink(context, survey, 3);
            assert.equal(await page.textContent('#screenout'), 'Not for you.', name);
            await page.reload();
            assert.equal(await page.textContent('#screenout'), 'Not for you.', name);

            const userAgent = await page.evaluate(() => navigator.userAgent);
            // The browser's own identity and its screen are known only where the identity page's script ran.
            const told = ['127.0.0.1', ...(way.options.javaScriptEnabled ? [userAgent, 'screen-width'] : [])];
            for (const text of told) {
                assert.ok(completedFiles[name].includes(utf16(text)), `${name}: a completed one keeps ${text}`);
                assert.ok(!file().includes(utf16(text)), `${name}: the screened-out one keeps ${text}`);
            }
            await context.close();
        }
    });
});
