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
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from livekit import (run_arguments, Failure, Window, busy_at_rest, differing_pixels, print_rest_figures, rest_figures,  # noqa: E402
                     start_xvfb, stop, values_of, wait_for, HEIGHT, WIDTH)

ROUTES = ["home", "projects", "automations", "trade", "earn", "payments", "explore", "calendar", "wallets"]


class Live(Window):
    """One start of brisel on a display of its own, which ends with it."""

    def __init__(self, brisel, folder):
        os.makedirs(os.path.join(folder, "home"))
        self.xvfb, self.display = start_xvfb()
        try:
            super().__init__(brisel, folder, self.display)
        except BaseException:
            stop(self.xvfb)
            raise
        self.ready()

    def chats(self):
        path = os.path.join(self.home, ".local/share/Brisel/chats.json")
        try:
            with open(path) as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def close(self):
        for process in (self.app, self.xvfb):
            stop(process)
        self.log.close()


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


def pixel(path, x, y):
    run = subprocess.run(["convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                          f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:"], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in run.stdout.split(","))


def check_welcome(live):
    # The welcome never puts the keyboard into its field itself (the window is up and active by
    # now): what is typed first lands nowhere.
    if live.state().get("focus", "").startswith("nameField"):
        raise Failure("the welcome put the keyboard into its name field by itself")
    # Xvfb's OpenGL is Mesa's software rasterizer: Qt Quick's own software renderer draws the window.
    live.expect("the software renderer", "graphics", lambda g: g == "software")
    # The film is cut to its panel's rounded corners: the page's white shows at each corner's tip,
    # the film a little further in.
    x, y, w, h = live.rect("film")
    def film_playing():
        shot = live.shot("welcome")
        return shot if spread(shot, x + 40, y + 40, w - 80, h - 80) > 0.02 else None
    shot = wait_for("the film to play", film_playing, 60)
    for cx, cy, dx, dy in [(x, y, 1, 1), (x + w - 1, y, -1, 1), (x, y + h - 1, 1, -1), (x + w - 1, y + h - 1, -1, -1)]:
        tip, inside = pixel(shot, cx + dx, cy + dy), pixel(shot, cx + 30 * dx, cy + 30 * dy)
        # The film's own colours vary from frame to frame (a bright band crosses it), so "inside" is
        # only asked to be film, not the page's white.
        if min(tip) < 240 or min(inside) > 200:
            raise Failure(f"the film's corner at {cx},{cy} is not rounded (tip {tip}, inside {inside})")
    live.x("type", "--delay", "40", "Bo")
    live.x("key", "Return")
    # Tab gives the field the keyboard; the name typed there is taken.
    live.x("key", "Tab")
    live.expect("the welcome's field has the keyboard after Tab", "focus", lambda f: f.startswith("nameField"))
    if live.state().get("user"):
        raise Failure("a name typed before the field had the keyboard was taken")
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
    # may change on their own. Its plain list covers the messages' text there: how many pixels that
    # changes follows how much ink the text had (about a fifth of the middle), ten times and more
    # what a closed dialog may leave.
    middle = (WIDTH // 2 - 200, HEIGHT // 2 - 120, 400, 240)
    wait_for("the file dialog", lambda: differing_pixels(before, live.shot("dialog"), middle, "10%") > 5000 or None, 20)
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


def check_idle_cpu(live):
    """Each page of the Go menu, left alone, draws nothing and costs (almost) no CPU."""
    figures = {}
    for digit, route in enumerate(ROUTES, start=1):
        live.x("key", f"ctrl+{digit}")
        live.expect(f"Ctrl+{digit} opens {route}", "route", lambda r: r == route, 10)
        figures[route] = rest_figures(live)
    print_rest_figures(figures)
    busy = busy_at_rest(figures)
    if busy:
        raise Failure(busy)
    live.x("key", "ctrl+1")
    live.expect("home again", "route", lambda r: r == "home")


def main():
    arguments = run_arguments(__doc__, "live_window", ("Xvfb", "xdotool", "import", "compare", "convert"),
                              "brisel-live-")
    if isinstance(arguments, int):
        return arguments
    brisel, folder, keep = arguments
    live = None
    try:
        live = Live(brisel, folder)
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
