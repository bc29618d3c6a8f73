#!/usr/bin/python3
"""The window as a user meets it: the real brisel under Xvfb with a throw-away home, driven by
xdotool. A new user types a name on the welcome without clicking; the chat box takes clicks over its
whole line; messages of 1 to 10,000 characters go out and come back from the scripted assistant and
lie apart on screen; the file dialog opens and cancels; Ctrl+1 to Ctrl+9 open the Go menu's pages;
an automation is described in its editor, saved from its draft card, left with Ctrl+[, opened from
its row and run with Ctrl+R; every page of the Go menu, at rest, draws no frame and costs (almost) no CPU. Every network
and market host is pointed at loopback through the settings.
The app reports its state (focus, route, messages, frames) through its test hook; every wait is on a
condition, bounded.

  live_window.py BRISEL [--keep DIR]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Every network's endpoint and every market host point at loopback, so the walk never leaves the
# machine: the local EVM node standing in for Ethereum when scripts/with-services runs one, a closed
# port for the rest (their reads fail at once, as they would offline).
NETWORKS = ["ethereum", "base", "bnb", "monad", "arbitrum", "polygon", "robinhood", "solana", "vesk", "sepolia",
            "base-sepolia", "bnb-testnet", "monad-testnet", "arbitrum-sepolia", "robinhood-testnet", "solana-devnet"]
MARKET_HOSTS = ["prices", "hyperliquid", "predictions", "yields", "yieldIcons", "tvl", "binance", "binanceData"]
CLOSED = "http://127.0.0.1:9"
# A window counts as left alone this long after the last key press or pointer move (the app's own rest
# delay); until then its looping animations may run. A page at rest draws no frame, and its process
# costs at most IDLE_CPU_LIMIT per cent of one core.
REST_AFTER = 8.0
IDLE_CPU_LIMIT = 5.0

ROUTES = ["home", "projects", "automations", "trade", "earn", "payments", "explore", "calendar", "wallets"]
WIDTH, HEIGHT = 1320, 822


class Failure(Exception):
    pass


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


def write_endpoint_settings(path):
    """The settings file a start reads: the endpoints and market hosts on loopback, over whatever an
    earlier start of the same home kept there."""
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


def cpu_seconds(pid):
    """The process's user and system CPU time so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Live:
    def __init__(self, brisel, folder):
        self.folder = folder
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home)
        self.hook = os.path.join(folder, "hook.txt")
        self.xvfb, self.display = start_xvfb()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND"))}
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        env.update({
            "DISPLAY": self.display, "HOME": self.home, "XDG_RUNTIME_DIR": runtime,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "BRISEL_TEST_HOOK": self.hook, "BRISEL_TEST_ASSISTANT": "scripted",
            # Nothing is downloaded: the model's sources point nowhere.
            "BRISEL_MODEL_SOURCES": "none", "QT_QPA_PLATFORM": "xcb",
        })
        self.env = env
        write_endpoint_settings(os.path.join(self.home, ".config/Brisel/defaults.json"))
        self.log = open(os.path.join(folder, "brisel.log"), "w")
        self.app = subprocess.Popen([brisel], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("the window", lambda: self.find_window(), 60)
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
        try:
            with open(self.hook) as f:
                return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        except FileNotFoundError:
            return {}

    def rect(self, name):
        value = wait_for(name + " on screen", lambda: self.state().get(name), 20)
        return [int(v) for v in value.split(",")]

    def expect(self, what, key, predicate, timeout=20.0):
        return wait_for(f"{what} ({key})", lambda: predicate(self.state().get(key, "")), timeout)

    def click(self, x, y, button=1):
        self.x("mousemove", "--window", self.window, str(x), str(y), "click", str(button))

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

    def chats(self):
        path = os.path.join(self.home, ".local/share/Brisel/chats.json")
        try:
            with open(path) as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def close(self):
        for process in (self.app, self.xvfb):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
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


def ink(path, x, y, w, h):
    """How much of a region differs from plain white: the mean of its inverted grey, 0 to 1."""
    run = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "-colorspace", "gray", "-negate",
                          "-format", "%[fx:mean]", "info:"], capture_output=True, text=True, check=True)
    return float(run.stdout)


