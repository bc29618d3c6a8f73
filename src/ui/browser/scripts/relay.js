// The page's one way to the wallet. It runs in a script world of its own, in the main frame only,
// and holds the web channel, which the page's scripts cannot reach. It takes requests that the
// document's own window posts (the providers), adds the document's origin as read here, and hands
// the answers back by request id. A request posted from an embedded frame never reaches the wallet.
(function () {
  "use strict";
  if (window.top !== window) return;
  var origin = window.location.origin;
  var framesReply = '{"error":{"code":4100,"message":"Brisel only answers the page itself, not embedded frames."}}';
  var tooLargeReply = '{"error":{"code":-32602,"message":"The request\'s parameters are too large or too deeply nested."}}';
  var maxParams = 1024 * 1024;
  var maxMethod = 256;
  var prefix = Math.random().toString(36).slice(2) + ":";
  var next = 0;
  var pending = {};
  var queue = [];
  var api = null;

  function answer(target, id, text, to) {
    try {
      target.postMessage({ brisel: "reply", id: id, text: text }, to);
    } catch (e) {}
  }
  function forward(request) {
    var key = prefix + next++;
    pending[key] = request.id;
    api.post(key, request.method, request.params, origin);
  }

  new QWebChannel(qt.webChannelTransport, function (channel) {
    api = channel.objects.brisel;
    api.replied.connect(function (key, text) {
      if (!Object.prototype.hasOwnProperty.call(pending, key)) return;
      var id = pending[key];
      delete pending[key];
      answer(window, id, text, origin);
    });
    var waiting = queue;
    queue = [];
    waiting.forEach(forward);
  });

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data !== "object" || data.brisel !== "request") return;
    var id = typeof data.id === "string" || typeof data.id === "number" ? data.id : null;
    if (id === null) return;
    if (event.source !== window) {
      if (event.source) answer(event.source, id, framesReply, "*");
      return;
    }
    var method = typeof data.method === "string" && data.method.length <= maxMethod ? data.method : null;
    var params = typeof data.params === "string" ? data.params : null;
    if (params !== null && params.length > maxParams) {
      answer(window, id, tooLargeReply, origin);
      return;
    }
    var request = { id: id, method: method, params: params };
    if (api) forward(request);
    else queue.push(request);
  });
})();
