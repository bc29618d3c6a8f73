// Checks the market reads' request bodies against the info request schemas of the published
// Hyperliquid SDK: each body must parse under the schema of its "type", and the parsed value must be
// the body itself (the schemas drop members they do not know, so a body with a member too many comes
// back shorter).
//
// Input (stdin): a JSON array of body texts. Output (stdout): a JSON array with, per body,
// { valid, same, issues } (issues: the schema's messages when it is not valid).

import { readFileSync } from 'node:fs';
import * as v from 'valibot';
import {
  CandleSnapshotRequest,
  L2BookRequest,
  MetaAndAssetCtxsRequest,
  RecentTradesRequest,
} from '@nktkas/hyperliquid/api/info';

const schemas = {
  metaAndAssetCtxs: MetaAndAssetCtxsRequest,
  l2Book: L2BookRequest,
  recentTrades: RecentTradesRequest,
  candleSnapshot: CandleSnapshotRequest,
};

const bodies = JSON.parse(readFileSync(0, 'utf8'));
const out = [];
for (const text of bodies) {
  const body = JSON.parse(text);
  const schema = schemas[body.type];
  if (!schema) {
    out.push({ valid: false, same: false, issues: [`no schema for type ${body.type}`] });
    continue;
  }
  const result = v.safeParse(schema, body);
  out.push({
    valid: result.success,
    same: result.success && JSON.stringify(result.output) === JSON.stringify(body),
    issues: result.success ? [] : result.issues.map((issue) => issue.message),
  });
}
process.stdout.write(JSON.stringify(out));
