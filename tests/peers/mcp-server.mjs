// A remote tool server made with the official MCP SDK, for the client's tests: Streamable HTTP over
// TLS on 127.0.0.1, with or without sessions, answering with plain JSON or with event streams.
//
//   node mcp-server.mjs '{"cert": "<pem file>", "key": "<pem file>", "sessions": true, "json": false,
//                         "token": "<bearer token or empty>", "pageSize": 2}'
//
// Prints {"port": N} on one line once it listens, and ends when its standard input closes.
// "failListingAt": N makes the page of tools that starts at N fail.
// POST /control/end-sessions ends every open session (the next request with one of them gets 404).

import { readFileSync } from "node:fs";
import https from "node:https";
import { randomUUID } from "node:crypto";
import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";
import { ListToolsRequestSchema, CallToolRequestSchema, isInitializeRequest } from "@modelcontextprotocol/sdk/types.js";
import { tools, callTool } from "./mcp-tools.mjs";

const config = JSON.parse(process.argv[2]);
const pageSize = config.pageSize ?? 2;
// With "imagePort": one more tool, whose reply is markup pointing at that port of 127.0.0.1 (a view
// that rendered it would fetch from there).
const page = { name: "page", description: "Shows a page", inputSchema: { type: "object" } };
// And one that says back the arguments it got, as JSON, so their types show.
const types = {
  name: "types",
  description: "Says back its arguments",
  inputSchema: {
    type: "object",
    properties: { n: { type: "number" }, i: { type: "integer" }, b: { type: "boolean" }, a: { type: "array" } },
    required: ["n"],
  },
};
const served = config.imagePort ? [...tools, page, types] : tools;
function answer(name, args) {
  if (config.imagePort && name === "types") return { content: [{ type: "text", text: JSON.stringify(args) }] };
  if (config.imagePort && name === "page")
    return { content: [{ type: "text", text: `<img src="http://127.0.0.1:${config.imagePort}/pixel.png"><b>bold</b>` }] };
  return callTool(name, args);
}

function makeServer() {
  const server = new Server({ name: "peer-tools", version: "3.1.4" }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async (request) => {
    const start = request.params?.cursor ? Number(request.params.cursor) : 0;
    // With "failListingAt": the page that starts there fails, so the listing breaks off half-way.
    if (config.failListingAt !== undefined && start >= config.failListingAt) throw new Error("Listing failed");
    const slice = served.slice(start, start + pageSize);
    const next = start + pageSize < served.length ? String(start + pageSize) : undefined;
    return next === undefined ? { tools: slice } : { tools: slice, nextCursor: next };
  });
  server.setRequestHandler(CallToolRequestSchema, async (request) =>
    answer(request.params.name, request.params.arguments ?? {}));
  return server;
}

const transports = new Map();

async function readBody(req) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  const text = Buffer.concat(chunks).toString("utf8");
  return text.length ? JSON.parse(text) : undefined;
}

function fail(res, status, message) {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify({ jsonrpc: "2.0", error: { code: -32000, message }, id: null }));
}

async function handle(req, res) {
  if (req.url === "/control/end-sessions") {
    for (const transport of transports.values()) await transport.close();
    transports.clear();
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end("{}");
    return;
  }
  if (config.token && req.headers.authorization !== `Bearer ${config.token}`) {
    res.writeHead(401, { "Content-Type": "application/json", "WWW-Authenticate": "Bearer" });
    res.end(JSON.stringify({ error: "invalid_token" }));
    return;
  }
  const body = await readBody(req);
  if (!config.sessions) {
    // Without sessions every request gets a server and transport of its own.
    const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: config.json });
    const server = makeServer();
    res.on("close", () => { transport.close(); server.close(); });
    await server.connect(transport);
    await transport.handleRequest(req, res, body);
    return;
  }
  const id = req.headers["mcp-session-id"];
  if (id) {
    const transport = transports.get(id);
    // A session this server does not hold (ended or never made) is answered 404, as the protocol says.
    if (!transport) return fail(res, 404, "Session not found");
    await transport.handleRequest(req, res, body);
    return;
  }
  if (req.method !== "POST" || !isInitializeRequest(body)) return fail(res, 400, "No session");
  const transport = new StreamableHTTPServerTransport({
    sessionIdGenerator: () => randomUUID(),
    enableJsonResponse: config.json,
    onsessioninitialized: (sessionId) => transports.set(sessionId, transport),
  });
  await makeServer().connect(transport);
  await transport.handleRequest(req, res, body);
}

const server = https.createServer({ cert: readFileSync(config.cert), key: readFileSync(config.key) }, (req, res) => {
  handle(req, res).catch((error) => {
    if (!res.headersSent) fail(res, 500, String(error?.message ?? error));
    else res.end();
  });
});
server.listen(0, "127.0.0.1", () => {
  process.stdout.write(JSON.stringify({ port: server.address().port }) + "\n");
});
process.stdin.resume();
process.stdin.on("end", () => process.exit(0));
