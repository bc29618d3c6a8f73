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

The views follow the same families through the components they use: a view of a family uses only
its own folder's components and the shared folders', and a shared folder's view uses no family's;
a family's entry views (its page, its sheets) are the exception, since the window's routes and other
pages open them.
And the views reach the app's state only through their entry files (MainWindow.qml, a family's
<Name>Page.qml and every <Name>Sheet.qml): any other view declares no property of a store's type,
save the one `app` root, and takes values, list models and its own view state instead.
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
APP_SHARED = {"host", "appmodel", "workspace", "shell", "kit", "stores", "wallets", "assistant", "cards", "activity",
              "spot"}
# The page families of the app: each includes only itself and the shared folders.
APP_FAMILIES = {
    "chat", "ondevice", "cloud", "home", "earn", "trade", "swap", "funding", "dapps", "browser",
    "explore", "payments", "calendar", "files", "settings", "connectors", "automations",
    "projects",
}
# The views' folders (src/ui/qml/<folder>): the shared ones and the page families, as in the app.
# "cards": the card views of a reply, shown by the chat and by the pages that show cards. "cloud" and
# "ondevice": the private cloud's and the on-device model's prompts, menus and chips, which the chat's
# composer and thread, the sidebar and the settings show. "paykit": the payments kit's controls, form
# pieces and sheet frame, which the payments, calendar, explore, projects and files pages draw with.
# "intents": the VESK Intents swaps' timeline, status sheet and in-progress list, which the root
# window, the wallet page and the add-funds sheet show.
VIEW_SHARED = {"theme", "kit", "sheetkit", "tradekit", "shell", "approval", "chat", "cards", "cloud", "ondevice",
               "paykit", "intents"}
VIEW_FAMILIES = (APP_FAMILIES - {"chat", "cloud", "ondevice"}) | {"wallets"}

# The app's shared objects, which only entry views may hold; any type named ...Store, ...Feed or
# ...ViewModel is one too. The app root itself is the one way in that other views may take.
STATE_TYPES = {"AppModel", "ToastCenter", "CloudStatus", "MemoryStore", "PasswordPrompt", "ConsentPrompt",
               "SidebarWidth", "ModelStoreModel"}
STATE_SUFFIXES = ("Store", "Feed", "ViewModel")
ROOT_TYPE = "AppRoot"
QML_PROPERTY = re.compile(r"^\s*(?:(?:readonly|required|default)\s+)*property\s+([A-Z]\w*)\s+(\w+)")
QML_TYPE_USE = re.compile(r"(?<![\w.])([A-Z]\w*)\s*\{")
QML_STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')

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


def is_entry_view(name):
    """Whether a view file is an entry: the window, a family's page or a sheet."""
    return name == "MainWindow.qml" or name.endswith(("Page.qml", "Sheet.qml"))


def is_state_type(name):
    return name in STATE_TYPES or name.endswith(STATE_SUFFIXES)


def view_offence(using, used, component):
    """Why a view of folder `using` may not use `component` of folder `used`, or None."""
    if using == used or is_entry_view(component + ".qml"):
        return None
    if using in VIEW_FAMILIES and used in VIEW_FAMILIES:
        return f"the family {using} uses the family {used}'s component; families use only their own and the shared ones"
    if using in VIEW_SHARED and used in VIEW_FAMILIES:
        return f"the shared folder {using} uses the family {used}'s component; shared folders use no family's"
    return None


def code_of(line):
    """A QML line without its strings and its line comment."""
    return QML_STRING.sub('""', line).split("//", 1)[0]


def check_views(src):
    """The views' offences: components used across families, and state reached outside entry views."""
    problems = []
    qml = os.path.join(src, "ui", "qml")
    if not os.path.isdir(qml):
        return problems
    homes = {}  # component name -> its folder
    for folder in sorted(os.listdir(qml)):
        if os.path.isdir(os.path.join(qml, folder)):
            for name in os.listdir(os.path.join(qml, folder)):
                if name.endswith(".qml"):
                    homes.setdefault(name[:-4], folder)
    for folder in sorted(os.listdir(qml)):
        base = os.path.join(qml, folder)
        if not os.path.isdir(base) or folder not in VIEW_SHARED | VIEW_FAMILIES:
            continue
        for name in sorted(os.listdir(base)):
            if not name.endswith(".qml"):
                continue
            path = os.path.join(base, name)
            relative = f"ui/qml/{folder}/{name}"
            if os.path.getsize(path) > MAX_SOURCE_BYTES:
                problems.append(f"src/{relative}: too large to be a source file")
                continue
            roots = 0
            with open(path, encoding="utf-8", errors="replace") as source:
                in_comment = False
                for number, raw in enumerate(source, 1):
                    line = code_of(raw)
                    if in_comment:
                        if "*/" not in line:
                            continue
                        line, in_comment = line.split("*/", 1)[1], False
                    if "/*" in line:
                        head, tail = line.split("/*", 1)
                        in_comment = "*/" not in tail
                        line = head + (tail.split("*/", 1)[1] if not in_comment else "")
                    for used in QML_TYPE_USE.findall(line):
                        why = view_offence(folder, homes.get(used, folder), used)
                        if why:
                            problems.append(f"src/{relative}:{number}: {used}: {why}")
                    match = QML_PROPERTY.match(line)
                    if not match or is_entry_view(name):
                        continue
                    kind, prop = match.groups()
                    if kind == ROOT_TYPE:
                        roots += 1
                        if roots > 1:
                            problems.append(f"src/{relative}:{number}: a second property of the app root ({prop}); "
                                            "a view other than an entry takes the one `app` at most")
                    elif is_state_type(kind):
                        problems.append(f"src/{relative}:{number}: property {kind} {prop}: only entry views "
                                        "(MainWindow, <Name>Page, <Name>Sheet) hold the app's state; "
                                        "take values, list models and intents instead")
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
    return problems + check_views(src)


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} SRC_DIR", file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) or view(s) against the layering")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
