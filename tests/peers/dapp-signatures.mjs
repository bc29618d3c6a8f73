// Independent makers and checkers of what pages ask the wallet to sign. Reads one JSON object on
// stdin and prints one JSON object:
//   make.order: {offerer, token, zone?} -> an eth_signTypedData_v4 document of a listing, as
//       @opensea/seaport-js builds it for its contract on chain 1
//   make.permit2: {token, tokens, spender, chainId} -> the documents @uniswap/permit2-sdk gives for a
//       single allowance, a batch of allowances, a signature transfer and a batch signature transfer
//   make.permit2Lists: {tokens, spender, chainId, most} -> for every length 1 to `most` and every
//       position in it, a batch of allowances and a batch signature transfer whose entry at that
//       position is the package's largest amount; expirations cycle through the package's instant
//       one (0), a date and its largest; both signatures never expire
//   make.siwe: [{domain, address, uri, chainId, nonce, statement?, scheme?}] -> the texts the siwe
//       package prepares
//   verify.messages: [{message (hex), signature}] -> the addresses ethers' verifyMessage and
//       @metamask/eth-sig-util's recoverPersonalSignature recover
//   verify.typed: [{document, signature}] -> the addresses ethers' verifyTypedData and eth-sig-util's
//       recoverTypedSignature (V4) recover
// Integers travel as decimal strings so that nothing passes through a double.
import { createRequire } from 'node:module';
import { ethers, verifyMessage, verifyTypedData, TypedDataEncoder, getBytes } from 'ethers';
import { recoverPersonalSignature, recoverTypedSignature, SignTypedDataVersion } from '@metamask/eth-sig-util';
import { Seaport } from '@opensea/seaport-js';
import { SiweMessage } from 'siwe';

// The package's ES module build does not load; its CommonJS build does.
const require = createRequire(import.meta.url);
const {
  AllowanceTransfer, SignatureTransfer, PERMIT2_ADDRESS, MaxAllowanceTransferAmount, MaxSignatureTransferAmount,
  MaxAllowanceExpiration, InstantExpiration, MaxSigDeadline,
} = require('@uniswap/permit2-sdk');

let text = '';
for await (const chunk of process.stdin) text += chunk;
const input = JSON.parse(text);
const make = input.make || {};
const verify = input.verify || {};
const out = {};

const plain = (value) => JSON.parse(JSON.stringify(value, (_, v) => (typeof v === 'bigint' ? v.toString() : v)));
const payload = (domain, types, values) => plain(TypedDataEncoder.getPayload(domain, types, values));

if (make.order) {
  // No node is asked: the provider's network is fixed, and the contract's address is a constant.
  const provider = new ethers.JsonRpcProvider('http://127.0.0.1:9', 1, { staticNetwork: true });
  const seaport = new Seaport(provider);
  const o = make.order;
  const components = {
    offerer: o.offerer,
    zone: o.zone || ethers.ZeroAddress,
    offer: [{ itemType: 2, token: o.token, identifierOrCriteria: '7', startAmount: '1', endAmount: '1' }],
    consideration: [{ itemType: 0, token: ethers.ZeroAddress, identifierOrCriteria: '0',
                      startAmount: '975000000000000000', endAmount: '975000000000000000', recipient: o.offerer }],
    orderType: 0,
    startTime: '1700000000',
    endTime: '1900000000',
    zoneHash: ethers.ZeroHash,
    salt: '12345',
    conduitKey: ethers.ZeroHash,
    counter: '0',
  };
  out.order = JSON.parse(await seaport._getMessageToSign(components));
}

if (make.permit2) {
  const p = make.permit2;
  const single = AllowanceTransfer.getPermitData(
    { details: { token: p.token, amount: p.amount, expiration: 1900000000, nonce: 0 }, spender: p.spender,
      sigDeadline: 1900000000 }, PERMIT2_ADDRESS, p.chainId);
  const batch = AllowanceTransfer.getPermitData(
    { details: p.tokens.map((token, i) => ({ token, amount: String(1000000 * (i + 1)), expiration: 1900000000, nonce: i })),
      spender: p.spender, sigDeadline: 1900000000 }, PERMIT2_ADDRESS, p.chainId);
  const transfer = SignatureTransfer.getPermitData(
    { permitted: { token: p.token, amount: '2500000' }, spender: p.spender, nonce: 7, deadline: 1900000000 },
    PERMIT2_ADDRESS, p.chainId);
  const batchTransfer = SignatureTransfer.getPermitData(
    { permitted: p.tokens.slice(0, 2).map((token) => ({ token, amount: '1000000' })), spender: p.spender, nonce: 8,
      deadline: 1900000000 }, PERMIT2_ADDRESS, p.chainId);
  out.permit2 = Object.fromEntries(Object.entries({ single, batch, transfer, batchTransfer })
    .map(([name, d]) => [name, payload(d.domain, d.types, d.values)]));
}

if (make.permit2Lists) {
  const p = make.permit2Lists;
  const expirations = [InstantExpiration.toString(), '1900000000', MaxAllowanceExpiration.toString()];
  out.permit2Lists = [];
  for (let n = 1; n <= p.most; n++) {
    for (let at = 0; at < n; at++) {
      const details = [];
      const permitted = [];
      for (let i = 0; i < n; i++) {
        const token = p.tokens[i % p.tokens.length];
        const amount = String(1000000 * (i + 1));
        details.push({ token, amount: i === at ? MaxAllowanceTransferAmount.toString() : amount,
                       expiration: expirations[i % expirations.length], nonce: i });
        permitted.push({ token, amount: i === at ? MaxSignatureTransferAmount.toString() : amount });
      }
      const batch = AllowanceTransfer.getPermitData(
        { details, spender: p.spender, sigDeadline: MaxSigDeadline.toString() }, PERMIT2_ADDRESS, p.chainId);
      const transfer = SignatureTransfer.getPermitData(
        { permitted, spender: p.spender, nonce: 100 * n + at, deadline: MaxSigDeadline.toString() },
        PERMIT2_ADDRESS, p.chainId);
      out.permit2Lists.push({ n, at, expirations,
                              batch: payload(batch.domain, batch.types, batch.values),
                              transfer: payload(transfer.domain, transfer.types, transfer.values) });
    }
  }
}

if (make.siwe) {
  out.siwe = make.siwe.map((s) => new SiweMessage({
    scheme: s.scheme, domain: s.domain, address: s.address, statement: s.statement, uri: s.uri, version: '1',
    chainId: s.chainId, nonce: s.nonce, issuedAt: '2026-12-20T04:00:00.000Z',
  }).prepareMessage());
}

const typesOf = (document) => {
  const types = { ...document.types };
  delete types.EIP712Domain;
  return types;
};
if (verify.messages) {
  out.messages = verify.messages.map((c) => ({
    ethers: verifyMessage(getBytes(c.message), c.signature).toLowerCase(),
    ethSigUtil: recoverPersonalSignature({ data: c.message, signature: c.signature }).toLowerCase(),
  }));
}
if (verify.typed) {
  out.typed = verify.typed.map((c) => ({
    ethers: verifyTypedData(c.document.domain, typesOf(c.document), c.document.message, c.signature).toLowerCase(),
    ethSigUtil: recoverTypedSignature({ data: c.document, signature: c.signature, version: SignTypedDataVersion.V4 })
      .toLowerCase(),
  }));
}

process.stdout.write(JSON.stringify(out));
