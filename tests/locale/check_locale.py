#!/usr/bin/python3
"""Checks that no source under src/ converts numbers or case through the process's C locale.

The desktop's toolkit calls setlocale(LC_ALL, "") at start-up. From then on strtod, atof, std::stod,
sscanf's and printf's %f, %e, %g and %a, and std::to_string of a floating-point value read and write
the desktop's decimal mark ("0,5" in most of Europe), and toupper, tolower and strcasecmp follow the
desktop's case rules (in Turkish, "I" lowers to a dotless i that no byte holds, so tolower('I') stays
'I' and strcasecmp("ID", "id") is not zero).
Numbers that cross a wire, a file, a signature or a calculation go through platform/DecimalText.h
(std::from_chars and std::to_chars) or exact decimal text; machine names, hex and keys change case
through platform/Text.h's ASCII mapping. A stream writes numbers in the C++ global locale, which the
program leaves classic: switching it (std::locale::global, a stream imbued with the desktop's
locale) is an offence too, and so is a stream written a floating-point value in a file that includes
no guard against that.

Usage: check_locale.py SRC_DIR. Prints one line per offence (file:line: what) and exits 1 when there
is any. Comments are not read; string literals are read only for printf's and scanf's formats.
ALLOWED lists the few sites whose text is shown to the user and meant to follow the desktop's locale,
each with its reason; an entry that no longer matches anything is an offence, so the list stays
short and true.
"""

import os
import re
import sys

# (path under src/, text on the offending line, why the site may follow the desktop's locale)
ALLOWED = []

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")

# A C library name as called: bare, through std:: or through the global scope; never a member.
CALL = r"(?:\bstd::|(?<![\w.>:])::|(?<![\w.>:]))"
READERS = re.compile(CALL + r"(strtod|strtof|strtold|atof|stod|stof|stold)\s*\(")
CASE = re.compile(CALL + r"(toupper|tolower|towupper|towlower|strcasecmp|strncasecmp|wcscasecmp|wcsncasecmp)\s*\(")
PRINTF = re.compile(r"(?:\bstd::|(?<![\w.>]))(?:QString::)?(printf|fprintf|sprintf|snprintf|vprintf|vfprintf|"
                    r"vsprintf|vsnprintf|asprintf|vasprintf|dprintf|vdprintf)\s*\(")
SCANF = re.compile(CALL + r"(scanf|fscanf|sscanf|vscanf|vfscanf|vsscanf)\s*\(")
FLOAT_CONVERSION = re.compile(r"%(?:\d+\$)?[-+ #0']*(?:\*|\d+)?(?:\.(?:\*|\d+)?)?(?:l|L|ll|q)?[fFeEgGaA]")
TO_STRING = re.compile(r"\bstd::to_string\s*\(")
# An argument that is whole by construction: a cast to a type that is not floating, or a rounding to
# an integer.
INTEGER_RESULT = re.compile(r"^(?:static_cast<\s*(?!(?:long\s+)?(?:double|float)\s*>)[^>]+>\s*\(|std::l?lround\s*\(|"
                            r"std::ssize\s*\(|std::size\s*\()")
GLOBAL_LOCALE = re.compile(r"\blocale::global\s*\(|\bimbue\s*\(\s*std::locale\s*\(\s*\"[^\"]+\"|"
                           r"\bstd::locale\s*\(\s*\"\"\s*\)")
FLOAT_DECLARATION = re.compile(r"\b(?:double|float)\s*[&*]?\s+(\w+)\s*(?=[=;,)\[{(])")
FLOAT_LITERAL = re.compile(r"(?<![\w.])(?:\d+\.\d*|\.\d+|\d+[eE][-+]?\d+)(?:[eE][-+]?\d+)?[fFlL]?(?![\w.])")
FLOAT_EXPRESSION = re.compile(r"static_cast<\s*(?:long\s+)?(?:double|float)\s*>|\(\s*(?:double|float)\s*\)|"
                              r"\bstd::(?:round|floor|ceil|trunc|pow|sqrt|fabs|log|log10|exp|fmod|hypot)\s*\(")
STREAM_USE = re.compile(r"\b(?:std::)?(?:o|i)?(?:string|f)?stream\b|std::ostream\b")
STREAM_WRITE = re.compile(r"<<\s*([A-Za-z_][\w]*(?:(?:\.|->)[A-Za-z_]\w*)*)\s*(?=<<|;|\))")


