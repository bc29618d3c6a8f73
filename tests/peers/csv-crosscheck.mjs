// Delimited text as papaparse splits it: the reference for the file viewer's table splitter where
// the two formats agree (whole quoted fields, one kind of line end per text).
//
// Input (stdin): a JSON array of {text, delimiter, newline}. Output: a JSON array with, for each, the
// rows papaparse gives (arrays of cell strings), with no header row and empty lines kept.
import { readFileSync } from "node:fs";
import Papa from "papaparse";

const input = JSON.parse(readFileSync(0, "utf8"));
const answers = input.map(({ text, delimiter, newline }) =>
  Papa.parse(text, { delimiter, newline, header: false, skipEmptyLines: false, dynamicTyping: false }).data);
process.stdout.write(JSON.stringify(answers));
