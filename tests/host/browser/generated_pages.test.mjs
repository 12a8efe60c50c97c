// Every page that the page tests make, read by an HTML parser as a browser reads it: no parse error, and so no
// attribute written twice, which a browser would drop.
//
// Run by CTest, which names the test programs in VELTO_PAGE_TESTS, separated by commas. Each is run with
// VELTO_PAGE_FOLDER naming a folder, into which it writes every page that it makes.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { parse } from 'parse5';

/**
 * What the doctype of a page says is left to the options' HTML type, which stored surveys choose: the XHTML doctype
 * and the page without one each set the mode in which a browser lays the page out.
 */
const doctypeErrors = new Set(['non-conforming-doctype', 'missing-doctype']);

/** The parse errors of a page, each with its line and column and the text around it. */
function parseErrors(html) {
    const errors = [];
    parse(html, {
        onParseError: (error) => {
            if (doctypeErrors.has(error.code))
                return;
            const around = html.slice(Math.max(0, error.startOffset - 40), error.endOffset + 40).replace(/\s+/g, ' ');
            errors.push(`${error.code} at ${error.startLine}:${error.startCol}: ${around}`);
        },
    });
    return errors;
}

test('parses every page of the page tests without an error', () => {
    const programs = (process.env.VELTO_PAGE_TESTS ?? '').split(',').filter(Boolean);
    assert.notEqual(programs.length, 0, 'VELTO_PAGE_TESTS names no test program');
    const folder = mkdtempSync(path.join(tmpdir(), 'velto-pages-'));
    try {
        for (const program of programs)
            execFileSync(program, ['--gtest_brief=1'], { env: { ...process.env, VELTO_PAGE_FOLDER: folder },
                                                         stdio: ['ignore', 'ignore', 'inherit'] });
        const pages = readdirSync(folder).sort();
        assert.ok(pages.length > 50, `only ${pages.length} pages were made`);
        const faults = [];
        for (const name of pages) {
            for (const error of parseErrors(readFileSync(path.join(folder, name), 'utf8')))
                faults.push(`${name}: ${error}`);
        }
        assert.deepEqual(faults, []);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
