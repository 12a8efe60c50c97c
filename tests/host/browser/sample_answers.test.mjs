// Hostile answers typed into every open field of both samples in Chromium, with and without JavaScript: on every
// later page nothing that they hold runs, no element is added, and where a page pipes them they show as typed.
//
// Run by CTest, which names the host program in VELTO_HOST and the samples in VELTO_SURVEYS.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { next, sizes, walks } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

/** Each gives "RAN" on the page, or sets window.ran, only if something in it runs. */
const hostile = [
    '<b>bold</b><img src=x onerror="window.ran=1">',
    '</textarea></dd><script>window.ran=1</script>',
    '??Comment?? !!"RA" + "N"!! {%= "RA" + "N" %} {%:= "RA" + "N" %} {% Write("RA" + "N") %}',
    `&lt; &amp; &#33; He said "hi" & it's 5' 9" \\' \\`,
];

/** The open fields of each sample, filled on the step of the walk that shows them. */
const fields = {
    coffee: { moments: ['input[name="S2"]'], comment: ['textarea[name="S18"]'] },
    'coffee-pages': { comment: ['textarea[name="S3"]'] },
};

let browser;
let host;
before(async () => {
    browser = await launchBrowser();
    host = await Host.start();
});
after(async () => {
    await browser?.close();
    await host?.stop();
});

/**
 * Walks the sample with `text` in each of its open fields. Gives, for each step, the number of elements of the page
 * that the step leaves, and checks that nothing ran on it.
 */
async function walk(context, survey, text, live) {
    const page = await context.newPage();
    const counts = {};
    await page.goto(host.startAddress(survey));
    for (const [step, act] of walks[survey]) {
        if (survey === 'coffee' && step === 'moments') {
            // The "other" drink, with its text, in the place of the first drink.
            await page.check('input[name="U1"][value="4"]');
            await page.fill('input[name="S2"]', text);
            await next(page);
            await page.check('input[name="M3 5"]');
        } else if (survey === 'coffee' && step === 'cups' && !live) {
            // The same answers, with no live caption to wait for.
            await page.check('input[name="M3 7"]');
            await next(page);
            await page.fill('input[name="C4"]', '3');
            await page.check('input[name="U5"][value="11"]');
        } else {
            await act(page);
            for (const field of fields[survey][step] ?? [])
                await page.fill(field, text);
        }
        assert.equal(await page.evaluate(() => window.ran), undefined, `${step} ran the answer`);
        const shown = await page.evaluate(() => document.body.innerText);
        assert.ok(!shown.includes('RAN'), `${step} ran a marker: ${shown}`);
        counts[step] = await page.evaluate(() => document.querySelectorAll('*').length);
    }
    const summary = page.locator('#summary dd');
    const piped = await summary.count() > 0 ? await summary.last().textContent() : null;
    await page.close();
    return { counts, piped };
}

for (const survey of Object.keys(fields)) {
    describe(`hostile answers in the ${survey} sample`, () => {
        for (const javaScriptEnabled of [true, false]) {
            test(javaScriptEnabled ? 'with JavaScript' : 'without JavaScript', async () => {
                const context = await browser.newContext({ ...sizes.desktop, javaScriptEnabled });
                const problems = [];
                context.on('page', (page) => {
                    page.on('pageerror', (error) => problems.push(error.message));
                    page.on('dialog', async (dialog) => {
                        problems.push(`dialog: ${dialog.message()}`);
                        await dialog.dismiss();
                    });
                });
                const harmless = await walk(context, survey, 'Strong, and no sugar.', javaScriptEnabled);
                for (const text of hostile) {
                    const shown = await walk(context, survey, text, javaScriptEnabled);
                    assert.deepEqual(shown.counts, harmless.counts, text);
                    if (harmless.piped !== null)
                        assert.equal(shown.piped, text);
                }
                await context.close();
                assert.deepEqual(problems, []);
            });
        }
    });
}
