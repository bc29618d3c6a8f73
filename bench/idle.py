#!/usr/bin/python3
"""What an idle window costs under Xvfb (as a desktop would run it).

Idle: brisel in a throw-away home with its test hook; once it has been left alone long enough for
everything that moves by itself to rest, the frames drawn and the processor time used over 10
seconds, on the welcome, on an empty chat beside the sidebar's wallet card, and on a chat with
messages. Target: 0 frames.

The time to the first frame on an X display is bench_startup's (bench/startup.cpp).

  bench/idle.py BRISEL   (build in Release: build/app/brisel)
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "live"))
import live_window  # noqa: E402  (the live test's window driver)

REST_SECONDS = 9.0  # past the window's rest after input (8 s)
IDLE_SECONDS = 10.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle(live, name):
    time.sleep(REST_SECONDS)
    frames0, cpu0 = int(live.state()["frames"]), cpu_seconds(live.app.pid)
    time.sleep(IDLE_SECONDS)
    frames1, cpu1 = int(live.state()["frames"]), cpu_seconds(live.app.pid)
    print(f"{name:<34} {frames1 - frames0:>8} {1000 * (cpu1 - cpu0):>10.0f}", flush=True)


def idle_table(brisel):
    folder = tempfile.mkdtemp(prefix="brisel-idle-")
    live = None
    try:
        print(f"idle window over {IDLE_SECONDS:.0f} s, after {REST_SECONDS:.0f} s alone")
        print(f"{'':<34} {'frames':>8} {'cpu ms':>10}")
        live = live_window.Live(brisel, folder)
        idle(live, "welcome")
        live.x("type", "--delay", "40", "Ada")
        live.x("key", "Return")
        live.expect("the chat", "focus", lambda f: f.startswith("composerField"))
        idle(live, "empty chat, sidebar wallet card")
        for text in ["say 400", "say 2000", "hello"]:
            live.x("type", "--delay", "10", text)
            live.x("key", "Return")
            live.expect("the reply", "busy", lambda b: b == "0")
        idle(live, "chat with messages")
    finally:
        if live:
            live.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    idle_table(sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
