// The in-app browser's page scripts in a DOM of their own (jsdom): the relay over a stand-in of the
// web channel that answers as the router would, and the two wallet providers as a page sees them,
// found through EIP-6963 (mipd) and the wallet standard (@wallet-standard/app). Exits non-zero on
// the first failed check.
//
//   node browser-providers.mjs SCRIPTS_DIR

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { JSDOM } from "jsdom";

const dir = process.argv[2];
const read = (name) => fs.readFileSync(path.join(dir, name), "utf8");
const ICON = "data:image/png;base64,iVBORw0KGgo=";
const fill = (text) => text.replaceAll("@BRISEL_ICON@", ICON).replaceAll("@BRISEL_RDNS@", "app.brisel");
const relay = read("relay.js");
const ethereum = fill(read("ethereum.js"));
const solana = fill(read("solana.js"));

const tick = () => new Promise((r) => setTimeout(r, 0));
async function settle(n = 20) {
  for (let i = 0; i < n; i++) await tick();
}

const KEY = Buffer.alloc(32, 7).toString("base64");
const RECORD = { address: "So1anaAddre55", publicKey: KEY };

// A page with the relay; `route(method, params)` answers like the router (a result or an error).
function page(url, route, { withScripts = true } = {}) {
  const dom = new JSDOM("<!doctype html><html><body></body></html>", { url, runScripts: "outside-only", pretendToBeVisual: true });
  const w = dom.window;
  const posts = [];
  const replied = [];
  const api = {
    post(key, method, params, origin) {
      posts.push({ key, method, params, origin });
      Promise.resolve(route(method, params === null ? [] : JSON.parse(params))).then((answer) => {
        const text = JSON.stringify(answer);
        replied.forEach((fn) => fn(key, text));
      });
    },
    replied: { connect: (fn) => replied.push(fn) },
  };
  // jsdom's postMessage gives its events no source; a browser's names the posting window.
  w.eval(`window.postMessage = function (data) {
    var from = this;
    setTimeout(function () {
      window.dispatchEvent(new MessageEvent("message", { data: data, origin: window.location.origin, source: from }));
    }, 0);
  };`);
  w.qt = { webChannelTransport: {} };
  w.QWebChannel = function (transport, ready) {
    setTimeout(() => ready({ objects: { brisel: api } }), 0);
  };
  w.eval(relay);
  if (withScripts) {
    w.eval(ethereum);
    w.eval(solana);
  }
  return { dom, w, posts };
}

function router(overrides = {}) {
  return (method, params) => {
    if (method in overrides) return overrides[method](params);
    if (method === "eth_chainId") return { result: "0x1" };
    if (method === "eth_accounts") return { result: [] };
    if (method === "sol_accounts") return { result: null };
    return { error: { code: 4200, message: "Brisel doesn't support " + method + "." } };
  };
}

// Values made in the page's realm compared by their JSON.
const same = (actual, expected, message) => assert.deepEqual(JSON.parse(JSON.stringify(actual)), expected, message);

// The page's Brisel wallet, as an app that starts after the wallet gets it (its "app-ready").
function walletOf(w) {
  let found = null;
  w.dispatchEvent(new w.CustomEvent("wallet-standard:app-ready", { detail: { register: (x) => (found = x) } }));
  return found;
}

const checks = [];
const check = (name, fn) => checks.push([name, fn]);

check("the EVM provider answers, records chain and accounts, and says connect", async () => {
  const { w, posts } = page("https://app.example.test/", router({ eth_requestAccounts: () => ({ result: ["0xabc"] }) }));
  const connects = [];
  w.ethereum.on("connect", (info) => connects.push(info));
  await settle();
  assert.equal(w.ethereum.isBrisel, true);
  assert.equal(w.ethereum.isMetaMask, false);
  assert.equal(w.ethereum.chainId, "0x1");
  assert.equal(w.ethereum.networkVersion, "1");
  same(await w.ethereum.request({ method: "eth_requestAccounts" }), ["0xabc"]);
  assert.equal(w.ethereum.selectedAddress, "0xabc");
  assert.equal(w.ethereum.isConnected(), true);
  same(connects, [{ chainId: "0x1" }]);
  // Every request carries the page's origin as the relay read it, and its params as JSON text.
  assert.ok(posts.every((p) => p.origin === "https://app.example.test"));
  assert.deepEqual(posts.slice(0, 2).map((p) => [p.method, p.params]), [["eth_chainId", "[]"], ["eth_accounts", "[]"]]);
  const desc = Object.getOwnPropertyDescriptor(w, "ethereum");
  assert.deepEqual([desc.writable, desc.configurable, desc.enumerable], [true, true, true]);
  const hook = Object.getOwnPropertyDescriptor(w, "__briselEthereumEvent");
  assert.deepEqual([hook.writable, hook.configurable, hook.enumerable], [false, false, false]);
});

