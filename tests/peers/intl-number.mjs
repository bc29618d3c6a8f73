// Whole numbers as Intl.NumberFormat writes them: [{locale, value}] in, the texts out.
import { readFileSync } from "node:fs";

const input = JSON.parse(readFileSync(0, "utf8"));
const texts = input.map(({ locale, value }) =>
  new Intl.NumberFormat(locale, { maximumFractionDigits: 0, roundingMode: "halfEven" }).format(Math.abs(value)),
);
process.stdout.write(JSON.stringify(texts));
