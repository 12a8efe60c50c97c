// Every page of the samples and of a survey with a grid and a date, in Chromium, on a desktop and on a phone, with and
// without JavaScript, passes axe-core with no critical or serious fault, and the pages that no author can change, the
// identity page and the host's own, with none at all; and the radios of a grid are named by their row and their column.
//
// Run by CTest, which names the host program in VELTO_HOST, the samples in VELTO_SURVEYS and the grid survey's folder
// in VELTO_GRID_SURVEYS. With VELTO_AXE_REPORT set, it writes there what axe-core found on each page, of any impact.

import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { gridSurveys, gridWalk, scale, statements } from './grid_walk.mjs';
import { sizes, walks } from './sample_walks.mjs';
import { Host, launchBrowser } from './velto_host.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** For each survey and page, the rules that axe-core found broken, with their impact and where. */
const found = {};

/**
 * The faults of the page that would stop or mislead a respondent, one line each; with `everyImpact`, every fault, for
 * the pages that are the same in every survey and that no author can mend. Keeps every fault in `found`.
 */
async function faultsOf(page, survey, name, everyImpact = false) {
    await page.evaluate(axeSource);
    const { violations } = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
    const pages = (found[survey] ??= {});
    for (const violation of violations)
        (pages[name] ??= new Set()).add(`${violation.id} (${violation.impact})`);
    pages[name] ??= new Set();
    return violations
        .filter((violation) => everyImpact || violation.impact === 'critical' || violation.impact === 'serious')
        .map((violation) => `${survey} ${name}: ${violation.id} at ${violation.nodes.map((node) => node.target).join(', ')}`);
}

/**
 * The same for a page shown without JavaScript, where axe-core cannot run: what the browser made of the page is shown
 * again from the same address on a page that runs axe-core but none of the page's scripts.
 */
async function faultsWithoutScript(scratch, page, survey, name, everyImpact = false) {
    const address = page.url();
    const shown = (await page.content()).replace(
        /<head[^>]*>/i, (head) => `${head}<meta http-equiv="Content-Security-Policy" content="script-src 'none'">`);
    await scratch.route((url) => url.href === address,
                        (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: shown }));
    await scratch.goto(address);
    await scratch.unrouteAll();
    return faultsOf(scratch, survey, name, everyImpact);
}

/**
 * The page that asks the browser what it is, held there on a page of its own: detection.js is never answered, and the
 * request that the page's own script makes in its place, or its refresh without JavaScript, is answered with no
 * content, so that the page stays while axe-core looks at it. Without JavaScript it is looked at on `scratch`.
 */
async function identityFaults(context, host, survey, scratch) {
    const page = await context.newPage();
    await page.route(/scripts\/detection\.js/, () => {});
    // Held unanswered, this request would leave a navigation pending once the script makes it, and axe-core waiting.
    let answered;
    const asked = new Promise((resolve) => { answered = resolve; });
    await page.route(/Action=SetIdentity/, async (route) => {
        await route.fulfill({ status: 204 });
        answered();
    });
    await page.goto(host.startAddress(survey), { waitUntil: 'commit' });
    await page.waitForSelector('#identity', { state: 'attached' });
    if (scratch)
        await asked;
    const faults = scratch ? await faultsWithoutScript(scratch, page, survey, 'identity', true)
                           : await faultsOf(page, survey, 'identity', true);
    await page.close();
    return faults;
}

/** Each radio of the grid on the page is named by its row and its column, as Chromium tells a screen reader. */
async function expectGridNamed(page, rows, columns) {
    const radios = page.getByRole('radio');
    assert.equal(await radios.count(), rows.length * columns.length);
    for (const row of rows) {
        for (const column of columns) {
            assert.equal(await page.getByRole('radio', { name: `${row} ${column}`, exact: true }).count(), 1,
                         `${row} ${column}`);
        }
    }
}

