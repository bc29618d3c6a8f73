// Reference results for the key-protection primitives: P-256 public keys and ECDH shared secrets,
// Argon2id and HKDF-SHA256. Input and output are JSON with hex strings.
import { p256 } from '@noble/curves/nist.js';
import { argon2id } from '@noble/hashes/argon2.js';
import { hkdf } from '@noble/hashes/hkdf.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes, utf8ToBytes } from '@noble/hashes/utils.js';

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const input = JSON.parse(Buffer.concat(chunks).toString('utf8'));

const out = {
  ecdh: (input.ecdh ?? []).map(({ scalar, peer }) => ({
    publicKey: bytesToHex(p256.getPublicKey(hexToBytes(scalar), false)),
    shared: bytesToHex(p256.getSharedSecret(hexToBytes(scalar), hexToBytes(peer), true).slice(1)),
  })),
  argon2id: (input.argon2id ?? []).map(({ password, salt, m, t, p }) =>
    bytesToHex(argon2id(utf8ToBytes(password), hexToBytes(salt), { m, t, p, dkLen: 32 }))),
  hkdf: (input.hkdf ?? []).map(({ ikm, salt, info }) =>
    bytesToHex(hkdf(sha256, hexToBytes(ikm), hexToBytes(salt), hexToBytes(info), 32))),
};
process.stdout.write(JSON.stringify(out));
