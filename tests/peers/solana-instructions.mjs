// System and Stake program instructions as @solana/web3.js 1.x builds them, for the review of a
// site's Solana transaction: each kind below is one legacy transaction whose fee payer is the wallet.
//
// Input (stdin): { blockhash, wallet, other, third, nonce, stake, program } (Base58 keys)
// Output: { <kind>: Base64 of the unsigned transaction, ..., derived: the account derived from the
//           wallet with the seed "brisel", stakeDerived: the stake account the wallet derives }

import { readFileSync } from 'node:fs';
import {
  Authorized, Lockup, PublicKey, StakeAuthorizationLayout, StakeProgram, SystemProgram, Transaction,
} from '@solana/web3.js';

const input = JSON.parse(readFileSync(0, 'utf8'));
const key = (name) => new PublicKey(input[name]);
const wallet = key('wallet');
const other = key('other');
const third = key('third');
const nonce = key('nonce');
const stake = key('stake');
const program = key('program');
const seed = 'brisel';
const SOL = 1_000_000_000;

const derived = await PublicKey.createWithSeed(wallet, seed, SystemProgram.programId);
const stakeDerived = await PublicKey.createWithSeed(wallet, seed, StakeProgram.programId);

function tx(...instructions) {
  const t = new Transaction();
  t.recentBlockhash = input.blockhash;
  t.feePayer = wallet;
  for (const each of instructions) t.add(each);
  return Buffer.from(t.serialize({ requireAllSignatures: false, verifySignatures: false })).toString('base64');
}

const send = (to, lamports) => SystemProgram.transfer({ fromPubkey: wallet, toPubkey: to, lamports });
const out = {
  derived: derived.toBase58(),
  stakeDerived: stakeDerived.toBase58(),
  twoPayees: tx(send(other, 5 * SOL), send(third, 1_000_000)),
  payTwice: tx(send(other, 2 * SOL), send(other, 3 * SOL)),
  nonceWithdraw: tx(SystemProgram.nonceWithdraw({
    noncePubkey: nonce, authorizedPubkey: wallet, toPubkey: other, lamports: 50 * SOL })),
  nonceWithdrawHome: tx(SystemProgram.nonceWithdraw({
    noncePubkey: nonce, authorizedPubkey: wallet, toPubkey: wallet, lamports: 50 * SOL })),
  nonceWithdrawOfOthers: tx(SystemProgram.nonceWithdraw({
    noncePubkey: nonce, authorizedPubkey: third, toPubkey: other, lamports: 50 * SOL })),
  nonceAuthorize: tx(SystemProgram.nonceAuthorize({
    noncePubkey: nonce, authorizedPubkey: wallet, newAuthorizedPubkey: other })),
  nonceAuthorizeOfOthers: tx(SystemProgram.nonceAuthorize({
    noncePubkey: nonce, authorizedPubkey: third, newAuthorizedPubkey: other })),
  nonceCreateForOther: tx(...SystemProgram.createNonceAccount({
    fromPubkey: wallet, noncePubkey: nonce, authorizedPubkey: other, lamports: 2 * SOL }).instructions),
  nonceCreateForWallet: tx(...SystemProgram.createNonceAccount({
    fromPubkey: wallet, noncePubkey: nonce, authorizedPubkey: wallet, lamports: 2 * SOL }).instructions),
  transferWithSeed: tx(SystemProgram.transfer({
    fromPubkey: derived, basePubkey: wallet, toPubkey: other, lamports: 4 * SOL, seed,
    programId: SystemProgram.programId })),
  createWithSeed: tx(SystemProgram.createAccountWithSeed({
    fromPubkey: wallet, newAccountPubkey: derived, basePubkey: wallet, seed, lamports: SOL, space: 0,
    programId: SystemProgram.programId })),
  assignWithSeed: tx(SystemProgram.assign({
    accountPubkey: derived, basePubkey: wallet, seed, programId: program })),
  allocateWithSeed: tx(SystemProgram.allocate({
    accountPubkey: derived, basePubkey: wallet, seed, space: 100, programId: program })),
  allocate: tx(SystemProgram.allocate({ accountPubkey: wallet, space: 100 })),
  stakeWithdraw: tx(StakeProgram.withdraw({
    stakePubkey: stake, authorizedPubkey: wallet, toPubkey: other, lamports: 7 * SOL })),
  stakeWithdrawOfOthers: tx(StakeProgram.withdraw({
    stakePubkey: stake, authorizedPubkey: third, toPubkey: other, lamports: 7 * SOL })),
  stakeAuthorizeWithdrawer: tx(StakeProgram.authorize({
    stakePubkey: stake, authorizedPubkey: wallet, newAuthorizedPubkey: other,
    stakeAuthorizationType: StakeAuthorizationLayout.Withdrawer })),
  stakeAuthorizeStaker: tx(StakeProgram.authorize({
    stakePubkey: stake, authorizedPubkey: wallet, newAuthorizedPubkey: other,
    stakeAuthorizationType: StakeAuthorizationLayout.Staker })),
  stakeAuthorizeWithSeed: tx(StakeProgram.authorizeWithSeed({
    stakePubkey: stake, authorityBase: wallet, authoritySeed: seed, authorityOwner: SystemProgram.programId,
    newAuthorizedPubkey: other, stakeAuthorizationType: StakeAuthorizationLayout.Withdrawer })),
  stakeCreateForOther: tx(...StakeProgram.createAccount({
    fromPubkey: wallet, stakePubkey: stake, authorized: new Authorized(wallet, other),
    lockup: new Lockup(0, 0, PublicKey.default), lamports: 3 * SOL }).instructions),
  stakeCreateWithSeed: tx(...StakeProgram.createAccountWithSeed({
    fromPubkey: wallet, stakePubkey: stakeDerived, basePubkey: wallet, seed,
    authorized: new Authorized(wallet, wallet), lamports: 3 * SOL }).instructions),
  stakeDelegate: tx(StakeProgram.delegate({ stakePubkey: stake, authorizedPubkey: wallet, votePubkey: third })),
  stakeDeactivate: tx(StakeProgram.deactivate({ stakePubkey: stake, authorizedPubkey: wallet })),
  stakeMerge: tx(StakeProgram.merge({ stakePubkey: stake, sourceStakePubKey: third, authorizedPubkey: wallet })),
};
process.stdout.write(JSON.stringify(out));
