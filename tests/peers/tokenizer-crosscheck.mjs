// Encodes texts with an independent tokenizer implementation, for the C++ tokenizer's tests.
//   node tokenizer-crosscheck.mjs <model folder> < texts.json > ids.json
// The folder holds tokenizer.json and tokenizer_config.json; stdin is a JSON array of strings;
// stdout is a JSON array with the token ids of each text, without added special tokens.
import { TokenizerLoader } from "@lenml/tokenizers";
import { readFileSync } from "node:fs";
import { join } from "node:path";

const folder = process.argv[2];
if (!folder) {
  console.error("usage: node tokenizer-crosscheck.mjs <model folder> < texts.json");
  process.exit(2);
}
const tokenizer = TokenizerLoader.fromPreTrained({
  tokenizerJSON: JSON.parse(readFileSync(join(folder, "tokenizer.json"), "utf8")),
  tokenizerConfig: JSON.parse(readFileSync(join(folder, "tokenizer_config.json"), "utf8")),
});
const texts = JSON.parse(readFileSync(0, "utf8"));
const ids = texts.map((text) => tokenizer.encode(text, { add_special_tokens: false }));
process.stdout.write(JSON.stringify(ids));
