// Arithmetic as mathjs evaluates it in plain double precision: the reference for the assistant's
// calculator where the two read an expression alike.
//
// "predictable" keeps sqrt(-1) a number (NaN) rather than a complex one.
//
// Input (stdin): a JSON array of expression texts in mathjs's own spelling. Output: a JSON array with,
// for each, {"value": number} for a finite result, {"value": "Infinity" | "-Infinity" | "NaN"}
// otherwise, or {"error": text} when mathjs refuses the expression.
import { readFileSync } from "node:fs";
import { create, all } from "mathjs";

const math = create(all, { number: "number", predictable: true });
const input = JSON.parse(readFileSync(0, "utf8"));
const answers = input.map((expression) => {
  try {
    const value = math.evaluate(expression);
    if (typeof value !== "number") return { error: `not a number: ${math.typeOf(value)}` };
    return { value: Number.isFinite(value) ? value : String(value) };
  } catch (error) {
    return { error: String(error.message ?? error) };
  }
});
process.stdout.write(JSON.stringify(answers));
