// Brisel's EVM provider (EIP-1193), announced through EIP-6963. Injected at document start into
// the main frame of every page; it does nothing outside a top-level https document, or a second
// time in one document. Requests go to the relay as window messages; answers come back by id.
(function () {
  "use strict";
  if (window.top !== window) return;
  if (window.location.protocol !== "https:") return;
  if (window.ethereum && window.ethereum.isBrisel) return;

  var ICON = "@BRISEL_ICON@";
  var RDNS = "@BRISEL_RDNS@";
  var post = window.postMessage.bind(window);
  var listen = window.addEventListener.bind(window);
  var pageOrigin = window.location.origin;
  var prefix = "eth:" + Math.random().toString(36).slice(2) + ":";
  var next = 0;
  var waiting = {};

  listen("message", function (event) {
    if (event.source !== window) return;
    var data = event.data;
    if (!data || typeof data !== "object" || data.brisel !== "reply") return;
    if (!Object.prototype.hasOwnProperty.call(waiting, data.id)) return;
    var settle = waiting[data.id];
    delete waiting[data.id];
    settle(data.text);
  });

  function post2(method, text) {
    return new Promise(function (resolve) {
      var id = prefix + next++;
      waiting[id] = resolve;
      post({ brisel: "request", id: id, method: method, params: text }, pageOrigin);
    });
  }

  var chainId = null;
  var accounts = [];
  var listeners = {};

  function rpcError(code, message, data) {
    var error = new Error(message);
    error.code = code;
    if (data !== undefined) error.data = data;
    return error;
  }

  function call(method, params) {
    var text;
    try {
      text = JSON.stringify(params === undefined ? [] : params);
    } catch (e) {
      return Promise.reject(rpcError(-32602, "Params must be JSON"));
    }
    if (text === undefined) text = "[]";
    return post2(method, text).then(function (reply) {
      var answer = JSON.parse(reply);
      if (answer.error) throw rpcError(answer.error.code, answer.error.message, answer.error.data);
      var result = answer.result;
      if (method === "eth_chainId" && typeof result === "string") chainId = result;
      if ((method === "eth_accounts" || method === "eth_requestAccounts") && Array.isArray(result)) accounts = result;
      return result;
    });
  }

  function emit(name, payload) {
    var list = (listeners[name] || []).slice();
    list.forEach(function (fn) {
      try {
        fn(payload);
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  function removeOne(name, fn) {
    var list = listeners[name];
    if (!list) return;
    var at = list.indexOf(fn);
    if (at >= 0) list.splice(at, 1);
    if (!list.length) delete listeners[name];
  }

  var provider = {
    isBrisel: true,
    isMetaMask: false,
    get chainId() {
      return chainId;
    },
    get networkVersion() {
      return chainId === null ? null : String(parseInt(chainId, 16));
    },
    get selectedAddress() {
      return accounts.length ? accounts[0] : null;
    },
    isConnected: function () {
      return true;
    },
    request: function (args) {
      if (!args || typeof args !== "object" || typeof args.method !== "string" || !args.method)
        return Promise.reject(rpcError(-32602, "Expected { method, params }"));
      return call(args.method, args.params);
    },
    on: function (name, fn) {
      (listeners[name] = listeners[name] || []).push(fn);
      return provider;
    },
    once: function (name, fn) {
      var wrapped = function (payload) {
        removeOne(name, wrapped);
        fn(payload);
      };
      wrapped.original = fn;
      return provider.on(name, wrapped);
    },
    removeListener: function (name, fn) {
      var list = listeners[name];
      if (!list) return provider;
      for (var i = 0; i < list.length; i++) {
        if (list[i] === fn || list[i].original === fn) {
          list.splice(i, 1);
          break;
        }
      }
      if (!list.length) delete listeners[name];
      return provider;
    },
    removeAllListeners: function (name) {
      if (name === undefined) listeners = {};
      else delete listeners[name];
      return provider;
    },
    listenerCount: function (name) {
      return (listeners[name] || []).length;
    },
    enable: function () {
      return call("eth_requestAccounts", []);
    },
    send: function (a, b) {
      if (typeof a === "string") return call(a, b);
      if (typeof b === "function") return provider.sendAsync(a, b);
      throw rpcError(4200, "Synchronous send is not supported");
    },
    sendAsync: function (payload, cb) {
      call(payload.method, payload.params).then(
        function (result) {
          cb(null, { id: payload.id, jsonrpc: "2.0", result: result });
        },
        function (err) {
          cb(err, { id: payload.id, jsonrpc: "2.0", error: { code: err.code, message: err.message } });
        }
      );
    },
  };
  provider.addListener = provider.on;
  provider.off = provider.removeListener;

  Object.defineProperty(window, "__briselEthereumEvent", {
    value: function (name, raw) {
      var payload = JSON.parse(raw);
      if (name === "chainChanged") chainId = payload;
      if (name === "accountsChanged") accounts = payload;
      emit(name, payload);
    },
    writable: false,
    configurable: false,
    enumerable: false,
  });

  Object.defineProperty(window, "ethereum", { value: provider, writable: true, configurable: true, enumerable: true });

  var uuid = window.crypto && typeof window.crypto.randomUUID === "function"
    ? window.crypto.randomUUID()
    : "6c1d2a9e-4a1b-4e57-9a43-0f1b7f6f9e21";
  var info = Object.freeze({ uuid: uuid, name: "Brisel", icon: ICON, rdns: RDNS });
  var detail = Object.freeze({ info: info, provider: provider });
  function announce() {
    window.dispatchEvent(new CustomEvent("eip6963:announceProvider", { detail: detail }));
  }
  announce();
  listen("eip6963:requestProvider", announce);
  window.dispatchEvent(new Event("ethereum#initialized"));

  call("eth_chainId", []).then(
    function (id) {
      emit("connect", { chainId: id });
    },
    function () {}
  );
  call("eth_accounts", []).catch(function () {});
})();
