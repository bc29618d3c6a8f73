// The 7-day TVL change as Intl.NumberFormat writes it: [{locale, value}] in, the texts out (one
// fraction digit, the sign always shown).
import { readFileSync } from "node:fs";

const input = JSON.parse(readFileSync(0, "utf8"));
const texts = input.map(({ locale, value }) =>
  new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1, signDisplay: "always" })
    .format(value) + "% 7d",
);
process.stdout.write(JSON.stringify(texts));