check("errors keep their numeric codes; a null result resolves null", async () => {
  const { w } = page("https://app.example.test/", router({ eth_getCode: () => ({ result: null }) }));
  await settle();
  await assert.rejects(w.ethereum.request({ method: "personal_sign", params: ["0x"] }), (e) => e.code === 4200 && typeof e.code === "number");
  assert.equal(await w.ethereum.request({ method: "eth_getCode", params: ["0x0"] }), null);
  await assert.rejects(w.ethereum.request({ method: "" }), (e) => e.code === -32602 && e.message === "Expected { method, params }");
  await assert.rejects(w.ethereum.request(null), (e) => e.code === -32602);
  await assert.rejects(w.ethereum.request({ method: "eth_call", params: [10n] }), (e) => e.code === -32602 && e.message === "Params must be JSON");
  assert.throws(() => w.ethereum.send({ method: "eth_chainId" }), (e) => e.code === 4200 && e.message === "Synchronous send is not supported");
  assert.equal(await w.ethereum.send("eth_chainId"), "0x1");
  const answer = await new Promise((resolve) => w.ethereum.sendAsync({ id: 7, method: "eth_chainId" }, (err, reply) => resolve([err, reply])));
  same(answer, [null, { id: 7, jsonrpc: "2.0", result: "0x1" }]);
});

check("listeners: once, off, a throwing one does not stop the others", async () => {
  const { w } = page("https://app.example.test/", router());
  await settle();
  const seen = [];
  const once = (a) => seen.push(["once", a]);
  const kept = (a) => seen.push(["kept", a]);
  const dropped = (a) => seen.push(["dropped", a]);
  const thrown = [];
  w.setTimeout = ((orig) => (fn, ms) => orig(() => { try { fn(); } catch (e) { thrown.push(e.message); } }, ms))(w.setTimeout);
  w.ethereum.once("accountsChanged", once);
  w.ethereum.on("accountsChanged", () => { throw new Error("listener failed"); });
  w.ethereum.on("accountsChanged", kept);
  w.ethereum.addListener("accountsChanged", dropped).off("accountsChanged", dropped);
  assert.equal(w.ethereum.listenerCount("accountsChanged"), 3);
  w.__briselEthereumEvent("accountsChanged", '["0x1"]');
  w.__briselEthereumEvent("accountsChanged", "[]");
  w.__briselEthereumEvent("chainChanged", '"0x89"');
  await settle();
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [["once", ["0x1"]], ["kept", ["0x1"]], ["kept", []]]);
  assert.deepEqual(thrown, ["listener failed", "listener failed"]);
  assert.equal(w.ethereum.chainId, "0x89");
  assert.equal(w.ethereum.selectedAddress, null);
  w.ethereum.removeAllListeners();
  assert.equal(w.ethereum.listenerCount("accountsChanged"), 0);
});

check("guards: a second run changes nothing; an http page gets no provider", async () => {
  const { w, posts } = page("https://app.example.test/", router());
  await settle();
  const first = w.ethereum;
  const count = posts.length;
  w.eval(ethereum);
  w.eval(solana);
  await settle();
  assert.equal(w.ethereum, first);
  assert.equal(posts.length, count);
  const plain = page("http://app.example.test/", router());
  await settle();
  assert.equal(plain.w.ethereum, undefined);
  assert.equal(plain.w.brisel, undefined);
  assert.equal(plain.posts.length, 0);
});

check("EIP-6963: mipd finds Brisel, announced again on request", async () => {
  const { w } = page("https://app.example.test/", router());
  globalThis.window = w;
  globalThis.CustomEvent = w.CustomEvent;
  globalThis.Event = w.Event;
  const { createStore } = await import("mipd");
  const store = createStore();
  await settle();
  const found = store.getProviders();
  assert.equal(found.length, 1);
  assert.equal(found[0].info.name, "Brisel");
  assert.equal(found[0].info.rdns, "app.brisel");
  assert.equal(found[0].info.icon, ICON);
  assert.equal(found[0].provider, w.ethereum);
  assert.ok(Object.isFrozen(found[0].info));
  store.destroy();
});

