// An independent take on how VESK Intents quotes are signed, for the wallet's C++ code to compare
// with: the canonical text is built with JavaScript's own JSON.stringify and key sort, digested with
// @noble/hashes and signed with @noble/curves.
//
// Input (stdin): { texts: [JSON text, ...], quotes: [{ answer: JSON text, seed: hex }] }
// Output: { texts: [canonical text of each], quotes: [{ message, hash, signature, publicKey }] }
// (hash, signature and publicKey in Base58; message null when the answer can't be signed).

import { readFileSync } from 'node:fs';
import { ed25519 } from '@noble/curves/ed25519.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { hexToBytes, utf8ToBytes } from '@noble/hashes/utils.js';

const input = JSON.parse(readFileSync(0, 'utf8'));

const ALPHABET = '123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz';
function base58(bytes) {
  let n = 0n;
  for (const b of bytes) n = n * 256n + BigInt(b);
  let out = '';
  while (n > 0n) {
    out = ALPHABET[Number(n % 58n)] + out;
    n /= 58n;
  }
  for (const b of bytes) {
    if (b !== 0) break;
    out = '1' + out;
  }
  return out;
}

// Keys in JavaScript's default sort order (UTF-16 code units), values as JSON.stringify writes them.
function stable(value) {
  if (value === null || typeof value !== 'object') return JSON.stringify(value);
  if (Array.isArray(value)) return '[' + value.map(stable).join(',') + ']';
  return '{' + Object.keys(value).sort().map((k) => JSON.stringify(k) + ':' + stable(value[k])).join(',') + '}';
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function message(answer) {
  if (!isObject(answer) || Object.keys(answer).length === 0) return null;
  if (!('quoteRequest' in answer) || !('quote' in answer) || !('timestamp' in answer)) return null;
  const r = isObject(answer.quoteRequest) && Object.keys(answer.quoteRequest).length ? answer.quoteRequest : {};
  const q = isObject(answer.quote) && Object.keys(answer.quote).length ? answer.quote : {};
  const m = {};
  for (const k of ['dry', 'swapType', 'slippageTolerance', 'originAsset', 'depositType', 'destinationAsset',
    'amount', 'refundTo', 'refundType', 'recipient', 'recipientType', 'deadline']) {
    if (k in r) m[k] = r[k];
  }
  for (const k of ['quoteWaitingTimeMs', 'referral', 'virtualChainRecipient', 'virtualChainRefundRecipient',
    'customRecipientMsg']) {
    if (r[k]) m[k] = r[k];
  }
  for (const k of ['amountIn', 'amountInFormatted', 'amountInUsd', 'minAmountIn', 'amountOut',
    'amountOutFormatted', 'amountOutUsd', 'minAmountOut']) {
    if (k in q) m[k] = q[k];
  }
  if (r.dry !== true) {
    for (const k of ['depositAddress', 'depositMemo', 'deadline', 'timeWhenInactive', 'timeEstimate',
      'refundFee', 'withdrawFee']) {
      if (q[k]) m[k] = q[k];
      else delete m[k];
    }
  }
  m.timestamp = answer.timestamp;
  return stable(m);
}

const texts = (input.texts ?? []).map((text) => stable(JSON.parse(text)));
const quotes = (input.quotes ?? []).map(({ answer, seed }) => {
  const text = message(JSON.parse(answer));
  const key = hexToBytes(seed);
  const publicKey = base58(ed25519.getPublicKey(key));
  if (text === null) return { message: null, hash: null, signature: null, publicKey };
  const hash = base58(sha256(utf8ToBytes(text)));
  const signature = base58(ed25519.sign(utf8ToBytes(hash), key));
  return { message: text, hash, signature, publicKey };
});
process.stdout.write(JSON.stringify({ texts, quotes }));
