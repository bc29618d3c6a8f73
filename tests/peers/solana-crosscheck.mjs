// Builds, signs and reads Solana instructions and transactions with @solana/web3.js 1.x and
// @solana/spl-token, for the wallet's C++ code to compare with.
//
// Input (stdin): { payerSeed (hex), recipient, mint, owner, blockhash (Base58), lamports, amount,
//                  decimals, units, microLamports, ataPairs: [[owner, mint]], built (Base64 of a
//                  transaction the C++ code signed) }
// Output: { payer, instructions: {name: {programId, keys: [{pubkey, isSigner, isWritable}], data}},
//           atas: [Base58], legacy: {base64, ...}, v0: {base64, tables: {address: {data, addresses}}, ...},
//           built: {verified, feePayer, recentBlockhash, instructions: [...]} }

import { readFileSync } from 'node:fs';
import {
  AddressLookupTableAccount, ComputeBudgetProgram, Keypair, PublicKey, SystemProgram, Transaction,
  TransactionMessage, VersionedTransaction,
} from '@solana/web3.js';
import {
  createAssociatedTokenAccountIdempotentInstruction, createTransferCheckedInstruction,
  getAssociatedTokenAddressSync,
} from '@solana/spl-token';

const input = JSON.parse(readFileSync(0, 'utf8'));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const payer = Keypair.fromSeed(Buffer.from(input.payerSeed, 'hex'));
const recipient = new PublicKey(input.recipient);
const mint = new PublicKey(input.mint);
const owner = payer.publicKey;

const describe = (ix) => ({
  programId: ix.programId.toBase58(),
  keys: ix.keys.map((k) => ({ pubkey: k.pubkey.toBase58(), isSigner: k.isSigner, isWritable: k.isWritable })),
  data: hex(ix.data),
});

const source = getAssociatedTokenAddressSync(mint, owner);
const destination = getAssociatedTokenAddressSync(mint, recipient, true);
const ix = {
  transfer: SystemProgram.transfer({ fromPubkey: payer.publicKey, toPubkey: recipient, lamports: BigInt(input.lamports) }),
  transferChecked: createTransferCheckedInstruction(source, mint, destination, owner, BigInt(input.amount), input.decimals),
  createAta: createAssociatedTokenAccountIdempotentInstruction(payer.publicKey, destination, recipient, mint),
  computeUnitLimit: ComputeBudgetProgram.setComputeUnitLimit({ units: input.units }),
  computeUnitPrice: ComputeBudgetProgram.setComputeUnitPrice({ microLamports: BigInt(input.microLamports) }),
};
const instructions = Object.fromEntries(Object.entries(ix).map(([name, value]) => [name, describe(value)]));
const atas = input.ataPairs.map(([o, m]) => getAssociatedTokenAddressSync(new PublicKey(m), new PublicKey(o), true).toBase58());

const messageFields = (message) => ({
  numRequiredSignatures: message.header.numRequiredSignatures,
  numReadonlySigned: message.header.numReadonlySignedAccounts,
  numReadonlyUnsigned: message.header.numReadonlyUnsignedAccounts,
  staticKeys: message.staticAccountKeys.map((k) => k.toBase58()),
  recentBlockhash: message.recentBlockhash,
  instructions: message.compiledInstructions.map((c) => ({
    programIndex: c.programIdIndex, accounts: [...c.accountKeyIndexes], data: hex(c.data),
  })),
  lookups: (message.addressTableLookups ?? []).map((l) => ({
    table: l.accountKey.toBase58(), writable: [...l.writableIndexes], readonly: [...l.readonlyIndexes],
  })),
});

// Legacy: a SOL transfer and an SPL transfer that first creates the recipient's token account.
const legacy = new Transaction({ feePayer: payer.publicKey, recentBlockhash: input.blockhash });
legacy.add(ix.computeUnitLimit, ix.computeUnitPrice, ix.transfer, ix.createAta, ix.transferChecked);
legacy.sign(payer);
const legacyBytes = legacy.serialize();
const legacyParsed = VersionedTransaction.deserialize(legacyBytes);

