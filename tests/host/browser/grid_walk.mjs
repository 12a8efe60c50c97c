// The way through every page of the staff survey of grid-surveys/: a grid whose scale stands in the column headings, a
// number with a decimal, a date, and a list with an exclusive "None of these", on classic pages without a frame.

import { next } from './sample_walks.mjs';

/** The folder of the survey, as CTest names it. */
export const gridSurveys = process.env.VELTO_GRID_SURVEYS;

/** The statements of the grid and the points of its scale, as a reader hears them in English. */
export const statements = ['My work is varied', 'I get the help I need', 'I would recommend us'];
export const scale = ['Disagree', 'Rather disagree', 'Rather agree', 'Agree'];

export const hoursField = 'input[aria-labelledby="hours-caption"]';
export const dateField = 'input[aria-labelledby="joined-caption"]';

/** From the page that its start address leads to, as the walks of the samples are. */
export const gridWalk = [
    ['grid', async (page) => page.waitForSelector('.grid input[type="radio"]')],
    ['numbers', async (page) => {
        for (const [row, point] of [[0, 3], [1, 2], [2, 1]])
            await page.locator('.grid tr.velto-grid-row').nth(row).locator('input[type="radio"]').nth(point).check();
        await next(page);
        await page.fill(hoursField, '151.5');
        await page.fill(dateField, '01/09/2019');
    }],
    ['departments', async (page) => {
        await next(page);
        await page.locator('input[type="checkbox"]').first().check();
    }],
    ['final', async (page) => next(page)],
];
