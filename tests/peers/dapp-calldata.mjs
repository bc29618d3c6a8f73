// What ethers v6's Interface reads from the calldata of the six token calls a page may send, so the
// wallet's own review of them can be checked against an independent decoder. Reads a JSON array of
// calldata hex on stdin; prints, per case, { name, args, exact } or { error }:
//   name: the function's signature; args: its arguments as text (addresses checksummed, integers in
//   decimal, the bool as "true"/"false"); exact: whether encoding those arguments again gives back the
//   very same bytes (false for missing or extra bytes, dirty upper bits, or a flag word not 0 or 1).
import { Interface } from 'ethers';
import { readFileSync } from 'node:fs';

const iface = new Interface([
  'function approve(address spender, uint256 amount)',
  'function transfer(address to, uint256 amount)',
  'function transferFrom(address from, address to, uint256 amount)',
  'function increaseAllowance(address spender, uint256 added)',
  'function setApprovalForAll(address operator, bool approved)',
  'function approve(address token, address spender, uint160 amount, uint48 expiration)',
]);

const cases = JSON.parse(readFileSync(0, 'utf8'));
const out = cases.map((data) => {
  try {
    const tx = iface.parseTransaction({ data });
    if (!tx) return { error: 'no such function' };
    const args = tx.args.toArray();
    const again = iface.encodeFunctionData(tx.fragment, args);
    return { name: tx.signature, args: args.map((a) => String(a)), exact: again === data.toLowerCase() };
  } catch (error) {
    return { error: String(error.shortMessage || error) };
  }
});
process.stdout.write(JSON.stringify(out));
