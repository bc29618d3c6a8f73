// Derives the same keys, addresses, signatures and digests as the wallet's C++ code with independent
// libraries, for the cases the C++ test writes to the file named on the command line.
//
// Input: a JSON array of cases
//   { entropy, passphrase, secpPath, solanaPath, veskPath, digest, data }   (bytes as hex)
// Output (stdout): a JSON array with, per case,
//   { phrase, seed, secpKey, publicKeyCompressed, publicKeyUncompressed, evmAddress, signature, recid,
//     solanaAddress, veskAccount, keccak }

import { readFileSync } from 'node:fs';
import * as bip39 from '@scure/bip39';
import { wordlist } from '@scure/bip39/wordlists/english.js';
import { HDKey } from '@scure/bip32';
import { secp256k1 } from '@noble/curves/secp256k1.js';
import { ed25519 } from '@noble/curves/ed25519.js';
import { hmac } from '@noble/hashes/hmac.js';
import { sha512 } from '@noble/hashes/sha2.js';
import { keccak_256 } from '@noble/hashes/sha3.js';
import { bytesToHex, hexToBytes, utf8ToBytes } from '@noble/hashes/utils.js';
import { ethers } from 'ethers';

// SLIP-10 for ed25519: hardened steps only.
function slip10(seed, path) {
  let I = hmac(sha512, utf8ToBytes('ed25519 seed'), seed);
  let key = I.slice(0, 32);
  let chain = I.slice(32);
  for (const part of path.split('/').slice(1)) {
    if (!part.endsWith("'")) throw new Error(`unhardened ed25519 step in ${path}`);
    const index = (Number.parseInt(part.slice(0, -1), 10) + 0x80000000) >>> 0;
    const data = new Uint8Array(37);
    data.set(key, 1);
    new DataView(data.buffer).setUint32(33, index);
    I = hmac(sha512, chain, data);
    key = I.slice(0, 32);
    chain = I.slice(32);
  }
  return key;
}

// Seed stretching dominates the run time; cases that share a phrase share its seed.
const seeds = new Map();
function seedOf(phrase, passphrase) {
  const key = JSON.stringify([phrase, passphrase]);
  if (!seeds.has(key)) seeds.set(key, bip39.mnemonicToSeedSync(phrase, passphrase));
  return seeds.get(key);
}

const cases = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const out = cases.map((c) => {
  const phrase = bip39.entropyToMnemonic(hexToBytes(c.entropy), wordlist);
  const seed = seedOf(phrase, c.passphrase);
  const secpKey = HDKey.fromMasterSeed(seed).derive(c.secpPath).privateKey;
  const sig = secp256k1.sign(hexToBytes(c.digest), secpKey, { prehash: false, format: 'recovered' });
  const solanaKey = slip10(seed, c.solanaPath);
  const veskKey = slip10(seed, c.veskPath);
  return {
    phrase,
    seed: bytesToHex(seed),
    secpKey: bytesToHex(secpKey),
    publicKeyCompressed: bytesToHex(secp256k1.getPublicKey(secpKey, true)),
    publicKeyUncompressed: bytesToHex(secp256k1.getPublicKey(secpKey, false)),
    evmAddress: ethers.computeAddress(ethers.hexlify(secpKey)),
    signature: bytesToHex(sig.slice(1)),
    recid: sig[0],
    solanaAddress: ethers.encodeBase58(ed25519.getPublicKey(solanaKey)),
    veskAccount: bytesToHex(ed25519.getPublicKey(veskKey)),
    keccak: bytesToHex(keccak_256(hexToBytes(c.data))),
  };
});
process.stdout.write(JSON.stringify(out));