def strip_comments(text):
    """The text with comments blanked (line breaks kept) and string and character literals kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            opening = text.find("(", i)
            delimiter = text[i + 2:opening]
            end = text.find(")" + delimiter + '"', opening)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_literals(text):
    """The text with the insides of string and character literals blanked."""
    return re.sub(r"\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
                  lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1], text)


def call_arguments(text, open_paren):
    """The text between the parenthesis at `open_paren` and its partner (strings are skipped over)."""
    depth, i, n = 0, open_paren, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
        i += 1
    return text[open_paren + 1:]


def string_literals(text):
    return [m.group(1) for m in re.finditer(r"\"((?:\\.|[^\"\\\n])*)\"", text)]


def float_names(*texts):
    names = set()
    for text in texts:
        names.update(m.group(1) for m in FLOAT_DECLARATION.finditer(without_literals(text)))
    return names


def bare_identifiers(expression):
    """The names in `expression` that stand for a value themselves: no member, call, type or scope."""
    out = []
    for m in re.finditer(r"[A-Za-z_]\w*", expression):
        before = expression[:m.start()].rstrip()
        after = expression[m.end():].lstrip()
        if before.endswith((".", "->", "::")) or after.startswith(("(", ".", "->", "::", "<")):
            continue
        out.append(m.group(0))
    return out


def declared_type(code, name, before):
    """The last word of the type in the nearest declaration of `name` ahead of `before`, or None."""
    last = None
    pattern = re.compile(r"([A-Za-z_][\w:]*(?:\s*<[^<>;]*>)?)\s*[&*]?\s*\b" + re.escape(name) + r"\s*(?=[=;,)\[{(:])")
    for m in pattern.finditer(code, 0, before):
        word = m.group(1)
        if word in ("return", "case", "else", "throw", "delete", "new", "goto", "sizeof", "co_return"):
            continue
        last = re.split(r"::|<", word)[-1] if "<" not in word else word
    return last


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def offences_in(path, text, companion=""):
    """(line, what) for each offence in one file's text; `companion` is its header's or source's text."""
    code = strip_comments(text)
    plain = without_literals(code)
    found = []
    for m in READERS.finditer(plain):
        found.append((line_of(code, m.start()), m.group(1) + " reads the desktop's decimal mark"))
    for m in CASE.finditer(plain):
        found.append((line_of(code, m.start()), m.group(1) + " follows the desktop's case rules"))
    for pattern, what in ((PRINTF, "writes"), (SCANF, "reads")):
        for m in pattern.finditer(plain):
            arguments = call_arguments(code, m.end() - 1)
            if any(FLOAT_CONVERSION.search(s) for s in string_literals(arguments)):
                found.append((line_of(code, m.start()),
                              m.group(1) + " " + what + " a floating-point number with the desktop's decimal mark"))
    members = float_names(strip_comments(companion))
    for m in TO_STRING.finditer(plain):
        argument = without_literals(call_arguments(code, m.end() - 1)).strip()
        if INTEGER_RESULT.match(argument):
            continue
        floating = FLOAT_LITERAL.search(argument) or FLOAT_EXPRESSION.search(argument)
        for name in bare_identifiers(argument):
            declared = declared_type(plain, name, m.start())
            if declared in ("double", "float") or (declared is None and name in members):
                floating = True
        if floating:
            found.append((line_of(code, m.start()), "std::to_string writes a floating-point number with the "
                                                    "desktop's decimal mark"))
    names = float_names(code, strip_comments(companion))
    for m in GLOBAL_LOCALE.finditer(code):
        found.append((line_of(code, m.start()), "streams would write numbers in the desktop's locale"))
    if STREAM_USE.search(plain):
        for m in STREAM_WRITE.finditer(plain):
            last = re.split(r"\.|->", m.group(1))[-1]
            if last in names:
                found.append((line_of(code, m.start()), "a stream writes the floating-point " + m.group(1)))
    return sorted(set(found))


def companion_of(path):
    stem, suffix = os.path.splitext(path)
    for other in ((".h", ".hpp") if suffix in (".cpp", ".cc") else (".cpp", ".cc")):
        if os.path.isfile(stem + other):
            with open(stem + other, encoding="utf-8", errors="replace") as f:
                return f.read()
    return ""


def check(src_dir, allowed=None):
    """Offence lines, in path order, for the tree at `src_dir`."""
    allowed = ALLOWED if allowed is None else allowed
    used = set()
    problems = []
    for root, dirs, files in os.walk(src_dir):
        dirs[:] = sorted(d for d in dirs if d not in ("node_modules",))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src_dir).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            lines = text.split("\n")
            for line, what in offences_in(path, text, companion_of(path)):
                source_line = lines[line - 1] if line - 1 < len(lines) else ""
                match = next((i for i, (p, snippet, _) in enumerate(allowed)
                              if p == relative and snippet in source_line), None)
                if match is not None:
                    used.add(match)
                    continue
                problems.append(f"{relative}:{line}: {what}: {source_line.strip()}")
    for i, (p, snippet, _) in enumerate(allowed):
        if i not in used:
            problems.append(f"{p}: the allowed site \"{snippet}\" is no longer there; take it off the list")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[-2], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} locale-dependent conversion(s): use platform/DecimalText.h (numbers) or "
              "platform/Text.h (ASCII case)", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
