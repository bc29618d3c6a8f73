// Times the independent Node tokenizer on one text, for bench/tokenizer.cpp.
//   node tokenizer-bench.mjs <model folder> < text
import { TokenizerLoader } from "@lenml/tokenizers";
import { readFileSync } from "node:fs";
import { join } from "node:path";

const folder = process.argv[2];
const tokenizer = TokenizerLoader.fromPreTrained({
  tokenizerJSON: JSON.parse(readFileSync(join(folder, "tokenizer.json"), "utf8")),
  tokenizerConfig: JSON.parse(readFileSync(join(folder, "tokenizer_config.json"), "utf8")),
});
const text = readFileSync(0, "utf8");
let ids = tokenizer.encode(text, { add_special_tokens: false });
const runs = [];
for (let i = 0; i < 10; ++i) {
  const start = process.hrtime.bigint();
  ids = tokenizer.encode(text, { add_special_tokens: false });
  runs.push(Number(process.hrtime.bigint() - start) / 1e6);
}
runs.sort((a, b) => a - b);
const median = runs[runs.length >> 1];
console.log(`encode, repeated ${median.toFixed(2)} ms, ${Math.round(ids.length / (median / 1e3))} tokens/s (${ids.length} tokens)`);
