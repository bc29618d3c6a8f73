// Compiles tests/wallet/data/TestToken.sol with the pinned solc and writes its creation bytecode to
// tests/wallet/data/TestToken.bin (hex, no prefix). Run once by hand when the source changes:
//   node tests/peers/evm-compile-token.mjs
import solc from 'solc';
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.join(here, '..', 'wallet', 'data');
const source = readFileSync(path.join(dataDir, 'TestToken.sol'), 'utf8');
const input = {
  language: 'Solidity',
  sources: { 'TestToken.sol': { content: source } },
  settings: {
    evmVersion: 'paris',
    optimizer: { enabled: true, runs: 200 },
    outputSelection: { '*': { '*': ['evm.bytecode.object'] } },
  },
};
const output = JSON.parse(solc.compile(JSON.stringify(input)));
const errors = (output.errors || []).filter((e) => e.severity === 'error');
if (errors.length) {
  for (const e of errors) console.error(e.formattedMessage);
  process.exit(1);
}
const bin = output.contracts['TestToken.sol'].TestToken.evm.bytecode.object;
writeFileSync(path.join(dataDir, 'TestToken.bin'), bin + '\n');
console.log(`solc ${solc.version()}: ${bin.length / 2} bytes`);
