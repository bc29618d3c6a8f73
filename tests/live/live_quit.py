#!/usr/bin/python3
"""Quitting as a user meets it: the real brisel under Xvfb with one throw-away home over several
starts, driven by xdotool. At a waiting wallet-password prompt, Ctrl+Q and SIGTERM each end the
process within 3 s and the next start opens its window; a library's exit(1), from the main thread
and from a worker, ends it within 3 s too; and run as root without the page engine's sandbox
variable, the in-app browser says why it can't open pages while the app carries on.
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
from live_window import Failure, wait_for, WIDTH, HEIGHT  # noqa: E402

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


class App:
    """One start of brisel on the shared home."""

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
        })
        env.update(extra or {})
        self.env = env
        self.log = open(os.path.join(folder, f"brisel-{name}.log"), "w")
        self.app = subprocess.Popen([brisel], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("the window", self.find_window, 60)

    def find_window(self):
        self.alive()
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brisel$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def ready(self):
        self.x("windowfocus", "--sync", self.window)
        wait_for("the window to be active", lambda: self.state().get("active") == "1", 30)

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

    def rect(self, name, timeout=20.0):
        value = wait_for(name + " on screen", lambda: self.state().get(name), timeout)
        return [int(v) for v in value.split(",")]

    def expect(self, what, key, predicate, timeout=20.0):
        return wait_for(f"{what} ({key})", lambda: predicate(self.state().get(key, "")), timeout)

    def click_on(self, name):
        x, y, w, h = self.rect(name)
        self.x("mousemove", "--window", self.window, str(x + w // 2), str(y + h // 2), "click", "1")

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


def check_password_prompt(brisel, folder, display):
    for way in ("ctrl+q", "sigterm"):
        app = start(brisel, folder, display, f"password-{way}")
        try:
            open_password_prompt(app)
            if way == "ctrl+q":
                app.x("key", "ctrl+q")
            else:
                app.app.send_signal(signal.SIGTERM)
            took = app.ended_within(f"{way} at the password prompt", QUIT_BOUND)
            print(f"     {way} at the password prompt: ended in {took:.2f} s", flush=True)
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


def check_library_exit(brisel, folder, display):
    for where in ("main", "worker"):
        app = App(brisel, folder, display, f"exit-{where}", {"BRISEL_TEST_LIBRARY_EXIT": where})
        try:
            took = app.ended_within(f"exit(1) from the {where} thread", QUIT_BOUND)
            if app.app.returncode != 1:
                raise Failure(f"exit(1) from the {where} thread ended with status {app.app.returncode}")
            print(f"     exit(1) from the {where} thread: ended in {took:.2f} s", flush=True)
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
        for step in (first_start, check_password_prompt, check_library_exit, check_browser_without_sandbox):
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
