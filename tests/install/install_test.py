#!/usr/bin/python3
"""The program as the desktop meets it once installed: `cmake --install` into a temporary root
(DESTDIR) puts the program, its desktop entry, icons and metainfo under /usr; the desktop entry and
the metainfo pass the desktop's own validators and name each other and the icon; the installed
program names no folder of the source or build tree; started from the temporary root with a
throw-away home, outside both trees, it opens offscreen on the user's chats and quits on SIGTERM with
them saved. Asked for its version or its usage, or given an option it doesn't take, it answers
without a window and without touching the data folder; a data folder it can't make is a sentence
naming the folder and the reason, and exit status 1.

  install_test.py BUILD_DIR SOURCE_DIR
"""
import configparser
import fcntl
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

APP_ID = "app.brisel.Brisel"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def run(arguments, **options):
    done = subprocess.run(arguments, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise Failure(f"{' '.join(arguments)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG picture")
    return struct.unpack(">II", head[16:24])


def install(build, root):
    # Stripped as the package strips it: a build with debug info names its own tree in the debug
    # sections, which no user's copy carries.
    run(["cmake", "--install", build, "--prefix", "/usr", "--strip"], env={**os.environ, "DESTDIR": root})
    usr = os.path.join(root, "usr")
    files = sorted(os.path.relpath(os.path.join(d, f), usr) for d, _, fs in os.walk(usr) for f in fs)
    expected = sorted(["bin/brisel", f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
                       f"share/icons/hicolor/scalable/apps/{APP_ID}.svg", "share/doc/brisel/copyright",
                       "share/doc/brisel/changelog.gz", "share/man/man1/brisel.1.gz"] +
                      [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES])
    check(files == expected, f"the install holds {files}, not {expected}")
    return usr


def check_desktop_files(usr):
    entry = os.path.join(usr, "share/applications", f"{APP_ID}.desktop")
    metainfo = os.path.join(usr, "share/metainfo", f"{APP_ID}.metainfo.xml")
    run(["desktop-file-validate", entry])
    run(["appstreamcli", "validate", "--no-net", "--explain", metainfo])

    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(entry, encoding="utf-8")
    desktop = parser["Desktop Entry"]
    check(desktop["Exec"].split()[0] == "brisel", f"the entry starts {desktop['Exec']}, not the installed program")
    check(os.access(os.path.join(usr, "bin", "brisel"), os.X_OK), "the installed program can't be run")
    check(desktop["Icon"] == APP_ID, f"the entry's icon is {desktop['Icon']}")

    component = ElementTree.parse(metainfo).getroot()
    check(component.findtext("id") == APP_ID, "the metainfo's id is not the application id")
    check(component.findtext("launchable") == f"{APP_ID}.desktop", "the metainfo launches another entry")
    paragraphs = [p.text.strip() for p in component.iterfind("description/p") if p.text]
    check(paragraphs and all(paragraphs), "the metainfo has no description")
    captions = [s.findtext("caption") for s in component.iter("screenshot")]
    check(captions and all(captions), f"every screenshot has a caption: {captions}")

    for n in ICON_SIZES:
        size = png_size(os.path.join(usr, f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"))
        check(size == (n, n), f"the {n} px icon is {size[0]}x{size[1]}")
    svg = ElementTree.parse(os.path.join(usr, f"share/icons/hicolor/scalable/apps/{APP_ID}.svg")).getroot()
    check(svg.tag.endswith("svg") and svg.get("viewBox"), "the scalable icon is not an SVG picture")


def check_no_tree_paths(usr, trees):
    with open(os.path.join(usr, "bin", "brisel"), "rb") as f:
        program = f.read()
    for tree in trees:
        check(os.fsencode(os.path.realpath(tree)) not in program,
              f"the installed program names {tree}, which a user's computer doesn't have")


def seed_home(home, fixture):
    """A user's home with the fixture's chats, projects and automations, past the welcome; its data folder."""
    data = os.path.join(home, ".local/share/Brisel")
    config = os.path.join(home, ".config/Brisel")
    os.makedirs(data)
    os.makedirs(config)
    shutil.copy(fixture, os.path.join(data, "chats.json"))
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"brisel.userName": "Ada", "brisel.dataVersion": 2, "brisel.model.autoStarted": True}, f)
    return data


def start_and_quit(usr, scratch, fixture):
    """The installed program, started from its own root in a home of its own, opens on the user's
    chats and quits on SIGTERM with them saved."""
    home = os.path.join(scratch, "home")
    data = seed_home(home, fixture)
    with open(fixture) as f:
        seeded = [c for c in json.load(f)["conversations"] if c["messages"]]
    hook = os.path.join(scratch, "hook")
    runtime = os.path.join(scratch, "run")
    os.makedirs(runtime, mode=0o700)
    environment = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "QT_", "BRISEL_"))}
    environment.update({"HOME": home, "XDG_RUNTIME_DIR": runtime, "BRISEL_TEST_HOOK": hook,
                        "BRISEL_PASSWORD_COST": os.environ.get("BRISEL_PASSWORD_COST", "")})
    environment = {k: v for k, v in environment.items() if v}
    with open(os.path.join(scratch, "brisel.log"), "w") as log:
        app = subprocess.Popen([os.path.join(usr, "bin", "brisel"), "--offscreen"], cwd=scratch, env=environment,
                               stdout=log, stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + 60
            state = {}
            while time.monotonic() < deadline and app.poll() is None:
                try:
                    with open(hook) as f:
                        state = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
                except FileNotFoundError:
                    pass
                if state.get("user") == "Ada" and int(state.get("frames", "0")) > 0:
                    break
                time.sleep(0.1)
            check(app.poll() is None, f"the installed program ended by itself ({app.returncode})")
            check(state.get("user") == "Ada", f"the installed program never showed its window: {state}")
            app.send_signal(signal.SIGTERM)
            status = app.wait(timeout=10)
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()
    check(status == 0, f"SIGTERM ended the installed program with {status}")
    with open(os.path.join(data, "chats.json")) as f:
        saved = json.load(f)["conversations"]
    for conversation in seeded:
        kept = next((c for c in saved if c["id"] == conversation["id"]), None)
        check(kept is not None, f"the chat {conversation['title']!r} is gone after the quit")
        check([m["text"] for m in kept["messages"]] == [m["text"] for m in conversation["messages"]],
              f"the chat {conversation['title']!r} lost messages")


def project_version(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        for line in f:
            if line.startswith("project(Brisel VERSION "):
                return line.split()[2]
    raise Failure("CMakeLists.txt names no version")


def plain_environment(home):
    """A user's environment without a display: a start that opened the window would fail on it."""
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith(("XDG_", "QT_", "BRISEL_")) and key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment["HOME"] = home
    return environment


def check_answers(usr, scratch, version):
    """--version, --help and a refused option answer at once: no window, no data folder."""
    program = os.path.join(usr, "bin", "brisel")
    home = os.path.join(scratch, "answers")
    os.makedirs(home)
    environment = plain_environment(home)
    environment["BRISEL_TEST_HOOK"] = os.path.join(home, "hook")
    cases = [(["--version"], 0, f"brisel {version}\n", ""),
             (["--help"], 0, "Usage: brisel [--offscreen] [--open-automation HEX-NAME]\n", ""),
             (["--offscreen", "--frobnicate"], 2, "", "brisel: unknown option --frobnicate.\n\nUsage: brisel "),
             (["--open-automation"], 2, "", "brisel: --open-automation takes an automation's name in hex.\n")]
    for arguments, status, out, err in cases:
        done = subprocess.run([program] + arguments, capture_output=True, text=True, cwd=home, env=environment,
                              timeout=30)
        what = f"brisel {' '.join(arguments)}"
        check(done.returncode == status, f"{what} ended with {done.returncode}, not {status}: {done.stderr}")
        check(done.stdout.startswith(out) and (out or not done.stdout), f"{what} printed {done.stdout!r}")
        check(done.stderr.startswith(err) and (err or not done.stderr), f"{what} said {done.stderr!r}")
        if arguments == ["--help"]:
            for option in ("--offscreen", "--open-automation HEX-NAME", "--automation-reminder HEX-NAME HH:MM",
                           "--version"):
                check(option in done.stdout, f"the usage leaves out {option}")
    check(not os.path.exists(os.path.join(home, "hook")), "a window opened for an answer")
    check(not os.path.exists(os.path.join(home, ".local")), "an answer touched the data folder")


def check_unusable_data_folder(usr, scratch):
    """A data folder that can't be made: the sentence names it and the reason, exit status 1 (not an
    abort). Below a file for every user; in a system folder only for one who isn't root."""
    program = os.path.join(usr, "bin", "brisel")
    blocker = os.path.join(scratch, "a-file")
    with open(blocker, "w"):
        pass
    cases = [(blocker, "Not a directory")]
    if os.geteuid() != 0:
        cases.append(("/usr/share", "Permission denied"))
    for data_home, reason in cases:
        environment = plain_environment(os.path.join(scratch, "home"))
        environment["XDG_DATA_HOME"] = data_home
        done = subprocess.run([program, "--offscreen"], capture_output=True, text=True, cwd=scratch,
                              env=environment, timeout=60)
        sentence = f"brisel: Brisel can't create its data folder {data_home}/Brisel: {reason}.\n"
        check(done.returncode == 1, f"a data folder in {data_home} ended brisel with {done.returncode}: {done.stderr}")
        check(sentence in done.stderr, f"a data folder in {data_home} said {done.stderr!r}, not {sentence!r}")


def check_second_start(usr, scratch, fixture):
    """Started again while it runs, in a real window on a display of its own: the running window,
    which another window had taken the focus from, is active again, on the automation asked for
    when one is; the second start exits 0 and says nothing."""
    import livekit
    program = os.path.join(usr, "bin", "brisel")
    folder = os.path.join(scratch, "second-start")
    seed_home(os.path.join(folder, "home"), fixture)
    display = livekit.Display()
    window = thief = None
    try:
        window = livekit.Window(program, folder, display.name)
        window.ready()
        # Another program's window, which takes the focus whenever it is given it.
        thief = subprocess.Popen(["xmessage", "-title", "brisel-other-window", "Another program"], env=window.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def other_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^brisel-other-window$"],
                                   env=window.env, capture_output=True, text=True).stdout.split()
            return found[0] if found else None
        other = livekit.wait_for("the other program's window", other_window)
        cases = [([], "the window", lambda state: True),
                 (["--open-automation", "Weekly review".encode().hex()], "the window on the automation",
                  lambda state: state.get("automationOpen") == "existing:Weekly review")]
        for arguments, what, shown in cases:
            window.x("windowfocus", "--sync", other)
            window.expect("the other window has the focus", "active", lambda active: active == "0")
            done = subprocess.run([program] + arguments, env=window.env, capture_output=True, text=True, timeout=60)
            check(done.returncode == 0, f"a second start for {what} ended with {done.returncode}: {done.stderr}")
            check(not done.stdout and not done.stderr, f"a second start for {what} said {done.stdout}{done.stderr!r}")
            window.expect(f"{what} is active again", "active", lambda active: active == "1")
            focused = subprocess.run(["xdotool", "getwindowfocus"], env=window.env, capture_output=True,
                                     text=True).stdout.strip()
            check(focused == window.window, f"the focus is on window {focused}, not Brisel's {window.window}")
            livekit.wait_for(what, lambda: shown(window.state()))
        window.alive()
        livekit.stop(window.app)
        check(window.app.returncode == 0, f"SIGTERM ended the first Brisel with {window.app.returncode}")
    except livekit.Failure as failure:
        raise Failure(str(failure))
    finally:
        if thief:
            livekit.stop(thief)
        if window:
            window.close()
        display.close()


def check_calendar_without_service(usr, scratch, fixture):
    """Where the desktop's calendar service can't be reached (here without a session bus, as the
    window knows it when the service isn't installed), the Calendar page (Ctrl+8) says what is
    missing, in a real window."""
    import livekit
    folder = os.path.join(scratch, "no-calendar")
    seed_home(os.path.join(folder, "home"), fixture)
    display = livekit.Display()
    window = None
    try:
        window = livekit.Window(os.path.join(usr, "bin", "brisel"), folder, display.name,
                                extra={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/brisel-no-bus"})
        window.ready()
        window.x("key", "ctrl+8")
        window.expect("the Calendar page", "route", lambda route: route == "calendar")
        window.expect_text("the missing calendar service", lambda t: t == "No desktop calendar on this computer")
        window.expect_text("what to install", lambda t: "Install evolution-data-server" in t)
    except livekit.Failure as failure:
        raise Failure(str(failure))
    finally:
        if window:
            window.close()
        display.close()


def check_unreachable_owner(usr, scratch):
    """A data folder that a process holds without answering on the bus: a start waits a moment for it,
    then says that Brisel is already running and ends with 1, having written nothing."""
    home = os.path.join(scratch, "held")
    data = os.path.join(home, ".local/share/Brisel")
    os.makedirs(data, mode=0o700)
    with open(os.path.join(data, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        environment = plain_environment(home)
        done = subprocess.run([os.path.join(usr, "bin", "brisel"), "--offscreen"], capture_output=True, text=True,
                              cwd=home, env=environment, timeout=60)
    check(done.returncode == 1, f"a start on a held folder ended with {done.returncode}: {done.stderr}")
    check(done.stderr.endswith("brisel: Brisel is already running with this data folder.\n"),
          f"a start on a held folder said {done.stderr!r}")
    check(os.listdir(data) == [".lock"], f"a start on a held folder wrote {os.listdir(data)}")


def main():
    build, source = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="brisel-install-")
    try:
        usr = install(build, os.path.join(scratch, "root"))
        check_desktop_files(usr)
        check_no_tree_paths(usr, [build, source])
        check_answers(usr, scratch, project_version(source))
        check_unusable_data_folder(usr, scratch)
        start_and_quit(usr, scratch, os.path.join(source, "tests/app/data/current.json"))
        check_unreachable_owner(usr, scratch)
        sys.path.insert(0, os.path.join(source, "tests", "live"))
        check_second_start(usr, scratch, os.path.join(source, "tests/app/data/current.json"))
        check_calendar_without_service(usr, scratch, os.path.join(source, "tests/app/data/current.json"))
    except Failure as failure:
        log = os.path.join(scratch, "brisel.log")
        if os.path.exists(log):
            with open(log) as f:
                sys.stderr.write(f.read()[-4000:])
        print(f"FAIL: {failure}")
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("the installed program, its entry, icons and metainfo are in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
