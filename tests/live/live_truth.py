#!/usr/bin/python3
"""What the window says when the services behind it are broken or pointed wrong: the real brisel
under Xvfb with a throw-away home, driven by xdotool, against the market stand-ins
(market_standins.py) answering a proxy's error page in place of JSON on every service but the
spot token list (so that a swap quote is asked, and answered with that page), and with the user's
own Ethereum node written in a form that is refused. An endpoint the user adds to the settings file
while brisel runs is still in the file after brisel's next settings write. A new wallet's page names
the refused setting where Ethereum's failure shows; Trade, Spot, Earn, Explore and Home say the
program's sentences, never a library's text; Ctrl+Q ends it all.
The app reports its state and the texts on screen through its test hook; every wait is on a
condition, bounded.

  live_truth.py BRISEL [--keep DIR]
"""
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (run_arguments, run_walk, Display, Failure, Window, choose_password_and_finish,  # noqa: E402
                     open_password_prompt, wait_for)
from market_standins import MarketStandIns, SERVICES  # noqa: E402

# The services answered with a page that is not JSON: all but the spot token list and its prices.
GARBLED = tuple(s for s in SERVICES if s != "/jupiter") + ("/jupiter/swap",)
# The user's own node for Ethereum, without its scheme: a value Brisel refuses.
REFUSED = {"brisel.rpc.ethereum": "localhost:8545"}
REFUSAL = ("The setting brisel.rpc.ethereum isn't an http or https address. Correct it in the settings "
           "file and start Brisel again.")
# An endpoint the user adds while brisel runs.
ADDED = ("brisel.rpc.polygon", "http://127.0.0.1:4545")
# Words of a library that a window must never show (a JSON reader's, the standard library's, libcurl's).
LIBRARY = re.compile(r"json\.exception|parse_error|parse error|type_error|out_of_range|syntax error|"
                     r"\[json|basic_string|std::|curl|could not resolve|couldn't connect to server|"
                     r"timeout was reached", re.IGNORECASE)


class Walk:
    def __init__(self, brisel, folder):
        self.brisel = brisel
        self.folder = folder
        self.markets = MarketStandIns(garbage=GARBLED)
        self.display = self.window = None

    def start(self):
        self.display = Display()
        served = self.markets.settings()
        served.update(REFUSED)
        self.window = Window(self.brisel, self.folder, self.display.name, served=served)
        self.window.ready()

    def close(self):
        for part in (self.window, self.display, self.markets):
            if part:
                part.close()

    @property
    def settings_file(self):
        return os.path.join(self.window.home, ".config/Brisel/defaults.json")

    def settings(self):
        with open(self.settings_file) as f:
            return json.load(f)

    def no_library_text(self, page):
        said = [t for t in self.window.texts() if LIBRARY.search(t)]
        if said:
            raise Failure(f"{page} shows a library's text: {said}")

    # ---- the steps ----

    def edit_while_running(self):
        """The user adds an endpoint to the file while brisel runs, then types their name on the
        welcome: brisel's write of the name keeps the endpoint."""
        w = self.window
        w.click_on("nameField")
        w.expect("the welcome's field has the keyboard", "focus", lambda f: f.startswith("nameField"), 30)
        edited = self.settings()
        edited[ADDED[0]] = ADDED[1]
        with open(self.settings_file + ".tmp", "w") as f:
            json.dump(edited, f, indent=2)
        os.replace(self.settings_file + ".tmp", self.settings_file)
        w.x("type", "--delay", "30", "Ada")
        w.x("key", "Return")
        w.expect("the name is taken", "user", lambda u: u == "Ada")
        after = wait_for("the name in the settings file",
                         lambda: (lambda s: s if s.get("brisel.userName") == "Ada" else None)(self.settings()), 20)
        if after.get(ADDED[0]) != ADDED[1]:
            raise Failure(f"the endpoint added while brisel ran is gone after its next write: {ADDED[0]} is "
                          f"{after.get(ADDED[0])!r}")
        if after.get("brisel.rpc.ethereum") != REFUSED["brisel.rpc.ethereum"]:
            raise Failure("the refused value was written over")

    def new_wallet(self):
        """A new wallet: where Ethereum's failure shows, the window names the refused setting."""
        w = self.window
        open_password_prompt(w)
        choose_password_and_finish(w)
        w.expect_text("the refused setting's sentence", lambda t: t == REFUSAL, 60)
        self.no_library_text("the wallet's page")
        # The edit made while brisel ran is still there after the wallet's own writes.
        if self.settings().get(ADDED[0]) != ADDED[1]:
            raise Failure(f"{ADDED[0]} is gone after the wallet was made")

    def trade(self):
        w = self.window
        w.x("key", "ctrl+4")
        w.expect("the Trade page", "route", lambda r: r == "trade")
        w.expect_text("the perps feed's failure", lambda t: t == "Couldn't reach Hyperliquid", 60)
        self.no_library_text("Trade")

    def spot(self):
        w = self.window
        w.click_on("segment-spot")
        # The token list answers; the quote for what the pay field holds is a proxy's page.
        w.expect_text("the quote's failure", lambda t: t == "The server's answer couldn't be read.", 60)
        self.no_library_text("Spot")

    def earn(self):
        w = self.window
        w.x("key", "ctrl+5")
        w.expect("the Earn page", "route", lambda r: r == "earn")
        w.expect_text("the savings' failure", lambda t: t == "Couldn't load rates", 60)
        self.no_library_text("Earn")

    def explore(self):
        w = self.window
        w.x("key", "ctrl+7")
        w.expect("the Explore page", "route", lambda r: r == "explore")
        time.sleep(2)  # its reads come back, or fail
        self.no_library_text("Explore")

    def home(self):
        w = self.window
        w.x("key", "ctrl+1")
        w.expect("Home", "route", lambda r: r == "home")
        time.sleep(2)
        self.no_library_text("Home")

    def quit(self):
        w = self.window
        w.x("key", "ctrl+q")
        w.ended_within("Ctrl+Q", 20)
        if self.settings().get(ADDED[0]) != ADDED[1]:
            raise Failure(f"{ADDED[0]} is gone after brisel quit")


STEPS = ("edit_while_running", "new_wallet", "trade", "spot", "earn", "explore", "home", "quit")


def main():
    arguments = run_arguments(__doc__, "live_truth", ("Xvfb", "xdotool", "import"), "brisel-truth-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments
    return run_walk(lambda: Walk(brisel, folder), STEPS, folder, keep, start=True,
                    shot=lambda step: step != "quit")


if __name__ == "__main__":
    sys.exit(main())
