// A survey written from the README and docs/ alone, as a new author would write it, answered in Chromium on a desktop
// and on a phone, with and without JavaScript: a complete in each of its two languages, a screened-out respondent and
// one whom a full quota cell stops, each with what the respondent sees and what the host keeps.
//
// Run by CTest, which names the host program in VELTO_HOST and the folder of this test's surveys in
// VELTO_AUTHOR_SURVEYS: biscuits.xml with its quota and a slip in a caption's script, and broken.xml, which no reader
// can take.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { next, sizes } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

/** An answer that would change its page if it were piped as markup, a script or a caption marker. */
const comment = 'Less < more > none &lt; &#62; <b>bold</b><script>window.ran=1</script> ??Age?? !!1+1!! "so" ' +
    '\u200Fright';

const texts = {
    en: { north: 'In the north', south: 'In the south', full: /enough answers from your region/,
          screened: /for adults/, thanks: 'Thank you!', ended: /You have already answered|Thank you!/,
          completed: 'You have already answered.' },
    fr: { north: 'Dans le nord', south: 'Dans le sud', full: /assez de réponses de votre région/,
          screened: /pour les adultes/, thanks: 'Merci !', ended: /Vous avez déjà répondu|Merci !/,
          completed: 'Vous avez déjà répondu.' },
};

const ways = [
    { size: 'desktop', javaScriptEnabled: true, language: 'en' },
    { size: 'desktop', javaScriptEnabled: false, language: 'fr' },
    { size: 'phone', javaScriptEnabled: true, language: 'fr' },
    { size: 'phone', javaScriptEnabled: false, language: 'en' },
];

let browser;
let host;
before(async () => {
    [browser, host] = await Promise.all([launchBrowser(), Host.start(process.env.VELTO_AUTHOR_SURVEYS)]);
});
after(async () => {
    await Promise.all([browser?.close(), host?.stop()]);
});

/** How the interview file keeps a text. */
function utf16(text) {
    return Buffer.from(text, 'utf16le');
}

function numberOf(page) {
    return Number(/[?&]Intvw=(\d+)-/.exec(page.url())[1]);
}

function fileOf(number) {
    return path.join(host.dataFolder, 'interviews', 'biscuits', `Intvw${number}`);
}

/** The rows of the results database that hold the answers of one interview: question, loop item, answer. */
function storedAnswers(number) {
    const table = /biscuits: (Velto\d+)Interview/.exec(host.output)[1];
    const query = `SELECT QuestionID, LoopID1, COALESCE(CAST(ClosedData AS TEXT), CAST(NumericData AS TEXT), OpenData)
                   FROM ${table}Data WHERE InterviewID = ${number} ORDER BY QuestionID, LoopID1, DataOrder`;
    const program = 'import json, sqlite3, sys; ' +
        'print(json.dumps(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchall()))';
    return JSON.parse(execFileSync('python3', ['-c', program, path.join(host.dataFolder, 'results.db'), query],
                                   { encoding: 'utf8' }));
}

