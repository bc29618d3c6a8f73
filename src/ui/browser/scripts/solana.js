// Brisel's Solana wallet: registered through the wallet standard, with the older window.brisel and
// window.solana objects beside it. Injected at document start into the main frame of every page;
// it does nothing outside a top-level https document, or a second time in one document.
(function () {
  "use strict";
  if (window.top !== window) return;
  if (window.location.protocol !== "https:") return;
  if (window.brisel && window.brisel.isBrisel) return;

  var ICON = "@BRISEL_ICON@";
  var post = window.postMessage.bind(window);
  var listen = window.addEventListener.bind(window);
  var pageOrigin = window.location.origin;
  var prefix = "sol:" + Math.random().toString(36).slice(2) + ":";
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

  function rpcError(code, message) {
    var error = new Error(message);
    error.code = code;
    return error;
  }

  function call(method, params) {
    var text = JSON.stringify([params === undefined ? {} : params]);
    return new Promise(function (resolve) {
      var id = prefix + next++;
      waiting[id] = resolve;
      post({ brisel: "request", id: id, method: method, params: text }, pageOrigin);
    }).then(function (reply) {
      var answer = JSON.parse(reply);
      if (answer.error) throw rpcError(answer.error.code, answer.error.message);
      return answer.result;
    });
  }

  function b64(bytes) {
    var s = "";
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s);
  }
  function unb64(text) {
    var s = atob(text);
    var out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }
  function seq(inputs, fn) {
    var results = [];
    return inputs
      .reduce(function (chain, input) {
        return chain.then(function () {
          return Promise.resolve(fn(input)).then(function (r) {
            results.push(r);
          });
        });
      }, Promise.resolve())
      .then(function () {
        return results;
      });
  }

  var CHAINS = ["solana:mainnet", "solana:devnet"];
  var FEATURES = ["solana:signAndSendTransaction", "solana:signTransaction", "solana:signMessage", "solana:signIn"];
  var VERSIONS = ["legacy", 0, 1];

  var accounts = [];
  var changeListeners = [];
  var legacyListeners = {};

  function account(record) {
    return Object.freeze({
      address: record.address,
      publicKey: unb64(record.publicKey),
      chains: CHAINS.slice(),
      features: FEATURES.slice(),
      label: "Brisel",
    });
  }

  function keyObject(acc) {
    var address = acc.address;
    var bytes = acc.publicKey;
    return {
      toBase58: function () {
        return address;
      },
      toString: function () {
        return address;
      },
      toJSON: function () {
        return address;
      },
      toBytes: function () {
        return new Uint8Array(bytes);
      },
      toBuffer: function () {
        return new Uint8Array(bytes);
      },
      equals: function (other) {
        if (!other) return false;
        var text = typeof other.toBase58 === "function" ? other.toBase58() : String(other);
        return text === address;
      },
    };
  }

  function emitLegacy(name, payload) {
    (legacyListeners[name] || []).slice().forEach(function (fn) {
      try {
        fn(payload);
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  function setAccounts(list) {
    var before = accounts.length ? accounts[0].address : null;
    accounts = list.map(account);
    var first = accounts.length ? accounts[0] : null;
    legacy.publicKey = first ? keyObject(first) : null;
    legacy.isConnected = !!first;
    var now = first ? first.address : null;
    if (now === before) return;
    changeListeners.slice().forEach(function (fn) {
      try {
        fn({ accounts: accounts.slice() });
      } catch (e) {}
    });
    if (!first) emitLegacy("disconnect");
    else if (before === null) emitLegacy("connect", legacy.publicKey);
    else emitLegacy("accountChanged", legacy.publicKey);
  }

  function requireAccount(input) {
    if (!accounts.length) throw rpcError(4100, "Connect Brisel first.");
    if (input && input.account && input.account.address !== accounts[0].address)
      throw rpcError(4100, "That account is not connected to this site.");
  }

  function chainOf(input) {
    return (input && input.chain) || "solana:mainnet";
  }

  var wallet = {
    version: "1.0.0",
    name: "Brisel",
    icon: ICON,
    chains: CHAINS.slice(),
    get accounts() {
      return accounts.slice();
    },
    features: {
      "standard:connect": {
        version: "1.0.0",
        connect: function (input) {
          return call("sol_connect", { silent: !!(input && input.silent) }).then(function (record) {
            if (record !== null && record !== undefined) setAccounts([record]);
            return { accounts: accounts.slice() };
          });
        },
      },
      "standard:disconnect": {
        version: "1.0.0",
        disconnect: function () {
          return call("sol_disconnect", {}).then(function () {
            setAccounts([]);
          });
        },
      },
      "standard:events": {
        version: "1.0.0",
        on: function (event, fn) {
          if (event !== "change") return function () {};
          changeListeners.push(fn);
          return function () {
            var at = changeListeners.indexOf(fn);
            if (at >= 0) changeListeners.splice(at, 1);
          };
        },
      },
      "solana:signMessage": {
        version: "1.1.0",
        signMessage: function () {
          return seq(Array.prototype.slice.call(arguments), function (input) {
            requireAccount(input);
            return call("sol_signMessage", { message: b64(input.message) }).then(function (r) {
              return { signedMessage: input.message, signature: unb64(r.signature), signatureType: "ed25519" };
            });
          });
        },
      },
      "solana:signIn": {
        version: "1.0.0",
        signIn: function () {
          var inputs = Array.prototype.slice.call(arguments);
          if (!inputs.length) inputs = [{}];
          return seq(inputs, function (input) {
            return call("sol_signIn", { input: input }).then(function (r) {
              setAccounts([r.account]);
              return {
                account: accounts[0],
                signedMessage: unb64(r.signedMessage),
                signature: unb64(r.signature),
                signatureType: "ed25519",
              };
            });
          });
        },
      },
      "solana:signTransaction": {
        version: "1.0.0",
        supportedTransactionVersions: VERSIONS.slice(),
        signTransaction: function () {
          return seq(Array.prototype.slice.call(arguments), function (input) {
            requireAccount(input);
            return call("sol_signTransaction", { transaction: b64(input.transaction), chain: chainOf(input) }).then(
              function (r) {
                return { signedTransaction: unb64(r.signedTransaction) };
              }
            );
          });
        },
      },
      "solana:signAndSendTransaction": {
        version: "1.0.0",
        supportedTransactionVersions: VERSIONS.slice(),
        signAndSendTransaction: function () {
          return seq(Array.prototype.slice.call(arguments), function (input) {
            requireAccount(input);
            return call("sol_signAndSendTransaction", {
              transaction: b64(input.transaction),
              chain: chainOf(input),
              options: input.options || {},
            }).then(function (r) {
              return { signature: unb64(r.signatureBytes) };
            });
          });
        },
      },
    },
  };

  function serialize(tx) {
    if (tx instanceof Uint8Array) return tx;
    return tx.serialize({ requireAllSignatures: false, verifySignatures: false });
  }
  function rebuild(input, bytes) {
    if (input instanceof Uint8Array) return bytes;
    var kind = input.constructor;
    return typeof kind.deserialize === "function" ? kind.deserialize(bytes) : kind.from(bytes);
  }

  var legacy = {
    isBrisel: true,
    isPhantom: false,
    publicKey: null,
    isConnected: false,
    connect: function (opts) {
      return call("sol_connect", { silent: !!(opts && opts.onlyIfTrusted) }).then(function (record) {
        if (record === null || record === undefined) throw rpcError(4001, "User rejected the request.");
        setAccounts([record]);
        return { publicKey: legacy.publicKey };
      });
    },
    disconnect: function () {
      return call("sol_disconnect", {}).then(function () {
        setAccounts([]);
      });
    },
    signMessage: function (message) {
      return Promise.resolve()
        .then(function () {
          requireAccount();
          return call("sol_signMessage", { message: b64(message) });
        })
        .then(function (r) {
          return { signature: unb64(r.signature), publicKey: legacy.publicKey };
        });
    },
    signTransaction: function (tx) {
      return Promise.resolve()
        .then(function () {
          requireAccount();
          return call("sol_signTransaction", { transaction: b64(serialize(tx)), chain: "solana:mainnet" });
        })
        .then(function (r) {
          return rebuild(tx, unb64(r.signedTransaction));
        });
    },
    signAllTransactions: function (txs) {
      return seq(txs, legacy.signTransaction);
    },
    signAndSendTransaction: function (tx, options) {
      return Promise.resolve()
        .then(function () {
          requireAccount();
          return call("sol_signAndSendTransaction", {
            transaction: b64(serialize(tx)),
            chain: "solana:mainnet",
            options: options || {},
          });
        })
        .then(function (r) {
          return { signature: r.signature, publicKey: legacy.publicKey };
        });
    },
    on: function (name, fn) {
      (legacyListeners[name] = legacyListeners[name] || []).push(fn);
      return legacy;
    },
    off: function (name, fn) {
      var list = legacyListeners[name];
      if (list) {
        var at = list.indexOf(fn);
        if (at >= 0) list.splice(at, 1);
      }
      return legacy;
    },
  };
  legacy.removeListener = legacy.off;

  Object.defineProperty(window, "brisel", { value: legacy, writable: false, configurable: false, enumerable: true });
  if (!window.solana)
    Object.defineProperty(window, "solana", { value: legacy, writable: true, configurable: true, enumerable: true });

  Object.defineProperty(window, "__briselSolanaEvent", {
    value: function (name, raw) {
      if (name === "solana:accounts") setAccounts(JSON.parse(raw));
    },
    writable: false,
    configurable: false,
    enumerable: false,
  });

  function register(api) {
    api.register(wallet);
  }
  try {
    window.dispatchEvent(
      new CustomEvent("wallet-standard:register-wallet", {
        bubbles: false,
        cancelable: false,
        composed: false,
        detail: register,
      })
    );
  } catch (e) {
    console.error("Brisel wallet-standard register failed", e);
  }
  listen("wallet-standard:app-ready", function (event) {
    try {
      register(event.detail);
    } catch (e) {}
  });

  call("sol_accounts", {}).then(
    function (record) {
      if (record !== null && record !== undefined) setAccounts([record]);
    },
    function () {}
  );
})();
