// What a respondent types comes back as typed after an error, and a number is read by the marks of the interview's
// language, in Chromium, on both samples and on the staff survey, with and without JavaScript: a page shown again
// shows the fields as they were posted, never the answer that the interview held before, and a number that fits
// neither the decimal mark nor the groups of three of the language is refused rather than guessed.
//
// Run by CTest, which names the host program in VELTO_HOST, the samples in VELTO_SURVEYS and the staff survey's folder
// in VELTO_GRID_SURVEYS.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { dateField, gridSurveys, hoursField } from './grid_walk.mjs';
import { next, sizes } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

let browser;
let samples;
let grid;
before(async () => {
    [browser, samples, grid] = await Promise.all([launchBrowser(), Host.start(), Host.start(gridSurveys)]);
});
after(async () => {
    await Promise.all([browser?.close(), samples?.stop(), grid?.stop()]);
});

/** The messages of the pages, by what they say. */
const says = {
    '': { numeric: /must be numeric/, range: /must be between 0 and 20/, expected: /A response is expected/ },
    '&Lang=fr': { numeric: /doit être un nombre\./, range: /comprise entre 0 et 20/, expected: /Une réponse est attendue/ },
};

/**
 * Each sample from its start address to the page of its number field, which `other` answers otherwise. `texts` are
 * typed in the field in turn, with the message that each brings back; `taken` is then accepted, and the next page
 * shows it as `shown`.
 */
const numberPages = {
    coffee: {
        field: 'input[name="C4"]',
        async reach(page) {
            await page.check('input[name="U1"][value="1"]');
            await next(page);
            await page.check('input[name="M3 5"]');
            await next(page);
        },
        other: 'input[name="U5"][value="12"]',
        languages: {
            '': [['abc', 'numeric'], ['1,000', 'range'], ['1.00.0', 'numeric'], ['2,5', 'numeric'], ['50', 'range'],
                 ['', 'expected']],
            '&Lang=fr': [['1 000', 'range'], ['1.000', 'numeric'], ['3.0', 'numeric'], ['', 'expected']],
        },
        taken: ' 3 ',
        async shown(page) {
            // The page of the date pipes the cups.
            await page.check('input[name="chkM7 13"]');
            await next(page);
            return /about 3 cups|environ 3 tasses/.test(await page.textContent('body'));
        },
    },
    'coffee-pages': {
        field: 'input[name="C1"]',
        async reach(page) {
            await page.waitForSelector('input[name="U0"]');
        },
        other: 'input[name="U0"][value="1"]',
        languages: { '': [['abc', 'numeric'], ['1,000', 'range'], ['1,5', 'numeric'], ['30', 'range'], ['', 'expected']] },
        taken: '3',
        async shown(page) {
            return (await page.locator('input[name="M2 5"]').count()) === 1;
        },
    },
};

for (const [survey, sample] of Object.entries(numberPages)) {
    describe(`a number typed in the ${survey} sample`, () => {
        for (const javaScriptEnabled of [true, false]) {
            test(javaScriptEnabled ? 'with JavaScript' : 'without JavaScript', async () => {
                const context = await browser.newContext({ ...sizes.desktop, javaScriptEnabled });
                for (const [language, texts] of Object.entries(sample.languages)) {
                    const page = await context.newPage();
                    await page.goto(samples.startAddress(survey, language));
                    await sample.reach(page);
                    // A number that is taken while the page is refused for another answer comes back as it was typed.
                    await page.fill(sample.field, '4');
                    await next(page);
                    assert.equal(await page.inputValue(sample.field), '4', `${language} kept`);
                    await page.check(sample.other);
                    for (const [text, message] of texts) {
                        await page.fill(sample.field, text);
                        await next(page);
                        const where = `${language} "${text}"`;
                        assert.equal(await page.locator(sample.field).count(), 1, `${where} was taken`);
                        assert.equal(await page.inputValue(sample.field), text, `${where} is not shown as typed`);
                        assert.match(await page.textContent('body'), says[language][message], where);
                        assert.equal(await page.isChecked(sample.other), true, `${where} lost the other answer`);
                    }
                    await page.fill(sample.field, sample.taken);
                    await next(page);
                    assert.equal(await page.locator(sample.field).count(), 0, `${language} "${sample.taken}" was refused`);
                    assert.ok(await sample.shown(page), `${language} "${sample.taken}" was not stored`);
                    await page.close();
                }
                await context.close();
            });
        }
    });
}

/** The staff survey's messages in its two languages. */
const staffSays = {
    '': {
        numeric: /must be numeric/, expected: /A response is expected for question 'When did you join us\?'/,
        exclusive: "You cannot give response 'None of these' together with other responses to question " +
            "'Which departments have you worked in?'.",
    },
    '&Lang=de': {
        numeric: /muss eine Zahl sein/, expected: /Für die Frage 'Wann sind Sie zu uns gekommen\?' wird eine Antwort/,
        exclusive: "Die Antwort 'Keine davon' ist bei der Frage 'In welchen Abteilungen haben Sie gearbeitet?' nicht " +
            'zusammen mit anderen Antworten möglich.',
    },
};

