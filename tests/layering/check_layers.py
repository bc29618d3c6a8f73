#!/usr/bin/python3
"""Checks that every module under src/ includes only its own layer and the layers below it.

Dependencies point one way: platform <- core <- model, cloud, wallet <- services <- app <- ui, and
platform <- runtime (src/model/runtime) <- model. The runtime stands on the platform alone; core
knows nothing of model, cloud or wallet; model, cloud and wallet do not include each other.

Usage: check_layers.py SRC_DIR. Prints one line per offending include and exits 1 when there is
any; a folder under src/ that is not in the table below is an offence too, so that a new module
gets its place in the layering when it is added.

Inside the app (src/app) and its views (src/ui/qml) each folder is a family. The shared folders
may be included by every folder of the app; a page family includes only itself and the shared
folders, never another family, and a shared folder includes no page family. The files at the top
of src/app (the app root, which composes everything) include any folder. A folder of the app or of
the views that is in neither table below is an offence too, so a new family is given its place.
"""

import os
import re
import sys

# Each module, with the modules its sources may include (its own included).
ALLOWED = {
    "platform": {"platform"},
    "runtime": {"platform", "runtime"},
    "core": {"platform", "core"},
    "model": {"platform", "core", "runtime", "model"},
    "cloud": {"platform", "core", "cloud"},
    "wallet": {"platform", "core", "wallet"},
    "services": {"platform", "core", "runtime", "model", "cloud", "wallet", "services"},
    "app": {"platform", "core", "runtime", "model", "cloud", "wallet", "services", "app"},
    "ui": {"platform", "core", "runtime", "model", "cloud", "wallet", "services", "app", "ui"},
}

# The app's shared folders, which any folder of the app may include.
APP_SHARED = {"host", "appmodel", "workspace", "shell", "kit", "stores", "wallets", "assistant", "activity"}
# The page families of the app: each includes only itself and the shared folders.
APP_FAMILIES = {
    "chat", "ondevice", "cloud", "home", "earn", "trade", "swap", "funding", "dapps", "browser",
    "explore", "payments", "calendar", "files", "settings", "connectors",
}
# The views' folders (src/ui/qml/<folder>): the shared ones and the page families, as in the app.
# "cards": the card views of a reply, shown by the chat and by the pages that show cards.
VIEW_SHARED = {"theme", "kit", "sheetkit", "tradekit", "shell", "approval", "chat", "cards"}
VIEW_FAMILIES = (APP_FAMILIES - {"chat"}) | {"wallets"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Sources are small; anything bigger than this is not one of ours and is refused, not read.
MAX_SOURCE_BYTES = 4 * 1024 * 1024


def module_of(relative):
    """The module of a path relative to src/ ("model/runtime/..." is the runtime), or None."""
    parts = relative.replace(os.sep, "/").split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "model" and parts[1] == "runtime" and len(parts) > 2:
        return "runtime"
    return parts[0]


def included_path(src, including_dir, include):
    """The path relative to src/ that an include of ours names (see included_module)."""
    first = include.split("/", 1)[0]
    if first in ALLOWED and "/" in include:
        rooted = os.path.normpath(include)
        if not rooted.startswith(".."):
            return rooted
    return os.path.relpath(os.path.normpath(os.path.join(including_dir, include)), src)


def included_module(src, including_dir, include):
    """The module an include names: rooted at src/ ("core/x.h"), or relative to the including
    file's folder when it names a file there ("../core/x.h"). None for headers from outside."""
    first = include.split("/", 1)[0]
    if first in ALLOWED and "/" in include:
        rooted = os.path.normpath(include)
        if not rooted.startswith(".."):
            return module_of(rooted)
    local = os.path.normpath(os.path.join(including_dir, include))
    relative = os.path.relpath(local, src)
    if not relative.startswith("..") and os.path.isfile(local):
        return module_of(relative)
    return None


def app_folder(relative):
    """The folder of the app that a path relative to src/ lies in ("app/chat/X.h" is "chat"); "" for a
    file at the top of src/app; None outside the app."""
    parts = relative.replace(os.sep, "/").split("/")
    if parts[0] != "app" or len(parts) < 2:
        return None
    return parts[1] if len(parts) > 2 else ""


def app_offence(including, included):
    """Why an include from app folder `including` of app folder `included` is against the families, or
    None. Unknown folders are reported on their own."""
    if including == "" or including == included:
        return None
    if included == "":
        return "only the app root composes the app: no folder of the app includes a file at its top"
    if including not in APP_SHARED | APP_FAMILIES or included not in APP_SHARED | APP_FAMILIES:
        return None
    if including in APP_FAMILIES and included in APP_FAMILIES:
        return f"the family {including} includes the family {included}; families include only themselves and the shared folders"
    if including in APP_SHARED and included in APP_FAMILIES:
        return f"the shared folder {including} includes the family {included}; shared folders include no family"
    return None


def unplaced_folders(src):
    """The folders of the app and of the views that have no place in the family tables."""
    problems = []
    table = os.path.basename(__file__)
    for base, known in (("app", APP_SHARED | APP_FAMILIES), (os.path.join("ui", "qml"), VIEW_SHARED | VIEW_FAMILIES)):
        folder = os.path.join(src, base)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if os.path.isdir(os.path.join(folder, name)) and name not in known:
                where = f"src/{base.replace(os.sep, '/')}/{name}"
                problems.append(f"{where}: a folder that is not in the family tables of {table}")
    return problems


def check(src):
    """Every offence under `src`, as "path:line: sentence" texts, in path order."""
    problems = []
    src = os.path.abspath(src)
    for top in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, top)) and top not in ALLOWED:
            problems.append(f"src/{top}: a module that is not in the layer table of {os.path.basename(__file__)}")
    problems += unplaced_folders(src)
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src)
            module = module_of(relative)
            if module not in ALLOWED:
                continue  # reported above, or a file at the top of src/
            if os.path.getsize(path) > MAX_SOURCE_BYTES:
                problems.append(f"src/{relative}: too large to be a source file")
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = included_module(src, folder, match.group(1))
                    if target is not None and target not in ALLOWED[module]:
                        may = ", ".join(sorted(ALLOWED[module]))
                        problems.append(f"src/{relative}:{number}: {module} includes \"{match.group(1)}\" "
                                        f"of {target}; {module} may include only {may}")
                    elif target == "app" and module == "app":
                        why = app_offence(app_folder(relative), app_folder(included_path(src, folder, match.group(1))))
                        if why:
                            problems.append(f"src/{relative}:{number}: \"{match.group(1)}\": {why}")
    return problems


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} SRC_DIR", file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layering")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
