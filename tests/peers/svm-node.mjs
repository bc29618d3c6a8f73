// A local Solana node for the wallet's tests: the LiteSVM runtime (the real SVM with the System, SPL
// Token, Token-2022 and Associated Token Account programs) behind the JSON-RPC methods the wallet's
// Solana client calls. Every answer comes from the runtime's state; transactions really execute.
//
//   node svm-node.mjs PORT      listens on 127.0.0.1:PORT until killed
//
// Test set-up methods (not Solana's): "brisel_airdrop" [address, lamports],
// "brisel_createMint" [mint, decimals, authority, program?], "brisel_mintTo" [owner, mint, amount,
// program?, delegate?] (creates or tops up the owner's associated token account; a delegate may then
// move the whole balance), "brisel_copyProgram" [address, source] (loads the code of a program at
// another address: a stand-in for a program the runtime does not carry). `program` is the token
// program that owns the mint and its accounts (SPL Token unless given); accounts of a copy of a token
// program count as token accounts in simulation answers. "brisel_tokenAccount" [address, owner, mint,
// amount, program?, state?, native?] writes a token account at any address, outside the associated
// one: `state` "initialized" (the default) or "frozen", `native` true for a wrapped-SOL account.
// "brisel_lookupTable" [address, addresses] writes an active address lookup table.
// "brisel_nonceAccount" [address, authority, lamports] writes an initialized durable-nonce account.

import { createServer } from 'node:http';
import { LiteSVM } from 'litesvm';
import {
  address, getAddressEncoder, getAddressDecoder, getBase58Decoder, getBase58Encoder, getBase64Encoder,
  getCompiledTransactionMessageDecoder, getCompiledTransactionMessageEncoder, getProgramDerivedAddress,
  getTransactionDecoder, lamports,
} from '@solana/kit';

const TOKEN = 'TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA';
const TOKEN_2022 = 'TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb';
const ATA = 'ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL';
const COMPUTE_BUDGET = 'ComputeBudget111111111111111111111111111111';
const LAMPORTS_PER_SIGNATURE = 5000n;
const MAX_BODY = 1 << 20;

const svm = new LiteSVM();
// Programs loaded as copies of a token program: their accounts are token accounts too.
const tokenPrograms = new Set([TOKEN, TOKEN_2022]);
const addressBytes = getAddressEncoder();
const addressText = getAddressDecoder();
const base58 = { encode: (b) => getBase58Decoder().decode(b), decode: (t) => getBase58Encoder().encode(t) };
const base64 = (bytes) => Buffer.from(bytes).toString('base64');
const raw = (big) => JSON.rawJSON(BigInt(big).toString());

class RpcError extends Error {
  constructor(code, message, data) {
    super(message);
    this.code = code;
    this.data = data;
  }
}

const context = () => ({ slot: raw(svm.getClock().slot), apiVersion: '2.2.0' });
const account = (text) => {
  const found = svm.getAccount(address(text));
  return found.exists ? found : null;
};

function readU64(bytes, at) { return Buffer.from(bytes).readBigUInt64LE(at); }

// The parsed form of a token account, as a node's "jsonParsed" encoding gives it.
function parsedToken(acc) {
  const data = acc.data;
  if (!tokenPrograms.has(acc.programAddress) || data.length < 165) return null;
  const mint = addressText.decode(data.slice(0, 32));
  const mintAccount = account(mint);
  const decimals = mintAccount ? mintAccount.data[44] : 0;
  const amount = readU64(data, 64);
  const ui = Number(amount) / 10 ** decimals;
  // The account's state byte and its is-native option, as a node's parser reads them.
  const state = ['uninitialized', 'initialized', 'frozen'][data[108]] ?? 'uninitialized';
  const isNative = Buffer.from(data).readUInt32LE(109) === 1;
  return {
    program: acc.programAddress === TOKEN ? 'spl-token' : 'spl-token-2022',
    parsed: {
      info: {
        isNative, mint, owner: addressText.decode(data.slice(32, 64)), state,
        tokenAmount: { amount: amount.toString(), decimals, uiAmount: ui, uiAmountString: String(ui) },
      },
      type: 'account',
    },
    space: data.length,
  };
}

function encodeAccount(acc, encoding) {
  const data = encoding === 'jsonParsed' ? (parsedToken(acc) ?? [base64(acc.data), 'base64']) : [base64(acc.data), 'base64'];
  return {
    data, executable: acc.executable, lamports: raw(acc.lamports), owner: acc.programAddress,
    rentEpoch: raw(18446744073709551615n), space: acc.data.length,
  };
}

