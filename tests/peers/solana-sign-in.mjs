// An independent check of the wallet's Sign In With Solana texts and of its message signatures, with
// @solana/wallet-standard-util: the text the library writes for the same fields, and whether its
// verifier accepts what the wallet answered.
//
// Input (stdin): { signIns: [{ input, domain, output: { account: { address, publicKey }, signedMessage,
//                  signature } }], messages: [{ message, signature, publicKey }] }
//   (bytes as standard Base64; `domain` is the one the wallet used when the input names none)
// Output: { signIns: [{ text, verified }], messages: [true|false] }

import { readFileSync } from 'node:fs';
import { createSignInMessageText, verifyMessageSignature, verifySignIn } from '@solana/wallet-standard-util';

const input = JSON.parse(readFileSync(0, 'utf8'));
const bytes = (b64) => new Uint8Array(Buffer.from(b64, 'base64'));

const signIns = (input.signIns || []).map(({ input: fields, domain, output }) => {
  const text = createSignInMessageText({ ...fields, domain: fields.domain ?? domain, address: output.account.address });
  const verified = verifySignIn(fields, {
    account: { address: output.account.address, publicKey: bytes(output.account.publicKey) },
    signedMessage: bytes(output.signedMessage),
    signature: bytes(output.signature),
  });
  return { text, verified };
});

const messages = (input.messages || []).map(({ message, signature, publicKey }) =>
  verifyMessageSignature({
    message: bytes(message),
    signedMessage: bytes(message),
    signature: bytes(signature),
    publicKey: bytes(publicKey),
  }),
);

process.stdout.write(JSON.stringify({ signIns, messages }));
