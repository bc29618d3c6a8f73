// Hashes and signs exchange actions the way the published Hyperliquid SDK does, for the cases the
// C++ test sends on standard input, so the wallet's own MessagePack, action hash and "Agent" signature
// can be compared with an independent implementation.
//
// Input (stdin): a JSON array of cases { action, nonce, key, testnet }: the action as JSON text (its
// member order is the order that is hashed), the key as 0x hex.
// Output (stdout): a JSON array with, per case, { msgpack, hash, r, s, v } (bytes as lower-case hex).

import { readFileSync } from 'node:fs';
import { encode } from '@msgpack/msgpack';
import { createL1ActionHash, signL1Action } from '@nktkas/hyperliquid/signing';
import { ethers } from 'ethers';

const cases = JSON.parse(readFileSync(0, 'utf8'));
const out = [];
for (const c of cases) {
  const action = JSON.parse(c.action);
  const wallet = new ethers.Wallet(c.key);
  const hash = createL1ActionHash({ action, nonce: c.nonce });
  const signature = await signL1Action({ wallet, action, nonce: c.nonce, isTestnet: Boolean(c.testnet) });
  out.push({
    msgpack: Buffer.from(encode(action)).toString('hex'),
    hash: hash.slice(2),
    r: signature.r,
    s: signature.s,
    v: signature.v,
  });
}
process.stdout.write(JSON.stringify(out));
