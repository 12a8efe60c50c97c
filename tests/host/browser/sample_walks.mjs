// The way through every page of the sample surveys, shared by the tests and the screenshots that look at each page.

/** The sizes that the samples' own settings must suit. */
export const sizes = {
    desktop: { viewport: { width: 1280, height: 860 } },
    phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

export async function next(page) {
    await Promise.all([page.waitForNavigation(), page.click('.button.next')]);
}

/**
 * For each sample, from the page that its start address leads to: each step brings the page it is named after, with
 * some answers given on it. A step is given the page and whether the page runs its script, which it does unless told.
 */
export const walks = {
    coffee: [
        ['drink', async (page) => page.waitForSelector('input[name="U1"]')],
        ['moments', async (page) => {
            await page.check('input[name="U1"][value="1"]');
            await next(page);
        }],
        ['cups', async (page, { javaScript = true } = {}) => {
            await page.check('input[name="M3 5"]');
            await page.check('input[name="M3 7"]');
            await next(page);
            await page.fill('input[name="C4"]', '3');
            await page.locator('input[name="C4"]').blur();
            await page.check('input[name="U5"][value="11"]');
            if (javaScript)
                await page.waitForFunction(() => document.querySelector('.velto-live4_1').textContent.includes('21'));
        }],
        ['error', async (page) => {
            await page.fill('input[name="C6"]', '400');
            await next(page);
        }],
        ['matters', async (page) => {
            await page.fill('input[name="C6"]', '40');
            await next(page);
            await page.check('input[name="chkM7 15"]');
            await page.check('input[name="chkM7 13"]');
        }],
        ['since', async (page) => {
            await next(page);
            await page.fill('input[name="D8"]', '01/09/2010');
        }],
        ['known', async (page) => {
            await next(page);
            for (const brand of [18, 19, 20])
                await page.check(`input[name="M9 ${brand}"]`);
        }],
        ['grid', async (page) => {
            await next(page);
            await page.check('input[name="U11"][value="23"]');
        }],
        ['comment', async (page) => {
            await page.check('input[name="U13"][value="24"]');
            await page.check('input[name="U15"][value="25"]');
            await next(page);
            await page.fill('textarea[name="S18"]', 'Strong, and no sugar.');
        }],
        ['final', async (page) => next(page)],
    ],
    'coffee-pages': [
        ['drink', async (page) => page.waitForSelector('input[name="U0"]')],
        ['error', async (page) => {
            await page.check('input[name="U0"][value="1"]');
            await page.fill('input[name="C1"]', '30');
            await next(page);
        }],
        ['moments', async (page) => {
            await page.fill('input[name="C1"]', '3');
            await next(page);
            await page.check('input[name="M2 5"]');
        }],
        ['comment', async (page) => {
            await next(page);
            await page.fill('textarea[name="S3"]', 'Strong, and no sugar.');
        }],
        ['final', async (page) => next(page)],
    ],
};