/** The samples, with the quota cell of coffee drinkers full already. */
function samplesWithFullCell() {
    const folder = mkdtempSync(path.join(tmpdir(), 'velto-full-'));
    cpSync(process.env.VELTO_SURVEYS, folder, { recursive: true });
    const quota = path.join(folder, 'coffee.quota.xml');
    writeFileSync(quota, readFileSync(quota, 'utf8').replace(/(<Response Code="1" MaxTarget=)"\d+"/, '$1"0"'));
    return folder;
}

let browser;
let host;
let grid;
let full;
let fullFolder;
before(async () => {
    fullFolder = samplesWithFullCell();
    [browser, host, grid, full] =
        await Promise.all([launchBrowser(), Host.start(), Host.start(gridSurveys), Host.start(fullFolder)]);
});
after(async () => {
    await Promise.all([browser?.close(), host?.stop(), grid?.stop(), full?.stop()]);
    rmSync(fullFolder, { recursive: true, force: true });
    if (process.env.VELTO_AXE_REPORT) {
        const lines = [];
        for (const [survey, pages] of Object.entries(found)) {
            for (const [name, rules] of Object.entries(pages))
                lines.push(`${survey}\t${name}\t${[...rules].sort().join(', ') || 'none'}`);
        }
        writeFileSync(process.env.VELTO_AXE_REPORT, lines.join('\n') + '\n');
    }
});

const surveys = { ...walks, staff: gridWalk };
const grids = {
    coffee: ['grid', ['Arabica Hills', 'Bean There', 'Morning Star'],
             ['Poor', 'Fair', 'Good', 'Excellent', 'Don\'t know it']],
    staff: ['grid', statements, scale],
};

for (const [size, options] of Object.entries(sizes)) {
    for (const javaScript of [true, false]) {
        describe(`on a ${size}, ${javaScript ? 'with' : 'without'} JavaScript`, () => {
            for (const [survey, steps] of Object.entries(surveys)) {
                test(`every page of ${survey}`, async () => {
                    const served = survey === 'staff' ? grid : host;
                    const mode = `${javaScript ? 'script' : 'no script'}, ${size}`;
                    const context = await browser.newContext({ ...options, javaScriptEnabled: javaScript });
                    const scratchContext = javaScript ? null : await browser.newContext(options);
                    const scratch = await scratchContext?.newPage();
                    const faults = await identityFaults(context, served, survey, scratch);
                    const page = await context.newPage();
                    const look = (name) => (javaScript ? faultsOf(page, survey, name)
                                                       : faultsWithoutScript(scratch, page, survey, name));

                    await page.goto(served.startAddress(survey));
                    for (const [name, step] of steps) {
                        await step(page, { javaScript });
                        faults.push(...await look(name));
                        if (grids[survey]?.[0] === name)
                            await expectGridNamed(page, grids[survey][1], grids[survey][2]);
                    }

                    // The address of the finished interview opened again, and a respondent whom a full cell stops.
                    await page.goto(page.url());
                    faults.push(...await look('reopened'));
                    if (survey === 'coffee') {
                        await page.goto(full.startAddress(survey));
                        await steps[0][1](page, { javaScript });
                        await steps[1][1](page, { javaScript });
                        assert.match(await page.textContent('body'), /already have enough answers/);
                        faults.push(...await look('out of quota'));
                    }
                    assert.deepEqual(faults, [], mode);
                    await context.close();
                    await scratchContext?.close();
                });
            }
        });
    }
}

test('the host\'s own pages', async () => {
    const faults = [];
    for (const [size, options] of Object.entries(sizes)) {
        const context = await browser.newContext(options);
        const page = await context.newPage();
        const refused = await page.goto(`${host.baseUrl}cgi-bin/VeltoExt.dll?Action=GoTo&Survey=coffee&shortcut=Cups`);
        assert.equal(refused.status(), 403);
        faults.push(...await faultsOf(page, 'host', `${size} refused`, true));
        await context.close();
    }
    assert.deepEqual(faults, []);
});