async function until(condition, what) {
    for (let attempt = 0; attempt < 100; ++attempt) {
        if (condition())
            return;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.fail(`waited in vain for ${what}`);
}

/** Opens the survey in the way's language and gives the first page, where the age is asked. */
async function start(context, way) {
    const page = await context.newPage();
    await page.goto(host.startAddress('biscuits', way.language === 'fr' ? '&Lang=fr' : ''));
    await page.waitForSelector('input[name="C0"]', { timeout: 10000 });
    assert.equal((await page.getAttribute('html', 'lang'))?.slice(0, 2), way.language);
    return page;
}

/** Types the age and presses Enter in its field, which goes forward. */
async function giveAge(page, age) {
    await page.fill('input[name="C0"]', String(age));
    await Promise.all([page.waitForNavigation(), page.press('input[name="C0"]', 'Enter')]);
}

/** Clicks a response's text, which chooses it. */
async function choose(page, text) {
    await page.getByText(text, { exact: true }).click();
    assert.equal(await page.getByLabel(text, { exact: true }).isChecked(), true, text);
}

test('the host serves the readable survey and names the other with its reason', () => {
    assert.match(host.output, /broken\.xml: not a readable "Survey" XML file: Cannot read the condition of routing 1/);
    assert.match(host.output, /biscuits: http/);
    assert.doesNotMatch(host.output, /broken: http/);
});

for (const way of ways) {
    const { size, javaScriptEnabled, language } = way;
    const said = texts[language];
    describe(`on a ${size}, ${javaScriptEnabled ? 'with' : 'without'} JavaScript, in ${language}`, () => {
        let context;
        const failures = [];
        before(async () => {
            context = await browser.newContext({ ...sizes[size], javaScriptEnabled });
            context.on('response', (response) => {
                if (response.status() >= 400)
                    failures.push(`${response.status()} ${response.url()}`);
            });
            context.on('console', (message) => {
                if (message.type() === 'error')
                    failures.push(message.text());
            });
        });
        after(async () => {
            await context?.close();
        });

        test('a complete rates only the brands bought, keeps its comment as typed, and stays as it ended', async () => {
            const page = await start(context, way);
            await giveAge(page, 30);
            await choose(page, said.north);
            await next(page);
            await choose(page, 'Crumbly');
            await choose(page, 'Golden');
            await next(page);

            // The loop asks for the two brands bought, and the script routing counted them.
            assert.deepEqual(await page.locator('.velto-grid-row .velto-question-label').allTextContents(),
                             ['Crumbly', 'Golden']);
            for (const row of await page.locator('.velto-grid-row').all())
                await row.locator('input[type="radio"]').first().check();
            await next(page);
            assert.equal(await page.textContent('#count'), '2');
            await page.fill('textarea', comment);
            await next(page);

            assert.equal(await page.textContent('#thanks'), said.thanks);
            assert.equal(await page.textContent('#final'), comment);
            const added = await page.evaluate(() => [document.querySelector('#final').childElementCount, window.ran]);
            assert.deepEqual(added, [0, undefined]);

            const number = numberOf(page);
            await until(() => existsSync(`${fileOf(number)}.stored`), 'the results database');
            assert.deepEqual(storedAnswers(number), [
                [1, null, '30.0'], [2, null, '1'], [3, null, '3'], [3, null, '5'], [4, null, '3'], [4, null, '5'],
                [5, 3, '7'], [5, 5, '7'], [6, null, '2.0'], [7, null, comment],
            ]);

            // The browser's script tells its identity; the client's address comes with every request.
            const kept = readFileSync(fileOf(number));
            const userAgent = await page.evaluate(() => navigator.userAgent);
            const identities = javaScriptEnabled ? ['127.0.0.1', userAgent] : ['127.0.0.1'];
            for (const identity of identities)
                assert.ok(kept.includes(utf16(identity)), identity);

            // A reload, the address opened again, in another browser and after a restart, changes nothing kept; a
            // browser that is not the respondent's is told that the survey was answered, and sees no answer.
            const address = page.url();
            await new Promise((resolve) => setTimeout(resolve, 1100));
            const other = await browser.newContext({ ...sizes[size], javaScriptEnabled });
            const elsewhere = await other.newPage();
            const reopenings = [() => page.reload(), () => page.goto(address), () => elsewhere.goto(address),
                                async () => { await host.restart(); await page.goto(address); }];
            for (const reopen of reopenings) {
                await reopen();
                assert.match(await page.textContent('body'), said.ended);
                assert.deepEqual(readFileSync(fileOf(number)), kept);
            }
            assert.equal(await elsewhere.textContent('#completed'), said.completed);
            assert.doesNotMatch(await elsewhere.content(), /bold/);
            // A stop saves every interview that a request changed.
            await host.restart();
            assert.deepEqual(readFileSync(fileOf(number)), kept);
            await other.close();
            await page.close();
        });

        test('a screened-out respondent sees the survey\'s page again and leaves neither answers nor identity',
             async () => {
            const page = await start(context, way);
            const number = numberOf(page);
            await giveAge(page, 15);
            assert.match(await page.textContent('body'), said.screened);
            const kept = readFileSync(fileOf(number));
            for (let reload = 0; reload < 2; ++reload) {
                await page.reload();
                assert.match(await page.textContent('body'), said.screened);
            }
            assert.deepEqual(readFileSync(fileOf(number)), kept);
            for (const identity of [await page.evaluate(() => navigator.userAgent), '127.0.0.1'])
                assert.equal(kept.includes(utf16(identity)), false, identity);
            assert.equal(existsSync(`${fileOf(number)}.stored`), false);
            assert.deepEqual(storedAnswers(number), []);
            await page.close();
        });

        test('a respondent of a full cell sees the survey\'s own out-of-quota page, and reloads keep it there',
             async () => {
            const page = await start(context, way);
            const number = numberOf(page);
            await giveAge(page, 40);
            await choose(page, said.south);
            await next(page);
            assert.match(await page.textContent('body'), said.full);
            const address = page.url();
            for (let reload = 0; reload < 3; ++reload) {
                await (reload === 2 ? page.goto(address) : page.reload());
                assert.match(await page.textContent('body'), said.full);
            }
            assert.equal(existsSync(`${fileOf(number)}.stored`), false);
            await page.close();
        });

        test('nothing that a page asked for failed', () => {
            assert.deepEqual(failures, []);
        });
    });
}

test('the host tells the author once a run of the slip in a caption\'s script that each respondent met', () => {
    const slip = 'biscuits: question Region: a caption script does not compile: Syntax error : expected value, at ' +
        'character 29 of the caption\n';
    const runs = host.output.split('Stopped.\n');
    assert.ok(runs.length > 2, host.output);
    assert.deepEqual(runs.map((run) => run.split(slip).length - 1).filter((count) => count > 1), [], host.output);
    assert.ok(runs[0].includes(slip), host.output);
});
