// Edit distances as the leven package counts them, and text with its diacritics dropped as Node's
// NFD normalisation and the Unicode mark class leave it: {pairs: [[a, b]], texts: [t]} in,
// {distances: [n], folded: [t]} out.
import { readFileSync } from "node:fs";
import leven from "leven";

const input = JSON.parse(readFileSync(0, "utf8"));
const distances = input.pairs.map(([a, b]) => leven(a, b));
const folded = input.texts.map((t) => t.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase());
process.stdout.write(JSON.stringify({ distances, folded }));
