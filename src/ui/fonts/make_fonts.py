#!/usr/bin/python3
"""Makes the window's static type faces from the variable fonts of the UI's npm packages.

Qt 6.4 cannot set font axes, so each face the views ask for by name is instanced here at fixed axis
values, with that name written into its name table (family, full and PostScript names), so that a
FontLoader or a family lookup finds it by exactly that name.

usage: make_fonts.py ASSETS_DIR OUT_DIR
"""
import os
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

NEWSREADER = "@fontsource-variable/newsreader/files/newsreader-latin-opsz-{style}.woff2"
SYMBOLS = "material-symbols/material-symbols-rounded.woff2"

# name, source, axes, italic
FACES = [
    ("Newsreader-Regular", NEWSREADER.format(style="normal"), {"wght": 400, "opsz": 16}, False),
    ("Newsreader-Medium", NEWSREADER.format(style="normal"), {"wght": 500, "opsz": 16}, False),
    ("NewsreaderDisplay-Light", NEWSREADER.format(style="normal"), {"wght": 300, "opsz": 72}, False),
    ("NewsreaderDisplay-LightItalic", NEWSREADER.format(style="italic"), {"wght": 300, "opsz": 72}, True),
    # The icon glyphs: outlined marks at regular weight, and the filled, bold marks that stand for
    # the ".fill" symbols and the toast marks.
    ("BriselSymbols", SYMBOLS, {"FILL": 0, "GRAD": 0, "opsz": 24, "wght": 400}, False),
    ("BriselSymbols-Fill", SYMBOLS, {"FILL": 1, "GRAD": 0, "opsz": 24, "wght": 600}, False),
]


def rename(font, name, italic):
    table = font["name"]
    subfamily = "Italic" if italic else "Regular"
    # The family is the face's own name, so "font.family: name" finds exactly this instance.
    for name_id in (16, 17, 21, 22, 25):
        table.removeNames(nameID=name_id)
    for name_id, value in ((1, name), (2, subfamily), (3, name), (4, name), (6, name)):
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    if "STAT" in font:
        del font["STAT"]


def main():
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, source, axes, italic in FACES:
        font = TTFont(os.path.join(assets, "node_modules", source))
        font = instancer.instantiateVariableFont(font, axes)
        rename(font, name, italic)
        font.flavor = None
        font.save(os.path.join(out, name + ".ttf"))


if __name__ == "__main__":
    main()
