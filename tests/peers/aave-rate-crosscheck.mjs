// The supply APY of Aave liquidity rates as Aave's own math library computes it (a ray power of the
// per-second rate over a 365-day year, in big numbers), so that the wallet's floating-point formula can
// be compared with an independent implementation.
//
// Input (stdin): a JSON array of liquidity rates in ray, as decimal text. Output (stdout): the APY of
// each as a fraction, in decimal text.

import { readFileSync } from 'node:fs';
import { calculateCompoundedRate, normalize, RAY_DECIMALS, SECONDS_PER_YEAR } from '@aave/math-utils';

const rates = JSON.parse(readFileSync(0, 'utf8'));
const out = rates.map((rate) => normalize(calculateCompoundedRate({ rate, duration: SECONDS_PER_YEAR }), RAY_DECIMALS));
process.stdout.write(JSON.stringify(out));
