"""The reference for typed digits: Python's own Unicode database.

Prints a JSON object: "version", the database's Unicode version; "decimal", every code point of
general category Nd with unicodedata.decimal() of it; "notDecimal", every code point that has a
numeric value (unicodedata.numeric()) but no decimal one (superscripts, fractions, Roman numerals,
circled and other digits), which a typed amount must refuse.
"""

import json
import sys
import unicodedata

decimal = {}
not_decimal = []
for cp in range(sys.maxunicode + 1):
    ch = chr(cp)
    if unicodedata.category(ch) == "Nd":
        decimal[cp] = unicodedata.decimal(ch)
    elif unicodedata.numeric(ch, None) is not None and unicodedata.decimal(ch, None) is None:
        not_decimal.append(cp)

json.dump({"version": unicodedata.unidata_version, "decimal": decimal, "notDecimal": not_decimal}, sys.stdout)