check("the wallet standard finds Brisel; connect, events and the legacy object", async () => {
  const { w, posts } = page("https://app.example.test/", router({ sol_connect: () => ({ result: RECORD }) }), { withScripts: false });
  globalThis.window = w;
  globalThis.CustomEvent = w.CustomEvent;
  globalThis.Event = w.Event;
  w.solana = { mine: true };
  w.eval(solana);
  const { getWallets } = await import("@wallet-standard/app");
  const wallets = getWallets().get();
  const brisel = wallets.find((x) => x.name === "Brisel");
  assert.ok(brisel, "registered");
  same(brisel.chains, ["solana:mainnet", "solana:devnet"]);
  same(w.solana, { mine: true }, "a page's own solana object stays");
  assert.equal(w.brisel.isBrisel, true);
  const changes = [];
  const off = brisel.features["standard:events"].on("change", (e) => changes.push(e.accounts.map((a) => a.address)));
  const legacy = [];
  w.brisel.on("connect", (key) => legacy.push(["connect", key.toBase58()]));
  const { accounts } = await brisel.features["standard:connect"].connect();
  assert.equal(accounts[0].address, "So1anaAddre55");
  assert.equal(accounts[0].publicKey.length, 32);
  assert.equal(w.brisel.isConnected, true);
  assert.equal(w.brisel.publicKey.toString(), "So1anaAddre55");
  // The same first address again raises nothing.
  w.__briselSolanaEvent("solana:accounts", JSON.stringify([RECORD]));
  w.__briselSolanaEvent("accountsChanged", "[]");
  same(changes, [["So1anaAddre55"]]);
  assert.deepEqual(legacy, [["connect", "So1anaAddre55"]]);
  off();
  w.__briselSolanaEvent("solana:accounts", "[]");
  assert.equal(w.brisel.isConnected, false);
  same(changes, [["So1anaAddre55"]]);
  assert.deepEqual(posts.find((p) => p.method === "sol_connect").params, '[{"silent":false}]');
});

check("signing runs one input after the other", async () => {
  const order = [];
  let release;
  const first = new Promise((r) => (release = r));
  const { w } = page(
    "https://app.example.test/",
    router({
      sol_accounts: () => ({ result: RECORD }),
      sol_signTransaction: (params) => {
        order.push(params[0].transaction);
        const signed = { result: { signedTransaction: params[0].transaction } };
        return params[0].transaction === "AQ==" ? first.then(() => signed) : signed;
      },
    })
  );
  await settle();
  const wallet = walletOf(w);
  assert.equal(wallet.accounts.length, 1);
  const sign = wallet.features["solana:signTransaction"].signTransaction;
  const two = sign({ transaction: new Uint8Array([1]) }, { transaction: new Uint8Array([2]), chain: "solana:devnet" });
  await settle();
  assert.deepEqual(order, ["AQ=="], "the second waits for the first");
  release();
  const out = await two;
  assert.deepEqual(order, ["AQ==", "Ag=="]);
  same(out.map((o) => Array.from(o.signedTransaction)), [[1], [2]]);
});

check("signing stops at the first failure", async () => {
  const order = [];
  const { w } = page(
    "https://app.example.test/",
    router({
      sol_accounts: () => ({ result: RECORD }),
      sol_signMessage: (params) => {
        order.push(params[0].message);
        return { error: { code: 4001, message: "User rejected the request." } };
      },
    })
  );
  await settle();
  const wallet = walletOf(w);
  const signMessage = wallet.features["solana:signMessage"].signMessage;
  await assert.rejects(signMessage({ message: new Uint8Array([1]) }, { message: new Uint8Array([2]) }), (e) => e.code === 4001);
  assert.deepEqual(order, ["AQ=="]);
  await assert.rejects(w.brisel.signMessage(new Uint8Array([1]), undefined), (e) => e.code === 4001);
  await assert.rejects(
    signMessage({ message: new Uint8Array([1]), account: { address: "Other" } }),
    (e) => e.code === 4100 && e.message === "That account is not connected to this site."
  );
  w.__briselSolanaEvent("solana:accounts", "[]");
  await assert.rejects(w.brisel.signMessage(new Uint8Array([1])), (e) => e.code === 4100 && e.message === "Connect Brisel first.");
  await assert.rejects(w.brisel.connect(), (e) => e.code === 4001 || e.code === 4200);
});

check("the relay answers an embedded frame with 4100 and never forwards it", async () => {
  const { dom, w, posts } = page("https://app.example.test/", router());
  await settle();
  const before = posts.length;
  const frame = w.document.createElement("iframe");
  w.document.body.appendChild(frame);
  const inner = frame.contentWindow;
  const reply = new Promise((resolve) => inner.addEventListener("message", (e) => resolve(e.data)));
  w.postMessage({ brisel: "request", id: "f1", method: "eth_chainId", params: "[]" }, "*");
  // A message whose source is the frame, as the frame's own postMessage to its parent gives.
  w.dispatchEvent(new w.MessageEvent("message", { data: { brisel: "request", id: "f2", method: "eth_chainId", params: "[]" }, source: inner }));
  const data = await reply;
  assert.equal(data.id, "f2");
  same(JSON.parse(data.text), { error: { code: 4100, message: "Brisel only answers the page itself, not embedded frames." } });
  await settle();
  // Only the page's own request reached the channel.
  assert.deepEqual(posts.slice(before).map((p) => p.method), ["eth_chainId"]);
  dom.window.close();
});

let failed = 0;
for (const [name, fn] of checks) {
  try {
    await fn();
    console.log("ok   " + name);
  } catch (e) {
    failed++;
    console.log("FAIL " + name + "\n" + (e && e.stack ? e.stack : e));
  }
}
process.exit(failed ? 1 : 0);
