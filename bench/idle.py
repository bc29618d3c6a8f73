#!/usr/bin/python3
"""What an idle window costs, and how soon it first draws, under Xvfb (as a desktop would run it).

Idle: brisel in a throw-away home with its test hook; once it has been left alone long enough for
everything that moves by itself to rest, the frames drawn and the processor time used over 10
seconds, on the welcome, on an empty chat beside the sidebar's wallet card, and on a chat with
messages. Target: 0 frames.

Start-up: main() to the first frame, on a new data folder (the first launch) and on the same folder
again (a later launch), beside an empty Qt Quick window started the same way.

  bench/idle.py BRISEL BENCH_STARTUP [RUNS]   (build in Release: build/app/brisel, build/bench/bench_startup)
"""
import os
import shutil
import statistics
import subprocess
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


def first_frame(program, arguments, env):
    run = subprocess.run([program, *arguments], env=env, capture_output=True, text=True, timeout=120)
    for line in run.stdout.splitlines():
        if line.startswith("first frame "):
            return float(line.split()[2])
    raise RuntimeError(f"{program} reported no first frame: {run.stderr[-400:]}")


def startup_table(brisel, peer, runs):
    folder = tempfile.mkdtemp(prefix="brisel-start-")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1320x822x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        display = ":" + pipe.readline().strip()
    try:
        first, later, empty = [], [], []
        for i in range(runs):
            home = os.path.join(folder, f"home{i}")
            os.makedirs(home)
            env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND"))}
            env.update({"DISPLAY": display, "HOME": home, "QT_QPA_PLATFORM": "xcb",
                        "XDG_DATA_HOME": home + "/data", "XDG_CONFIG_HOME": home + "/config",
                        "XDG_CACHE_HOME": home + "/cache", "BRISEL_MODEL_SOURCES": "none",
                        "BRISEL_EXIT_AFTER_FIRST_FRAME": "1"})
            first.append(first_frame(brisel, [], env))
            later.append(first_frame(brisel, [], env))
            empty.append(first_frame(peer, ["--empty-window"], env))
        print(f"\nmain() to first frame under Xvfb, {runs} runs (ms)")
        print(f"{'':<34} {'median':>8} {'min':>8} {'max':>8}")
        for name, times in [("brisel, first launch", first), ("brisel, later launch", later),
                            ("empty Qt Quick window", empty)]:
            print(f"{name:<34} {statistics.median(times):>8.1f} {min(times):>8.1f} {max(times):>8.1f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    idle_table(sys.argv[1])
    startup_table(sys.argv[1], sys.argv[2], runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
