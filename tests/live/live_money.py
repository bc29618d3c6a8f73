#!/usr/bin/python3
"""The money pages as a user meets them: the real brisel under Xvfb with a throw-away home, driven by
xdotool, against local stand-ins only: the EVM node of scripts/with-services for Ethereum, the
market stand-ins (market_standins.py) for every market host the pages read, and a web page over
https on loopback. A new user creates a wallet; its address is funded on the node and the deposit
shows on the receive sheet and in the wallet's balance; a send to another address is approved with
the wallet password and lands (on the node: the recipient's balance; on screen: the wallet's lower
balance and the send in its activity); Trade, Spot, Add funds and Earn show the stand-ins' figures;
the web page connects and gets a signature of the wallet's key; a second send is made from Home and a
third from the Wallets page by keyboard alone, and Tab inside an open review never reaches the page
behind it. Each of those pages, left alone, draws no frame and costs (almost) no CPU.
The app reports its state and the texts on screen through its test hook; every wait is on a
condition, bounded.

  live_money.py BRISEL [--keep DIR]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (dollars, run_arguments, take_name, run_walk, Display, Failure, Node, SigningSite, Window, approve_page_until_password,  # noqa: E402
                     approve_send, press, press_until, busy_at_rest, choose_password_and_finish, enter_password, fund_wallet,
                     open_page, open_password_prompt, print_rest_figures, rest_figures,
                     wait_for, wallet_address, ETHER, LISTED_TOKENS, RECIPIENT, SIGNED_MESSAGE, ZERO_ANSWER)
from market_standins import MarketStandIns, PERPS, POOLS, PRICES, TOKENS  # noqa: E402

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers")
SENT = "0.1"
# Each send made by keyboard alone (both within what is left of the daily limit after the first).
KEYED = "0.01"


def grouped(value, places):
    return f"${value:,.{places}f}"


class Walk:
    def __init__(self, brisel, folder):
        self.brisel = brisel
        self.folder = folder
        self.figures = {}
        self.node = Node()
        # The tokens the wallet lists on Ethereum answer as none held, from the first read on.
        with self.node.locked():
            for token in LISTED_TOKENS:
                self.node.call("evm_setAccountCode", token, ZERO_ANSWER)
        self.markets = MarketStandIns()
        self.site = self.display = self.window = None
        self.address = None
        # What the wallet's ETH is worth after the send, at the stand-in price: what was funded less
        # what was sent, and less the network's fee (a few dollars at most on the node).
        self.left_high = PRICES["ethereum"][0] * (1 - float(SENT)) + 0.5
        self.left_low = self.left_high - 10

    def start(self):
        self.site = SigningSite(self.folder)
        self.display = Display()
        # Solana on its local stand-in too, where scripts/with-services runs one: the pages then know
        # the new wallet holds nothing there.
        served = self.markets.settings()
        if os.environ.get("BRISEL_TEST_SVM_RPC"):
            served["brisel.rpc.solana"] = os.environ["BRISEL_TEST_SVM_RPC"]
        self.window = Window(self.brisel, self.folder, self.display.name, extra=self.site.environment(),
                             served=served)
        self.window.ready()

    def close(self):
        for part in (self.window, self.display, self.site, self.markets):
            if part:
                part.close()

    def at_rest(self, page):
        """The page in front, left alone: its frames and CPU, kept for the summary."""
        self.figures[page] = rest_figures(self.window)

    # ---- the steps ----

    def new_wallet(self):
        w = self.window
        take_name(w)
        open_password_prompt(w)
        choose_password_and_finish(w)
        self.address = wallet_address(self.folder)
        # The wallet's own address heads its card, shortened.
        w.expect_text("the wallet's address",
                      lambda t: t.startswith(self.address[:6]) and t.endswith(self.address[-4:]))

    def receive(self):
        w = self.window
        w.click_on("action-receive")
        w.expect_text("the receive sheet's address",
                      lambda t: t.lower() == self.address.lower()
                      or (t.startswith(self.address[:8]) and t.endswith(self.address[-6:])))
        self.at_rest("receive")
        fund_wallet(self.node, self.address, ETHER)
        # The sheet sees the deposit land, and says how much came.
        w.expect_text("the deposit on the receive sheet", lambda t: t == "+1 ETH", 60)
        w.x("key", "Escape")
        wait_for("the receive sheet to close", lambda: "+1 ETH" not in w.texts(), 20)
        # The balance: one ETH at the stand-in price, on Ethereum.
        worth = grouped(PRICES["ethereum"][0], 0)
        w.expect_text(f"the funded balance ({worth})", lambda t: t == worth, 60)
        self.at_rest("wallet")

    def send(self):
        w = self.window
        before = self.node.balance(RECIPIENT)
        sent = int(float(SENT) * ETHER)
        # The suite's other tests use the same node: the recipient may get more from them, never less.
        # Held from the review until it lands, so that no other test's block moves the fees the
        # approval checks again, and no other walk stops the node's miner under it.
        with self.node.locked():
            approve_send(w, RECIPIENT, SENT)
            enter_password(w)
            wait_for("the send to land on the node", lambda: self.node.balance(RECIPIENT) >= before + sent, 60)
        nonce, _, left = self.node.seen(self.address)
        if nonce != 1 or not ETHER - sent - ETHER // 1000 < left < ETHER - sent:
            raise Failure(f"the wallet sent {nonce} transactions and holds {left} wei after sending {sent}")
        # The review ends with its result, which Escape closes; the wallet's balance drops by the
        # amount and the fee.
        w.rect("approvalSheet/resultBlock", 60)
        w.expect_text("the send's result", lambda t: t == f"Sent {SENT} ETH", 30)
        close_result(w)
        w.expect_text("the lower balance after the send",
                      lambda t: (lambda v: v is not None and self.left_low <= v <= self.left_high)(dollars(t)), 60)
        w.click_on("tab-activity")
        w.rect("activityRow", 60)
        # Its row names the amount and the recipient (a toast says "Sent 0.1 ETH" alone).
        w.expect_text("the send in the activity", lambda t: t.startswith(f"Sent {SENT} ETH to {RECIPIENT[:6]}")
                      and t.endswith(RECIPIENT[-4:]), 30)

    def send_by_keys(self):
        """Another send, by keyboard alone from Home: Tab leaves the chat box, Shift+Tab reaches Send
        and Space opens it. In its review Tab and Shift+Tab go round the review's own controls and
        never reach the page behind it, and the window's Go shortcuts keep still."""
        w = self.window
        w.x("key", "ctrl+1")
        w.expect("the Home page", "route", lambda r: r == "home")
        w.expect("the chat box has the keyboard", "focusPath", lambda p: p.endswith("composerField"))
        if press(w, "Tab").endswith("composerField"):
            raise Failure("Tab in the chat box kept the keyboard there")
        press_until(w, "shift+Tab", "walletAction_send")
        self.keyed_send(fence=True)

    def send_by_keys_from_wallets(self):
        """A third send, by keyboard alone from the Wallets page: Tab reaches the wallet's Send."""
        w = self.window
        w.x("key", "ctrl+9")
        w.expect("the Wallets page", "route", lambda r: r == "wallets")
        press_until(w, "Tab", "action-send")
        self.keyed_send(fence=False)

    def keyed_send(self, fence):
        """From the Send button that has the keyboard: Space opens the send, Tab goes to the address
        and the amount, then Review; Approve, the password and Return, and Escape closes the result."""
        w = self.window
        before = self.node.balance(RECIPIENT)
        w.x("key", "space")
        w.rect("addressInput")
        press_until(w, "Tab", "addressInput")
        w.x("type", "--delay", "10", RECIPIENT)
        press_until(w, "Tab", "amountInput")
        w.x("type", "--delay", "30", KEYED)
        # Held from the review until it lands (as in the send above).
        with self.node.locked():
            w.expect("Review can be pressed", "reviewButton.disabled", lambda v: v != "1", 30)
            press_until(w, "Tab", "reviewButton")
            w.x("key", "space")
            w.rect("approvalSheet/approveButton", 30)
            if fence:
                # The window's own commands keep still too: Ctrl+9 (Wallets) leaves the page as it is;
                # the Tab after it is handled after it.
                route = w.state().get("route")
                w.x("key", "ctrl+9")
                if "approvalCover" not in press(w, "Tab").split("/") or w.state().get("route") != route:
                    raise Failure("Ctrl+9 in the open review reached the window behind it")
                went = set()
                for key in ["Tab"] * 7 + ["shift+Tab"] * 7:
                    path = press(w, key)
                    if "approvalCover" not in path.split("/"):
                        raise Failure(f"{key} in the open review took the keyboard to the page behind it: {path}")
                    went.add(path.rsplit("/", 1)[-1])
                if not {"approveButton", "cancelButton"} <= went or w.state().get("removeDialog"):
                    raise Failure(f"the review's keyboard went through {sorted(went)}")
            w.expect("Approve can be pressed", "approvalSheet/approveButton.disabled", lambda v: v != "1", 30)
            press_until(w, "Tab", "approveButton")
            w.x("key", "space")
            sent = int(float(KEYED) * ETHER)
            enter_password(w)
            wait_for("the keyed send to land on the node", lambda: self.node.balance(RECIPIENT) >= before + sent, 60)
        w.rect("approvalSheet/resultBlock", 60)
        w.expect_text("the keyed send's result", lambda t: t == f"Sent {KEYED} ETH", 30)
        close_result(w)

    def trade(self):
        w = self.window
        w.x("key", "ctrl+4")
        w.expect("the Trade page", "route", lambda r: r == "trade")
        marks = {f"${m[1]:,.{decimals(m[1])}f}".rstrip("0").rstrip(".") for m in PERPS}
        # The terminal's market: its mark price, and its book beside it.
        mark = w.expect_text("a perp's mark price", lambda t: normalised(t) in marks, 30)
        print(f"     trade: mark {mark}", flush=True)
        self.no_unknowns("Trade")
        self.at_rest("trade")

    def spot(self):
        w = self.window
        w.click_on("segment-spot")
        for token in TOKENS:
            if token[1] in ("SOL", "JUP"):
                price = f"${token[4]:,.2f}" if token[4] >= 1 else f"${token[4]:.4f}"
                w.expect_text(f"{token[1]}'s price", lambda t, price=price: t == price, 30)
        # The buy panel's quote for what the pay field holds, from the stand-in's route.
        w.expect_text("the swap's quote", lambda t: re.fullmatch(r"[0-9]+\.[0-9]+ SOL", t) is not None, 30)
        self.no_unknowns("Spot")
        self.at_rest("spot")

    def add_funds(self):
        w = self.window
        w.click_on("addFunds")
        w.rect("fundSheet")
        # What the wallet holds elsewhere, at the stand-in price: what is left of the funded ETH.
        w.expect_text("the wallet's ETH as a source", lambda t: t == "ETH on Ethereum", 30)
        w.expect_text("its worth", lambda t: (lambda v: v is not None and self.left_low <= v <= self.left_high)(
            dollars(t)), 30)
        self.at_rest("add funds")
        w.x("key", "Escape")
        wait_for("the sheet to close", lambda: not w.state().get("fundSheet"), 20)

    def earn(self):
        w = self.window
        w.x("key", "ctrl+5")
        w.expect("the Earn page", "route", lambda r: r == "earn")
        w.rect("earnSavings")
        for pool in POOLS[:3]:
            w.expect_text(f"{pool['symbol']} on {pool['chain']}'s rate",
                          lambda t, rate=f"{pool['apy']:.2f}%": t == rate, 30)
        self.no_unknowns("Earn")
        self.at_rest("earn")

    def dapp(self):
        w = self.window
        open_page(w, self.site)
        approve_page_until_password(w, self.site)
        enter_password(w)
        signature = wait_for("the page's signature", lambda: self.site.told("signature"), 30)[0]
        signer = recovered(SIGNED_MESSAGE, signature)
        if signer.lower() != self.address.lower():
            raise Failure(f"the page's signature is by {signer}, not by the wallet {self.address}")
        # The review's result, when it shows one, closes with Escape.
        shown = wait_for("the signature's review to end", lambda: (
            "result" if w.state().get("approvalSheet/resultBlock")
            else "closed" if not w.state().get("approvalSheet/approveButton") else None), 30)
        if shown == "result":
            close_result(w)
        self.at_rest("dapp page")

    def no_unknowns(self, page):
        shown = self.window.texts()
        said = [t for t in shown if t.startswith(("Couldn't load", "Couldn't reach Hyperliquid"))
                or "didn't answer" in t]
        if said:
            raise Failure(f"{page} says {said}")


