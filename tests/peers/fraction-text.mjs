// The share texts of a balance, in BigInt: [{units, decimals}] in (units as decimal text), and for each
// balance the texts of every share step n = 0 … 10000 (n / 10000 of it) out: floor(units × n ÷ 10000)
// written with `decimals` fraction digits, cut to at most 8, trailing zeros and a bare point dropped.
import { readFileSync } from "node:fs";

const input = JSON.parse(readFileSync(0, "utf8"));

function text(units, decimals) {
  let digits = units.toString();
  if (decimals === 0) return digits;
  digits = digits.padStart(decimals + 1, "0");
  const whole = digits.slice(0, digits.length - decimals);
  const fraction = digits.slice(digits.length - decimals).slice(0, 8).replace(/0+$/, "");
  return fraction.length ? `${whole}.${fraction}` : whole;
}

const out = input.map(({ units, decimals }) => {
  const balance = BigInt(units);
  const texts = [];
  for (let n = 0n; n <= 10000n; n++) texts.push(balance === 0n || n === 0n ? "0" : text((balance * n) / 10000n, decimals));
  return texts;
});
process.stdout.write(JSON.stringify(out));