/** Hours typed in each language: refused with the numeric message, or taken and shown on the final page. */
const hours = {
    '': { refused: ['1,000,5', '1.00.0', '3,5', '1,00'], taken: [['1,000', '1000'], ['1,000.5', '1000.5'], ['3.5', '3.5']] },
    '&Lang=de': { refused: ['1.000.5', '1,00,0', '3.5', '1.00'], taken: [['1.000', '1000'], ['1.000,5', '1000,5'], ['3,5', '3,5']] },
};

describe('the staff survey', () => {
    for (const javaScriptEnabled of [true, false]) {
        test(`keeps what was typed and reads numbers by the language, ${javaScriptEnabled ? 'with' : 'without'} JavaScript`,
             async () => {
                 const context = await browser.newContext({ ...sizes.desktop, javaScriptEnabled });
                 for (const [language, { refused, taken }] of Object.entries(hours)) {
                     for (const [typed, shown] of taken) {
                         const where = `${language} "${typed}"`;
                         const page = await context.newPage();
                         await page.goto(grid.startAddress('staff', language));
                         for (let row = 0; row < 3; ++row)
                             await page.locator('.grid tr.velto-grid-row').nth(row).locator('input[type="radio"]').first().check();
                         await next(page);

                         // A date taken and then emptied is asked for, and shown empty.
                         await page.fill(hoursField, 'abc');
                         await page.fill(dateField, '01/09/2019');
                         await next(page);
                         assert.match(await page.textContent('body'), staffSays[language].numeric, where);
                         assert.equal(await page.inputValue(hoursField), 'abc', where);
                         assert.equal(await page.inputValue(dateField), '01/09/2019', where);
                         await page.fill(hoursField, typed);
                         await page.fill(dateField, '');
                         await next(page);
                         assert.match(await page.textContent('body'), staffSays[language].expected, where);
                         assert.equal(await page.inputValue(hoursField), typed, where);
                         assert.equal(await page.inputValue(dateField), '', where);
                         for (const text of refused) {
                             await page.fill(hoursField, text);
                             await page.fill(dateField, '01/09/2019');
                             await next(page);
                             assert.match(await page.textContent('body'), staffSays[language].numeric, `${language} "${text}"`);
                             assert.equal(await page.inputValue(hoursField), text, `${language} "${text}"`);
                         }
                         await page.fill(hoursField, typed);
                         await next(page);

                         // "None of these" with another response: the page says that the two cannot go together.
                         const none = page.locator('input[type="checkbox"]').last();
                         const sales = page.locator('input[type="checkbox"]').first();
                         await sales.check();
                         await none.check();
                         if (javaScriptEnabled) {
                             assert.equal(await sales.isChecked(), false, `${where}: the script keeps "None" alone`);
                             await sales.check();
                             assert.equal(await none.isChecked(), false, where);
                         } else {
                             await next(page);
                             assert.ok((await page.textContent('body')).includes(staffSays[language].exclusive), where);
                             assert.equal(await sales.isChecked(), true, where);
                             assert.equal(await none.isChecked(), true, where);
                             await none.uncheck();
                         }
                         await next(page);
                         assert.match(await page.textContent('#summary'), new RegExp(`^${shown.replace('.', '\\.')} `), where);
                         await page.close();
                     }
                 }
                 await context.close();
             });
    }
});

/** The date fields of the coffee sample and of the staff survey, from their start addresses, and their widths. */
const datePages = {
    coffee: {
        host: () => samples,
        field: 'input[name="D8"]',
        width: '10',
        async reach(page) {
            await page.check('input[name="U1"][value="1"]');
            await next(page);
            await page.check('input[name="M3 5"]');
            await next(page);
            await page.fill('input[name="C4"]', '3');
            await page.check('input[name="U5"][value="12"]');
            await next(page);
            await next(page);
        },
    },
    staff: {
        host: () => grid,
        field: dateField,
        width: '10',
        async reach(page) {
            for (let row = 0; row < 3; ++row)
                await page.locator('.grid tr.velto-grid-row').nth(row).locator('input[type="radio"]').first().check();
            await next(page);
        },
    },
};

describe('a date field', () => {
    for (const javaScriptEnabled of [true, false]) {
        test(`has no button beside it and is as wide as its element, ${javaScriptEnabled ? 'with' : 'without'} JavaScript`,
             async () => {
                 const context = await browser.newContext({ ...sizes.desktop, javaScriptEnabled });
                 for (const [survey, sample] of Object.entries(datePages)) {
                     const page = await context.newPage();
                     await page.goto(sample.host().startAddress(survey));
                     await sample.reach(page);
                     const field = page.locator(sample.field);
                     assert.equal(await field.count(), 1, survey);
                     assert.equal(await field.getAttribute('size'), sample.width, survey);
                     // No button after the field, which would open nothing.
                     const after = await field.evaluate((input) => {
                         const next = input.nextElementSibling;
                         return next && (next.matches('button, input[type="button"]') ? next.outerHTML : null);
                     });
                     assert.equal(after, null, survey);
                     assert.equal(await page.locator('input[type="button"], button').count(), 0, survey);
                     // Its width follows the size: wider than two characters, and not the whole line.
                     const box = await field.boundingBox();
                     const line = await page.locator('form').boundingBox();
                     assert.ok(box.width > 30 && box.width < line.width / 2, `${survey}: ${box.width} of ${line.width}`);
                     await page.close();
                 }
                 await context.close();
             });
    }
});