def close_result(window):
    window.x("key", "Escape")
    window.expect("the review's result closes", "approvalSheet/resultBlock", lambda v: not v)


def decimals(price):
    return 1 if price >= 10_000 else 2 if price >= 100 else 3 if price >= 10 else 5


def normalised(text):
    """A dollar text without trailing zeros of its fraction."""
    return text.rstrip("0").rstrip(".") if "." in text else text


def recovered(message, signature):
    """The address whose key made a personal signature of `message`, by the test peers' ethers."""
    script = ("import('ethers').then(({ verifyMessage }) => "
              "console.log(verifyMessage(Buffer.from(process.argv[1], 'hex'), process.argv[2])))")
    node = os.path.join(PEERS, "node_modules", ".bin", "node")
    run = subprocess.run([node, "-e", script, message.hex(), signature], cwd=PEERS,
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise Failure(f"the signature can't be checked: {run.stderr.strip()[-300:]}")
    return run.stdout.strip()


STEPS = ("new_wallet", "receive", "send", "trade", "spot", "add_funds", "earn", "dapp", "send_by_keys",
         "send_by_keys_from_wallets")


def main():
    arguments = run_arguments(__doc__, "live_money", ("Xvfb", "xdotool", "import", "compare", "openssl"),
                              "brisel-money-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments

    def finish(walk):
        print_rest_figures(walk.figures)
        if walk.markets.unknown:
            print("     not served: " + ", ".join(walk.markets.unknown[:20]), flush=True)
        busy = busy_at_rest(walk.figures)
        if busy:
            raise Failure(busy)

    def report(walk):
        if walk.markets.unknown:
            print("not served: " + ", ".join(walk.markets.unknown[:20]), file=sys.stderr)

    return run_walk(lambda: Walk(brisel, folder), STEPS, folder, keep, start=True, shot=lambda step: True,
                    finish=finish, report=report)


if __name__ == "__main__":
    sys.exit(main())
