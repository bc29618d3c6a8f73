// Signs what the Polymarket order book's published client signs, for the cases the C++ test sends on
// standard input, so the wallet's own ClobAuth and Order signatures and its HMAC headers can be
// compared with an independent implementation.
//
// Input (stdin): a JSON array of cases, each with `kind`:
//   { kind: "clobAuth", key, timestamp, nonce }                       -> the L1 header set
//   { kind: "order", key, negRisk, order: { salt, maker, tokenId, makerAmount, takerAmount, side,
//     feeRateBps } }                                                  -> { signature, hash }
//   { kind: "l2", key, creds: { key, secret, passphrase }, method, path, body?, timestamp }
//                                                                     -> the L2 header set
// Keys are 0x hex. Output (stdout): a JSON array of the results, in order.

import { readFileSync } from 'node:fs';
import { ExchangeOrderBuilder, createL1Headers, createL2Headers, getContractConfig } from '@polymarket/clob-client';
import { privateKeyToAccount } from 'viem/accounts';

// The client signs through a wallet client: an account and its typed-data signing are all it uses.
function signerOf(key) {
  const account = privateKeyToAccount(key);
  return { account, signTypedData: (args) => account.signTypedData(args) };
}

const contracts = getContractConfig(137);
const cases = JSON.parse(readFileSync(0, 'utf8'));
const out = [];
for (const c of cases) {
  const signer = signerOf(c.key);
  if (c.kind === 'clobAuth') {
    out.push(await createL1Headers(signer, 137, c.nonce, c.timestamp));
  } else if (c.kind === 'order') {
    const builder = new ExchangeOrderBuilder(c.negRisk ? contracts.negRiskExchange : contracts.exchange, 137, signer);
    const o = c.order;
    const typed = builder.buildOrderTypedData({
      salt: String(o.salt),
      maker: o.maker,
      signer: o.maker,
      taker: '0x0000000000000000000000000000000000000000',
      tokenId: o.tokenId,
      makerAmount: o.makerAmount,
      takerAmount: o.takerAmount,
      expiration: '0',
      nonce: '0',
      feeRateBps: o.feeRateBps,
      side: o.side,
      signatureType: 0,
    });
    out.push({ signature: await builder.buildOrderSignature(typed), hash: builder.buildOrderHash(typed) });
  } else if (c.kind === 'l2') {
    const args = { method: c.method, requestPath: c.path };
    if (c.body !== undefined) args.body = c.body;
    out.push(await createL2Headers(signer, c.creds, args, c.timestamp));
  } else {
    throw new Error(`unknown case ${c.kind}`);
  }
}
process.stdout.write(JSON.stringify(out));
