"""What the live walks share: a display of their own under Xvfb, a start of the real brisel on a
throw-away home with every network and market host pointed at loopback, the ways of looking at its
window (the state its test hook reports, screenshots) and of driving it (xdotool), the window's
cost at rest, and the local peers a walk with money needs: the EVM node that scripts/with-services
runs and a web page over https on loopback that asks for a signature.
Every wait is on a condition, bounded.
"""
import contextlib
import fcntl
import http.server
import json
import os
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

# Every network's endpoint, every market host and every other service point at loopback, so a walk
# never leaves the machine: the local EVM node standing in for Ethereum when scripts/with-services runs one, a closed
# port for the rest (their reads fail at once, as they would offline) unless the walk serves them.
NETWORKS = ["ethereum", "base", "bnb", "monad", "arbitrum", "polygon", "robinhood", "solana", "vesk", "sepolia",
            "base-sepolia", "bnb-testnet", "monad-testnet", "arbitrum-sepolia", "robinhood-testnet", "solana-devnet"]
MARKET_HOSTS = ["prices", "hyperliquid", "predictions", "yields", "yieldIcons", "tvl", "binance", "binanceData",
                "relay", "intents"]
CLOSED = "http://127.0.0.1:9"
# Every other outside service the program reads, each in its setting's own form: the spot and deposit
# services, the activity history, the logos (no image proxy), VESK AI Cloud's hosts and the model
# downloads' hosts. None of these is left at its built-in address.
OTHER_SERVICES = {
    "brisel.jupiter.api": CLOSED,
    "brisel.deposit.basePreconf": CLOSED,
    "brisel.deposit.solanaSocket": "wss://127.0.0.1:9",
    **{f"brisel.history.{name}": CLOSED for name in ("solanaRPC", "etherscan", "veskExplorer", "hyperliquidInfo",
                                                        "blockscout")},
    **{f"brisel.logos.{name}": CLOSED for name in ("coinIcons", "stockLogos", "ipfsGateway", "ipfsGateway2")},
    "brisel.logos.imageProxy": "",
    **{f"brisel.cloud.{name}": "127.0.0.1:9" for name in ("host", "buildersHost", "nrasHost")},
    **{name: CLOSED for name in ("briselModelMirrorHost", "briselHuggingFaceHost", "briselModelScopeHost")},
}
# A window counts as left alone this long after the last key press or pointer move (the app's own rest
# delay); until then its looping animations may run. A page at rest draws no frame, and its process
# costs at most IDLE_CPU_LIMIT per cent of one core.
REST_AFTER = 8.0
IDLE_CPU_LIMIT = 5.0

WIDTH, HEIGHT = 1320, 822


class Failure(Exception):
    pass


def run_arguments(doc, name, tools, prefix):
    """A walk's command line, BRISEL [--keep DIR]: the program, the folder (DIR, or a new temporary
    one) and whether the folder is the caller's to keep; or the exit status when the call is off or
    a tool is missing (said on the way)."""
    if len(sys.argv) < 2:
        print(doc)
        return 2
    for tool in tools:
        if not shutil.which(tool):
            print(f"{name}: {tool} is missing (scripts/setup --tests installs it)", file=sys.stderr)
            return 1
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    folder = keep or tempfile.mkdtemp(prefix=prefix)
    os.makedirs(folder, exist_ok=True)
    return sys.argv[1], folder, keep


def run_walk(make, steps, folder, keep, start=False, shot=lambda step: False, finish=None, report=None):
    """Runs a walk made by `make` (started first when `start`) through its steps, methods named in
    `steps`, each timed, with a picture after those `shot` names; then `finish(walk)`. On a failure
    it prints the window's texts, a picture and `report(walk)`, and keeps the folder. The walk is
    closed either way. Returns the exit status."""
    walk = None
    try:
        walk = make()
        if start:
            walk.start()
        for step in steps:
            started = time.monotonic()
            getattr(walk, step)()
            if shot(step):
                walk.window.shot(step)
            print(f"ok   {step} ({time.monotonic() - started:.1f} s)", flush=True)
        if finish:
            finish(walk)
        return 0
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        if walk and walk.window:
            try:
                print("texts: " + json.dumps(walk.window.texts())[:4000], file=sys.stderr)
                walk.window.shot("failure")
            except Failure:
                pass
        if walk and report:
            report(walk)
        print(f"pictures and the logs: {folder}", file=sys.stderr)
        keep = keep or folder
        return 1
    finally:
        if walk:
            walk.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


