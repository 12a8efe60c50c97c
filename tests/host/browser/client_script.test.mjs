// The statements that live routing sends, run by NimbrelScript.min.js on a small page of the same markup.
//
// Run by CTest, which names the folder of the client scripts in VELTO_SCRIPTS.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser } from './velto_host.mjs';

// Entry 1 a single choice, 2 an ordered multiple choice, 3 a numeric, 4 a list box, 5 a chapter whose caption is live.
const fixture = `<!DOCTYPE html><html><body><form name="FormVelto" action="about:blank" method="post">
<table>
<tr><td class="velto-response velto-question-1"><input type="radio" name="U1" value="7" checked="checked" /><span>A</span></td></tr>
<tr><td class="velto-response velto-question-1"><input type="radio" name="U1" value="8" class="velto-live1_1" /><span id="cpt1_8">B</span></td></tr>
<tr><td class="velto-response velto-question-2"><input type="hidden" name="M2 3" value="2" /><input type="checkbox" name="chkM2 3" checked="checked" /><span>C</span></td></tr>
<tr><td class="velto-response velto-question-2"><input type="hidden" name="M2 4" value="" /><input type="checkbox" name="chkM2 4" /><span>D</span></td></tr>
<tr><td class="velto-response velto-question-2"><input type="hidden" name="M2 5" value="1" /><input type="checkbox" name="chkM2 5" checked="checked" /><span>E</span></td></tr>
<tr><td class="velto-control velto-question-3"><input type="text" name="C3" value="" /></td></tr>
<tr><td class="velto-control velto-question-4"><select name="L4" multiple="multiple"><option value="1">x</option><option value="2" selected="selected">y</option></select></td></tr>
<tr><td class="velto-caption5 velto-live5_2">old</td></tr>
</table></form></body></html>`;

const handlers = `
QuestionHandler.add(new Question(1,'Q1','One',eQuestionType.single,false,false)).init();
QuestionHandler.add(new Question(2,'Q2','Two',eQuestionType.multiple,false,false,null,3)).init();
QuestionHandler.add(new Question(3,'Three',eQuestionType.numeric,false,0,10)).init();
QuestionHandler.add(new Question(4,'Q4','Four',eQuestionType.multiple,false)).init();`;

let browser;
let page;
before(async () => {
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.setContent(fixture);
    await page.addScriptTag({ path: path.join(process.env.VELTO_SCRIPTS, 'NimbrelScript.min.js') });
    await page.evaluate(handlers);
});
after(async () => {
    await browser?.close();
});

const values = (selector) => page.$$eval(selector, (inputs) => inputs.map((input) =>
    input.type === 'checkbox' || input.type === 'radio' ? `${input.name}:${input.checked}` : `${input.name}=${input.value}`));

test('reads the three argument lists of a question', async () => {
    assert.deepEqual(await page.evaluate(() => [1, 2, 3].map((entry) => {
        const question = QuestionHandler.all[entry];
        return [question.shortcut, question.caption, question.type.name, question.live];
    })), [['Q1', 'One', 'single', false], ['Q2', 'Two', 'multiple', false], ['', 'Three', 'numeric', false]]);
});

test('an entry without a question does not stop the statements after it', async () => {
    await page.evaluate('QuestionHandler.all[9].hide();QuestionHandler.all[9].setValue("1");' +
                        'QuestionHandler.all[3].setValue("4");QuestionHandler.all[2].hide();');
    assert.deepEqual(await values('[name="C3"]'), ['C3=4']);
    assert.deepEqual(await page.$$eval('.velto-question-2', (cells) => cells.map((cell) => cell.style.display)),
                     ['none', 'none', 'none']);
    await page.evaluate('QuestionHandler.all[2].show();');
    assert.equal(await page.isVisible('[name="chkM2 3"]'), true);
});

test('takes the places of an ordered choice from the page, and closes a gap', async () => {
    await page.uncheck('[name="chkM2 5"]');
    assert.deepEqual(await values('[name^="M2 "]'), ['M2 3=1', 'M2 4=', 'M2 5=']);
    await page.check('[name="chkM2 5"]');
    await page.check('[name="chkM2 4"]');
    assert.deepEqual(await values('[name^="M2 "]'), ['M2 3=1', 'M2 4=3', 'M2 5=2']);
});

test('chooses exactly the responses given, in their order', async () => {
    const cases = [
        ['QuestionHandler.all[2].setValuesById([4, 3]);', '[name*="M2 "]',
         ['M2 3=2', 'chkM2 3:true', 'M2 4=1', 'chkM2 4:true', 'M2 5=', 'chkM2 5:false']],
        ['QuestionHandler.all[2].setValuesById();', '[name*="M2 "]',
         ['M2 3=', 'chkM2 3:false', 'M2 4=', 'chkM2 4:false', 'M2 5=', 'chkM2 5:false']],
        ['QuestionHandler.all[1].setValuesById(8);', '[name="U1"]', ['U1:false', 'U1:true']],
    ];
    for (const [statement, selector, expected] of cases) {
        await page.evaluate(statement);
        assert.deepEqual(await values(selector), expected, statement);
    }
    await page.evaluate('QuestionHandler.all[4].setValuesById([1]);');
    assert.deepEqual(await page.$$eval('[name="L4"] option', (options) => options.map((option) => option.selected)),
                     [true, false]);

    // The places start again from the new answer.
    await page.check('[name="chkM2 5"]');
    assert.deepEqual(await values('[name^="M2 "]'), ['M2 3=', 'M2 4=', 'M2 5=1']);
});

test('replaces a live caption, or the caption of an input that carries the class', async () => {
    await page.evaluate('QuestionHandler.UpdateLiveCaption("velto-live5_2","<b>new</b>");' +
                        'QuestionHandler.UpdateLiveCaption("velto-live1_1","Bee");');
    assert.equal(await page.innerHTML('.velto-live5_2'), '<b>new</b>');
    assert.equal(await page.textContent('#cpt1_8'), 'Bee');
});
