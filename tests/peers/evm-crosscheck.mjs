// Independent answers from ethers v6 for the wallet's EVM encodings. Reads a JSON file of cases (the
// path is the first argument) and prints one JSON object of results on stdout:
//   transactions: [{key, chainId, nonce, maxPriorityFeePerGas, maxFeePerGas, gasLimit, to, value, data}]
//       -> [{signingHash, raw, hash, from}]
//   typedData: [{key, document}] -> [{digest, signature}]
//   typedDataText: [{key, text}] -> [{digest, signature}], the document as text whose integer literals
//       may be of any size: they reach ethers as decimal text, never through a double
//   transfers: [{to, amount}] -> [calldata];  balanceOf: [owner] -> [calldata]
//   names: [name] -> [namehash]
// Integers travel as decimal strings so that nothing passes through a double.
import { readFileSync } from 'node:fs';
import { Interface, SigningKey, Transaction, TypedDataEncoder, namehash } from 'ethers';

const input = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const erc20 = new Interface(['function transfer(address to, uint256 amount)', 'function balanceOf(address owner)']);

const transactions = (input.transactions || []).map((c) => {
  const tx = Transaction.from({
    type: 2,
    chainId: BigInt(c.chainId),
    nonce: Number(c.nonce),
    maxPriorityFeePerGas: BigInt(c.maxPriorityFeePerGas),
    maxFeePerGas: BigInt(c.maxFeePerGas),
    gasLimit: BigInt(c.gasLimit),
    to: c.to,
    value: BigInt(c.value),
    data: c.data,
    accessList: [],
  });
  const signingHash = tx.unsignedHash;
  tx.signature = new SigningKey(c.key).sign(signingHash);
  return { signingHash, raw: tx.serialized, hash: tx.hash, from: tx.from };
});

const signTypedData = (key, document) => {
  const types = { ...document.types };
  delete types.EIP712Domain; // ethers derives the domain type from the domain's keys
  const digest = TypedDataEncoder.hash(document.domain, types, document.message);
  const signature = new SigningKey(key).sign(digest).serialized;
  return { digest, signature };
};

// Quotes every integer literal outside strings, so JSON.parse keeps its digits as text.
const quoteIntegers = (text) =>
  text.replace(/"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g, (token) =>
    /^-?\d+$/.test(token) ? `"${token}"` : token);

const typedData = (input.typedData || []).map((c) => signTypedData(c.key, c.document));
const typedDataText = (input.typedDataText || []).map((c) => signTypedData(c.key, JSON.parse(quoteIntegers(c.text))));

const transfers = (input.transfers || []).map((c) => erc20.encodeFunctionData('transfer', [c.to, BigInt(c.amount)]));
const balanceOf = (input.balanceOf || []).map((owner) => erc20.encodeFunctionData('balanceOf', [owner]));
const names = (input.names || []).map((name) => namehash(name));

process.stdout.write(JSON.stringify({ transactions, typedData, typedDataText, transfers, balanceOf, names }));
