// An independent reading of Bitcoin main-network receiving addresses, for the wallet's C++ check to
// compare with: segwit addresses through @scure/base's bech32 and bech32m decoders (BIP-173, BIP-350),
// legacy ones through its Base58Check over @noble/hashes' SHA-256.
//
// Input (stdin): { addresses: [text, ...] }
// Output: { valid: [true | false, ...] }, one answer per address, in order.

import { readFileSync } from 'node:fs';
import { bech32, bech32m, createBase58check } from '@scure/base';
import { sha256 } from '@noble/hashes/sha2.js';

const base58check = createBase58check(sha256);

function segwit(text) {
  if (text !== text.toLowerCase() && text !== text.toUpperCase()) return false;
  for (const [coder, wantsM] of [[bech32, false], [bech32m, true]]) {
    let decoded;
    try {
      decoded = coder.decode(text.toLowerCase(), 90);
    } catch {
      continue;
    }
    if (decoded.prefix !== 'bc' || decoded.words.length < 1) return false;
    const version = decoded.words[0];
    if (version > 16 || (version === 0) === wantsM) return false;
    let program;
    try {
      program = coder.fromWords(decoded.words.slice(1));
    } catch {
      return false;
    }
    if (program.length < 2 || program.length > 40) return false;
    return version !== 0 || program.length === 20 || program.length === 32;
  }
  return false;
}

function legacy(text) {
  let payload;
  try {
    payload = base58check.decode(text);
  } catch {
    return false;
  }
  return payload.length === 21 && (payload[0] === 0x00 || payload[0] === 0x05);
}

function valid(text) {
  return /^bc1/i.test(text) ? segwit(text) : legacy(text);
}

const input = JSON.parse(readFileSync(0, 'utf8'));
process.stdout.write(JSON.stringify({ valid: input.addresses.map(valid) }));
