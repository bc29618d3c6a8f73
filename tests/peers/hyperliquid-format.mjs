// Rounds prices and sizes the way the published Hyperliquid SDK does, so the wallet's own rounding of
// an order's price and size can be checked against an independent implementation.
//
// Input (stdin): a JSON array of cases { price, size, szDecimals }, numbers as plain decimal text.
// Output (stdout): a JSON array with, per case, { price, size } as the SDK formats them, or { error }.

import { readFileSync } from 'node:fs';
import { formatPrice, formatSize } from '@nktkas/hyperliquid/utils';

const cases = JSON.parse(readFileSync(0, 'utf8'));
const out = [];
for (const c of cases) {
  try {
    out.push({ price: formatPrice(c.price, c.szDecimals), size: formatSize(c.size, c.szDecimals) });
  } catch (error) {
    out.push({ error: String(error) });
  }
}
process.stdout.write(JSON.stringify(out));
