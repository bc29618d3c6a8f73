// Builds, serialises and signs VESK transactions with @near-js/transactions (borsh underneath), for
// the wallet's C++ code to compare with byte for byte.
//
// Input (stdin): an array of cases
//   { seed (hex, 32 bytes), signer, receiver, nonce (decimal text), blockHash (hex),
//     actions: [ {transfer: deposit} | {call: {method, args (hex), gas, deposit}}
//              | {ft: {receiver, amount, memo?}} | {storage: account} ] }   (numbers as decimal text)
// Output: an array with, per case, { publicKey, serialized, hash, hashString, signature, signed } (hex
// unless named otherwise).

import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { actionCreators, createTransaction, Signature, SignedTransaction } from '@near-js/transactions';
import { KeyPairEd25519, KeyType } from '@near-js/crypto';
import { baseEncode } from '@near-js/utils';
import { ed25519 } from '@noble/curves/ed25519.js';

const input = JSON.parse(readFileSync(0, 'utf8'));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const TGAS = 1_000_000_000_000n;

const action = (a) => {
  if ('transfer' in a) return actionCreators.transfer(BigInt(a.transfer));
  if ('call' in a) {
    return actionCreators.functionCall(a.call.method, Buffer.from(a.call.args, 'hex'), BigInt(a.call.gas), BigInt(a.call.deposit));
  }
  if ('ft' in a) {
    // The contract's own argument object; JSON.stringify keeps the insertion order and no spaces.
    const args = { receiver_id: a.ft.receiver, amount: a.ft.amount };
    if (a.ft.memo !== undefined) args.memo = a.ft.memo;
    return actionCreators.functionCall('ft_transfer', args, 30n * TGAS, 1n);
  }
  if ('storage' in a) {
    return actionCreators.functionCall('storage_deposit', { account_id: a.storage, registration_only: true }, 30n * TGAS,
      1_250_000_000_000_000_000_000n);
  }
  throw new Error(`unknown action ${JSON.stringify(a)}`);
};

const out = input.map((c) => {
  const seed = Buffer.from(c.seed, 'hex');
  const pub = ed25519.getPublicKey(seed);
  const keyPair = new KeyPairEd25519(baseEncode(Buffer.concat([seed, Buffer.from(pub)])));
  const tx = createTransaction(c.signer, keyPair.getPublicKey(), c.receiver, BigInt(c.nonce), c.actions.map(action),
    Buffer.from(c.blockHash, 'hex'));
  const serialized = tx.encode();
  const hash = createHash('sha256').update(serialized).digest();
  const { signature } = keyPair.sign(hash);
  const signed = new SignedTransaction({ transaction: tx, signature: new Signature({ keyType: KeyType.ED25519, data: signature }) });
  return {
    publicKey: keyPair.getPublicKey().toString(),
    serialized: hex(serialized),
    hash: hex(hash),
    hashString: baseEncode(hash),
    signature: hex(signature),
    signed: hex(signed.encode()),
  };
});
process.stdout.write(JSON.stringify(out));
