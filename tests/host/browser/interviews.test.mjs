// Respondents answer the sample surveys through velto-host in Debian's Chromium, with and without JavaScript.
//
// Run by CTest, which names the host program in VELTO_HOST and the surveys folder in VELTO_SURVEYS.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Host, launchBrowser } from './velto_host.mjs';

const desktop = { viewport: { width: 1280, height: 900 } };

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

/** The texts of the summary on the final page of the classic survey, by their headings. */
async function summaryOf(page) {
    const terms = await page.locator('#summary dt').allTextContents();
    const values = await page.locator('#summary dd').allTextContents();
    return Object.fromEntries(terms.map((term, index) => [term.split(' / ')[0], values[index].trim()]));
}

async function next(page) {
    await Promise.all([page.waitForNavigation(), page.click('.button.next')]);
}

async function back(page) {
    await Promise.all([page.waitForNavigation(), page.click('[name="Previous"]')]);
}

describe('the classic survey', () => {
    let host;
    before(async () => {
        host = await Host.start();
    });
    after(async () => {
        await host?.stop();
    });

    test('with the script: live routing, ordered choices, a restart and a refreshed final page', async () => {
        const context = await browser.newContext(desktop);
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));

        // The identity page sends itself through detection.js.
        await page.goto(host.startAddress('coffee'));
        await page.waitForSelector('input[name="U1"]');
        assert.match(await page.textContent('body'), /Which hot drink/);
        await page.check('input[name="U1"][value="1"]');
        await next(page);

        // Ticking the exclusive response unticks the others, and the other way round.
        await page.check('input[name="M3 5"]');
        await page.check('input[name="M3 10"]');
        assert.equal(await page.isChecked('input[name="M3 5"]'), false);
        await page.check('input[name="M3 7"]');
        assert.equal(await page.isChecked('input[name="M3 10"]'), false);
        await page.check('input[name="M3 5"]');
        await next(page);

        // Live routing hides the share of decaf for "No" and updates the weekly count.
        const share = page.locator('.velto-question-6').first();
        await page.check('input[name="U5"][value="12"]');
        await share.waitFor({ state: 'hidden' });
        await page.check('input[name="U5"][value="11"]');
        await share.waitFor({ state: 'visible' });
        await page.fill('input[name="C4"]', '3');
        await page.locator('input[name="C4"]').blur();
        await page.waitForFunction(() => document.querySelector('.velto-live4_1').textContent.includes('21 cups'));

        // A post refused for another answer comes back with the share hidden, as the posted "No" left it.
        await page.check('input[name="U5"][value="12"]');
        await share.waitFor({ state: 'hidden' });
        await page.fill('input[name="C4"]', '25');
        await next(page);
        assert.match(await page.textContent('.errors'), /between 0 and 20/);
        assert.equal(await page.isChecked('input[name="U5"][value="12"]'), true);
        assert.equal(await share.isVisible(), false);
        await page.check('input[name="U5"][value="11"]');
        await share.waitFor({ state: 'visible' });

        // An answer out of range comes back with its message and the other answers kept.
        await page.fill('input[name="C6"]', '40');
        await page.fill('input[name="C4"]', '25');
        await next(page);
        assert.match(await page.textContent('.errors'), /between 0 and 20/);
        assert.equal(await page.inputValue('input[name="C6"]'), '40');
        await page.fill('input[name="C4"]', '3');
        await next(page);

        // The order in which the boxes are ticked is the order of the answer.
        await page.check('input[name="chkM7 15"]');
        await page.check('input[name="chkM7 16"]');
        await page.check('input[name="chkM7 13"]');
        await page.uncheck('input[name="chkM7 16"]');
        assert.equal(await page.inputValue('input[name="M7 13"]'), '2');
        await next(page);

        // The Enter key moves on: the first button of the form is an unseen "Next".
        await page.fill('input[name="D8"]', '01/09/2010');
        await Promise.all([page.waitForNavigation(), page.press('input[name="D8"]', 'Enter')]);

        // Only the brands that the respondent knows are rated.
        await page.check('input[name="M9 18"]');
        await page.check('input[name="M9 20"]');
        await next(page);
        assert.deepEqual(await page.locator('.velto-grid-row .velto-question-label').allTextContents(),
                         ['Arabica Hills', 'Morning Star']);
        await page.check('input[name="U11"][value="23"]');
        await page.check('input[name="U15"][value="25"]');

        // A step back shows the answer given before.
        await back(page);
        assert.equal(await page.isChecked('input[name="M9 20"]'), true);
        await back(page);
        assert.equal(await page.inputValue('input[name="D8"]'), '01/09/2010');
        await next(page);
        await next(page);
        await next(page);

        await page.fill('textarea[name="S18"]', 'é€中');
        await next(page);
        await page.waitForSelector('#thanks');
        const expected = { 'Drink': 'Coffee', 'Cups a day': '3', 'What matters': 'Fair trade, Taste', 'Your comment': 'é€中' };
        assert.deepEqual(await summaryOf(page), expected);

        // The final page shows the answers again while the host knows the browser for the interview's own.
        await page.reload();
        assert.deepEqual(await summaryOf(page), expected);
        // The record is read back from the data folder, and the interview says that it is completed.
        await host.restart();
        for (let refresh = 0; refresh < 2; ++refresh) {
            await page.reload();
            assert.match(await page.textContent('body'), /You have already answered this survey/);
        }
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('a live-routing request for another page is refused and the interview stays on its page', async () => {
        const context = await browser.newContext(desktop);
        const page = await context.newPage();
        await page.goto(host.startAddress('coffee'));
        await page.waitForSelector('input[name="U1"]');

        // What the page's script sends, with the position of the survey's last page put in.
        const reply = await page.evaluate(async () => {
            const form = document.forms.FormVelto;
            const fields = new URLSearchParams(new FormData(form));
            fields.set('Action', 'EvaluateRouting');
            fields.set('Position', '15');
            const answer = await fetch(form.action, {
                method: 'POST',
                headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
                body: fields.toString(),
                credentials: 'same-origin'
            });
            return { status: answer.status, body: await answer.text() };
        });
        assert.deepEqual(reply, { status: 200, body: 'alert("Incorrect parameter");' });

        await page.reload();
        await page.waitForSelector('input[name="U1"]');
        assert.match(await page.textContent('body'), /Which hot drink/);
        await page.check('input[name="U1"][value="1"]');
        await next(page);
        await page.waitForSelector('input[name="M3 5"]');
        await context.close();
    });

    test('without JavaScript, in French', async () => {
        const context = await browser.newContext({ ...desktop, javaScriptEnabled: false });
        const page = await context.newPage();

        // Without detection.js the identity page refreshes itself after a second.
        await page.goto(host.startAddress('coffee', '&Lang=fr'));
        await page.waitForSelector('input[name="U1"]', { timeout: 10000 });
        assert.match(await page.textContent('body'), /Quelle boisson chaude/);
        await page.check('input[name="U1"][value="2"]');
        await next(page);
        await page.check('input[name="M3 9"]');
        await next(page);

        await page.fill('input[name="C4"]', '25');
        await page.check('input[name="U5"][value="12"]');
        await next(page);
        assert.match(await page.textContent('.errors'), /entre 0 et 20/);
        await page.fill('input[name="C4"]', '2');
        await next(page);

        // Without the script an ordered choice loses its answer; the question allows none.
        await page.check('input[name="chkM7 14"]');
        await next(page);
        await page.fill('input[name="D8"]', '15/03/2001');
        await next(page);
        await back(page);
        assert.equal(await page.inputValue('input[name="D8"]'), '15/03/2001');
        await next(page);
        await page.check('input[name="M9 19"]');
        await next(page);
        await page.check('input[name="U13"][value="22"]');
        await next(page);
        await page.fill('textarea[name="S18"]', 'é€中');
        await next(page);

        assert.deepEqual(await summaryOf(page),
                         { 'Drink': 'Du thé', 'Cups a day': '2', 'What matters': '', 'Your comment': 'é€中' });
        await page.reload();
        assert.equal((await summaryOf(page))['Your comment'], 'é€中');
        await context.close();
    });

    test('a live answer that hides a question above Next while Next is held down does not lose the press', async () => {
        const context = await browser.newContext(desktop);
        const page = await context.newPage();
        await page.goto(host.startAddress('coffee'));
        await page.check('input[name="U1"][value="1"]');
        await next(page);
        await page.check('input[name="M3 5"]');
        await next(page);
        const share = page.locator('input[name="C6"]');
        await page.check('input[name="U5"][value="11"]');
        await share.waitFor({ state: 'visible' });

        // The live answers are held until the button is down; the one for "No" hides the share above the button.
        let release;
        const held = new Promise((resolve) => { release = resolve; });
        const answered = [];
        await page.route('**/VeltoExt.dll*', async (route) => {
            if (!/Action=EvaluateRouting/.test(route.request().postData() ?? ''))
                return route.continue();
            const response = await route.fetch();
            await held;
            await route.fulfill({ response });
            answered.push(route.request());
        });
        await page.check('input[name="U5"][value="12"]');
        await page.fill('input[name="C4"]', '3');
        const button = await page.locator('.button.next').boundingBox();
        await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
        await page.mouse.down();
        release();
        await page.waitForResponse((response) => /Action=EvaluateRouting/.test(response.request().postData() ?? ''));
        // Time for the page to run the answer, as a loaded machine gives it between the press and the release.
        await page.waitForTimeout(300);
        await Promise.all([page.waitForNavigation({ timeout: 10000 }), page.mouse.up()]);
        assert.equal(await page.locator('input[name="C4"]').count(), 0, 'the page of the cups was not sent');
        assert.equal(await page.locator('input[name="chkM7 13"]').count(), 1);
        assert.ok(answered.length >= 1);
        await context.close();
    });
});

