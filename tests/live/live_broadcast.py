#!/usr/bin/python3
"""Quitting while a transaction's broadcast waits for its answer, as a user meets it: the real brisel
under Xvfb with one throw-away home over several starts, driven by xdotool, and a stand-in between
the app and the local EVM node (scripts/with-services) that hands every broadcast to the node and
then holds its answer back. A send quit by Ctrl+Q (the answer comes a moment after the quit began),
a send quit by SIGTERM (the answer never comes: the quit waits its short bound and ends), a scheduled
payment and a web page's transaction: after each, the process ends within its bound, the node has
exactly the one transaction, and the books on disk (the send log, the pending book, the spend
ledger, the activity list) hold it; the next start settles it under its own hash, the activity shows
a send and the page's transaction as confirmed, and the payment is not paid again. Before those, a
send while the node's miner is stopped (the node takes the transaction and holds it out of a
block): right after the password the review says it was sent and is confirming and closes at
once, the Activity tab shows it as "Confirming" with no refresh, and once the miner runs again the
row reads as sent and the balance drops within a few seconds, by the wallet's own look-ups. Every
wait is on a condition, bounded.

  live_broadcast.py BRISEL [--keep DIR]
"""
import http.server
import json
import os
import signal
import sys
import threading
import time
import urllib.error
import urllib.request
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (dollars, run_arguments, take_name, run_walk, Display, Failure, Node, SigningSite, Window, approve_page_until_password,  # noqa: E402
                     approve_review, approve_send, choose_password_and_finish, enter_password, fund_wallet,
                     open_page, open_password_prompt, open_wallets, wait_for, wallet_address, ETHER, LISTED_TOKENS,
                     RECIPIENT, ZERO_ANSWER)
from market_standins import MarketStandIns, PRICES  # noqa: E402

# How long a broadcast in flight may still wait for its answer once the app quits (the wallet's own
# bound), and what a quit may take on top of it.
GRACE = 2.0
QUIT_BOUND = GRACE + 4.0
# A quit whose broadcast hears its answer at once ends as fast as any.
QUICK_QUIT = 4.0
SENT = "0.01"
# How soon after its block a send that waited for it reads as sent: the pending book looks every
# 2 s while a send is young, and the balance is read again once it settled.
SETTLED_WITHIN = 10.0
# 2001-01-01 in Unix time: the settings' dates count seconds from there.
REFERENCE_DATE = 978307200


class HoldingProxy:
    """Between the app and the node: every request goes on to the node and its answer back, but the
    answer to a broadcast the node took is held back while `holding`, until `release()`."""

    BROADCASTS = ("eth_sendRawTransaction",)

    def __init__(self, node_url):
        self.node_url = node_url
        self.taken = []  # the hashes the node answered to the broadcasts it took, in order
        self.answers = []  # every broadcast's answer, as the node gave it
        self.holding = False
        self.released = threading.Event()
        self.lock = threading.Lock()
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0") or "0"))
                try:
                    method = json.loads(body).get("method")
                except (json.JSONDecodeError, AttributeError):
                    method = None
                request = urllib.request.Request(proxy.node_url, body, {"Content-Type": "application/json"})
                try:
                    with urllib.request.urlopen(request, timeout=30) as answer:
                        status, payload = answer.status, answer.read()
                except urllib.error.HTTPError as error:  # the node's own error answer, passed on
                    status, payload = error.code, error.read()
                except OSError:
                    status, payload = 502, b""
                if method in HoldingProxy.BROADCASTS:
                    with proxy.lock:
                        proxy.answers.append(payload)
                if method in HoldingProxy.BROADCASTS and status == 200 and b'"result"' in payload:
                    with proxy.lock:
                        proxy.taken.append(json.loads(payload).get("result"))
                        held = proxy.holding
                    if held:
                        proxy.released.wait(60)
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(payload)))
                    self.end_headers()
                    self.wfile.write(payload)
                except OSError:
                    pass  # the app stopped waiting

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def hold(self):
        with self.lock:
            self.holding = True
        self.released.clear()

    def release(self):
        with self.lock:
            self.holding = False
        self.released.set()

    def count(self):
        with self.lock:
            return len(self.taken)

    def close(self):
        self.release()
        self.server.shutdown()
        self.server.server_close()


