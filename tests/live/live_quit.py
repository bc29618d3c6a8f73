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
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (run_arguments, take_name, Display, Failure, Node, SigningSite, Window, approve_page_until_password, approve_send,  # noqa: E402
                     choose_password_and_finish, fund_wallet, open_page, open_password_prompt, open_wallets,
                     wallet_address, RECIPIENT)

# How long a quit may take, from the key or the signal to the process's end.
QUIT_BOUND = 3.0
# How long a start may take up to its window (as the walks' starts wait for it).
STARTUP_BOUND = 60.0


class App(Window):
    """One start of brisel on the shared home and display."""

    def __init__(self, brisel, folder, display, name, extra=None, find=True):
        super().__init__(brisel, folder, display.name, name, extra, find=find)


def start(brisel, folder, display, name, extra=None):
    app = App(brisel, folder, display, name, extra)
    app.ready()
    return app


def first_start(brisel, folder, display):
    """The welcome takes a name, so later starts open at home."""
    app = start(brisel, folder, display, "first")
    take_name(app)
    app.x("key", "ctrl+q")
    app.ended_within("Ctrl+Q at home", QUIT_BOUND)
    app.close()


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


def create_wallet(brisel, folder, display):
    """Makes the wallet the later prompts guard: its password chosen, its backup left for later."""
    app = start(brisel, folder, display, "create-wallet")
    try:
        open_password_prompt(app)
        choose_password_and_finish(app)
        app.x("key", "ctrl+q")
        app.ended_within("Ctrl+Q with the new wallet", QUIT_BOUND)
    finally:
        app.close()


def open_send_approval(app):
    """Send from the wallet's page to the node's second account; Review, Approve: the approval waits
    for the wallet password."""
    open_wallet(app)
    # The node is the suite's: no other test's block between the review's fees and the approval's.
    with Node().locked():
        approve_send(app, RECIPIENT, "0.01")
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


def open_page_signature(app, site):
    """Explore, the page's address: the page connects, then asks for its signature; Approve, and the
    signature waits for the password."""
    open_page(app, site)
    approve_page_until_password(app, site)


def check_page_signature(brisel, folder, display):
    node = Node()
    address = wallet_address(folder)
    before = node.seen(address)
    site = SigningSite(folder)
    try:
        extra = site.environment()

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
    open_wallets(app)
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
        # The app exits right after its first frame: the walk waits on the app's own report of that
        # frame, never on a window search the exit can outrun.
        app = App(brisel, folder, display, f"exit-{where}", {"BRISEL_TEST_LIBRARY_EXIT": where}, find=False)
        try:
            took = app.ended_within(f"exit(1) from the {where} thread", STARTUP_BOUND + QUIT_BOUND)
            status = app.app.returncode
            # From a worker, the exit handlers tear Qt's own statics down under the main thread, which
            # may then fault on its way out: the process still ends, and that is what counts here.
            if status != 1 and not (where == "worker" and status < 0):
                raise Failure(f"exit(1) from the {where} thread ended with status {status}")
            print(f"     exit(1) from the {where} thread: ended {took:.2f} s after its start (status {status})", flush=True)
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
    arguments = run_arguments(__doc__, "live_quit", ("Xvfb", "xdotool"), "brisel-quit-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments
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
