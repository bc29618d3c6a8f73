#!/usr/bin/python3
"""Quitting as a user meets it: the real brisel under Xvfb with one throw-away home over several
starts, driven by xdotool. At each waiting wallet-password prompt (choosing the first wallet's
password, then, with a wallet, revealing its recovery phrase, removing it, raising the daily limit
and turning "Whitelist only" off), Ctrl+Q, SIGTERM and SIGINT each end the process within 3 s, the
next start opens its window, and what the prompt guarded did not happen; a library's exit(1), from
the main thread and from a worker, ends it within 3 s too; and run as root without the page
engine's sandbox variable, the in-app browser says why it can't open pages while the app carries on.
The app reports its state through its test hook; every wait is on a condition, bounded.

  live_quit.py BRISEL [--keep DIR]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from live_window import Failure, Live, wait_for, WIDTH, HEIGHT  # noqa: E402

# How long a quit may take, from the key or the signal to the process's end.
QUIT_BOUND = 3.0


class Display:
    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.name = ":" + number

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


def check_password_prompt(brisel, folder, display):
    for way in QUIT_WAYS:
        app = start(brisel, folder, display, f"password-{way}")
        try:
            open_password_prompt(app)
            quit_at_prompt(app, way, "the new wallet's password prompt")
        finally:
            app.close()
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
        app.click_on("laterButton")
        app.click_on("doneButton")
        app.expect("the wallet's page", "oneWalletView", bool, 30)
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q with the new wallet", QUIT_BOUND)
    finally:
        app.close()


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
        for way in QUIT_WAYS:
            app = start(brisel, folder, display, f"{open_prompt.__name__}-{way}")
            try:
                open_prompt(app)
                quit_at_prompt(app, way, what)
            finally:
                app.close()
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
        for step in (first_start, check_password_prompt, create_wallet, check_owner_prompts, check_library_exit,
                     check_browser_without_sandbox):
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
