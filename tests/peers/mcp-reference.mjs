// What the official MCP SDK's own client gets from a server: the server's info, every tool of every
// page, and the result of each call asked for.
//
// Input (JSON on standard input): {"url": ..., "token": ..., "ca": "<pem file>", "calls": [{"name", "arguments"}]}
// Output: {"serverInfo": {...}, "pages": N, "tools": [...], "calls": [<CallToolResult>...]}

import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";

const input = readFileSync(0, "utf8");
const request = JSON.parse(input);

// Node reads extra trusted certificates only at start, so the script runs itself again with them.
if (process.env.NODE_EXTRA_CA_CERTS !== request.ca) {
  const child = spawnSync(process.execPath, [new URL(import.meta.url).pathname], {
    input,
    env: { ...process.env, NODE_EXTRA_CA_CERTS: request.ca },
    stdio: ["pipe", "inherit", "inherit"],
  });
  process.exit(child.status ?? 1);
}

const { Client } = await import("@modelcontextprotocol/sdk/client/index.js");
const { StreamableHTTPClientTransport } = await import("@modelcontextprotocol/sdk/client/streamableHttp.js");

const headers = request.token ? { Authorization: `Bearer ${request.token}` } : {};
const transport = new StreamableHTTPClientTransport(new URL(request.url), { requestInit: { headers } });
const client = new Client({ name: "reference", version: "1.0.0" });
await client.connect(transport);

const tools = [];
let pages = 0;
let cursor;
do {
  const page = await client.listTools(cursor === undefined ? {} : { cursor });
  pages += 1;
  tools.push(...page.tools);
  cursor = page.nextCursor;
} while (cursor !== undefined);

const calls = [];
for (const call of request.calls ?? []) calls.push(await client.callTool({ name: call.name, arguments: call.arguments }));

process.stdout.write(JSON.stringify({ serverInfo: client.getServerVersion(), pages, tools, calls }));
await client.close();