// v0 with two lookup tables; the table account data is laid out as the lookup-table program
// stores it (type 1, deactivation slot, last extended slot and start index, optional authority,
// padding, then the addresses), and read back by web3.js itself.
function tableData(authority, addresses) {
  const header = Buffer.alloc(56);
  header.writeUInt32LE(1, 0);
  header.writeBigUInt64LE(0xffffffffffffffffn, 4);
  header.writeBigUInt64LE(7n, 12);
  header[20] = 0;
  header[21] = 1;
  authority.toBuffer().copy(header, 22);
  return Buffer.concat([header, ...addresses.map((a) => a.toBuffer())]);
}
const extra = Array.from({ length: 6 }, (_, i) => Keypair.fromSeed(Buffer.alloc(32, 40 + i)).publicKey);
const tableA = new PublicKey(Buffer.alloc(32, 7));
const tableB = new PublicKey(Buffer.alloc(32, 9));
const dataA = tableData(payer.publicKey, [recipient, extra[0], extra[1], destination]);
const dataB = tableData(payer.publicKey, [extra[2], mint, extra[3], extra[4], extra[5]]);
const tables = [
  new AddressLookupTableAccount({ key: tableA, state: AddressLookupTableAccount.deserialize(dataA) }),
  new AddressLookupTableAccount({ key: tableB, state: AddressLookupTableAccount.deserialize(dataB) }),
];
const readOnlyExtra = (key) => ({ pubkey: key, isSigner: false, isWritable: false });
const v0Message = new TransactionMessage({
  payerKey: payer.publicKey,
  recentBlockhash: input.blockhash,
  instructions: [
    ix.computeUnitPrice,
    ix.transfer,
    { ...ix.transferChecked, keys: [...ix.transferChecked.keys, readOnlyExtra(extra[2]), readOnlyExtra(extra[4])] },
    SystemProgram.transfer({ fromPubkey: payer.publicKey, toPubkey: extra[0], lamports: 5n }),
  ],
}).compileToV0Message(tables);
const v0 = new VersionedTransaction(v0Message);
v0.sign([payer]);
const v0Bytes = v0.serialize();
const v0Parsed = VersionedTransaction.deserialize(v0Bytes);
const resolved = v0Parsed.message.getAccountKeys({ addressLookupTableAccounts: tables });

// The transaction the C++ code built and signed, read by web3.js.
let built = null;
if (input.built) {
  const tx = Transaction.from(Buffer.from(input.built, 'base64'));
  built = {
    verified: tx.verifySignatures(),
    feePayer: tx.feePayer.toBase58(),
    recentBlockhash: tx.recentBlockhash,
    signature: tx.signatures[0].signature ? hex(tx.signatures[0].signature) : null,
    reserialized: tx.serialize().toString('base64'),
    instructions: tx.instructions.map(describe),
  };
}

console.log(JSON.stringify({
  payer: payer.publicKey.toBase58(),
  instructions,
  atas,
  legacy: { base64: legacyBytes.toString('base64'), signatures: legacyParsed.signatures.map(hex), ...messageFields(legacyParsed.message) },
  v0: {
    base64: Buffer.from(v0Bytes).toString('base64'),
    signatures: v0Parsed.signatures.map(hex),
    ...messageFields(v0Parsed.message),
    tables: {
      [tableA.toBase58()]: { data: dataA.toString('base64'), addresses: tables[0].state.addresses.map((k) => k.toBase58()) },
      [tableB.toBase58()]: { data: dataB.toString('base64'), addresses: tables[1].state.addresses.map((k) => k.toBase58()) },
    },
    resolved: [...resolved.staticAccountKeys, ...resolved.accountKeysFromLookups.writable, ...resolved.accountKeysFromLookups.readonly].map((k) => k.toBase58()),
  },
  built,
}));
