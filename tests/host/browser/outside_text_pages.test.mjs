// The pages of the generated check of outside text in the author's markup, read by an HTML parser as a browser reads
// them: the outside text comes back exactly, in the place that the author gave it, and the page has the elements,
// attributes and scripts that it has with a harmless value in the same place.
//
// Run by CTest, which names the test program in VELTO_INTERVIEW_TESTS; it writes its cases into the file that
// VELTO_HTML_CASES names.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';

import { parse } from 'parse5';

function* elements(node) {
    for (const child of node.childNodes ?? []) {
        if (child.tagName)
            yield child;
        yield* elements(child.content ?? child);
    }
}

function text(node) {
    return (node.childNodes ?? []).map((child) => child.value ?? text(child)).join('');
}

/** What the page is made of: each element with its attributes' names, and the comments. */
function outline(document) {
    const parts = [];
    for (const element of elements(document)) {
        // An attribute name that outside text makes is made of references, and only its place is compared.
        const names = element.attrs.map((attribute) => /^[a-z]+$/.test(attribute.name) ? attribute.name : '*');
        parts.push(`<${element.tagName} ${names.join(' ')}>`);
        for (const child of element.childNodes ?? []) {
            if (child.nodeName === '#comment')
                parts.push('<!---->');
        }
    }
    return parts;
}

/** The value of a string of a style sheet, its quotes taken off. An escape of no character is the replacement one. */
function cssString(literal) {
    const character = (code) => code === 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF
        ? '\uFFFD' : String.fromCodePoint(code);
    return literal.slice(1, -1).replace(/\\([0-9a-fA-F]{1,6})[ \t\n]?|\\(.)/gs,
        (escape, hex, unit) => hex ? character(parseInt(hex, 16)) : unit);
}

/** The text that the bytes of an address's percent escapes spell, the rest taken as it is. */
function percentDecoded(address) {
    const bytes = Buffer.from(address, 'utf8');
    const decoded = [];
    for (let at = 0; at < bytes.length; ++at) {
        const hex = bytes.subarray(at + 1, at + 3).toString('latin1');
        if (bytes[at] === 0x25 && /^[0-9a-fA-F]{2}$/.test(hex)) {
            decoded.push(parseInt(hex, 16));
            at += 2;
        } else {
            decoded.push(bytes[at]);
        }
    }
    return new TextDecoder().decode(Buffer.from(decoded));
}

/** The content of a data address, decoded as a browser decodes it before it reads it. */
function dataContent(address) {
    assert.match(address, /^[\0- ]*data:/i);
    return percentDecoded(address.slice(address.indexOf(',') + 1));
}

/**
 * Runs a script in which outside text stands bare, where it must be no code: the script does not compile, or it calls
 * nothing but the author's `go` and sets nothing but the author's `n` and `s`. Every name that it reads is there, a
 * function that notes its calls.
 */
function runsNothing(code) {
    let script;
    try {
        script = new vm.Script(`with (names) {\n${code}\n}`);
    } catch {
        return '';
    }
    const done = [];
    const names = new Proxy({}, {
        has: (target, name) => typeof name === 'string',
        get: (target, name) => typeof name === 'string' ? () => done.push(`${name}()`) : undefined,
        set: (target, name) => done.push(`${String(name)}=`) > 0,
    });
    try {
        script.runInNewContext({ names });
    } catch {
        // What it did before it failed counts.
    }
    assert.deepEqual(done.filter((step) => !['go()', 'n=', 's='].includes(step)), []);
    return '';
}