# The page asks for a transaction as soon as it is connected, and tells its server what it got.
PAYING_PAGE = ("""<!doctype html>
<html><head><title>Paying page</title></head><body><p>Paying page</p>
<script>
  const tell = (what, value) => fetch("/seen", { method: "POST", body: JSON.stringify({ what, value }) });
  (async () => {
    if (!window.ethereum) return tell("provider", null);
    try {
      const accounts = await window.ethereum.request({ method: "eth_requestAccounts" });
      tell("accounts", accounts);
      const hash = await window.ethereum.request({ method: "eth_sendTransaction",
        params: [{ from: accounts[0], to: "%s", value: "0x2386f26fc10000" }] });
      tell("hash", hash);
    } catch (e) {
      tell("error", e.code + " " + e.message);
    }
  })();
</script></body></html>""" % RECIPIENT).encode()
PAGE_SENT = 10**16  # the page's value, 0.01 ETH


class Walk:
    def __init__(self, brisel, folder):
        self.brisel = brisel
        self.folder = folder
        self.node = Node()
        # The tokens the wallet lists on Ethereum answer as none held, from the first read on.
        with self.node.locked():
            for token in LISTED_TOKENS:
                self.node.call("evm_setAccountCode", token, ZERO_ANSWER)
        self.proxy = HoldingProxy(self.node.url)
        self.markets = MarketStandIns()
        self.site = SigningSite(folder, PAYING_PAGE)
        self.display = Display()
        self.served = dict(self.markets.settings(), **{"brisel.rpc.ethereum": self.proxy.url})
        self.address = None
        self.window = None
        self.sent = 0  # transactions the wallet sent so far
        self.starts = 0

    def close(self):
        if self.window:
            self.window.close()
        for part in (self.display, self.site, self.markets, self.proxy):
            part.close()

    def start(self):
        self.starts += 1
        self.window = Window(self.brisel, self.folder, self.display.name, f"start{self.starts}",
                             extra=self.site.environment(), served=self.served)
        self.window.ready()
        return self.window

    # ---- the books on disk ----

    def settings(self):
        with open(os.path.join(self.folder, "home", ".config", "Brisel", "defaults.json")) as f:
            return json.load(f)

    def books(self):
        s = self.settings()
        return (s.get("brisel.wallet.sendLog") or [], s.get("brisel.wallet.pendingSends") or [],
                s.get("brisel.wallet.spendLedger") or [])

    def activity(self):
        """The activity list's rows on disk (the app's own record of what the pages and swaps sent)."""
        path = os.path.join(self.folder, "home", ".local", "share", "Brisel", "activity.json")
        try:
            with open(path) as f:
                return json.load(f)
        except FileNotFoundError:
            return []

    def activity_rows(self, hash):
        return [row for row in self.activity() if row.get("id") == hash]

    def expect_on_record(self, what, hash, logged=True, spent=None):
        """After the quit: the node has the transaction, and the books hold it as possibly sent."""
        nonce = self.node.seen(self.address)[0]
        if nonce != self.sent:
            raise Failure(f"{what}: the wallet has sent {nonce} transactions, not {self.sent}")
        log, pending, ledger = self.books()
        if not any(e.get("hash") == hash for e in pending):
            raise Failure(f"{what}: {hash} is not on the pending book after the quit: {pending}")
        if logged != any(e.get("hash") == hash for e in log):
            raise Failure(f"{what}: the send log {'lacks' if logged else 'holds'} {hash}: {log}")
        review = next(e.get("review") for e in pending if e.get("hash") == hash)
        if spent is not None:
            counted = [e for e in ledger if e.get("review") == review]
            if len(counted) != 1 or abs(float(counted[0]["usd"]) - spent) > 0.01:
                raise Failure(f"{what}: the spend ledger holds {counted} for its review, not ${spent:.2f}")
        print(f"     {what}: on record after the quit ({hash[:10]}…)", flush=True)

    def expect_settled(self, what, hash):
        """The next start looked it up: off the pending book, still in the log when it was a send."""
        wait_for(f"{what} to settle", lambda: not any(e.get("hash") == hash for e in self.books()[1]), 60)

    # ---- the steps ----

    def new_wallet(self):
        w = self.start()
        take_name(w)
        open_password_prompt(w)
        choose_password_and_finish(w)
        self.address = wallet_address(self.folder)
        fund_wallet(self.node, self.address, ETHER)
        # The wallet's balance read again, with the funding in.
        w.click_on("refreshBalances")
        w.expect_text("the funded balance", lambda t: t == f"${PRICES['ethereum'][0]:,.0f}", 60)

    def send_while_unmined(self):
        """A send while the node holds its transaction out of a block: confirming at once, closable at
        once, in the activity with no refresh, and sent by itself once the block comes."""
        what = "the send waiting for its block"
        w = self.window
        open_wallets(w)
        w.expect("the wallet's page", "oneWalletView", bool, 30)
        # The node is the suite's: its miner stays stopped only while this walk holds it, and from the
        # review on no other test's block moves the fees the approval checks again.
        with self.node.locked():
            approve_send(w, RECIPIENT, SENT)
            before = self.proxy.count()
            self.node.call("miner_stop")
            try:
                enter_password(w)
                wait_for(f"{what}'s broadcast to reach the node", lambda: self.proxy.count() > before, 60)
                self.sent += 1
                hash = self.proxy.taken[-1]
                # The review shows its outcome (sent, confirming, with the hash: the sheet's own
                # tests read its words) in place of its buttons, and closes at once.
                w.rect("approvalSheet/resultBlock", 20)
                shown = w.texts()
                if "Signing" in shown or "Approve" in shown:
                    raise Failure(f"{what}: the review still shows its buttons while it waits for the block")
                w.x("key", "Escape")
                wait_for("the confirming review to close on Escape",
                         lambda: not w.state().get("approvalSheet/resultBlock"), 5)
                # In the activity as confirming, never refreshed by hand.
                w.click_on("tab-activity")
                w.rect("activityRow", 30)
                w.expect_text(f"{what} in the activity",
                              lambda t: t.startswith(f"Sent {SENT} ETH to {RECIPIENT[:6]}"), 20)
                w.expect_text(f"{what} as confirming", lambda t: t == "Confirming", 20)
                if self.node.seen(self.address)[0] != self.sent - 1:
                    raise Failure(f"{what}: the node mined it while its miner was stopped")
            finally:
                self.node.call("miner_start")
        self.node.call("evm_mine")
        mined = time.monotonic()
        wait_for(f"{what} in a block", lambda: self.node.seen(self.address)[0] == self.sent, 30)
        wait_for(f"{what}'s row to read as sent", lambda: "Confirming" not in w.texts(), SETTLED_WITHIN)
        worth = PRICES["ethereum"][0] * (1 - float(SENT))
        w.expect_text("the wallet's lower balance",
                      lambda t: (lambda v: v is not None and worth - 10 <= v <= worth + 0.5)(dollars(t)),
                      SETTLED_WITHIN)
        took = time.monotonic() - mined
        if any(e.get("hash") == hash for e in self.books()[1]):
            raise Failure(f"{what}: still on the pending book once it reads as sent")
        print(f"     {what}: confirming at once, sent {took:.1f} s after its block", flush=True)

    def broadcast_then_quit(self, what, way, answer_after, before):
        """With the password typed, waits until the node took the broadcast (the `before`-th and
        first after it), then quits `way` while its answer is held; the answer comes `answer_after`
        seconds later (None: never). Gives the hash."""
        w = self.window
        try:
            wait_for(f"{what}'s broadcast to reach the node", lambda: self.proxy.count() > before, 60)
        except Failure:
            raise Failure(f"{what}'s broadcast never reached the node; its answers: {self.proxy.answers[-3:]}")
        self.sent += 1
        hash = self.proxy.taken[-1]
        if way == "ctrl+q":
            w.x("key", "ctrl+q")
        else:
            w.app.send_signal(signal.SIGTERM)
        if answer_after is not None:
            threading.Timer(answer_after, self.proxy.release).start()
        bound = QUICK_QUIT if answer_after is not None else QUIT_BOUND
        took = w.ended_within(f"{way} during {what}'s broadcast", bound)
        # Never before the grace when the answer never came: the quit waited for it.
        if answer_after is None and took < GRACE - 0.5:
            raise Failure(f"{way} during {what}'s broadcast ended in {took:.2f} s, before the answer's grace")
        print(f"     {way} during {what}'s broadcast: ended in {took:.2f} s", flush=True)
        w.close()
        self.window = None
        self.proxy.release()
        return hash

    def send_by_ctrl_q(self):
        self.send_quit("the send quit by Ctrl+Q", "ctrl+q", 0.5)

    def send_by_sigterm(self):
        self.send_quit("the send quit by SIGTERM", "sigterm", None)

    def send_quit(self, what, way, answer_after):
        w = self.window or self.start()
        open_wallets(w)
        w.expect("the wallet's page", "oneWalletView", bool, 30)
        with self.node.locked():  # no other test's block between the review's fees and the approval's
            approve_send(w, RECIPIENT, SENT)
            self.proxy.hold()
            before = self.proxy.count()
            enter_password(w)
        hash = self.broadcast_then_quit(what, way, answer_after, before)
        self.expect_on_record(what, hash, spent=float(SENT) * PRICES["ethereum"][0])
        self.after_send(what, hash)

    def after_send(self, what, hash):
        """The next start: settled by its receipt, in the activity as a confirmed send."""
        w = self.start()
        self.expect_settled(what, hash)
        if not any(e.get("hash") == hash for e in self.books()[0]):
            raise Failure(f"{what}: the send left the log when it settled")
        open_wallets(w)
        w.expect("the wallet's page", "oneWalletView", bool, 30)
        w.click_on("tab-activity")
        w.rect("activityRow", 60)
        w.expect_text(f"{what} in the activity",
                      lambda t: t.startswith(f"Sent {SENT} ETH to {RECIPIENT[:6]}"), 30)
        wait_for(f"{what}'s row to read as confirmed", lambda: "Confirming" not in w.texts(), 30)

    def payment(self):
        """A monthly payment due yesterday, paid from the Payments page; quit during its broadcast."""
        what = "the scheduled payment"
        w = self.window
        w.x("key", "ctrl+q")
        w.ended_within("Ctrl+Q before the payment", QUICK_QUIT)
        w.close()
        self.window = None
        payment_id = str(uuid.uuid4()).upper()
        self.write_payments([{"id": payment_id, "payee": "Rent", "addr": RECIPIENT, "amount": float(SENT),
                              "token": "ETH", "note": "", "next": time.time() - REFERENCE_DATE - 86400,
                              "repeats": "monthly", "paused": False}])
        w = self.start()
        w.x("key", "ctrl+6")
        w.expect("the Payments page", "route", lambda r: r == "payments")
        w.expect_text("the payment due", lambda t: t == "Due", 30)
        w.click_on("scheduleRow")
        w.click_on("payNowButton")
        w.expect("the send's review can be asked", "reviewButton.disabled", lambda v: v != "1", 30)
        with self.node.locked():  # no other test's block between the review's fees and the approval's
            w.click_on("reviewButton")
            approve_review(w)
            self.proxy.hold()
            before = self.proxy.count()
            enter_password(w)
        hash = self.broadcast_then_quit(what, "ctrl+q", 0.5, before)
        self.expect_on_record(what, hash, spent=float(SENT) * PRICES["ethereum"][0])
        # The next start: confirming until the look-up, then a month later; never due on its old date,
        # where paying it again would pay it twice.
        w = self.start()
        w.x("key", "ctrl+6")
        w.expect("the Payments page", "route", lambda r: r == "payments")
        w.rect("scheduleRow", 30)
        if "Due" in w.texts():
            raise Failure(f"{what} reads as due on its old date after the restart")
        self.expect_settled(what, hash)
        wait_for(f"{what} to move on a month", lambda: "Due" not in w.texts() and "Confirming" not in w.texts(), 30)
        nonce = self.node.seen(self.address)[0]
        if nonce != self.sent:
            raise Failure(f"{what}: the wallet has sent {nonce} transactions after the restart, not {self.sent}")
        log = [e for e in self.books()[0] if (e.get("pays") or "").startswith("payment:")]
        if len(log) != 1 or log[0].get("hash") != hash:
            raise Failure(f"{what}: the send log holds {log} for it")
        print(f"     {what}: paid once, and moved on", flush=True)

    def write_payments(self, schedule):
        folder = os.path.join(self.folder, "home", ".local", "share", "Brisel")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "payments.json"), "w") as f:
            json.dump({"payees": [], "schedule": schedule}, f)

    def page_transaction(self):
        """A web page asks for a transaction; quit by SIGTERM during its broadcast, the answer a
        moment later."""
        what = "the page's transaction"
        w = self.window
        with self.node.locked():  # no other test's block between the review's fees and the approval's
            open_page(w, self.site)
            self.proxy.hold()
            before = self.proxy.count()
            approve_page_until_password(w, self.site)
            enter_password(w)
        hash = self.broadcast_then_quit(what, "sigterm", 0.5, before)
        self.expect_on_record(what, hash, logged=False, spent=PAGE_SENT / ETHER * PRICES["ethereum"][0])
        # Its activity row went on record before the broadcast: it outlives the quit, pending.
        rows = self.activity_rows(hash)
        if [row.get("status") for row in rows] != ["Confirming"]:
            raise Failure(f"{what}: the activity list holds {rows} for it after the quit, "
                          "not one row confirming")
        title = rows[0].get("what")
        w = self.start()
        self.expect_settled(what, hash)
        nonce = self.node.seen(self.address)[0]
        if nonce != self.sent:
            raise Failure(f"{what}: the wallet has sent {nonce} transactions after the restart, not {self.sent}")
        # The look-up that settled it told its row first: confirmed on disk and in the window.
        if [row.get("status") for row in self.activity_rows(hash)] != ["Confirmed"]:
            raise Failure(f"{what}: the activity list holds {self.activity_rows(hash)} for it once settled")
        open_wallets(w)
        w.expect("the wallet's page", "oneWalletView", bool, 30)
        w.click_on("tab-activity")
        w.rect("activityRow", 60)
        w.expect_text(f"{what} in the activity", lambda t: t == title, 30)
        wait_for(f"{what}'s row to read as confirmed", lambda: "Confirming" not in w.texts(), 30)
        print(f"     {what}: in the activity after the restart, confirmed", flush=True)
        w.x("key", "ctrl+q")
        w.ended_within("Ctrl+Q at the end", QUICK_QUIT)
        w.close()
        self.window = None


STEPS = ("new_wallet", "send_while_unmined", "send_by_ctrl_q", "send_by_sigterm", "payment", "page_transaction")


def main():
    arguments = run_arguments(__doc__, "live_broadcast", ("Xvfb", "xdotool", "openssl"), "brisel-broadcast-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments
    return run_walk(lambda: Walk(brisel, folder), STEPS, folder, keep)


if __name__ == "__main__":
    sys.exit(main())
