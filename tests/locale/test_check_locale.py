#!/usr/bin/python3
"""The locale check against small source trees: each conversion caught, the locale-proof forms let through."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_locale  # noqa: E402

# (source text of wallet/A.cpp, offends)
CASES = [
    ('double f(const char* s) { return std::strtod(s, nullptr); }', True),
    ('double f(const char* s) { return strtod(s, nullptr); }', True),
    ('double f(const char* s) { return ::atof(s); }', True),
    ('double f(const std::string& s) { return std::stod(s); }', True),
    ('float f(const std::string& s) { return std::stof(s); }', True),
    ('void f(char* b, double v) { std::snprintf(b, 8, "%.8f", v); }', True),
    ('void f(char* b, double v) { snprintf(b, 8, "%g", v); }', True),
    ('void f(double v) { std::printf("%+10.3e\\n", v); }', True),
    ('void f(char* b, double v) { std::snprintf(b, 8,\n    "%.*f", 2, v); }', True),
    ('void f(const char* s, double* v) { std::sscanf(s, "%lf", v); }', True),
    ('std::string f(double v) { return std::to_string(v); }', True),
    ('std::string f() { const double share = 0.5; return std::to_string(share); }', True),
    ('std::string f(int n) { return std::to_string(n * 0.5); }', True),
    ('std::string f(long n) { return std::to_string(static_cast<double>(n)); }', True),
    ('std::string f(double v) { return std::to_string(std::round(v)); }', True),
    ('char f(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }', True),
    ('int f(int c) { return toupper(c); }', True),
    ('bool f(const char* a, const char* b) { return ::strncasecmp(a, b, 2) == 0; }', True),
    ('bool f(const char* a, const char* b) { return strcasecmp(a, b) == 0; }', True),
    ('void f() { std::locale::global(std::locale("")); }', True),
    ('void f(std::ostream& o) { o.imbue(std::locale("de_DE.UTF-8")); }', True),
    ('#include <sstream>\nstd::string f(double v) { std::ostringstream o; o << v; return o.str(); }', True),
    # The locale-proof forms and look-alikes.
    ('double f(std::string_view s) { return platform::readDouble(s).value_or(0); }', False),
    ('double f(const char* s, locale_t c) { return strtod_l(s, nullptr, c); }', False),
    ('void f(const char* b, double* v) { std::from_chars(b, b + 3, *v); }', False),
    ('void f(char* b, int n) { std::snprintf(b, 8, "%d of %s", n, "x"); }', False),
    ('void f(char* b, int n) { std::snprintf(b, 8, "%d%%", n); }', False),
    ('void f(const char* s, unsigned* a) { std::sscanf(s, "%u,%u", a, a); }', False),
    ('std::string f(int n) { return std::to_string(n); }', False),
    ('std::string f(double v) { return std::to_string(static_cast<long long>(v)); }', False),
    ('std::string f(double v) { return std::to_string(std::llround(v * 100)); }', False),
    ('std::string f(const Json& v) { return std::to_string(v.get<std::uint64_t>()); }', False),
    ('std::string f() { double v = 1; int n = 2; (void)v; return std::to_string(n); }', False),
    ('char f(char c) { return platform::asciiLower(c); }', False),
    ('bool f(std::string_view a, std::string_view b) { return platform::equalsIgnoringAsciiCase(a, b); }', False),
    ('QString f(const QString& s) { return s.toLower(); }', False),
    ('int f(const Row& r) { return r.tolower(1); }', False),
    ('// strtod and "%f" would follow the locale here\nint f() { return 1; }', False),
    ('/* std::stod(text) */ int f() { return 1; }', False),
    ('const char* f() { return "call strtod( or atof( on it"; }', False),
    ('const char* f() { return R"(std::stod(x))"; }', False),
    ('#include <sstream>\nstd::string f(int n) { std::ostringstream o; o << n; return o.str(); }', False),
    ('std::string f(double v) { return platform::fixedDecimal(v, 2) + "%"; }', False),
]


def tree(files):
    folder = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return folder


class LocaleCheck(unittest.TestCase):
    def test_each_conversion(self):
        for text, offends in CASES:
            with self.subTest(text=text), tree({"wallet/A.cpp": text}) as src:
                problems = check_locale.check(src, allowed=[])
                self.assertEqual(bool(problems), offends, problems)
                if offends:
                    self.assertTrue(all(p.startswith("wallet/A.cpp:") for p in problems), problems)

    def test_a_planted_strtod_fails_the_run_and_names_its_line(self):
        # Planted into a copy of the real source tree, so the run also meets the allowed sites as they are.
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
        with tempfile.TemporaryDirectory() as folder:
            src = os.path.join(folder, "src")
            shutil.copytree(source, src, ignore=lambda d, names: [
                n for n in names if n == "node_modules" or
                (os.path.isfile(os.path.join(d, n)) and not n.endswith(check_locale.SOURCE_SUFFIXES))])
            run = subprocess.run([sys.executable, "-B", check_locale.__file__, src], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            with open(os.path.join(src, "wallet", "defi", "Planted.cpp"), "w", encoding="utf-8") as f:
                f.write("#include <cstdlib>\n\ndouble price(const char* s) {\n  return std::strtod(s, nullptr);\n}\n")
            run = subprocess.run([sys.executable, "-B", check_locale.__file__, src], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertEqual(run.stdout.splitlines(),
                             ["wallet/defi/Planted.cpp:4: strtod reads the desktop's decimal mark: "
                              "return std::strtod(s, nullptr);"])

    def test_a_float_member_of_the_companion_header(self):
        files = {"app/A.h": "struct A { double share = 0; std::string text() const; };\n",
                 "app/A.cpp": '#include "app/A.h"\nstd::string A::text() const { return std::to_string(share); }\n'}
        with tree(files) as src:
            self.assertEqual(len(check_locale.check(src, allowed=[])), 1)

    def test_the_allowed_sites_pass_and_a_stale_entry_fails(self):
        files = {"app/Shown.cpp": 'void f(char* b, double v) { std::snprintf(b, 8, "%.1f", v); }\n'}
        allowed = [("app/Shown.cpp", '"%.1f"', "shown in the desktop's own locale")]
        with tree(files) as src:
            self.assertEqual(check_locale.check(src, allowed=allowed), [])
        stale = allowed + [("app/Gone.cpp", "strtod(", "no longer there")]
        with tree(files) as src:
            problems = check_locale.check(src, allowed=stale)
            self.assertEqual(len(problems), 1)
            self.assertIn("app/Gone.cpp", problems[0])
        # An entry names its file: the same text elsewhere is still an offence.
        with tree({"app/Other.cpp": files["app/Shown.cpp"]}) as src:
            self.assertEqual(len(check_locale.check(src, allowed=allowed)), 2)

    def test_the_allow_list_gives_every_site_a_reason(self):
        for path, snippet, reason in check_locale.ALLOWED:
            self.assertTrue(path and snippet and reason.strip(), (path, snippet))


if __name__ == "__main__":
    unittest.main()
