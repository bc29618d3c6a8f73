#!/usr/bin/env bash
# Regenerates the checked-in archive fixtures with independent writers: Info-ZIP's zip and openpyxl
# (Debian packages zip and python3-openpyxl). The outputs are small and stable (no timestamps kept).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/files"
printf 'hi\n' > "$work/files/small.txt"
seq 1 2000 > "$work/files/numbers.txt"
touch -d '2020-01-01 00:00:00 UTC' "$work/files/"*
(cd "$work/files" && zip -X -q -D "$here/infozip.zip" small.txt numbers.txt)
# Read from a pipe, zip writes the member "-" with a data descriptor after its data.
seq 1 500 | zip -X -q - - > "$here/infozip-streamed.zip"

/usr/bin/python3 - "$here/openpyxl.xlsx" <<'PY'
import sys
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Budget"
ws.append(["Item", "Cost", "Paid"])
ws.append(["Rent, March", 1200, True])
ws.append(["Coffee \"beans\"", 12.5, False])
ws["E5"] = "far"
hidden = wb.create_sheet("Secret")
hidden.sheet_state = "hidden"
hidden["A1"] = "hidden text"
notes = wb.create_sheet("Notes")
notes["A1"] = "line one\nline two"
wb.save(sys.argv[1])
PY

