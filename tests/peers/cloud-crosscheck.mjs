// Independent signatures and verdicts for the cloud's reply-signature checks, from ethers v6
// (personal-message signing and recovery) and @noble/curves (Ed25519). Reads one JSON object on stdin
// and prints one on stdout:
//   sign:   [{key, text}] -> signed: [{address, ecdsa, ed25519Public, ed25519}]
//           key is a 32-byte hex secret used both as the secp256k1 key and as the Ed25519 seed.
//   verify: [{algo, text, signature, publicKey?}] -> verdicts: [{recovered, valid}]
//           "ecdsa": recovered is the address ethers recovers (lower case) or null when it refuses;
//           "ed25519": valid is noble's verdict for publicKey.
import { Wallet, verifyMessage, getBytes } from 'ethers';
import { ed25519 } from '@noble/curves/ed25519.js';

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const input = JSON.parse(Buffer.concat(chunks).toString('utf8'));
const utf8 = (s) => new TextEncoder().encode(s);
const hex = (b) => Buffer.from(b).toString('hex');
const bytes = (h) => Uint8Array.from(Buffer.from(h.replace(/^0x/i, ''), 'hex'));

const signed = [];
for (const c of input.sign || []) {
  const wallet = new Wallet('0x' + c.key.replace(/^0x/i, ''));
  const seed = bytes(c.key);
  signed.push({
    address: wallet.address,
    ecdsa: await wallet.signMessage(c.text),
    ed25519Public: hex(ed25519.getPublicKey(seed)),
    ed25519: hex(ed25519.sign(utf8(c.text), seed)),
  });
}

const verdicts = (input.verify || []).map((c) => {
  if (c.algo === 'ecdsa') {
    try {
      return { recovered: verifyMessage(c.text, '0x' + c.signature.replace(/^0x/i, '')).toLowerCase(), valid: true };
    } catch {
      return { recovered: null, valid: false };
    }
  }
  try {
    return { recovered: null, valid: ed25519.verify(bytes(c.signature), utf8(c.text), bytes(c.publicKey)) };
  } catch {
    return { recovered: null, valid: false };
  }
});

process.stdout.write(JSON.stringify({ signed, verdicts }));