describe('the survey on DOM pages', () => {
    let host;
    before(async () => {
        host = await Host.start();
    });
    after(async () => {
        await host?.stop();
    });

    for (const javaScriptEnabled of [true, false]) {
        test(`is answered ${javaScriptEnabled ? 'with' : 'without'} JavaScript`, async () => {
            const context = await browser.newContext({ ...desktop, javaScriptEnabled });
            const page = await context.newPage();
            await page.goto(host.startAddress('coffee-pages'));
            await page.waitForSelector('input[name="U0"]', { timeout: 10000 });

            await page.check('input[name="U0"][value="1"]');
            await page.fill('input[name="C1"]', '30');
            await next(page);
            assert.match(await page.textContent('.errors'), /between 0 and 20/);
            await page.fill('input[name="C1"]', '4');
            await next(page);
            await page.check('input[name="M2 6"]');
            await next(page);
            await back(page);
            assert.equal(await page.isChecked('input[name="M2 6"]'), true);
            await next(page);
            await page.fill('textarea[name="S3"]', 'é€中');
            await next(page);
            await page.waitForSelector('#thanks');
            await context.close();
        });
    }
});

/** The survey that docs/questionnaires.md asks a new author to write, taken from the page itself. */
function surveysOfTheDocs() {
    const page = readFileSync(path.join(process.env.VELTO_DOCS, 'questionnaires.md'), 'utf8');
    const survey = /Save this as `my-surveys\/tea\.xml`:\s*```xml\n([\s\S]*?)```/.exec(page);
    assert.ok(survey, 'the tea survey is in the docs');
    const folder = mkdtempSync(path.join(tmpdir(), 'velto-docs-'));
    writeFileSync(path.join(folder, 'tea.xml'), survey[1]);
    return folder;
}

