// Builds Solana transactions in the shape "getTransaction" answers with the "jsonParsed" encoding,
// for the cases the C++ history tests send on standard input, with real Ed25519 keys made by
// @solana/kit: every account a fresh key pair, every signature the fee payer's over the message.
//
// Input (stdin): a JSON array of cases { keys, fee, pre, post, preTokens, postTokens, err }: `keys`
// names the accounts in order ("me", "alice", "bob", ... become fresh addresses; a name that is
// already an address, such as a program id, stays as it is); token entries are { owner, mint, ui }
// or { owner, mint, uiString } with the owner a name and the mint a name or an address.
// Output (stdout): a JSON array with, per case, { signature, names: { name: address }, tx }.

import { readFileSync } from 'node:fs';
import { generateKeyPairSigner, signBytes, getBase58Decoder } from '@solana/kit';

const cases = JSON.parse(readFileSync(0, 'utf8'));
const base58 = getBase58Decoder();
const out = [];
for (const c of cases) {
  const names = {};
  const signers = {};
  const resolve = async (name) => {
    if (name.length >= 32) return name;  // an address already
    if (!names[name]) {
      const signer = await generateKeyPairSigner();
      names[name] = signer.address;
      signers[name] = signer;
    }
    return names[name];
  };
  const keys = [];
  for (const name of c.keys) keys.push(await resolve(name));
  const tokenEntries = async (list) => {
    const entries = [];
    for (const t of list ?? []) {
      const amount = t.uiString !== undefined
        ? { uiAmount: null, uiAmountString: t.uiString, decimals: 6, amount: '0' }
        : { uiAmount: t.ui, uiAmountString: String(t.ui), decimals: 6, amount: '0' };
      entries.push({ accountIndex: entries.length + 1, mint: await resolve(t.mint), owner: await resolve(t.owner),
                     programId: 'TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA', uiTokenAmount: amount });
    }
    return entries;
  };
  const message = {
    accountKeys: keys.map((pubkey, i) => ({ pubkey, signer: i === 0, source: 'transaction', writable: true })),
    instructions: [],
    recentBlockhash: base58.decode(new Uint8Array(32).fill(7)),
  };
  const payer = signers[c.keys[0]];
  const signed = await signBytes(payer.keyPair.privateKey, new TextEncoder().encode(JSON.stringify(message)));
  const signature = base58.decode(signed);
  const tx = {
    blockTime: 1767261600,
    meta: {
      err: c.err ?? null,
      fee: c.fee,
      preBalances: c.pre,
      postBalances: c.post,
      preTokenBalances: await tokenEntries(c.preTokens),
      postTokenBalances: await tokenEntries(c.postTokens),
      status: c.err ? { Err: c.err } : { Ok: null },
    },
    slot: 300000000,
    transaction: { message, signatures: [signature] },
    version: 0,
  };
  out.push({ signature, names, tx });
}
process.stdout.write(JSON.stringify(out));
