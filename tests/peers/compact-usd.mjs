// Compact dollars as Intl.NumberFormat writes them in en-US (one fraction digit at most): a JSON
// array of numbers in, the texts out.
import { readFileSync } from "node:fs";

const values = JSON.parse(readFileSync(0, "utf8"));
const format = new Intl.NumberFormat("en-US", {
  style: "currency", currency: "USD", notation: "compact", minimumFractionDigits: 0, maximumFractionDigits: 1,
});
process.stdout.write(JSON.stringify(values.map((v) => format.format(v))));