function tokenAccountsOf(owner, filter) {
  const programs = filter.programId ? [filter.programId] : [TOKEN, TOKEN_2022];
  const out = [];
  for (const program of programs) {
    if (program !== TOKEN && program !== TOKEN_2022) throw new RpcError(-32602, 'Invalid param: unrecognized Token program id');
    for (const acc of svm.getProgramAccounts(address(program))) {
      if (acc.data.length < 165) continue;
      if (addressText.decode(acc.data.slice(32, 64)) !== owner) continue;
      if (filter.mint && addressText.decode(acc.data.slice(0, 32)) !== filter.mint) continue;
      out.push({ pubkey: acc.address, account: encodeAccount(acc, 'jsonParsed') });
    }
  }
  return out;
}

function decodeTransaction(text) {
  try {
    return getTransactionDecoder().decode(Buffer.from(text, 'base64'));
  } catch (e) {
    throw new RpcError(-32602, `invalid transaction: ${e.message}`);
  }
}

function withBlockhash(tx, blockhash) {
  const compiled = getCompiledTransactionMessageDecoder().decode(tx.messageBytes);
  const messageBytes = getCompiledTransactionMessageEncoder().encode({ ...compiled, lifetimeToken: blockhash });
  return { ...tx, messageBytes };
}

// Programs built into the runtime: without a set limit each of their instructions is granted
// 3,000 compute units, any other instruction 200,000.
const BUILTINS = new Set([
  '11111111111111111111111111111111', COMPUTE_BUDGET, 'Vote111111111111111111111111111111111111111',
  'Stake11111111111111111111111111111111111111', 'Config1111111111111111111111111111111111111',
  'AddressLookupTab1e1111111111111111111111111', 'BPFLoader2111111111111111111111111111111111',
  'BPFLoaderUpgradeab1e11111111111111111111111', 'LoaderV411111111111111111111111111111111111',
]);

// Base fee per signature plus the compute-unit price times the unit limit, rounded up, as the
// runtime charges it.
function feeOf(messageBytes) {
  const compiled = getCompiledTransactionMessageDecoder().decode(messageBytes);
  const keys = compiled.staticAccounts;
  let limit = null;
  let price = 0n;
  let granted = 0n;
  for (const ix of compiled.instructions) {
    const program = keys[ix.programAddressIndex];
    granted += BUILTINS.has(program) ? 3000n : 200000n;
    if (program !== COMPUTE_BUDGET) continue;
    const data = Buffer.from(ix.data ?? []);
    if (data[0] === 2) limit = BigInt(data.readUInt32LE(1));
    if (data[0] === 3) price = data.readBigUInt64LE(1);
  }
  if (limit === null) limit = granted < 1400000n ? granted : 1400000n;
  const priority = (price * limit + 999999n) / 1000000n;
  return LAMPORTS_PER_SIGNATURE * BigInt(compiled.header.numSignerAccounts) + priority;
}

function errorOf(failed) {
  const text = failed.toString();
  return { text, logs: failed.meta().logs() };
}

async function ata(owner, mint, program = TOKEN) {
  const [found] = await getProgramDerivedAddress({
    programAddress: address(ATA),
    seeds: [addressBytes.encode(address(owner)), addressBytes.encode(address(program)), addressBytes.encode(address(mint))],
  });
  return found;
}

