#!/usr/bin/python3
"""The layering check against small source trees: each rule caught, each allowed include let through."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

MODULES = ["platform", "core", "model/runtime", "model/store", "cloud", "wallet", "app",
           "app/chat", "app/ondevice", "app/kit", "app/shell", "app/appmodel"]

# (including file, include, offends)
CASES = [
    ("core/text/A.h", "platform/Log.h", False),
    ("core/text/A.h", "core/json/B.h", False),
    ("core/tools/A.cpp", "model/store/B.h", True),
    ("core/tools/A.cpp", "cloud/B.h", True),
    ("core/tools/A.cpp", "wallet/B.h", True),
    ("core/tools/A.cpp", "model/runtime/B.h", True),
    ("platform/A.cpp", "core/B.h", True),
    ("platform/crypto/A.cpp", "platform/B.h", False),
    ("model/runtime/A.cpp", "platform/B.h", False),
    ("model/runtime/A.cpp", "model/runtime/B.h", False),
    ("model/runtime/A.cpp", "core/B.h", True),
    ("model/runtime/A.cpp", "model/store/B.h", True),
    ("model/store/A.cpp", "model/runtime/B.h", False),
    ("model/store/A.cpp", "core/B.h", False),
    ("model/store/A.cpp", "cloud/B.h", True),
    ("model/store/A.cpp", "wallet/B.h", True),
    ("cloud/A.cpp", "core/B.h", False),
    ("cloud/A.cpp", "model/store/B.h", True),
    ("cloud/A.cpp", "model/runtime/B.h", True),
    ("cloud/A.cpp", "wallet/B.h", True),
    ("wallet/keys/A.cpp", "cloud/B.h", True),
    ("wallet/keys/A.cpp", "model/store/B.h", True),
    ("wallet/keys/A.cpp", "app/B.h", True),
    ("app/A.cpp", "wallet/B.h", False),
    ("app/A.cpp", "model/runtime/B.h", False),
    # The app's families: each includes itself and the shared folders; the app root includes any.
    ("app/chat/A.cpp", "app/chat/B.h", False),
    ("app/chat/A.cpp", "app/kit/B.h", False),
    ("app/chat/A.cpp", "app/appmodel/B.h", False),
    ("app/chat/A.cpp", "app/ondevice/B.h", True),
    ("app/chat/A.cpp", "../ondevice/B.h", True),
    ("app/ondevice/A.h", "app/chat/B.h", True),
    ("app/shell/A.cpp", "app/kit/B.h", False),
    ("app/shell/A.cpp", "app/chat/B.h", True),
    ("app/kit/A.cpp", "app/B.h", True),
    ("app/A.cpp", "app/chat/B.h", False),
    ("app/A.cpp", "app/shell/B.h", False),
    ("app/chat/A.cpp", "wallet/B.h", False),
    # Not rooted at src/: relative paths are followed; headers from outside are not ours.
    ("core/tools/A.cpp", "../../model/store/B.h", True),
    ("core/tools/A.cpp", "../json/B.h", False),
    ("core/tools/A.cpp", "platform/../model/store/B.h", True),
    ("core/tools/A.cpp", "httplib.h", False),
    ("model/runtime/A.cpp", "B.h", False),
]


def tree(root, files):
    """Writes `files` ({relative path: text}) under `root`, plus an empty header in every module."""
    for module in MODULES:
        os.makedirs(os.path.join(root, module), exist_ok=True)
        for name in ("B.h",):
            open(os.path.join(root, module, name), "w").close()
    os.makedirs(os.path.join(root, "core", "json"), exist_ok=True)
    open(os.path.join(root, "core", "json", "B.h"), "w").close()
    open(os.path.join(root, "platform", "Log.h"), "w").close()
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class LayeringTest(unittest.TestCase):
    def test_each_rule(self):
        for including, include, offends in CASES:
            with self.subTest(including=including, include=include), tempfile.TemporaryDirectory() as root:
                tree(root, {including: f'#pragma once\n\n#include "{include}"\n#include <vector>\n'})
                problems = check_layers.check(root)
                if offends:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(f"src/{including}:3: "), problems[0])
                else:
                    self.assertEqual(problems, [])

    def test_spaced_and_commented_forms(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"core/A.cpp": '  #  include "wallet/B.h"  // why\n// #include "cloud/B.h"\n'})
            problems = check_layers.check(root)
            self.assertEqual(len(problems), 1, problems)
            self.assertIn('core includes "wallet/B.h" of wallet; core may include only core, platform', problems[0])

    def test_a_module_missing_from_the_table_is_an_offence(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"extras/A.cpp": '#include "platform/Log.h"\n'})
            problems = check_layers.check(root)
            self.assertEqual(len(problems), 1, problems)
            self.assertTrue(problems[0].startswith("src/extras: a module that is not in the layer table"))

    def test_a_folder_of_the_app_or_the_views_missing_from_the_tables_is_an_offence(self):
        for folder in ("app/extras", "ui/qml/extras"):
            with self.subTest(folder=folder), tempfile.TemporaryDirectory() as root:
                tree(root, {f"{folder}/A.cpp": "", "ui/qml/chat/A.qml": "", "ui/qml/theme/B.qml": "",
                            "ui/qml/cards/C.qml": ""})
                problems = check_layers.check(root)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(f"src/{folder}: a folder that is not in the family tables"),
                                problems[0])

    def test_an_include_between_families_names_both(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"app/chat/A.cpp": '#include "app/ondevice/B.h"\n'})
            problems = check_layers.check(root)
            self.assertEqual(len(problems), 1, problems)
            self.assertIn("the family chat includes the family ondevice", problems[0])

    # (view file, text, offends): components across families, and state outside entry views.
    VIEW_CASES = [
        ("ui/qml/wallets/A.qml", "Item { WalletRow {} }", False),
        ("ui/qml/wallets/A.qml", "Item { SheetButton {} }", False),
        ("ui/qml/wallets/A.qml", "Item { EarnRow {} }", True),
        ("ui/qml/wallets/A.qml", "Item { EarnPage {} }", False),
        ("ui/qml/wallets/A.qml", "Item { DepositSheet {} }", False),
        ("ui/qml/sheetkit/A.qml", "Item { EarnRow {} }", True),
        ("ui/qml/sheetkit/A.qml", "Item { SheetButton {} }", False),
        ("ui/qml/wallets/A.qml", "Item {\n    // EarnRow { } in a comment\n    Text { text: \"EarnRow {\" }\n}", False),
        ("ui/qml/wallets/A.qml", "Item {\n    /* EarnRow {\n    } */\n}", False),
        ("ui/qml/wallets/A.qml", "Item {\n    property AppRoot app: null\n}", False),
        ("ui/qml/wallets/A.qml", "Item {\n    property AppRoot app: null\n    property AppRoot other: null\n}", True),
        ("ui/qml/wallets/A.qml", "Item {\n    property AppModel model: null\n}", True),
        ("ui/qml/wallets/A.qml", "Item {\n    readonly property ToastCenter toasts: null\n}", True),
        ("ui/qml/wallets/A.qml", "Item {\n    required property ActivityFeed feed\n}", True),
        ("ui/qml/wallets/A.qml", "Item {\n    property WalletsViewModel vm\n}", True),
        ("ui/qml/wallets/A.qml", "Item {\n    property SendSheetState form\n    property var list: null\n}", False),
        ("ui/qml/wallets/WalletsPage.qml", "Item {\n    property AppModel model: null\n}", False),
        ("ui/qml/wallets/SendSheet.qml", "Item {\n    property WalletsViewModel vm\n}", False),
        ("ui/qml/shell/MainWindow.qml", "Item {\n    property AppModel model: null\n}", False),
    ]

    def test_views_follow_the_families_and_reach_state_only_through_entries(self):
        homes = {"ui/qml/wallets/WalletRow.qml": "", "ui/qml/earn/EarnRow.qml": "", "ui/qml/earn/EarnPage.qml": "",
                 "ui/qml/earn/DepositSheet.qml": "", "ui/qml/approval/SheetButton.qml": ""}
        for path, text, offends in self.VIEW_CASES:
            with self.subTest(path=path, text=text), tempfile.TemporaryDirectory() as root:
                tree(root, {**homes, path: text})
                problems = check_layers.check(root)
                if offends:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(f"src/{path}:"), problems[0])
                else:
                    self.assertEqual(problems, [])

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"core/A.cpp": '#include "platform/Log.h"\n'})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)
            tree(root, {"platform/A.cpp": '#include "core/A.cpp"\n'})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
            self.assertEqual(check_layers.main(["check_layers.py"]), 2)


if __name__ == "__main__":
    unittest.main()