describe('the Enter key in a field', () => {
    let samples;
    let docs;
    let folder;
    before(async () => {
        folder = surveysOfTheDocs();
        [samples, docs] = await Promise.all([Host.start(), Host.start(folder)]);
    });
    after(async () => {
        await Promise.all([samples?.stop(), docs?.stop()]);
        rmSync(folder, { recursive: true, force: true });
    });

    async function pressEnter(page, field) {
        await Promise.all([page.waitForNavigation(), page.press(field, 'Enter')]);
    }

    // Each walk stops in a field of a page that has a "Previous" button, and names a field of the page after it.
    const walks = {
        'coffee': async (page) => {
            await page.check('input[name="U1"][value="1"]');
            await next(page);
            await page.check('input[name="M3 5"]');
            await next(page);
            await page.check('input[name="U5"][value="12"]');
            await page.fill('input[name="C4"]', '3');
            return { field: 'input[name="C4"]', after: 'input[name="chkM7 13"]' };
        },
        'coffee-pages': async (page) => {
            await page.check('input[name="U0"][value="1"]');
            await page.fill('input[name="C1"]', '4');
            return { field: 'input[name="C1"]', after: 'input[name="M2 6"]' };
        },
    };

    for (const survey of Object.keys(walks)) {
        for (const javaScriptEnabled of [true, false]) {
            test(`goes forward in ${survey} ${javaScriptEnabled ? 'with' : 'without'} JavaScript`, async () => {
                const context = await browser.newContext({ ...desktop, javaScriptEnabled });
                const page = await context.newPage();
                await page.goto(samples.startAddress(survey));
                await page.waitForSelector('form[name="FormVelto"] input:not([type="hidden"])', { timeout: 10000 });
                const { field, after: shown } = await walks[survey](page);
                await pressEnter(page, field);
                await page.waitForSelector(shown);
                await context.close();
            });
        }
    }

    test('goes forward through the script on a page whose first button is "Previous"', async () => {
        const context = await browser.newContext(desktop);
        const page = await context.newPage();
        const submit = async () => {
            await Promise.all([page.waitForNavigation(), page.click('input[name="Next"]')]);
        };
        await page.goto(docs.startAddress('tea'));
        await page.waitForSelector('input[name="U0"]');
        assert.equal(await page.getAttribute('html', 'lang'), 'en-GB');
        await page.check('input[name="U0"][value="1"]');
        await submit();
        await page.fill('input[name="C1"]', '3');
        await pressEnter(page, 'input[name="C1"]');
        assert.match(await page.textContent('body'), /21 cups a week/);

        // In a text area Enter stays a line break of the answer.
        await page.check('input[name="U2"][value="3"]');
        await submit();
        await page.fill('textarea[name="S3"]', 'one');
        await page.press('textarea[name="S3"]', 'Enter');
        await page.type('textarea[name="S3"]', 'two');
        await submit();
        assert.match(await page.textContent('body'), /Enjoy your 3 cups/);
        assert.equal(await page.getAttribute('html', 'lang'), 'en-GB');
        await context.close();
    });
});

