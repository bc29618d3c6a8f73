// Formats dollar figures with the platform's own Intl (ICU), the reference for the wallet's money
// text: "$", US grouping, two fraction digits, or none for whole amounts.
//
// Input (stdin): a JSON array of numbers. Output: a JSON array of { text, magnitudeText } per number,
// the figure and its absolute value formatted.

import { readFileSync } from 'node:fs';

const values = JSON.parse(readFileSync(0, 'utf8'));
const cents = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });
const whole = new Intl.NumberFormat('en-US', {
  style: 'currency', currency: 'USD', minimumFractionDigits: 0, maximumFractionDigits: 0,
});
const format = (v) => (Number.isInteger(v) ? whole : cents).format(v);
process.stdout.write(JSON.stringify(values.map((v) => ({ text: format(v), magnitudeText: format(Math.abs(v)) }))));