const methods = {
  getBalance([who]) {
    return { context: context(), value: raw(svm.getBalance(address(who)) ?? 0n) };
  },
  getLatestBlockhash() {
    return { context: context(), value: { blockhash: svm.latestBlockhash(), lastValidBlockHeight: raw(svm.getClock().slot + 150n) } };
  },
  // The runtime makes one block a slot: the height is the slot, the one the blockhashes count from.
  getBlockHeight() {
    return raw(svm.getClock().slot);
  },
  getAccountInfo([who, config = {}]) {
    const acc = account(who);
    return { context: context(), value: acc ? encodeAccount(acc, config.encoding) : null };
  },
  getMultipleAccounts([list, config = {}]) {
    return { context: context(), value: list.map((who) => { const acc = account(who); return acc ? encodeAccount(acc, config.encoding) : null; }) };
  },
  getTokenAccountsByOwner([owner, filter]) {
    return { context: context(), value: tokenAccountsOf(owner, filter) };
  },
  getTokenAccountBalance([who]) {
    const acc = account(who);
    const parsed = acc && parsedToken(acc);
    if (!parsed) throw new RpcError(-32602, 'Invalid param: could not find account');
    return { context: context(), value: parsed.parsed.info.tokenAmount };
  },
  getMinimumBalanceForRentExemption([size]) {
    return raw(svm.minimumBalanceForRentExemption(BigInt(size)));
  },
  getRecentPrioritizationFees() {
    // The runtime keeps no fee history: every recent slot paid no priority fee.
    return [{ slot: raw(svm.getClock().slot), prioritizationFee: 0 }];
  },
  getFeeForMessage([message]) {
    return { context: context(), value: raw(feeOf(Buffer.from(message, 'base64'))) };
  },
  simulateTransaction([text, config = {}]) {
    let tx = decodeTransaction(text);
    if (config.replaceRecentBlockhash) tx = withBlockhash(tx, svm.latestBlockhash());
    const sigVerify = config.sigVerify === true;
    svm.withSigverify(sigVerify);
    let result;
    try {
      result = svm.simulateTransaction(tx);
    } finally {
      svm.withSigverify(true);
    }
    const failed = typeof result.err === 'function';
    const meta = result.meta();
    let accounts = null;
    if (config.accounts) {
      const post = failed ? [] : result.postAccounts();
      accounts = config.accounts.addresses.map((who) => {
        const after = post.find((a) => a.address === who) ?? account(who);
        return after && after.exists !== false ? encodeAccount(after, config.accounts.encoding) : null;
      });
    }
    // The balances of every static account before and after, as a node reports them for a
    // simulation that succeeded: lamports in account order, and the token accounts among them.
    let balances = {};
    if (!failed) {
      const keys = getCompiledTransactionMessageDecoder().decode(tx.messageBytes).staticAccounts;
      const post = result.postAccounts();
      const before = keys.map((who) => account(who));
      const after = keys.map((who, i) => post.find((a) => a.address === who) ?? before[i]);
      const tokenBalances = (list) => list.flatMap((acc, accountIndex) => {
        const parsed = acc && acc.exists !== false ? parsedToken(acc) : null;
        if (!parsed) return [];
        const info = parsed.parsed.info;
        return [{ accountIndex, mint: info.mint, owner: info.owner, programId: acc.programAddress, uiTokenAmount: info.tokenAmount }];
      });
      balances = {
        preBalances: before.map((acc) => raw(acc ? acc.lamports : 0n)),
        postBalances: after.map((acc) => raw(acc && acc.exists !== false ? acc.lamports : 0n)),
        preTokenBalances: tokenBalances(before),
        postTokenBalances: tokenBalances(after),
      };
    }
    return {
      context: context(),
      value: {
        err: failed ? errorOf(result).text : null,
        logs: meta.logs(),
        accounts,
        ...balances,
        unitsConsumed: raw(meta.computeUnitsConsumed()),
        returnData: null,
      },
    };
  },
  sendTransaction([text]) {
    const tx = decodeTransaction(text);
    // Preflight at "confirmed", as a node does before it forwards a transaction: one that would fail
    // is refused without reaching the runtime (which would charge its fee).
    const preflight = svm.simulateTransaction(tx);
    const result = typeof preflight.err === 'function' ? preflight : svm.sendTransaction(tx);
    if (typeof result.err === 'function') {
      const { text: err, logs } = errorOf(result);
      throw new RpcError(-32002, `Transaction simulation failed: ${err}`, { err, logs });
    }
    return base58.encode(result.signature());
  },
  getSignatureStatuses([signatures]) {
    return {
      context: context(),
      value: signatures.map((signature) => {
        const found = svm.getTransaction(signature);
        if (!found) return null;
        const failed = typeof found.err === 'function';
        return {
          slot: raw(svm.getClock().slot), confirmations: null,
          err: failed ? { InstructionError: errorOf(found).text } : null,
          status: failed ? { Err: errorOf(found).text } : { Ok: null },
          confirmationStatus: 'confirmed',
        };
      }),
    };
  },
  brisel_airdrop([who, amount]) {
    const result = svm.airdrop(address(who), lamports(BigInt(amount)));
    if (!result || typeof result.err === 'function') throw new RpcError(-32000, 'airdrop failed');
    return base58.encode(result.signature());
  },
  brisel_copyProgram([where, source]) {
    const program = account(source);
    if (!program || !program.executable) throw new RpcError(-32602, 'no such program');
    // An upgradeable program's account points at its data account, whose code follows a 45-byte header.
    const code = program.programAddress === 'BPFLoaderUpgradeab1e11111111111111111111111'
      ? account(addressText.decode(program.data.slice(4, 36))).data.slice(45)
      : program.data;
    svm.addProgram(address(where), code);
    if (tokenPrograms.has(source)) tokenPrograms.add(where);
    return null;
  },
  brisel_createMint([mint, decimals, authority, program = TOKEN]) {
    const data = new Uint8Array(82);
    const view = Buffer.from(data.buffer);
    view.writeUInt32LE(1, 0);
    data.set(addressBytes.encode(address(authority)), 4);
    data[44] = decimals;
    data[45] = 1;
    svm.setAccount({
      address: address(mint), data, executable: false, lamports: lamports(svm.minimumBalanceForRentExemption(82n)),
      programAddress: address(program), space: 82n,
    });
    return null;
  },
  brisel_lookupTable([where, addresses]) {
    // An active table (never deactivated) whose every address is usable at once.
    const data = new Uint8Array(56 + 32 * addresses.length);
    const view = Buffer.from(data.buffer);
    view.writeUInt32LE(1, 0);
    view.writeBigUInt64LE(18446744073709551615n, 4);
    data[20] = addresses.length;
    addresses.forEach((who, i) => data.set(addressBytes.encode(address(who)), 56 + 32 * i));
    svm.setAccount({
      address: address(where), data, executable: false,
      lamports: lamports(svm.minimumBalanceForRentExemption(BigInt(data.length))),
      programAddress: address('AddressLookupTab1e1111111111111111111111111'), space: BigInt(data.length),
    });
    return null;
  },
  brisel_nonceAccount([where, authority, amount]) {
    // The System program's nonce state: version 1 (current), initialized, its authority, a stored
    // nonce and the fee it was stored with.
    const data = new Uint8Array(80);
    const view = Buffer.from(data.buffer);
    view.writeUInt32LE(1, 0);
    view.writeUInt32LE(1, 4);
    data.set(addressBytes.encode(address(authority)), 8);
    data.fill(7, 40, 72);
    view.writeBigUInt64LE(LAMPORTS_PER_SIGNATURE, 72);
    svm.setAccount({
      address: address(where), data, executable: false, lamports: lamports(BigInt(amount)),
      programAddress: address('11111111111111111111111111111111'), space: 80n,
    });
    return null;
  },
  brisel_tokenAccount([where, owner, mint, amount, program = TOKEN, state = 'initialized', native = false]) {
    const data = new Uint8Array(165);
    const view = Buffer.from(data.buffer);
    data.set(addressBytes.encode(address(mint)), 0);
    data.set(addressBytes.encode(address(owner)), 32);
    view.writeBigUInt64LE(BigInt(amount), 64);
    data[108] = state === 'frozen' ? 2 : 1;
    if (native) {
      view.writeUInt32LE(1, 109);
      view.writeBigUInt64LE(svm.minimumBalanceForRentExemption(165n), 113);
    }
    svm.setAccount({
      address: address(where), data, executable: false, lamports: lamports(svm.minimumBalanceForRentExemption(165n)),
      programAddress: address(program), space: 165n,
    });
    return null;
  },
  async brisel_mintTo([owner, mint, amount, program = TOKEN, delegate = null]) {
    const where = await ata(owner, mint, program);
    const previous = account(where);
    const balance = (previous ? readU64(previous.data, 64) : 0n) + BigInt(amount);
    const data = new Uint8Array(165);
    data.set(addressBytes.encode(address(mint)), 0);
    data.set(addressBytes.encode(address(owner)), 32);
    Buffer.from(data.buffer).writeBigUInt64LE(balance, 64);
    data[108] = 1;  // initialized
    if (delegate) {
      Buffer.from(data.buffer).writeUInt32LE(1, 72);
      data.set(addressBytes.encode(address(delegate)), 76);
      Buffer.from(data.buffer).writeBigUInt64LE(balance, 121);
    }
    svm.setAccount({
      address: where, data, executable: false, lamports: lamports(svm.minimumBalanceForRentExemption(165n)),
      programAddress: address(program), space: 165n,
    });
    const mintAccount = account(mint);
    const mintData = new Uint8Array(mintAccount.data);
    Buffer.from(mintData.buffer).writeBigUInt64LE(readU64(mintData, 36) + BigInt(amount), 36);
    svm.setAccount({ ...mintAccount, data: mintData });
    return where;
  },
};

async function handle(request) {
  const { id = null, method, params = [] } = request ?? {};
  try {
    const fn = methods[method];
    if (!fn) throw new RpcError(-32601, `Method not found: ${method}`);
    return { jsonrpc: '2.0', id, result: await fn(params) };
  } catch (e) {
    if (e instanceof RpcError) return { jsonrpc: '2.0', id, error: { code: e.code, message: e.message, data: e.data } };
    return { jsonrpc: '2.0', id, error: { code: -32603, message: String(e?.message ?? e) } };
  }
}

const port = Number(process.argv[2] ?? 0);
const server = createServer((req, res) => {
  const chunks = [];
  let size = 0;
  req.on('data', (c) => {
    size += c.length;
    if (size > MAX_BODY) req.destroy();
    else chunks.push(c);
  });
  req.on('end', async () => {
    let body;
    try {
      body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    } catch {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ jsonrpc: '2.0', id: null, error: { code: -32700, message: 'Parse error' } }));
      return;
    }
    const answer = Array.isArray(body) ? await Promise.all(body.map(handle)) : await handle(body);
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(answer));
  });
});
server.listen(port, '127.0.0.1', () => console.log(`svm-node listening on ${server.address().port}`));
