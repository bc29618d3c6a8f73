#!/usr/bin/python3
"""Where the window's buttons lead, as a new user meets them: the real brisel under Xvfb with a
throw-away home, driven by xdotool. A wallet created with a name of 10,000 characters typed keeps the
first ones; its toast, its removal dialog and (with the local EVM node) its send review keep every
button on screen. Home's Receive opens Add funds on the Wallets page and it stays. A scheduled payment
refuses more decimals than its token has; a right click on its row opens its menu and nothing else,
three times over. A 50 MB text file in Files, once shown, draws no frame at rest. Every network and
market host is pointed at loopback through the settings; the EVM node of scripts/with-services
stands in for Ethereum when it runs.
The app reports its state and the texts on screen through its test hook; every wait is on a
condition, bounded.

  live_routes.py BRISEL [--keep DIR]
"""
import json
import os
import shutil
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (run_arguments, take_name, choose_password, Display, Failure, Node, Window, busy_at_rest,  # noqa: E402
                     fund_wallet, open_wallets, print_rest_figures, rest_figures, values_of, wait_for,
                     wallet_address, ETHER, HEIGHT, LISTED_TOKENS, RECIPIENT, WIDTH, ZERO_ANSWER)
from live_window import ink  # noqa: E402

# The bound of a typed name (core::names::maxLength), and how many characters of it a sentence keeps.
NAME_BOUND = 200
IN_SENTENCE = 40
TYPED_NAME = ("Everyday spending for the house, the car and the school " * 200)[:10_000]
# A reference date's offset: the app's dates count seconds from 2001-01-01.
REFERENCE_DATE = 978_307_200
BIG_FILE = "notes-50mb.txt"
BIG_FILE_BYTES = 50 * 1000 * 1000


def on_screen(window, name):
    """The item's place, and a failure unless all of it lies inside the window."""
    x, y, w, h = window.settled_rect(name)
    if x < 0 or y < 0 or x + w > WIDTH or y + h > HEIGHT or w <= 0 or h <= 0:
        raise Failure(f"{name} is not on screen: {x},{y} {w}x{h} in a {WIDTH}x{HEIGHT} window")
    return x, y, w, h


def gone(window, name, what, timeout=20.0):
    wait_for(what, lambda: not window.state().get(name), timeout)


def library_with_big_file(home):
    """The Files library of a home, holding one text file of 50 MB, as the library's own import
    leaves it: the copy under its id in the Files folder and its record in files.json."""
    data = os.path.join(home, ".local/share/Brisel")
    folder = os.path.join(data, "Files")
    os.makedirs(folder, exist_ok=True)
    file_id = str(uuid.uuid4()).upper()
    stored = file_id + ".txt"
    # Paragraphs of a few thousand characters without a line break, between blank lines: the
    # viewer reads the first 400,000 characters.
    paragraph = ("The quarterly notes run on without a break, as logs and exported texts do. " * 60).strip()
    block = (paragraph + "\n\n").encode()
    with open(os.path.join(folder, stored), "wb") as f:
        written = 0
        while written < BIG_FILE_BYTES:
            piece = block[:BIG_FILE_BYTES - written]
            f.write(piece)
            written += len(piece)
    record = {"id": file_id, "name": BIG_FILE, "stored": stored, "added": time.time() - REFERENCE_DATE,
              "bytes": BIG_FILE_BYTES, "project": None}
    with open(os.path.join(data, "files.json"), "w") as f:
        json.dump([record], f)


