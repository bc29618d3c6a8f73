// Transactions a Solana site builds with @solana/web3.js 1.x and @solana/spl-token, for the wallet's
// site-request tests, and an independent check of the signatures the wallet put in them
// (@noble/curves).
//
// Input (stdin): { blockhash, wallet, cosignerSeed (hex), recipient, mint?, tables?: [[table, [addresses]]],
//                  verify?: [Base64 transactions] }
// Output: { <kind>: Base64 of the transaction, ..., verified: [[true|false per slot]] }
//   transfer        the wallet pays the fee and sends 0.01 SOL to the recipient (legacy)
//   cosigned        the cosigner pays the fee and has signed; the wallet sends 0.01 SOL (legacy)
//   unsigned        the same without the cosigner's signature
//   foreign         the cosigner's slot holds its signature of other bytes
//   nonSigner       the cosigner sends SOL to the wallet, which doesn't sign (legacy)
//   lookupOnly      the same as v0 with the wallet reached through the first table
//   v0One, v0Two    the wallet's transfer as v0 naming one and two tables
//   v0None          the wallet's transfer as v0 without tables
//   expired         the wallet's transfer on a blockhash the node never made
//   tokenIn         the wallet pays the fee; the cosigner (who signed) sends it 5 tokens of `mint`

import { readFileSync } from 'node:fs';
import { ed25519 } from '@noble/curves/ed25519.js';
import {
  AddressLookupTableAccount, Keypair, PublicKey, SystemProgram, Transaction, TransactionMessage,
  VersionedTransaction,
} from '@solana/web3.js';
import { createTransferInstruction, getAssociatedTokenAddressSync } from '@solana/spl-token';

const input = JSON.parse(readFileSync(0, 'utf8'));
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const wallet = new PublicKey(input.wallet);
const cosigner = Keypair.fromSeed(Buffer.from(input.cosignerSeed, 'hex'));
const recipient = new PublicKey(input.recipient);
const send = (from, to) => SystemProgram.transfer({ fromPubkey: from, toPubkey: to, lamports: 10_000_000 });
const unsigned = (tx) => b64(tx.serialize({ requireAllSignatures: false, verifySignatures: false }));

function legacy(feePayer, instructions, blockhash = input.blockhash) {
  const tx = new Transaction();
  tx.recentBlockhash = blockhash;
  tx.feePayer = feePayer;
  tx.add(...instructions);
  return tx;
}

function v0(feePayer, instructions, tables) {
  const message = new TransactionMessage({ payerKey: feePayer, recentBlockhash: input.blockhash, instructions })
    .compileToV0Message(tables);
  return new VersionedTransaction(message);
}

const tables = (input.tables ?? []).map(([key, addresses]) => new AddressLookupTableAccount({
  key: new PublicKey(key),
  state: {
    deactivationSlot: BigInt('18446744073709551615'), lastExtendedSlot: 0, lastExtendedSlotStartIndex: 0,
    authority: undefined, addresses: addresses.map((a) => new PublicKey(a)),
  },
}));

const out = {};
out.transfer = unsigned(legacy(wallet, [send(wallet, recipient)]));
const cosigned = legacy(cosigner.publicKey, [send(wallet, recipient)]);
out.unsigned = unsigned(cosigned);
cosigned.partialSign(cosigner);
out.cosigned = unsigned(cosigned);
const foreign = legacy(cosigner.publicKey, [send(wallet, recipient)]);
const other = legacy(cosigner.publicKey, [send(wallet, cosigner.publicKey)]);
other.partialSign(cosigner);
foreign.addSignature(cosigner.publicKey, other.signatures.find((s) => s.publicKey.equals(cosigner.publicKey)).signature);
out.foreign = unsigned(foreign);
out.nonSigner = unsigned(legacy(cosigner.publicKey, [send(cosigner.publicKey, wallet)]));
out.expired = unsigned(legacy(wallet, [send(wallet, recipient)], Keypair.generate().publicKey.toBase58()));
if (tables.length >= 2) {
  out.lookupOnly = b64(v0(cosigner.publicKey, [send(cosigner.publicKey, wallet)], [tables[0]]).serialize());
  // Each table carries one address the transfer needs, so the compiler names both.
  out.v0One = b64(v0(wallet, [send(wallet, new PublicKey(input.tables[1][1][0]))], [tables[1]]).serialize());
  out.v0Two = b64(v0(wallet, [send(wallet, new PublicKey(input.tables[1][1][0])),
    send(wallet, new PublicKey(input.tables[2][1][0]))], [tables[1], tables[2]]).serialize());
  out.v0None = b64(v0(wallet, [send(wallet, recipient)], []).serialize());
}
if (input.mint) {
  const mint = new PublicKey(input.mint);
  const tx = legacy(wallet, [createTransferInstruction(
    getAssociatedTokenAddressSync(mint, cosigner.publicKey), getAssociatedTokenAddressSync(mint, wallet),
    cosigner.publicKey, 5n)]);
  tx.partialSign(cosigner);
  out.tokenIn = unsigned(tx);
}

out.verified = (input.verify ?? []).map((text) => {
  const tx = VersionedTransaction.deserialize(Buffer.from(text, 'base64'));
  const message = tx.message.serialize();
  const keys = tx.message.staticAccountKeys;
  return tx.signatures.map((signature, i) => {
    if (signature.every((b) => b === 0)) return false;
    try {
      return ed25519.verify(signature, message, keys[i].toBytes());
    } catch {
      return false;
    }
  });
});
process.stdout.write(JSON.stringify(out));
