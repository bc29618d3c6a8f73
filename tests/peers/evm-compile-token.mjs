// Compiles a test contract of tests/wallet/data (TestToken unless others are named) with the pinned
// solc and writes its creation bytecode beside it as <Name>.bin (hex, no prefix). Imports of
// "@openzeppelin/contracts/..." come from the pinned package in node_modules. Run once by hand when a
// source changes:
//   node tests/peers/evm-compile-token.mjs [Name ...]
import solc from 'solc';
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.join(here, '..', 'wallet', 'data');
const findImport = (importPath) => {
  if (!importPath.startsWith('@openzeppelin/contracts/')) return { error: `not found: ${importPath}` };
  try {
    return { contents: readFileSync(path.join(here, 'node_modules', importPath), 'utf8') };
  } catch {
    return { error: `not found: ${importPath}` };
  }
};
const names = process.argv.length > 2 ? process.argv.slice(2) : ['TestToken'];
for (const name of names) {
  const source = readFileSync(path.join(dataDir, `${name}.sol`), 'utf8');
  const input = {
    language: 'Solidity',
    sources: { [`${name}.sol`]: { content: source } },
    settings: {
      evmVersion: 'paris',
      optimizer: { enabled: true, runs: 200 },
      outputSelection: { '*': { '*': ['evm.bytecode.object'] } },
    },
  };
  const output = JSON.parse(solc.compile(JSON.stringify(input), { import: findImport }));
  const errors = (output.errors || []).filter((e) => e.severity === 'error');
  if (errors.length) {
    for (const e of errors) console.error(e.formattedMessage);
    process.exit(1);
  }
  const bin = output.contracts[`${name}.sol`][name].evm.bytecode.object;
  writeFileSync(path.join(dataDir, `${name}.bin`), bin + '\n');
  console.log(`${name}: solc ${solc.version()}: ${bin.length / 2} bytes`);
}
