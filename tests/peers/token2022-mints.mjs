// Token-2022 mints and accounts made by the real Token-2022 program: each is created with
// @solana/spl-token's instructions inside a LiteSVM runtime, and its raw account data is handed to
// the wallet's tests, which read the mint's extensions from it.
//
// Input (stdin): { hook (Base58 program id), delegate (Base58) }
// Output: { transferFee, transferHook, permanentDelegate, nonTransferable, pausable, plain, account:
//           Base64 of the account data }

import { readFileSync } from 'node:fs';
import { LiteSVM } from 'litesvm';
import { getTransactionDecoder } from '@solana/kit';
import { Keypair, PublicKey, SystemProgram, Transaction } from '@solana/web3.js';
import {
  ExtensionType, TOKEN_2022_PROGRAM_ID, createInitializeAccount3Instruction,
  createInitializeImmutableOwnerInstruction, createInitializeMint2Instruction,
  createInitializeNonTransferableMintInstruction, createInitializePausableConfigInstruction,
  createInitializePermanentDelegateInstruction, createInitializeTransferFeeConfigInstruction,
  createInitializeTransferHookInstruction, getAccountLen, getMintLen,
} from '@solana/spl-token';

const input = JSON.parse(readFileSync(0, 'utf8'));
const svm = new LiteSVM();
const payer = Keypair.generate();
svm.airdrop(payer.publicKey.toBase58(), 100_000_000_000n);
const base64 = (bytes) => Buffer.from(bytes).toString('base64');

function run(instructions, signers) {
  const tx = new Transaction();
  tx.recentBlockhash = svm.latestBlockhash();
  tx.feePayer = payer.publicKey;
  tx.add(...instructions);
  tx.sign(payer, ...signers);
  const result = svm.sendTransaction(getTransactionDecoder().decode(tx.serialize()));
  if (typeof result.err === 'function') throw new Error(`transaction failed: ${result.toString()}`);
}

function accountData(key) {
  const found = svm.getAccount(key.toBase58());
  if (!found.exists) throw new Error('no account');
  return base64(found.data);
}

// A mint with the given extensions, each set up by its own instruction before the mint itself.
function mint(extensions, setups) {
  const keypair = Keypair.generate();
  const space = getMintLen(extensions);
  run([
    SystemProgram.createAccount({
      fromPubkey: payer.publicKey, newAccountPubkey: keypair.publicKey, space,
      lamports: Number(svm.minimumBalanceForRentExemption(BigInt(space))), programId: TOKEN_2022_PROGRAM_ID,
    }),
    ...setups(keypair.publicKey),
    createInitializeMint2Instruction(keypair.publicKey, 6, payer.publicKey, null, TOKEN_2022_PROGRAM_ID),
  ], [keypair]);
  return { key: keypair.publicKey, data: accountData(keypair.publicKey) };
}

const hook = new PublicKey(input.hook);
const delegate = new PublicKey(input.delegate);
const out = {
  transferFee: mint([ExtensionType.TransferFeeConfig], (m) => [
    createInitializeTransferFeeConfigInstruction(m, payer.publicKey, payer.publicKey, 100, 1_000_000n, TOKEN_2022_PROGRAM_ID),
  ]).data,
  transferHook: mint([ExtensionType.TransferHook], (m) => [
    createInitializeTransferHookInstruction(m, payer.publicKey, hook, TOKEN_2022_PROGRAM_ID),
  ]).data,
  permanentDelegate: mint([ExtensionType.PermanentDelegate], (m) => [
    createInitializePermanentDelegateInstruction(m, delegate, TOKEN_2022_PROGRAM_ID),
  ]).data,
  nonTransferable: mint([ExtensionType.NonTransferable], (m) => [
    createInitializeNonTransferableMintInstruction(m, TOKEN_2022_PROGRAM_ID),
  ]).data,
  pausable: mint([ExtensionType.PausableConfig], (m) => [
    createInitializePausableConfigInstruction(m, payer.publicKey, TOKEN_2022_PROGRAM_ID),
  ]).data,
};
const plain = mint([], () => []);
out.plain = plain.data;

// A token account of the plain mint with an extension of its own: account type 2, not a mint.
const account = Keypair.generate();
const accountSpace = getAccountLen([ExtensionType.ImmutableOwner]);
run([
  SystemProgram.createAccount({
    fromPubkey: payer.publicKey, newAccountPubkey: account.publicKey, space: accountSpace,
    lamports: Number(svm.minimumBalanceForRentExemption(BigInt(accountSpace))), programId: TOKEN_2022_PROGRAM_ID,
  }),
  createInitializeImmutableOwnerInstruction(account.publicKey, TOKEN_2022_PROGRAM_ID),
  createInitializeAccount3Instruction(account.publicKey, plain.key, payer.publicKey, TOKEN_2022_PROGRAM_ID),
], [account]);
out.account = accountData(account.publicKey);
process.stdout.write(JSON.stringify(out));
