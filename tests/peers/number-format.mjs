// Numbers as Intl.NumberFormat writes them, ties to even: the reference for the app's number texts.
//
// Input (stdin): a JSON array of { locale, value, style }, where style holds Intl's own digit options
// (minimumFractionDigits, maximumFractionDigits, minimumSignificantDigits, maximumSignificantDigits)
// and useGrouping. Output: a JSON array of the texts.
import { readFileSync } from "node:fs";

const input = JSON.parse(readFileSync(0, "utf8"));
const texts = input.map(({ locale, value, style }) =>
  new Intl.NumberFormat(locale, { ...style, roundingMode: "halfEven" }).format(value),
);
process.stdout.write(JSON.stringify(texts));