def spread(path, x, y, w, h):
    """The standard deviation of a region's grey, 0 to 1: 0 for a plain fill."""
    run = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "-colorspace", "gray",
                          "-format", "%[fx:standard_deviation]", "info:"], capture_output=True, text=True, check=True)
    return float(run.stdout)


def messages_in(chats):
    """The messages of the newest chat in the chats file."""
    if not chats:
        return []
    found = values_of(chats, "messages", list)
    return max(found, key=len) if found else []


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


def pixel(path, x, y):
    run = subprocess.run(["convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                          f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:"], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in run.stdout.split(","))


def check_welcome(live):
    live.expect("the welcome's field has the keyboard", "focus", lambda f: f.startswith("nameField"))
    # The film is cut to its panel's rounded corners: the page's white shows at each corner's tip,
    # the film a little further in.
    x, y, w, h = live.rect("film")
    def film_playing():
        shot = live.shot("welcome")
        return shot if spread(shot, x + 40, y + 40, w - 80, h - 80) > 0.02 else None
    shot = wait_for("the film to play", film_playing, 60)
    for cx, cy, dx, dy in [(x, y, 1, 1), (x + w - 1, y, -1, 1), (x, y + h - 1, 1, -1), (x + w - 1, y + h - 1, -1, -1)]:
        tip, inside = pixel(shot, cx + dx, cy + dy), pixel(shot, cx + 30 * dx, cy + 30 * dy)
        if min(tip) < 240 or max(inside) > 200:
            raise Failure(f"the film's corner at {cx},{cy} is not rounded (tip {tip}, inside {inside})")
    live.x("type", "--delay", "40", "Ada")
    live.x("key", "Return")
    live.expect("the name is taken", "user", lambda u: u == "Ada")
    if live.state().get("messages") != "0":
        raise Failure("the name went into a chat")
    live.expect("the chat box has the keyboard", "focus", lambda f: f.startswith("composerField"))


