// Independent ES384 tokens for the GPU-verdict checks, signed with @noble/curves (P-384, SHA-384,
// r || s). Reads one JSON object on stdin and prints one on stdout:
//   {kid, tokens: [claims]} -> {tokens: [token], jwks: {keys: [{kid, kty, crv, x, y}]}}
// Every token is signed with one fresh key, whose public point is listed under kid.
import { p384 } from '@noble/curves/nist.js';

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const input = JSON.parse(Buffer.concat(chunks).toString('utf8'));
const b64url = (bytes) => Buffer.from(bytes).toString('base64url');
const text = (s) => new TextEncoder().encode(s);

const secret = p384.utils.randomSecretKey();
const point = p384.getPublicKey(secret, false);  // 0x04 || x || y
const header = b64url(text(JSON.stringify({ alg: 'ES384', kid: input.kid, typ: 'JWT' })));
const tokens = input.tokens.map((claims) => {
  const signingInput = header + '.' + b64url(text(JSON.stringify(claims)));
  return signingInput + '.' + b64url(p384.sign(text(signingInput), secret));
});
const jwks = {
  keys: [{ kid: input.kid, kty: 'EC', crv: 'P-384', x: b64url(point.slice(1, 49)), y: b64url(point.slice(49)) }],
};
process.stdout.write(JSON.stringify({ tokens, jwks }));
