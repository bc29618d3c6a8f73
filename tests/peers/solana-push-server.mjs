// A Solana account websocket endpoint for the Solana push tests: TLS on 127.0.0.1 with the given
// certificate, serving websocket connections through the ws package. Every text frame it receives is
// logged with its connection number; a connection's frames are answered as a Solana node would
// (a subscription id per request); commands on standard input drive the rest:
//   {"notify": true}      sends an "accountNotification" frame on the newest connection
//   {"binary": true}      sends a binary frame on it
//   {"big": N}            sends a text frame of N bytes on it
//   {"drop": true}        closes the newest connection (code 1011)
//   {"log": true}         prints {"log": [...]} with every frame and close seen so far
// Prints {"port": N} on one line once it listens, and ends when its standard input closes.
import { readFileSync } from "node:fs";
import https from "node:https";
import readline from "node:readline";
import { WebSocketServer } from "ws";

const config = JSON.parse(process.argv[2]);
const server = https.createServer({ cert: readFileSync(config.cert), key: readFileSync(config.key) });
const wss = new WebSocketServer({ server });
const log = [];
let connections = 0;
let newest = null;

wss.on("connection", (socket) => {
  const number = ++connections;
  newest = socket;
  log.push({ connection: number, at: Date.now() });
  socket.on("message", (data, isBinary) => {
    if (isBinary) return;
    const text = data.toString("utf8");
    log.push({ connection: number, frame: text });
    const request = JSON.parse(text);
    socket.send(JSON.stringify({ jsonrpc: "2.0", result: 1000 + request.id, id: request.id }));
  });
  socket.on("close", (code) => log.push({ connection: number, close: code, at: Date.now() }));
});

server.listen(0, "127.0.0.1", () => {
  console.log(JSON.stringify({ port: server.address().port }));
});

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
  const command = JSON.parse(line);
  if (command.notify && newest) {
    newest.send(JSON.stringify({ jsonrpc: "2.0", method: "accountNotification", params: { subscription: 1001 } }));
  } else if (command.binary && newest) {
    newest.send(Buffer.from("accountNotification"), { binary: true });
  } else if (command.big && newest) {
    newest.send("x".repeat(command.big));
  } else if (command.drop && newest) {
    newest.close(1011);
  } else if (command.log) {
    console.log(JSON.stringify({ log }));
  }
});
lines.on("close", () => process.exit(0));