def check_composer_clicks(live):
    x, y, w, h = live.rect("composerField")
    for dy in [1, h // 2, h - 4, h - 1]:
        # Ctrl+4 opens a page without the chat box, which takes the keyboard away; Ctrl+1 comes back.
        live.x("key", "ctrl+4")
        live.expect("the keyboard leaves the chat box", "focus", lambda f: not f.startswith("composerField"))
        live.x("key", "ctrl+1")
        live.expect("home", "route", lambda r: r == "home")
        live.click(x + w // 2, y + dy)
        live.expect(f"a click {dy} px down the line focuses the chat box", "focus",
                    lambda f: f.startswith("composerField"), 10)


def filler(n):
    words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
    text, i = "", 0
    while len(text) < n:
        text += words[i % len(words)] + " "
        i += 1
    return text[:n].strip() or "x"


def check_messages(live):
    sent = 0
    for length in [1, 40, 400, 2000, 10000]:
        text = "say " + str(min(length, 3000)) + " " + filler(max(0, length - 10))
        text = text[:length] if length >= 10 else "x" * length
        x, y, w, h = live.rect("composerField")
        live.click(x + w // 2, y + h // 2)
        live.expect("the chat box has the keyboard", "focus", lambda f: f.startswith("composerField"))
        live.x("type", "--delay", "2" if length > 100 else "20", text)
        live.x("key", "Return")
        sent += 1
        live.expect(f"the {length}-character message and its reply", "messages", lambda m: m == str(2 * sent), 120)
        live.expect("the reply ends", "busy", lambda b: b == "0", 60)
        messages = wait_for("the chats file", lambda: (lambda m: m if len(m) == 2 * sent else None)(
            messages_in(live.chats())), 30)
        typed = [m for m in messages if m.get("role") == "user"][-1].get("text", "")
        if len(typed) != len(text):
            raise Failure(f"the chats file has {len(typed)} of the {len(text)} characters typed")
        shot = live.settled_shot(f"message-{length}")
        # The newest exchange shows: the band right above the chat box has ink in it.
        tx, ty, tw, th = live.rect("thread")
        band = ink(shot, tx + (tw - 720) // 2, ty + th - 160, 720, 150)
        if band < 0.002:
            raise Failure(f"the newest messages are blank after a {length}-character message ({band})")
    # Opened again from the sidebar, the chat shows its newest messages at once.
    live.x("key", "ctrl+n")
    live.expect("a new chat", "messages", lambda m: m == "0")
    x, y, w, h = live.rect("chatButton")
    live.click(x + w // 2, y + h // 2)
    live.expect("the chat opened again", "messages", lambda m: m == str(2 * sent))
    shot = live.settled_shot("reopened")
    tx, ty, tw, th = live.rect("thread")
    band = ink(shot, tx + (tw - 720) // 2, ty + th - 160, 720, 150)
    if band < 0.002:
        raise Failure(f"the reopened chat's newest messages are blank ({band})")


def check_file_dialog(live):
    # The pointer rests where it shows no tooltip, before and after the click.
    tx, ty, tw, th = live.rect("thread")
    rest = [str(tx + 10), str(ty + th - 10)]
    live.x("mousemove", "--window", live.window, *rest)
    before = live.settled_shot("before-dialog")
    x, y, w, h = live.rect("attachButton")
    live.click(x + w // 2, y + h // 2)
    live.x("mousemove", "--window", live.window, *rest)
    # The dialog stands in the middle of the window; elsewhere the holo card and the box's focus ring
    # may change on their own.
    middle = (WIDTH // 2 - 200, HEIGHT // 2 - 120, 400, 240)
    wait_for("the file dialog", lambda: differing_pixels(before, live.shot("dialog"), middle, "10%") > 20000 or None, 20)
    live.alive()
    live.x("key", "Escape")
    wait_for("the dialog to close",
             lambda: differing_pixels(before, live.shot("after-dialog"), middle, "10%") < 500 or None, 20)
    live.alive()


def check_go_shortcuts(live):
    for digit, route in enumerate(ROUTES, start=1):
        live.x("key", f"ctrl+{digit}")
        live.expect(f"Ctrl+{digit} opens {route}", "route", lambda r: r == route, 10)
    live.x("key", "ctrl+1")
    live.expect("home again", "route", lambda r: r == "home")


def check_automations(live):
    live.x("key", "ctrl+3")
    live.expect("the Automations page", "route", lambda r: r == "automations")
    x, y, w, h = live.rect("newAutomation")
    live.click(x + w // 2, y + h // 2)
    live.expect("a blank editor", "automationOpen", lambda o: o == "new")
    live.expect("the editor's composer has the keyboard", "focus", lambda f: f.startswith("composerField"))
    live.x("key", "ctrl+r")  # nothing to run in a new editor
    time.sleep(0.5)
    live.expect("Ctrl+R is inert in a new editor", "route", lambda r: r == "automations")
    live.x("type", "--delay", "20", "In 2 minutes, remind me to stretch")
    live.x("key", "Return")
    x, y, w, h = live.rect("saveDraft")
    live.settled_shot("automation-draft")
    live.click(x + w // 2, y + h // 2)
    live.expect("the draft is saved", "automations", lambda n: n == "1")
    live.rect("threadRunNow")
    live.x("key", "ctrl+bracketleft")
    live.expect("Ctrl+[ goes back to the list", "automationOpen", lambda o: o == "")
    # The list fades back in; click its row once it has come to rest, as a person would.
    live.settled_shot("automation-list")
    x, y, w, h = live.rect("automationRow")
    live.click(x + 80, y + h // 2)
    live.expect("the row opens its editor", "automationOpen", lambda o: o.startswith("existing:"))
    live.rect("threadRunNow")
    live.x("key", "ctrl+r")
    live.expect("Ctrl+R runs it in a new chat", "route", lambda r: r == "home")
    live.expect("the run's prompt went out", "messages", lambda m: m == "2", 30)
    live.expect("the run's reply ends", "busy", lambda b: b == "0", 60)
    live.x("key", "ctrl+1")
    live.expect("home again", "route", lambda r: r == "home")


def check_projects(live):
    live.x("key", "ctrl+2")
    live.expect("the Projects page", "route", lambda r: r == "projects")
    live.x("key", "ctrl+shift+n")
    live.expect("the new-project sheet has the keyboard", "focus", lambda f: f.startswith("nameField"))
    live.x("type", "--delay", "20", "Live")
    live.x("key", "Return")
    live.expect("the new project's page opens", "projectOpen", lambda o: o == "Live")
    live.x("key", "ctrl+shift+n")  # only the list's shortcut
    time.sleep(0.5)
    live.expect("no sheet over a project's page", "focus", lambda f: not f.startswith("nameField"))
    x, y, w, h = live.rect("projectComposer")
    live.click(x + w // 2, y + 24)
    live.expect("the project's composer has the keyboard", "focus", lambda f: f.startswith("composerField"))
    live.x("type", "--delay", "20", "hello")
    live.x("key", "Return")
    live.expect("a new chat in the project opens", "route", lambda r: r == "home")
    live.expect("the question and its answer", "messages", lambda m: m == "2", 30)
    live.expect("the reply ends", "busy", lambda b: b == "0", 60)
    live.x("key", "ctrl+2")
    live.expect("the project list again", "projectOpen", lambda o: o == "")
    x, y, w, h = live.rect("projectGrid")
    live.click(x + 60, y + 60)
    live.expect("a click on the tile opens the project", "projectOpen", lambda o: o == "Live")
    live.settled_shot("project-page")
    live.x("key", "ctrl+bracketleft")
    live.expect("Ctrl+[ goes back to the list", "projectOpen", lambda o: o == "")
    live.x("key", "ctrl+1")
    live.expect("home again", "route", lambda r: r == "home")


def at_rest(live, seconds=3.0):
    """The frames drawn and the process's CPU (in per cent of one core) over `seconds` of rest."""
    live.alive()
    frames = int(live.state().get("frames", "0"))
    before, started = cpu_seconds(live.app.pid), time.monotonic()
    time.sleep(seconds)
    live.alive()
    cpu = 100.0 * (cpu_seconds(live.app.pid) - before) / (time.monotonic() - started)
    return int(live.state().get("frames", "0")) - frames, cpu


def check_idle_cpu(live):
    """Each page of the Go menu, left alone, draws nothing and costs (almost) no CPU."""
    figures = {}
    for digit, route in enumerate(ROUTES, start=1):
        live.x("key", f"ctrl+{digit}")
        live.expect(f"Ctrl+{digit} opens {route}", "route", lambda r: r == route, 10)
        # Past the rest delay: the page's first reads are back (or failed) and its entrance is over.
        time.sleep(REST_AFTER + 1.0)
        frames, cpu = at_rest(live)
        if frames or cpu > IDLE_CPU_LIMIT:
            # Once more: a timer's refresh (a balance read, the clock) may fall into one count.
            frames, cpu = at_rest(live)
        figures[route] = (frames, cpu)
    print("     at rest: " + ", ".join(f"{route} {frames} frames {cpu:.1f} %"
                                       for route, (frames, cpu) in figures.items()), flush=True)
    busy = {route: figure for route, figure in figures.items() if figure[0] or figure[1] > IDLE_CPU_LIMIT}
    if busy:
        raise Failure("pages busy at rest (a frame drawn or over %.0f %% CPU): %s" % (
            IDLE_CPU_LIMIT, ", ".join(f"{route} {frames} frames {cpu:.1f} %" for route, (frames, cpu) in busy.items())))
    live.x("key", "ctrl+1")
    live.expect("home again", "route", lambda r: r == "home")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "xdotool", "import", "compare", "convert"):
        if not shutil.which(tool):
            print(f"live_window: {tool} is missing (scripts/setup installs it)", file=sys.stderr)
            return 1
    keep = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--keep" else None
    folder = keep or tempfile.mkdtemp(prefix="brisel-live-")
    os.makedirs(folder, exist_ok=True)
    live = None
    try:
        live = Live(sys.argv[1], folder)
        for step in (check_welcome, check_composer_clicks, check_messages, check_file_dialog, check_go_shortcuts,
                     check_automations, check_projects, check_idle_cpu):
            started = time.monotonic()
            step(live)
            print(f"ok   {step.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        return 0
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        if live:
            print("state: " + json.dumps(live.state() if live.app.poll() is None else {}), file=sys.stderr)
            print(f"pictures and the log: {folder}", file=sys.stderr)
            keep = keep or folder
        return 1
    finally:
        if live:
            live.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
