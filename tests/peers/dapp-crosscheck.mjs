// Independent answers from ethers v6 for what the wallet does for web pages. Reads one JSON object on
// stdin and prints one JSON object of results:
//   ids: [text] -> [id(text)], the Keccak-256 topic of an event or function signature
//   raws: [hex] -> [{hash, from, chainId, nonce, maxPriorityFeePerGas, maxFeePerGas, gasLimit, to, value,
//       data}], a signed transaction read back by Transaction.from
//   messages: [{message (hex), signature}] -> [the address verifyMessage recovers]
//   typed: [{document, signature}] -> [the address verifyTypedData recovers]
// Integers travel as decimal strings so that nothing passes through a double.
import { Transaction, getBytes, id, verifyMessage, verifyTypedData } from 'ethers';

let text = '';
for await (const chunk of process.stdin) text += chunk;
const input = JSON.parse(text);

const ids = (input.ids || []).map((signature) => id(signature));
const raws = (input.raws || []).map((raw) => {
  const tx = Transaction.from(raw);
  return {
    hash: tx.hash,
    from: tx.from,
    chainId: tx.chainId.toString(),
    nonce: String(tx.nonce),
    maxPriorityFeePerGas: tx.maxPriorityFeePerGas.toString(),
    maxFeePerGas: tx.maxFeePerGas.toString(),
    gasLimit: tx.gasLimit.toString(),
    to: tx.to,
    value: tx.value.toString(),
    data: tx.data,
  };
});
const messages = (input.messages || []).map((c) => verifyMessage(getBytes(c.message), c.signature));
const typed = (input.typed || []).map((c) => {
  const types = { ...c.document.types };
  delete types.EIP712Domain;
  return verifyTypedData(c.document.domain, types, c.document.message, c.signature);
});

process.stdout.write(JSON.stringify({ ids, raws, messages, typed }));
