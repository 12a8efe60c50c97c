// Answers that hold markup, scripts, entities and caption markers, typed in Chromium on a desktop and on a phone, with
// and without JavaScript: each comes back as typed, and every page that pipes it shows it as text, with no element
// added and nothing run.
//
// Run by CTest, which names the host program in VELTO_HOST, the samples in VELTO_SURVEYS and the surveys of this test
// in VELTO_ANSWER_SURVEYS. They are served from a folder of their own, beside the sample's page packages.

import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { sizes } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

const hostile = [
    'price < 100 > 50',
    '&lt; &gt; &#60; &#62; &amp; &nbsp',
    '<b>bold</b><img src=x onerror="window.ran=1">',
    '</textarea><script>window.ran=1</script>',
    '??Say?? !!1+1!! {%= 2 %} {% Write("x") %}',
    `He said "hi" & it's 5' 9" \\' \\`,
    '\u200Fright \u202Eto\u202C left \u2067\u05D0\u2069',
    '<i a=\'"\'>&amp;??Say??!!1!!\u202E</i>'.repeat(60).slice(0, 2000),
];

/** The elements that pipe the answer, on the page where each is found. */
const piped = ['#live', '#echo', '#option', '#final'];

let browser;
let surveys;
let host;
before(async () => {
    browser = await launchBrowser();
    surveys = mkdtempSync(path.join(tmpdir(), 'velto-answers-'));
    for (const name of readdirSync(process.env.VELTO_ANSWER_SURVEYS))
        cpSync(path.join(process.env.VELTO_ANSWER_SURVEYS, name), path.join(surveys, name));
    cpSync(path.join(process.env.VELTO_SURVEYS, 'coffee-pages'), path.join(surveys, 'coffee-pages'), { recursive: true });
    host = await Host.start(surveys);
});
after(async () => {
    await browser?.close();
    await host?.stop();
    if (surveys)
        rmSync(surveys, { recursive: true, force: true });
});

/** A finger taps where a phone has a touch screen. */
async function press(page, selector, touch) {
    await (touch ? page.tap(selector) : page.click(selector));
}

async function go(page, button, touch) {
    await Promise.all([page.waitForNavigation(), press(page, `[name="${button}"]:not([style*="hidden"])`, touch)]);
}

/**
 * Answers the survey with `text`, steps back to the question and sends the page again as it was shown, then finishes.
 * Gives the number of elements of each page, and checks on each that the answer is shown as typed and ran nothing.
 */
async function answer(context, survey, text, live, touch) {
    const page = await context.newPage();
    const counts = {};
    const look = async (step) => {
        assert.equal(await page.evaluate(() => window.ran), undefined, `${step} ran the answer`);
        counts[step] = await page.evaluate(() => document.querySelectorAll('*').length);
        for (const selector of piped) {
            // Without the script the live caption shows what the server knew when it made the page.
            if (selector === '#live' && step === 'asked' && !live)
                continue;
            const shown = page.locator(selector);
            if (await shown.count() > 0)
                assert.equal(await shown.first().textContent(), text, `${selector} on ${step}`);
        }
    };

    await page.goto(host.startAddress(survey));
    const field = page.locator('textarea[name="S0"]');
    await field.waitFor({ timeout: 10000 });
    await field.fill(text);
    if (live) {
        await field.blur();
        await page.waitForFunction((typed) => document.querySelector('#live').textContent === typed, text);
    }
    await look('asked');
    await go(page, 'Next', touch);
    await look('piped');
    await go(page, 'Previous', touch);
    assert.equal(await field.inputValue(), text);
    await look('asked again');
    await go(page, 'Next', touch);
    await look('piped again');
    await press(page, 'input[name="U1"][value="1"]', touch);
    await go(page, 'Next', touch);
    await page.waitForSelector('#final');
    await look('final');

    // The final page again, from the interview file that a restart reads.
    await host.restart();
    await page.reload();
    await look('final after a restart');
    await page.close();
    return counts;
}

for (const [survey, kind] of [['answers', 'classic screens'], ['answers-pages', 'DOM pages']]) {
    describe(`typed answers on ${kind}`, () => {
        for (const [size, javaScriptEnabled] of Object.keys(sizes).flatMap((size) => [[size, true], [size, false]])) {
            test(`on a ${size}, ${javaScriptEnabled ? 'with' : 'without'} JavaScript`, async () => {
                const context = await browser.newContext({ ...sizes[size], javaScriptEnabled });
                const problems = [];
                context.on('page', (page) => {
                    page.on('pageerror', (error) => problems.push(error.message));
                    page.on('dialog', async (dialog) => {
                        problems.push(`dialog: ${dialog.message()}`);
                        await dialog.dismiss();
                    });
                });
                const live = javaScriptEnabled && survey === 'answers';
                const touch = sizes[size].hasTouch ?? false;
                const harmless = await answer(context, survey, 'harmless', live, touch);
                for (const text of hostile)
                    assert.deepEqual(await answer(context, survey, text, live, touch), harmless, text.slice(0, 60));
                assert.deepEqual(problems, []);
                await context.close();
            });
        }
    });
}
