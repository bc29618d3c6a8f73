// Checks ledger request bodies against the published Hyperliquid SDK's own runtime schema of the
// "userNonFundingLedgerUpdates" request (the SDK ships its responses as TypeScript types only).
//
// Input (stdin): a JSON array of request bodies as the C++ client sent them (JSON text).
// Output (stdout): a JSON array with, per body, { ok, issues } (issues: the schema's messages).

import { readFileSync } from 'node:fs';
import * as v from 'valibot';
import { UserNonFundingLedgerUpdatesRequest } from '@nktkas/hyperliquid/api/info';

const bodies = JSON.parse(readFileSync(0, 'utf8'));
const out = bodies.map((text) => {
  const result = v.safeParse(UserNonFundingLedgerUpdatesRequest, JSON.parse(text));
  return { ok: result.success, issues: result.success ? [] : result.issues.map((i) => i.message) };
});
process.stdout.write(JSON.stringify(out));