describe('the text of a response', () => {
    let host;
    before(async () => {
        host = await Host.start();
    });
    after(async () => {
        await host?.stop();
    });

    for (const javaScriptEnabled of [true, false]) {
        test(`chooses it and the page says its language ${javaScriptEnabled ? 'with' : 'without'} JavaScript`, async () => {
            const context = await browser.newContext({ ...desktop, javaScriptEnabled });
            const page = await context.newPage();
            const choose = async (text) => page.getByText(text, { exact: true }).click();

            await page.goto(host.startAddress('coffee', '&Lang=fr'));
            await page.waitForSelector('input[name="U1"]', { timeout: 10000 });
            assert.equal(await page.getAttribute('html', 'lang'), 'fr-FR');
            await choose('Du thé');
            assert.equal(await page.isChecked('input[name="U1"][value="2"]'), true);
            await next(page);
            await choose('Le soir');
            await choose('Au petit-déjeuner');
            await choose('Le soir');
            assert.deepEqual(await page.$$eval('input[name^="M3 "]:checked', (boxes) => boxes.map((box) => box.name)),
                             ['M3 5']);

            await page.goto(host.startAddress('coffee-pages'));
            await page.waitForSelector('input[name="U0"]', { timeout: 10000 });
            assert.equal(await page.getAttribute('html', 'lang'), 'en-GB');
            await choose('Tea');
            assert.equal(await page.isChecked('input[name="U0"][value="2"]'), true);
            await context.close();
        });
    }

    test('of a grid chooses it in its own row', async () => {
        const context = await browser.newContext(desktop);
        const page = await context.newPage();
        await page.goto(host.startAddress('coffee'));
        await page.waitForSelector('input[name="U1"]');
        await page.check('input[name="U1"][value="1"]');
        await next(page);
        await page.check('input[name="M3 5"]');
        await next(page);
        await page.fill('input[name="C4"]', '2');
        await page.check('input[name="U5"][value="12"]');
        await next(page);
        await next(page);
        await page.fill('input[name="D8"]', '01/09/2010');
        await next(page);
        await page.check('input[name="M9 19"]');
        await page.check('input[name="M9 20"]');
        await next(page);
        await page.locator('.velto-question-15 label', { hasText: 'Excellent' }).click();
        assert.deepEqual(await page.$$eval('.grid input:checked', (inputs) => inputs.map((input) => input.name + '=' + input.value)),
                         ['U15=24']);
        await context.close();
    });
});
