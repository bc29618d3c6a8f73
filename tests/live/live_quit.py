#!/usr/bin/python3
"""Quitting as a user meets it: the real brisel under Xvfb with one throw-away home over several
starts, driven by xdotool. At each waiting wallet-password prompt (choosing the first wallet's
password, then, with a wallet, approving a send, approving a web page's signature, revealing its
recovery phrase, removing it, raising the daily limit and turning "Whitelist only" off), Ctrl+Q,
SIGTERM and SIGINT each end the process within 3 s, the next start opens its window, and what the
prompt guarded did not happen (the local chain node saw no transaction, the page got no
signature); a library's exit(1), from
the main thread and from a worker, ends it within 3 s too; and run as root without the page
engine's sandbox variable, the in-app browser says why it can't open pages while the app carries on.
The app reports its state through its test hook; every wait is on a condition, bounded.

  live_quit.py BRISEL [--keep DIR]
"""
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from live_window import (Failure, Live, start_xvfb, values_of, wait_for, write_endpoint_settings,  # noqa: E402
                         WIDTH, HEIGHT)

# How long a quit may take, from the key or the signal to the process's end.
QUIT_BOUND = 3.0


class Display:
    def __init__(self):
        self.xvfb, self.name = start_xvfb()

    def close(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()


class App(Live):
    """One start of brisel on the shared home and display (the live walk's ways of looking at the
    window and driving it, over a display that outlives each start)."""

    def __init__(self, brisel, folder, display, name, extra=None):
        self.folder = folder
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home, exist_ok=True)
        self.hook = os.path.join(folder, f"hook-{name}.txt")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND", "QTWEBENGINE_"))}
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({
            "DISPLAY": display.name, "HOME": self.home, "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "BRISEL_TEST_HOOK": self.hook, "BRISEL_TEST_ASSISTANT": "scripted",
            "BRISEL_MODEL_SOURCES": "none", "QT_QPA_PLATFORM": "xcb",
            # The wallet password's key, made cheap for the run.
            "BRISEL_PASSWORD_COST": "256,1,1",
        })
        env.update(extra or {})
        self.env = env
        write_endpoint_settings(os.path.join(self.home, ".config/Brisel/defaults.json"))
        self.log = open(os.path.join(folder, f"brisel-{name}.log"), "w")
        self.app = subprocess.Popen([brisel], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("the window", self.find_window, 60)

    def ready(self):
        self.x("windowfocus", "--sync", self.window)
        wait_for("the window to be active", lambda: self.state().get("active") == "1", 30)

    def click_on(self, name):
        x, y, w, h = self.rect(name)
        # Below the window's bottom: the page scrolls it into view first, as a person would.
        for _ in range(40):
            if y + h <= HEIGHT - 8:
                break
            self.x("mousemove", "--window", self.window, str(WIDTH // 2), str(HEIGHT // 2), "click", "5")
            time.sleep(0.15)
            x, y, w, h = self.rect(name)
        else:
            raise Failure(f"{name} stays below the window")
        self.click(x + w // 2, y + h // 2)

    def click_until(self, name, shown, tries=5):
        """Clicks `name` until `shown` is on screen: a click that lands while a sheet still slides
        into place may miss, as it would for a person, who clicks again."""
        for _ in range(tries):
            self.click_on(name)
            try:
                return wait_for(shown + " on screen", lambda: self.state().get(shown), 3)
            except Failure:
                continue
        raise Failure(f"clicks on {name} never brought {shown}")

    def ended_within(self, what, bound):
        """Waits for the process to end; fails when it takes longer than `bound` seconds."""
        started = time.monotonic()
        try:
            self.app.wait(bound)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()
            raise Failure(f"{what}: brisel was still running after {bound:.0f} s (see {self.log.name})")
        return time.monotonic() - started

    def close(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.log.close()


def start(brisel, folder, display, name, extra=None):
    app = App(brisel, folder, display, name, extra)
    app.ready()
    return app


def first_start(brisel, folder, display):
    """The welcome takes a name, so later starts open at home."""
    app = start(brisel, folder, display, "first")
    app.expect("the welcome's field has the keyboard", "focus", lambda f: f.startswith("nameField"), 30)
    app.x("type", "--delay", "40", "Ada")
    app.x("key", "Return")
    app.expect("the name is taken", "user", lambda u: u == "Ada")
    app.x("key", "ctrl+q")
    app.ended_within("Ctrl+Q at home", QUIT_BOUND)
    app.close()


def open_password_prompt(app):
    """Wallets, Create wallet: the wallet asks for a new password and its worker waits."""
    app.x("key", "ctrl+9")
    app.expect("the Wallets page", "route", lambda r: r == "wallets")
    app.click_on("createWallet")
    app.click_on("createButton")
    app.rect("passwordDialog")
    app.expect("the password field has the keyboard", "focus", lambda f: f.startswith("passwordField"))


QUIT_WAYS = ("ctrl+q", "sigterm", "sigint")


def quit_at_prompt(app, way, what):
    """Quits the way asked while the password prompt waits; the process must end within the bound."""
    app.rect("passwordDialog")
    if way == "ctrl+q":
        app.x("key", "ctrl+q")
    else:
        app.app.send_signal(signal.SIGTERM if way == "sigterm" else signal.SIGINT)
    took = app.ended_within(f"{way} at {what}", QUIT_BOUND)
    print(f"     {way} at {what}: ended in {took:.2f} s", flush=True)


def quit_each_way(brisel, folder, display, name, what, open_prompt, extra=None, afterwards=None):
    """A start for each way of quitting: the prompt opened, then quit while it waits; `afterwards`
    then looks at what the prompt guarded."""
    for way in QUIT_WAYS:
        app = start(brisel, folder, display, f"{name}-{way}", extra)
        try:
            open_prompt(app)
            quit_at_prompt(app, way, what)
        finally:
            app.close()
        if afterwards:
            afterwards(way)


def check_password_prompt(brisel, folder, display):
    quit_each_way(brisel, folder, display, "password", "the new wallet's password prompt", open_password_prompt)
    # The next start opens its window: no lock or process was left behind.
    app = start(brisel, folder, display, "after-prompts")
    try:
        app.expect("the app opens at home", "route", lambda r: r == "home")
        # Nothing was made behind the cancelled prompt.
        app.x("key", "ctrl+9")
        app.rect("createWallet")
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q after the prompts", QUIT_BOUND)
    finally:
        app.close()


PASSWORD = "correct horse 7"


def create_wallet(brisel, folder, display):
    """Makes the wallet the later prompts guard: its password chosen, its backup left for later."""
    app = start(brisel, folder, display, "create-wallet")
    try:
        open_password_prompt(app)
        app.x("type", "--delay", "30", PASSWORD)
        app.click_on("repeatField")
        app.x("type", "--delay", "30", PASSWORD)
        app.x("key", "Return")
        app.click_until("laterButton", "doneButton")
        app.click_on("doneButton")
        app.expect("the wallet's page", "oneWalletView", bool, 30)
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q with the new wallet", QUIT_BOUND)
    finally:
        app.close()


# The local node standing in for Ethereum (scripts/with-services runs it), which the wallet's
# balance comes from and where a send would land.
class Node:
    def __init__(self):
        self.url = os.environ.get("BRISEL_TEST_EVM_MAINNET_RPC", "")
        if not self.url:
            raise Failure("BRISEL_TEST_EVM_MAINNET_RPC is not set: run the test under scripts/with-services")

    def call(self, method, *params):
        body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": method, "params": list(params)}).encode()
        request = urllib.request.Request(self.url, body, {"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=30) as answer:
            reply = json.load(answer)
        if "error" in reply:
            raise Failure(f"the local node refused {method}: {reply['error']}")
        return reply["result"]

    def seen(self, address):
        """What a transaction from `address` would change: its nonce, mined and pending, and its balance.
        (Not the newest block: the suite's other tests use the same node side by side.)"""
        return (int(self.call("eth_getTransactionCount", address, "latest"), 16),
                int(self.call("eth_getTransactionCount", address, "pending"), 16),
                int(self.call("eth_getBalance", address, "latest"), 16))


def wallet_address(folder):
    """The first wallet's EVM address, from the wallet index in the data folder."""
    for root, _, files in os.walk(os.path.join(folder, "home")):
        if "wallets.json" in files:
            with open(os.path.join(root, "wallets.json")) as f:
                found = values_of(json.load(f), "evmAddress", str)
                if found:
                    return found[0]
    raise Failure("no wallet address in the data folder")


# The tokens the wallet lists on Ethereum, whose balances it reads beside the coin's. On the local
# node each gets a contract that answers every call with a zero word: none held.
LISTED_TOKENS = ("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48", "0xdAC17F958D2ee523a2206206994597C13D831ec7")
ZERO_ANSWER = "0x60206000f3"


def fund_wallet(node, address):
    """One ETH from the node's first (unlocked) account, mined at once; the listed tokens read as
    none held."""
    for token in LISTED_TOKENS:
        node.call("evm_setAccountCode", token, ZERO_ANSWER)
    funder = node.call("eth_accounts")[0]
    node.call("eth_sendTransaction", {"from": funder, "to": address, "value": hex(10**18)})
    wait_for("the funding to land", lambda: int(node.call("eth_getBalance", address, "latest"), 16) >= 10**18, 30)


def approve_review(app):
    """Presses Approve once the review in front allows it."""
    app.rect("approvalSheet/approveButton")
    app.expect("Approve can be pressed", "approvalSheet/approveButton.disabled", lambda v: v != "1", 30)
    app.click_on("approvalSheet/approveButton")


# The node's second account: a plain address that is neither the wallet nor saved.
RECIPIENT = "0x70997970C51812dc3A010C7d01b50e0d17dc79C8"


def open_send_approval(app):
    """Send from the wallet's page to the node's second account; Review, Approve: the approval waits
    for the wallet password."""
    open_wallet(app)
    app.click_on("action-send")
    app.click_on("addressInput")
    app.x("type", "--delay", "10", RECIPIENT)
    app.click_on("amountField")
    app.x("type", "--delay", "30", "0.01")
    # The balance read from the node picks Ethereum and lets Review go.
    app.expect("Review can be pressed", "reviewButton.disabled", lambda v: v != "1", 30)
    app.click_on("reviewButton")
    approve_review(app)
    app.rect("passwordDialog")


def check_send_approval(brisel, folder, display):
    node = Node()
    address = wallet_address(folder)
    fund_wallet(node, address)
    before = node.seen(address)

    def nothing_sent(way):
        if node.seen(address) != before:
            raise Failure(f"the node saw a transaction after {way} at the send's prompt: {before} became "
                          f"{node.seen(address)}")
    quit_each_way(brisel, folder, display, "send", "a send's approval prompt", open_send_approval,
                  afterwards=nothing_sent)
    after_prompts(brisel, folder, display, "after-send")


def after_prompts(brisel, folder, display, name):
    """The next start opens its window at home: no lock or process was left behind."""
    app = start(brisel, folder, display, name)
    try:
        app.expect("the app opens at home", "route", lambda r: r == "home")
        app.x("key", "ctrl+q")
        app.ended_within(f"Ctrl+Q at {name}", QUIT_BOUND)
    finally:
        app.close()


# The page connects through the injected provider as soon as it loads, then asks for a personal
# signature; whatever it gets back, it tells its own server.
SIGNING_PAGE = b"""<!doctype html>
<html><head><title>Signing page</title></head><body><p>Signing page</p>
<script>
  const tell = (what, value) => fetch("/seen", { method: "POST", body: JSON.stringify({ what, value }) });
  (async () => {
    if (!window.ethereum) return tell("provider", null);
    try {
      const accounts = await window.ethereum.request({ method: "eth_requestAccounts" });
      tell("accounts", accounts);
      const signature = await window.ethereum.request({ method: "personal_sign",
        params: ["0x48656c6c6f2066726f6d20746865207369676e696e672070616765", accounts[0]] });
      tell("signature", signature);
    } catch (e) {
      tell("error", e.code + " " + e.message);
    }
  })();
</script></body></html>"""


class SigningSite:
    """The page over https on loopback, with a certificate of its own made for the run; what the
    page reports is kept in `seen`."""

    def __init__(self, folder):
        self.seen = []
        self.key = os.path.join(folder, "site-key.pem")
        self.certificate = os.path.join(folder, "site-certificate.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", self.key, "-out", self.certificate, "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        # The app trusts it through its test hook, as no authority vouches for it.
        self.der = os.path.join(folder, "site-certificate.der")
        subprocess.run(["openssl", "x509", "-in", self.certificate, "-outform", "der", "-out", self.der],
                       check=True, capture_output=True)
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(SIGNING_PAGE)))
                self.end_headers()
                self.wfile.write(SIGNING_PAGE)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                try:
                    site.seen.append(json.loads(self.rfile.read(length)))
                except json.JSONDecodeError:
                    pass
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.certificate, self.key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.url = f"https://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def told(self, what):
        """What the page reported of that kind, in order."""
        return [entry.get("value") for entry in self.seen if entry.get("what") == what]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def open_page_signature(app, site):
    """Explore, the page's address: the page connects (approved, unless an earlier start already
    connected it), then asks for its signature; Approve, and the signature waits for the password."""
    site.seen.clear()
    app.x("key", "ctrl+7")
    app.expect("the Explore page", "route", lambda r: r == "explore")
    app.click_on("exploreSearchField")
    app.x("type", "--delay", "10", site.url)
    app.x("key", "Return")
    app.rect("webView")
    # The connection's review, when there is one, ends with its result: closed, the signature's
    # review follows.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        approve_review(app)
        shown = wait_for("the password prompt or the connection's result",
                         lambda: ("prompt" if app.state().get("passwordDialog") else None)
                         or ("result" if app.state().get("approvalSheet/resultBlock") else None), 30)
        if shown == "prompt":
            # The page is connected and its signature is what waits.
            wait_for("the page to say it is connected", lambda: site.told("accounts"), 10)
            refused = site.told("error") or site.told("provider")
            if refused:
                raise Failure(f"the page was answered {refused} while its signature waits")
            return
        app.x("key", "Escape")
        app.expect("the connection's result closes", "approvalSheet/resultBlock", lambda v: not v)
    raise Failure("the page's signature never asked for the password")


def check_page_signature(brisel, folder, display):
    node = Node()
    address = wallet_address(folder)
    before = node.seen(address)
    site = SigningSite(folder)
    try:
        extra = {"BRISEL_TEST_PAGE_CERTIFICATE": site.der}
        # Root can't run the page engine's sandbox: the variable the engine documents turns it off.
        if os.geteuid() == 0:
            extra["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

        def nothing_signed(way):
            if site.told("signature"):
                raise Failure(f"the page got a signature after {way} at its prompt: {site.told('signature')}")
            if node.seen(address) != before:
                raise Failure(f"the node saw a transaction after {way} at the page's prompt")
        quit_each_way(brisel, folder, display, "page", "a page's signature prompt",
                      lambda app: open_page_signature(app, site), extra, nothing_signed)
    finally:
        site.close()
    after_prompts(brisel, folder, display, "after-page")


def open_wallet(app):
    app.x("key", "ctrl+9")
    app.expect("the Wallets page", "route", lambda r: r == "wallets")
    app.expect("the wallet's page", "oneWalletView", bool, 30)


def open_phrase_reveal(app):
    open_wallet(app)
    app.click_on("phraseButton")
    app.click_on("recoveryPhraseSheet/phraseButton")


def open_removal(app):
    open_wallet(app)
    app.click_on("manageRemove")
    app.click_on("removeConfirm")


def open_raise_limit(app):
    open_wallet(app)
    app.click_on("tab-security")
    app.click_on("capChip#last")


def open_whitelist_off(app):
    open_wallet(app)
    app.click_on("action-send")
    app.rect("whitelistSwitch")
    # Turning the guard on asks nothing; it may still be on from an earlier start.
    if app.state().get("whitelistSwitch.checked") != "1":
        app.click_on("whitelistSwitch")
        app.expect("Whitelist only is on", "whitelistSwitch.checked", lambda v: v == "1")
    app.click_on("whitelistSwitch")


OWNER_PROMPTS = (
    ("the recovery phrase's prompt", open_phrase_reveal),
    ("the removal's prompt", open_removal),
    ("the raised daily limit's prompt", open_raise_limit),
    ("the prompt for turning Whitelist only off", open_whitelist_off),
)


def check_owner_prompts(brisel, folder, display):
    for what, open_prompt in OWNER_PROMPTS:
        quit_each_way(brisel, folder, display, open_prompt.__name__, what, open_prompt)
    # The next start opens, the wallet is still there and its guard is still on.
    app = start(brisel, folder, display, "after-owner-prompts")
    try:
        open_wallet(app)
        app.click_on("action-send")
        app.expect("Whitelist only is still on", "whitelistSwitch.checked", lambda v: v == "1")
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q after the owner prompts", QUIT_BOUND)
    finally:
        app.close()


def check_library_exit(brisel, folder, display):
    for where in ("main", "worker"):
        app = App(brisel, folder, display, f"exit-{where}", {"BRISEL_TEST_LIBRARY_EXIT": where})
        try:
            took = app.ended_within(f"exit(1) from the {where} thread", QUIT_BOUND)
            status = app.app.returncode
            # From a worker, the exit handlers tear Qt's own statics down under the main thread, which
            # may then fault on its way out: the process still ends, and that is what counts here.
            if status != 1 and not (where == "worker" and status < 0):
                raise Failure(f"exit(1) from the {where} thread ended with status {status}")
            print(f"     exit(1) from the {where} thread: ended in {took:.2f} s (status {status})", flush=True)
        finally:
            app.close()


def check_browser_without_sandbox(brisel, folder, display):
    if os.geteuid() != 0:
        print("     not root: the page engine's sandbox starts, nothing to see", flush=True)
        return
    app = start(brisel, folder, display, "browser")
    try:
        app.x("key", "ctrl+7")
        app.expect("the Explore page", "route", lambda r: r == "explore")
        app.click_on("exploreSearchField")
        app.x("type", "--delay", "20", "example.com")
        app.x("key", "Return")
        app.rect("engineBlocked")
        if app.state().get("webView"):
            raise Failure("a web view was made where the engine can't start")
        # The app carries on: it draws and answers.
        frames = int(app.state().get("frames", "0"))
        app.x("key", "ctrl+1")
        app.expect("home again", "route", lambda r: r == "home")
        app.expect("the window draws on", "frames", lambda f: int(f or "0") > frames)
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q after the browser", QUIT_BOUND)
    finally:
        app.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"live_quit: {tool} is missing (scripts/setup installs it)", file=sys.stderr)
            return 1
    brisel = sys.argv[1]
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    folder = keep or tempfile.mkdtemp(prefix="brisel-quit-")
    os.makedirs(folder, exist_ok=True)
    display = None
    try:
        display = Display()
        for step in (first_start, check_password_prompt, create_wallet, check_send_approval, check_page_signature,
                     check_owner_prompts, check_library_exit, check_browser_without_sandbox):
            started = time.monotonic()
            step(brisel, folder, display)
            print(f"ok   {step.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        return 0
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        print(f"the logs: {folder}", file=sys.stderr)
        keep = keep or folder
        return 1
    finally:
        if display:
            display.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
