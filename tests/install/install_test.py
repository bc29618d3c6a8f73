#!/usr/bin/python3
"""The program as the desktop meets it once installed: `cmake --install` into a temporary root
(DESTDIR) puts the program, its desktop entry, icons and metainfo under /usr; the desktop entry and
the metainfo pass the desktop's own validators and name each other and the icon; the installed
program names no folder of the source or build tree; started from the temporary root with a
throw-away home, outside both trees, it opens offscreen on the user's chats and quits on SIGTERM with
them saved.

  install_test.py BUILD_DIR SOURCE_DIR
"""
import configparser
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


def start_and_quit(usr, scratch, fixture):
    """The installed program, started from its own root in a home of its own, opens on the user's
    chats and quits on SIGTERM with them saved."""
    home = os.path.join(scratch, "home")
    data = os.path.join(home, ".local/share/Brisel")
    config = os.path.join(home, ".config/Brisel")
    os.makedirs(data)
    os.makedirs(config)
    shutil.copy(fixture, os.path.join(data, "chats.json"))
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"brisel.userName": "Ada", "brisel.dataVersion": 2, "brisel.model.autoStarted": True}, f)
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


def main():
    build, source = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="brisel-install-")
    try:
        usr = install(build, os.path.join(scratch, "root"))
        check_desktop_files(usr)
        check_no_tree_paths(usr, [build, source])
        start_and_quit(usr, scratch, os.path.join(source, "tests/app/data/current.json"))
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