def wait_for(what, condition, timeout=30.0):
    """Polls `condition` until it returns something true, or fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def write_endpoint_settings(path, served=None):
    """The settings file a start reads: the endpoints and market hosts on loopback, over whatever an
    earlier start of the same home kept there; `served` (setting to address) names the stand-ins a
    walk runs itself."""
    try:
        with open(path) as f:
            settings = json.load(f)
    except (FileNotFoundError, json.JSONDecodeError):
        settings = {}
    node = os.environ.get("BRISEL_TEST_EVM_MAINNET_RPC", "")
    settings.update({f"brisel.rpc.{network}": CLOSED for network in NETWORKS})
    if node:
        settings["brisel.rpc.ethereum"] = node
    settings.update({f"brisel.market.{name}": CLOSED for name in MARKET_HOSTS})
    settings.update(OTHER_SERVICES)
    settings.update(served or {})
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(settings, f)


def start_xvfb():
    """A display of its own: the Xvfb process and its name. The numbers are tried from one picked by
    this process's id, well above the first few, so that runs side by side (in other process
    namespaces too, which may take a lock they can't see the owner of as stale) keep apart. It never
    resets: a start right after the last client left would otherwise meet the server mid-reset and
    find no display."""
    first = 100 + os.getpid() % 800
    for number in range(first, first + 40):
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            shown = pipe.readline().strip()
        if shown:
            return xvfb, ":" + shown
        xvfb.wait()
    raise Failure("Xvfb did not start")


def stop(process, grace=10):
    """Ends a process of ours: asked to with SIGTERM, killed when it takes longer than `grace`."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """An Xvfb display that outlives the starts of brisel on it."""

    def __init__(self):
        self.xvfb, self.name = start_xvfb()

    def close(self):
        stop(self.xvfb)


def cpu_seconds(pid):
    """The process's user and system CPU time so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Window:
    """One start of brisel on the home in `folder` and on `display`, with its test hook; `name`
    tells the hook and log files of several starts apart, `extra` adds to its environment and
    `served` to its settings (see write_endpoint_settings). The start is ready once the app's own
    hook reports its first frame; then its window is found on the display, unless `find` is false
    (a start that ends on its own right after its first frame has no window to look for)."""

    def __init__(self, brisel, folder, display, name=None, extra=None, served=None, find=True):
        self.folder = folder
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home, exist_ok=True)
        suffix = f"-{name}" if name else ""
        self.hook = os.path.join(folder, f"hook{suffix}.txt")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND", "QTWEBENGINE_", "LC_"))}
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({
            "DISPLAY": display, "HOME": self.home, "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "BRISEL_TEST_HOOK": self.hook, "BRISEL_TEST_ASSISTANT": "scripted",
            # Nothing is downloaded: the model's sources point nowhere.
            "BRISEL_MODEL_SOURCES": "none", "QT_QPA_PLATFORM": "xcb",
            # The wallet password's key, made cheap for the run.
            "BRISEL_PASSWORD_COST": "256,1,1",
            # The walks type amounts and read figures as a US-English desktop writes them ("0.1",
            # "$3,413"): the window runs in that locale whatever the locale of the run.
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        })
        env.update(extra or {})
        self.env = env
        write_endpoint_settings(os.path.join(self.home, ".config/Brisel/defaults.json"), served)
        self.log = open(os.path.join(folder, f"brisel{suffix}.log"), "w")
        # An earlier start's report is not this one's.
        if os.path.exists(self.hook):
            os.remove(self.hook)
        self.app = subprocess.Popen([brisel], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None
        wait_for("the app's report of its first frame", lambda: self.reported_frames(alive=find) > 0, 60)
        if find:
            self.window = wait_for("the window", self.find_window, 60)

    def reported_frames(self, alive=True):
        """The frames the app's hook says it drew; 0 before its first report. With `alive` false the
        report is read also once the process has ended (the hook writes it before any exit it makes
        after that frame)."""
        values = self.state() if alive else self.written_state()
        try:
            return int(values.get("frames", "0") or "0")
        except ValueError:
            return 0

    def ready(self):
        """The window has the keyboard."""
        self.x("windowfocus", "--sync", self.window)
        wait_for("the window to be active", lambda: self.state().get("active") == "1", 30)

    def find_window(self):
        self.alive()
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brisel$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def x(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=120)

    def alive(self):
        if self.app.poll() is not None:
            raise Failure(f"brisel ended with status {self.app.returncode} (see {self.log.name})")

    def state(self):
        self.alive()
        return self.written_state()

    def written_state(self):
        """What the hook last wrote, whether or not the process still runs."""
        try:
            with open(self.hook) as f:
                return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        except FileNotFoundError:
            return {}

    def rect(self, name, timeout=20.0):
        value = wait_for(name + " on screen", lambda: self.state().get(name), timeout)
        return [int(v) for v in value.split(",")]

    def expect(self, what, key, predicate, timeout=20.0):
        return wait_for(f"{what} ({key})", lambda: predicate(self.state().get(key, "")), timeout)

    def texts(self):
        """The texts on screen, in the order the window holds them."""
        shown = self.state().get("texts", "")
        return shown.split(" | ") if shown else []

    def expect_text(self, what, predicate, timeout=20.0):
        """Waits for a text on screen that `predicate` accepts, and gives it back."""
        def found():
            return next((t for t in self.texts() if predicate(t)), None)
        return wait_for(f"{what} on screen", found, timeout)

    def click(self, x, y, button=1):
        self.x("mousemove", "--window", self.window, str(x), str(y), "click", str(button))

    def settled_rect(self, name, timeout=10.0):
        """Where the item is once it stays put. A page still gliding after a wheel turn, or one whose
        content still grows, moves it between two looks, and a click aimed at where it was misses:
        on a busy machine, where the glide takes longer, it does. Settled is the same place in three
        looks, each after the hook's 100 ms between writes."""
        place = self.rect(name)
        same = 0
        deadline = time.monotonic() + timeout
        while same < 2:
            if time.monotonic() > deadline:
                raise Failure(f"{name} never stays in one place")
            time.sleep(0.15)
            now = self.rect(name)
            same = same + 1 if now == place else 0
            place = now
        return place

    def click_on(self, name):
        x, y, w, h = self.settled_rect(name)
        # Below the window's bottom: the page scrolls it into view first, as a person would.
        for _ in range(40):
            if y + h <= HEIGHT - 8:
                break
            self.x("mousemove", "--window", self.window, str(WIDTH // 2), str(HEIGHT // 2), "click", "5")
            time.sleep(0.15)
            x, y, w, h = self.settled_rect(name)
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

    def shot(self, name):
        """A screenshot of the window; a later one of the same name replaces it."""
        path = os.path.join(self.folder, f"{name}.png")
        subprocess.run(["import", "-window", self.window, path], env=self.env, check=True, timeout=60)
        return path

    def settled_shot(self, name, timeout=20.0):
        """A screenshot of the window once two in a row are the same: nothing moves any more."""
        deadline = time.monotonic() + timeout
        previous, turn = self.shot(name + "-0"), 1
        while True:
            time.sleep(0.3)
            current = self.shot(f"{name}-{turn}")
            if differing_pixels(previous, current) == 0:
                return current
            if time.monotonic() > deadline:
                raise Failure(f"the window keeps changing ({name})")
            previous, turn = current, 1 - turn

    def close(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.log.close()


def differing_pixels(a, b, region=None, fuzz=None):
    """How many pixels of two pictures differ (within `region`, x, y, w, h; by more than `fuzz`)."""
    options = ["-fuzz", fuzz] if fuzz else []
    if region:
        x, y, w, h = region
        crop = f"{w}x{h}+{x}+{y}"
        a, b = f"{a}[{crop}]", f"{b}[{crop}]"
    run = subprocess.run(["compare", "-metric", "AE", *options, a, b, "null:"], capture_output=True, text=True)
    return int(float(run.stderr.split()[0])) if run.stderr.strip() else 0


def values_of(tree, key, kind):
    """Every value of that key and type anywhere in a JSON tree, depth first."""
    found = []
    def walk(node):
        if isinstance(node, dict):
            if isinstance(node.get(key), kind):
                found.append(node[key])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)
    walk(tree)
    return found


def at_rest(window, seconds=3.0):
    """The frames drawn and the process's CPU (in per cent of one core) over `seconds` of rest."""
    window.alive()
    frames = int(window.state().get("frames", "0"))
    before, started = cpu_seconds(window.app.pid), time.monotonic()
    time.sleep(seconds)
    window.alive()
    cpu = 100.0 * (cpu_seconds(window.app.pid) - before) / (time.monotonic() - started)
    return int(window.state().get("frames", "0")) - frames, cpu


def rest_figures(window):
    """The page in front, left alone past the rest delay (its first reads back or failed, its
    entrance over): the frames it draws and the CPU it costs. Counted once more when busy: a timer's
    refresh (a balance read, the clock) may fall into one count."""
    time.sleep(REST_AFTER + 1.0)
    frames, cpu = at_rest(window)
    if frames or cpu > IDLE_CPU_LIMIT:
        frames, cpu = at_rest(window)
    return frames, cpu


def busy_at_rest(figures):
    """The pages of `figures` (name to frames and CPU) that are not at rest, as one sentence, or
    None when every one is."""
    busy = {name: figure for name, figure in figures.items() if figure[0] or figure[1] > IDLE_CPU_LIMIT}
    if not busy:
        return None
    return "pages busy at rest (a frame drawn or over %.0f %% CPU): %s" % (
        IDLE_CPU_LIMIT, ", ".join(f"{name} {frames} frames {cpu:.1f} %" for name, (frames, cpu) in busy.items()))


def print_rest_figures(figures):
    print("     at rest: " + ", ".join(f"{name} {frames} frames {cpu:.1f} %"
                                       for name, (frames, cpu) in figures.items()), flush=True)


# ---- money ----

PASSWORD = "correct horse 7"


def dollars(text):
    """The amount of a dollar text ("$3,071", "$0.8342"), or None."""
    found = re.fullmatch(r"[−-]?\$([0-9][0-9,]*(?:\.[0-9]+)?)", text.strip())
    return float(found.group(1).replace(",", "")) if found else None


def open_wallets(window):
    window.x("key", "ctrl+9")
    window.expect("the Wallets page", "route", lambda r: r == "wallets")


def open_password_prompt(window):
    """Wallets, Create wallet: the wallet asks for a new password and its worker waits."""
    open_wallets(window)
    window.click_on("createWallet")
    window.click_on("createButton")
    window.rect("passwordDialog")
    window.expect("the password field has the keyboard", "focus", lambda f: f.startswith("passwordField"))


def take_name(window, name="Ada"):
    """At the first start's welcome: the name typed into its field, which a click gives the keyboard
    (the welcome never puts it there itself), and taken."""
    window.click_on("nameField")
    window.expect("the welcome's field has the keyboard", "focus", lambda f: f.startswith("nameField"), 30)
    window.x("type", "--delay", "30", name)
    window.x("key", "Return")
    window.expect("the name is taken", "user", lambda u: u == name)


def choose_password(window):
    """At the new wallet's password prompt: the password chosen and the backup left for later, up to
    the step that says the wallet is done."""
    mismatch = "The two passwords don't match."
    for attempt in range(3):
        if attempt:
            # A key lost on a busy machine: the prompt says so, empties both fields and gives the
            # first one the keyboard, and a person types the two again.
            window.expect("the password field has the keyboard", "focus", lambda f: f.startswith("passwordField"))
        window.x("type", "--delay", "30", PASSWORD)
        window.click_on("repeatField")
        window.x("type", "--delay", "30", PASSWORD)
        window.x("key", "Return")
        wait_for("the backup step or a mismatch", lambda: window.state().get("laterButton") or mismatch in window.texts())
        if window.state().get("laterButton"):
            break
    window.click_until("laterButton", "doneButton")


def choose_password_and_finish(window):
    """At the new wallet's password prompt: the password chosen, the backup left for later, and the
    wallet's page in front."""
    choose_password(window)
    window.click_on("doneButton")
    window.expect("the wallet's page", "oneWalletView", bool, 30)

def press(window, key):
    """Presses `key` and gives back where the keyboard went: its focus path ("page/sheet/control"),
    once it moved."""
    before = int(window.state().get("focusMoves", "0"))
    window.x("key", key)
    moved = wait_for(f"the keyboard to move on {key}",
                     lambda: (lambda s: s if int(s.get("focusMoves", "0")) > before else None)(window.state()), 10)
    return moved.get("focusPath", "")


def press_until(window, key, name, limit=80):
    """Presses `key` until the keyboard is on the item named `name` or on a part of it; gives back
    the names of the controls it went through."""
    went = []
    for _ in range(limit):
        path = press(window, key)
        went.append(path.rsplit("/", 1)[-1])
        if name in path.split("/"):
            return went
    raise Failure(f"{key} never brought the keyboard to {name}: {went}")


def approve_review(window):
    """Presses Approve once the review in front allows it."""
    window.rect("approvalSheet/approveButton")
    window.expect("Approve can be pressed", "approvalSheet/approveButton.disabled", lambda v: v != "1", 30)
    window.click_on("approvalSheet/approveButton")


def approve_send(window, recipient, amount):
    """From the wallet's page: Send, the address and the amount typed, Review, Approve; the wallet
    password is asked next."""
    window.click_on("action-send")
    window.click_on("addressInput")
    window.x("type", "--delay", "10", recipient)
    window.click_on("amountField")
    window.x("type", "--delay", "30", amount)
    # The balance read from the node picks Ethereum and lets Review go.
    window.expect("Review can be pressed", "reviewButton.disabled", lambda v: v != "1", 30)
    window.click_on("reviewButton")
    approve_review(window)


def enter_password(window):
    """Answers the wallet-password prompt in front."""
    window.rect("passwordDialog")
    window.expect("the password field has the keyboard", "focus", lambda f: f.startswith("passwordField"))
    window.x("type", "--delay", "20", PASSWORD)
    window.x("key", "Return")
    wait_for("the password prompt to close", lambda: not window.state().get("passwordDialog"), 30)


# The local node standing in for Ethereum (scripts/with-services runs it), which the wallet's
# balance comes from and where a send lands.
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

    def balance(self, address):
        return int(self.call("eth_getBalance", address, "latest"), 16)

    @contextlib.contextmanager
    def locked(self):
        """The node to this process alone while the block runs: the lock file the suite's other node
        tests hold while they change the node (theirs is named the same way, after the URL). The node
        gives two sends from one account at once the same nonce and refuses one of them."""
        name = "brisel-evm-node-" + "".join(c if c.isascii() and c.isalnum() else "-" for c in self.url)
        with open(os.path.join(tempfile.gettempdir(), name + ".lock"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            try:
                yield
            finally:
                fcntl.flock(lock, fcntl.LOCK_UN)

    def seen(self, address):
        """What a transaction from `address` would change: its nonce, mined and pending, and its balance.
        (Not the newest block: the suite's other tests use the same node side by side.)"""
        return (int(self.call("eth_getTransactionCount", address, "latest"), 16),
                int(self.call("eth_getTransactionCount", address, "pending"), 16),
                self.balance(address))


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
ETHER = 10**18


def fund_wallet(node, address, wei=ETHER):
    """`wei` from the node's first (unlocked) account, mined at once; the listed tokens read as none
    held."""
    with node.locked():
        for token in LISTED_TOKENS:
            node.call("evm_setAccountCode", token, ZERO_ANSWER)
        before = node.balance(address)
        funder = node.call("eth_accounts")[0]
        # The nonce given, as the suite's other node tests give it: the node's own pick can lag its
        # last block on a busy machine.
        nonce = node.call("eth_getTransactionCount", funder, "latest")
        node.call("eth_sendTransaction", {"from": funder, "to": address, "value": hex(wei), "nonce": nonce})
        wait_for("the funding to land", lambda: node.balance(address) >= before + wei, 30)


# The node's second account: a plain address that is neither the wallet nor saved.
RECIPIENT = "0x70997970C51812dc3A010C7d01b50e0d17dc79C8"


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
# The message the page asks to have signed, as its bytes.
SIGNED_MESSAGE = b"Hello from the signing page"


class SigningSite:
    """The page over https on loopback, with a certificate of its own made for the run; what the
    page reports is kept in `seen`. `page` is the HTML it serves (the signing page by default)."""

    def __init__(self, folder, page=SIGNING_PAGE):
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
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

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

    def environment(self):
        """What a start needs to open the page: its certificate trusted, and, as root, which can't
        run the page engine's sandbox, the variable the engine documents to turn it off."""
        extra = {"BRISEL_TEST_PAGE_CERTIFICATE": self.der}
        if os.geteuid() == 0:
            extra["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return extra

    def told(self, what):
        """What the page reported of that kind, in order."""
        return [entry.get("value") for entry in self.seen if entry.get("what") == what]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def open_page(window, site):
    """Explore, the page's address: the page opens in the in-app browser."""
    site.seen.clear()
    window.x("key", "ctrl+7")
    window.expect("the Explore page", "route", lambda r: r == "explore")
    window.click_on("exploreSearchField")
    window.x("type", "--delay", "10", site.url)
    window.x("key", "Return")
    window.rect("webView")


def approve_page_until_password(window, site):
    """The page connects (approved, unless an earlier start already connected it), then asks for its
    signature; Approve, and the signature waits for the password."""
    # The connection's review, when there is one, ends with its result: closed, the signature's
    # review follows.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        approve_review(window)
        shown = wait_for("the password prompt or the connection's result",
                         lambda: ("prompt" if window.state().get("passwordDialog") else None)
                         or ("result" if window.state().get("approvalSheet/resultBlock") else None), 30)
        if shown == "prompt":
            # The page is connected and its signature is what waits.
            wait_for("the page to say it is connected", lambda: site.told("accounts"), 10)
            refused = site.told("error") or site.told("provider")
            if refused:
                raise Failure(f"the page was answered {refused} while its signature waits")
            return
        window.x("key", "Escape")
        window.expect("the connection's result closes", "approvalSheet/resultBlock", lambda v: not v)
    raise Failure("the page's signature never asked for the password")