class Walk:
    def __init__(self, brisel, folder):
        self.brisel = brisel
        self.folder = folder
        self.display = self.window = None
        self.address = None
        self.node = Node() if os.environ.get("BRISEL_TEST_EVM_MAINNET_RPC") else None
        if self.node:
            # The tokens the wallet lists on Ethereum answer as none held, from the first read on.
            with self.node.locked():
                for token in LISTED_TOKENS:
                    self.node.call("evm_setAccountCode", token, ZERO_ANSWER)
        self.figures = {}

    def start(self):
        library_with_big_file(os.path.join(self.folder, "home"))
        self.display = Display()
        self.window = Window(self.brisel, self.folder, self.display.name)
        self.window.ready()

    def close(self):
        for part in (self.window, self.display):
            if part:
                part.close()

    # ---- the steps ----

    def long_named_wallet(self):
        """A new user creates a wallet and types a name of 10,000 characters: the field keeps the
        first 200, and the toast and the removal dialog keep their buttons on screen."""
        w = self.window
        take_name(w)
        open_wallets(w)
        w.click_on("createWallet")
        w.click_on("nameField")
        w.x("key", "ctrl+a")
        w.x("type", "--delay", "1", TYPED_NAME)
        w.click_on("createButton")
        w.rect("passwordDialog")
        on_screen(w, "passwordCancel")
        on_screen(w, "passwordUnlock")
        w.expect("the password field has the keyboard", "focus", lambda f: f.startswith("passwordField"))
        choose_password(w)
        # "<name> created", the name cut short: a pill of one or two lines, inside the window.
        toast = w.expect_text("the created toast", lambda t: t.endswith(" created"))
        if len(toast) > IN_SENTENCE + len(" created"):
            raise Failure(f"the created toast names the wallet at length: {len(toast)} characters")
        x, y, width, height = on_screen(w, "toastPill")
        if height > 80:
            raise Failure(f"the created toast is {height} px high")
        on_screen(w, "doneButton")
        w.click_on("doneButton")
        w.expect("the wallet's page", "oneWalletView", bool, 30)
        self.address = wallet_address(self.folder)
        names = [n for n in values_of(self.wallet_index(), "name", str) if n.startswith("Everyday")]
        if names != [TYPED_NAME[:NAME_BOUND]]:
            raise Failure(f"the wallet's stored name has {[len(n) for n in names]} characters, not {NAME_BOUND}")
        # The removal dialog: its three buttons on screen; Cancel keeps the wallet.
        w.click_on("manageRemove")
        w.rect("removeDialog")
        for button in ("removeConfirm", "removeBackUp", "removeCancel"):
            on_screen(w, button)
        w.click_on("removeCancel")
        gone(w, "removeDialog", "the removal dialog to close")
        if self.address != wallet_address(self.folder):
            raise Failure("the wallet went with Cancel")

    def wallet_index(self):
        for root, _, files in os.walk(os.path.join(self.folder, "home")):
            if "wallets.json" in files:
                with open(os.path.join(root, "wallets.json")) as f:
                    return json.load(f)
        raise Failure("no wallet index in the data folder")

    def send_review(self):
        """With the local node: the wallet funded, a send's review names the wallet short, and its
        facts and Approve stay on screen. The review is closed unapproved."""
        w = self.window
        if not self.node:
            print("     send review: skipped, no local EVM node (run under scripts/with-services)", flush=True)
            return
        fund_wallet(self.node, self.address, ETHER)
        w.click_on("refreshBalances")
        w.expect_text("the funded ether in the wallet's list", lambda t: t.startswith("1 token on 1 network"), 60)
        w.click_on("action-send")
        w.click_on("addressInput")
        w.x("type", "--delay", "10", RECIPIENT)
        w.click_on("amountField")
        w.x("type", "--delay", "30", "0.1")
        w.expect("Review can be pressed", "reviewButton.disabled", lambda v: v != "1", 60)
        w.click_on("reviewButton")
        on_screen(w, "approvalSheet/approveButton")
        w.expect_text("the review's From line, the name cut short",
                      lambda t: t.startswith("Everyday spending") and t.endswith("\u2026") and len(t) <= IN_SENTENCE)
        w.expect_text("the review's amount", lambda t: t == "0.1 ETH")
        w.x("key", "Escape")
        gone(w, "approvalSheet/approveButton", "the review to close")

    def home_receive(self):
        """Home's Receive goes to the Wallets page and opens Add funds there, and it stays."""
        w = self.window
        w.x("key", "ctrl+1")
        w.expect("home", "route", lambda r: r == "home")
        w.click_on("walletAction_receive")
        w.expect("the Wallets page", "route", lambda r: r == "wallets")
        w.rect("fundSheet", 10)
        time.sleep(1.0)
        if not w.state().get("fundSheet"):
            raise Failure("Add funds closed by itself after Home's Receive")
        w.x("key", "Escape")
        gone(w, "fundSheet", "Add funds to close")

    def scheduled_payment(self):
        """A payment scheduled in USDC refuses a seventh decimal; its row's right click opens only
        its menu, three times over; a left click opens its sheet."""
        w = self.window
        w.x("key", "ctrl+6")
        w.expect("the Payments page", "route", lambda r: r == "payments")
        w.click_on("scheduleButton")
        w.click_on("payeeField")
        w.x("type", "--delay", "20", "Landlord")
        w.click_on("addrField")
        w.x("type", "--delay", "10", RECIPIENT)
        w.click_on("amountField")
        w.x("key", "ctrl+a")
        w.x("type", "--delay", "30", "1.1234567")
        w.expect_text("the sheet's sentence on the decimals", lambda t: t == "USDC has 6 decimals; this amount has 7.")
        w.expect("Schedule is off", "mainButton.disabled", lambda v: v == "1")
        w.x("key", "BackSpace")
        w.expect("Schedule can be pressed", "mainButton.disabled", lambda v: v != "1")
        w.click_on("mainButton")
        gone(w, "mainButton", "the schedule sheet to close")
        w.rect("scheduleRow", 20)
        for turn in range(3):
            x, y, width, height = w.settled_rect("scheduleRow")
            w.click(x + width // 2, y + height // 2, 3)
            w.rect("menuEdit", 10)
            time.sleep(0.6)
            if w.state().get("deleteButton"):
                raise Failure(f"a right click on the payment opened its sheet too (turn {turn + 1})")
            w.x("key", "Escape")
            gone(w, "menuEdit", "the menu to close")
            time.sleep(0.3)
            if w.state().get("deleteButton"):
                raise Failure(f"the payment's sheet shows once its menu closed (turn {turn + 1})")
        w.click_on("scheduleRow")
        w.rect("deleteButton", 10)
        w.x("key", "Escape")
        gone(w, "deleteButton", "the payment's sheet to close")

    def big_text_file(self):
        """Files, the 50 MB text file opened: its first lines show, and the window then rests."""
        w = self.window
        w.click_on("accountButton")
        w.click_on("filesItem")
        w.expect("the Files page", "route", lambda r: r == "files")
        w.click_on("fileRow")
        x, y, width, height = w.settled_rect("textLine", 30)
        # Its first row is drawn: there is ink where it lies.
        shot = w.settled_shot("big-text-file", 60)
        if ink(shot, x, y, min(width, 400), min(height, 60)) < 0.01:
            raise Failure("the text file's first lines are blank")
        self.figures["files, 50 MB text"] = rest_figures(w)


def main():
    arguments = run_arguments(__doc__, "live_routes", ("Xvfb", "xdotool", "import", "compare", "convert"), "brisel-routes-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments
    walk = Walk(brisel, folder)
    try:
        walk.start()
        for step in (walk.long_named_wallet, walk.send_review, walk.home_receive, walk.scheduled_payment,
                     walk.big_text_file):
            started = time.monotonic()
            step()
            print(f"ok   {step.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        print_rest_figures(walk.figures)
        busy = busy_at_rest(walk.figures)
        if busy:
            raise Failure(busy)
        return 0
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        if walk.window:
            alive = walk.window.app.poll() is None
            print("state: " + json.dumps(walk.window.state() if alive else {}), file=sys.stderr)
            print(f"pictures and the log: {folder}", file=sys.stderr)
            keep = keep or folder
        return 1
    finally:
        walk.close()
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