/** What the page gives back in the author's place, as a browser or the script on it reads it. */
function readBack(kind, element) {
    const attribute = (name) => element.attrs.find((candidate) => candidate.name === name)?.value;
    switch (kind) {
    case 'text': return text(element);
    case 'attribute': return attribute('title');
    // The content of a meta tag that does not refresh the page is text.
    case 'content': return attribute('content');
    case 'address': {
        // Whatever the respondent wrote, the link opens a page on the web, or nothing where the address is not one:
        // an address of another scheme is encoded into a path of the page's own site.
        const href = attribute('href');
        if (URL.canParse(href, 'https://panel.example/'))
            assert.match(new URL(href, 'https://panel.example/').protocol, /^https?:$/);
        return href;
    }
    case 'script address': {
        // A browser takes the blanks, tabs and line breaks out of the address, decodes its percent escapes and runs
        // what follows its scheme.
        const address = attribute('href').replace(/^[\0- ]+/, '').replace(/[\t\n\r]/g, '');
        assert.match(address, /^javascript:/i);
        return vm.runInNewContext(`var s; ${percentDecoded(address.slice('javascript:'.length))}; s`);
    }
    case 'animation': {
        // Whatever the respondent wrote, every address that the animation gives the link opens a page on the web.
        // Only the values are a list that ";" divides: a to is one address.
        const values = attribute('values');
        const value = values ?? attribute('to');
        for (const address of values === undefined ? [value] : value.split(';'))
            assert.match(new URL(address.trim(), 'https://panel.example/').protocol, /^https?:$/);
        return value;
    }
    case 'scheme': {
        // Whatever the respondent wrote, the address that it helps to name opens a page on the web.
        const href = attribute('href');
        assert.match(new URL(href, 'https://panel.example/').protocol, /^https?:$/);
        return href;
    }
    case 'data':
    case 'data text': {
        // The page that the address holds has the author's paragraph, or the author's text, and nothing else.
        const page = parse(dataContent(attribute('src') ?? attribute('href')));
        const paragraph = [...elements(page)].find((candidate) => candidate.tagName === 'p');
        const outer = ['<html >', '<head >', '<body >'];
        const title = paragraph?.attrs.find((candidate) => candidate.name === 'title');
        assert.deepEqual(outline(page), paragraph ? [...outer, title ? '<p title>' : '<p >'] : outer);
        return title ? title.value : text(paragraph ?? page);
    }
    case 'data base64': {
        // No escape keeps outside text as text in base64: the content does not decode.
        assert.match(dataContent(attribute('src')), /[^A-Za-z0-9+/=\t\n\f\r ]/);
        return '';
    }
    case 'refresh': {
        // A browser takes the address after the delay, its blanks and a quote dropped, and opens a page on the web.
        const content = attribute('content');
        assert.ok(content.startsWith('0; url='));
        const address = content.slice('0; url='.length);
        assert.match(new URL(address.replace(/^[\t\n\f\r ]*['"]?/, ''), 'https://panel.example/').protocol, /^https?:$/);
        return address;
    }
    case 'query': {
        const url = new URL(attribute('href'));
        assert.deepEqual([...url.searchParams.keys()].slice(1), attribute('href').includes('&k=') ? ['k'] : []);
        return url.searchParams.get('q');
    }
    case 'path': {
        const segments = new URL(attribute('src')).pathname.split('/');
        assert.equal(segments.length, 4);
        return decodeURIComponent(segments[2]);
    }
    case 'document': {
        // The frame's page has the author's paragraph and its title, or the author's text, and nothing else.
        const page = parse(attribute('srcdoc'));
        const paragraph = [...elements(page)].find((candidate) => candidate.tagName === 'p');
        const outer = ['<html >', '<head >', '<body >'];
        assert.deepEqual(outline(page), paragraph ? [...outer, '<p title>'] : outer);
        return paragraph ? paragraph.attrs.find((candidate) => candidate.name === 'title').value : text(page);
    }
    case 'document address': {
        // The frame's page has the author's link and nothing else, and it opens a page on the web.
        const page = parse(attribute('srcdoc'));
        assert.deepEqual(outline(page), ['<html >', '<head >', '<body >', '<a href>']);
        const href = [...elements(page)].find((candidate) => candidate.tagName === 'a').attrs[0].value;
        assert.match(new URL(href, 'https://panel.example/').protocol, /^https?:$/);
        return href;
    }
    case 'document script': {
        const page = parse(attribute('srcdoc'));
        assert.deepEqual(outline(page), ['<html >', '<head >', '<script >', '<body >']);
        return vm.runInNewContext(`${text([...elements(page)].find((candidate) => candidate.tagName === 'script'))}; s`);
    }
    case 'script': return vm.runInNewContext(`${text(element)}; s`);
    case 'handler': return vm.runInNewContext(`var s; ${attribute('onclick')}; s`);
    case 'bare script': return runsNothing(text(element));
    case 'bare handler': return runsNothing(attribute('onclick'));
    // The JSON of a question is code, whose strings hold the answer.
    case 'json script': return vm.runInNewContext(`${text(element)}; s.inputValue`);
    case 'json handler': return vm.runInNewContext(`var s; ${attribute('onclick')}; s.inputValue`);
    case 'style': return cssString(text(element).match(/content: (.*) \}/s)[1]);
    case 'declaration': return cssString(attribute('style').match(/--v: (.*)$/s)[1]);
    default: throw new Error(`no reading for ${kind}`);
    }
}

test('gives back outside text in its place and changes nothing else on the page', () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'velto-outside-'));
    try {
        const file = path.join(folder, 'cases.json');
        execFileSync(process.env.VELTO_INTERVIEW_TESTS, ['--gtest_filter=OutsideHtml.*', '--gtest_brief=1'],
                     { env: { ...process.env, VELTO_HTML_CASES: file }, stdio: ['ignore', 'ignore', 'inherit'] });
        const cases = JSON.parse(readFileSync(file, 'utf8'));
        assert.ok(cases.length >= 1000, `only ${cases.length} cases were made`);
        const faults = [];
        for (const { kind: drawn, page, harmless, expected: typed } of cases) {
            // What a noscript element holds is read back as a browser that runs no scripts shows it.
            const inNoscript = drawn.startsWith('noscript ');
            const kind = inNoscript ? drawn.slice('noscript '.length) : drawn;
            try {
                // The page is sent in UTF-8, in which a lone surrogate is the replacement character. It has the same
                // elements whether the browser runs scripts or not, and so reads the content of a noscript element
                // as raw text or as markup.
                const parsed = (html, scriptingEnabled) => parse(html.toWellFormed(), { scriptingEnabled });
                for (const scriptingEnabled of [true, false])
                    assert.equal(outline(parsed(page, scriptingEnabled)).join(''),
                                 outline(parsed(harmless, scriptingEnabled)).join(''));
                const document = parsed(page, !inNoscript);
                if (typed !== null) {
                    const expected = typed.toWellFormed();
                    const element = [...elements(document)].find((candidate) =>
                        candidate.attrs.some((attribute) => attribute.name === 'id' && attribute.value === 'm'));
                    // A browser reads a CR, alone or before an LF, as one line break wherever references count.
                    // It drops a NUL that stands as it is in the text of an element, and reads one anywhere else in
                    // the markup, a reference to one, or the escape of one in a style sheet, as the replacement
                    // character.
                    const isMarkup =
                        ['text', 'attribute', 'content', 'address', 'refresh', 'document', 'data', 'data text',
                         'animation']
                            .includes(kind);
                    const isStyle = ['style', 'declaration'].includes(kind);
                    const read = readBack(kind, element);
                    const isText = (kind === 'text' && element.tagName === 'p') || kind === 'data text';
                    const nul = isText && page.includes(kind === 'text' ? '\0' : '%00') ? '' : '\uFFFD';
                    const shown = isMarkup ? expected.replace(/\r\n?/g, '\n') : expected;
                    // An address that the respondent gave whole comes back as it was, or encoded as a whole; one
                    // whose scheme it helps to name, as it was as a value or encoded from its first unit on.
                    const isAddress = kind === 'address' || kind === 'refresh';
                    if (kind === 'scheme' || kind === 'document address') {
                        const forms = [expected, expected.replace(/\r\n?/g, '\n')]
                            .flatMap((form) => [form, form.replaceAll('\0', '\uFFFD')]);
                        assert.ok(forms.includes(read) || forms.includes(percentDecoded(read).toWellFormed()), read);
                    } else if (kind === 'animation') {
                        // A ";" of the respondent's is encoded, and so is an address of another scheme that it gives.
                        const forms = [shown.replaceAll('\0', nul), expected];
                        assert.ok([read, read.replaceAll('%3B', ';'), percentDecoded(read)]
                            .some((form) => forms.includes(form.toWellFormed())), read);
                    } else if (!isAddress || (read !== encodeURIComponent(expected).replace(/[!'()*]/g, escape) &&
                                              percentDecoded(read) !== shown.replaceAll('\0', nul))) {
                        // Text that is HTML already comes back with the scheme that it helps to name encoded.
                        assert.equal(read, isMarkup || isStyle ? shown.replaceAll('\0', nul) : shown);
                    }
                }
            } catch (error) {
                faults.push(`${drawn}: ${JSON.stringify(page)}: ${error.message.replace(/\s+/g, ' ').slice(0, 400)}`);
            }
        }
        assert.deepEqual(faults.slice(0, 20), []);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});
