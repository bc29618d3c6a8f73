// Makes fresh recovery phrases with @scure/bip39 and the EVM address ethers derives from each at
// m/44'/60'/0'/0/0, for the import test: the wallet must arrive at the same address.
//
// Input (stdin): { "strengths": [128, 256, ...] }, entropy bits per phrase
// Output (stdout): [ { "phrase": "...", "address": "0x..." }, ... ]

import * as bip39 from '@scure/bip39';
import { wordlist } from '@scure/bip39/wordlists/english.js';
import { ethers } from 'ethers';
import { readFileSync } from 'node:fs';

const input = JSON.parse(readFileSync(0, 'utf8'));
const out = input.strengths.map((strength) => {
  const phrase = bip39.generateMnemonic(wordlist, strength);
  const wallet = ethers.HDNodeWallet.fromPhrase(phrase, undefined, "m/44'/60'/0'/0/0");
  return { phrase, address: wallet.address };
});
process.stdout.write(JSON.stringify(out));
