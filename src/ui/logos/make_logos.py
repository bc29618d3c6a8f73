#!/usr/bin/python3
"""Makes the logo tiles' pictures from the UI's npm picture sets, one PNG per logo file name.

Two sets, both under permissive licences: cryptocurrency-icons (CC0-1.0; 128-pixel round PNGs,
copied) and @web3icons/core (MIT; SVG sources kept in its JavaScript modules, drawn at 128 pixels
with rsvg-convert inside a circle, as the round tiles show them). Each logo file name the tiles know
maps to at most one picture below; a name left out keeps its placeholder (or, for names no table
knows, the initial tile).

The market logos' own pictures come from cryptocurrency-icons too: every coin of its 128-pixel
colour set whose name is a plain ticker (letters and digits), and is not one of the markets drawn as
a built-in tile, becomes "mk-<ticker>.png" at the top of OUT_DIR, the name under which a market logo
looks for its symbol's picture.

usage: make_logos.py ASSETS_DIR OUT_DIR          writes OUT_DIR/Logos/<file>.png and OUT_DIR/mk-<ticker>.png
       make_logos.py --list                      prints the file names that get a picture
       make_logos.py --market-list ASSETS_DIR    prints the market pictures' names ("mk-<ticker>")
"""
import os
import re
import subprocess
import sys
import tempfile

SIZE = 128

# Logo file name -> (set, picture). "cc": cryptocurrency-icons 128/color/<picture>.png; "w3": the
# @web3icons/core module dist/svgs/<picture>.svg.js (its "background" style: the mark on its own
# colour, filling the round tile).
PICTURES = {
    "aave": ("cc", "aave"),
    "pendle": ("w3", "tokens/background/PENDLE"),
    "jupiter": ("w3", "tokens/background/JUP"),
    "jupiter-lend": ("w3", "tokens/background/JUP"),
    "uniswap": ("w3", "exchanges/background/uniswap"),
    "lido": ("w3", "tokens/background/LDO"),
    "eth": ("cc", "eth"),
    "btc": ("cc", "btc"),
    "mk-sol": ("cc", "sol"),
    "mk-trx": ("cc", "trx"),
    "mk-ton": ("w3", "networks/background/ton"),
    "mk-zec": ("cc", "zec"),
    "mk-ltc": ("cc", "ltc"),
    "mk-apt": ("w3", "networks/background/aptos"),
    "mk-ada": ("cc", "ada"),
    "usdc": ("cc", "usdc"),
    "usde": ("w3", "tokens/background/USDE"),
    "hyperliquid": ("w3", "networks/background/hyper-evm"),
    "hype": ("w3", "networks/background/hyper-evm"),
    "pepe": ("w3", "tokens/background/PEPE"),
    "monad": ("w3", "networks/background/monad"),
    "berachain": ("w3", "networks/background/berachain"),
    "chain-ethereum": ("w3", "networks/background/ethereum"),
    "chain-base": ("w3", "networks/background/base"),
    "chain-arbitrum": ("w3", "networks/background/arbitrum-one"),
    "chain-polygon": ("w3", "networks/background/polygon"),
    "mk-hood": ("w3", "networks/background/robinhood"),
    "across": ("w3", "tokens/background/ACX"),
    "debridge": ("w3", "tokens/background/DBR"),
    "paradex": ("w3", "exchanges/background/paradex"),
    "plasma": ("w3", "networks/background/plasma"),
    "coinbase": ("w3", "exchanges/background/coinbase"),
    "usdt": ("cc", "usdt"),
    "bnb": ("cc", "bnb"),
    "mk-bnb": ("cc", "bnb"),
    "mk-pol": ("w3", "tokens/background/POL"),
    "xrp": ("cc", "xrp"),
    "doge": ("cc", "doge"),
    "sui": ("w3", "tokens/background/SUI"),
    "tia": ("w3", "tokens/background/TIA"),
}

# The one string literal of a module: var NAME = '<svg ...>'
LITERAL = re.compile(r"=\s*'((?:[^'\\]|\\.)*)'", re.S)
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "'": "'", '"': '"', "\\": "\\"}


def svg_of_module(path):
    with open(path, encoding="utf-8") as f:
        match = LITERAL.search(f.read())
    if not match:
        sys.exit(f"make_logos: no SVG text in {path}")
    text = re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), match.group(1))
    if not text.lstrip().startswith("<svg"):
        sys.exit(f"make_logos: {path} holds no SVG")
    return text


def round_svg(svg):
    """The picture inside a circle: the round tiles show it so, and Qt Quick clips only to rectangles."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">'
            '<defs><clipPath id="brisel-round"><circle cx="12" cy="12" r="12"/></clipPath></defs>'
            '<g clip-path="url(#brisel-round)">' + svg + '</g></svg>')


TICKER = re.compile(r"^[a-z0-9]+$")
# The markets the market logo draws as a built-in tile (commodities, indices, currencies): a coin of
# the same ticker in the set ("gold", "eur") is some token, not that market, so it gets no picture.
TILE_MARKETS = {
    "gold", "silver", "platinum", "palladium", "aluminium", "copper", "cl", "brentoil", "ho", "natgas",
    "ttf", "corn", "wheat", "uranium", "vix", "vol", "dxy", "sp500", "xyz100", "jpy", "jp225", "eur",
    "gbp", "krw", "kr200", "nifty", "ibov",
}


def market_tickers(assets):
    folder = os.path.join(assets, "node_modules", "cryptocurrency-icons", "128", "color")
    names = []
    for entry in sorted(os.listdir(folder)):
        stem, extension = os.path.splitext(entry)
        if extension == ".png" and TICKER.match(stem) and stem not in TILE_MARKETS:
            names.append(stem)
    return folder, names


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(sorted(PICTURES)), end="")
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--market-list":
        print(";".join("mk-" + name for name in market_tickers(sys.argv[2])[1]), end="")
        return
    assets, out = sys.argv[1], sys.argv[2]
    modules = os.path.join(assets, "node_modules")
    target = os.path.join(out, "Logos")
    os.makedirs(target, exist_ok=True)
    folder, tickers = market_tickers(assets)
    for ticker in tickers:
        with open(os.path.join(folder, ticker + ".png"), "rb") as f:
            data = f.read()
        with open(os.path.join(out, "mk-" + ticker + ".png"), "wb") as f:
            f.write(data)
    for name, (kind, picture) in sorted(PICTURES.items()):
        destination = os.path.join(target, name + ".png")
        if kind == "cc":
            with open(os.path.join(modules, "cryptocurrency-icons", "128", "color", picture + ".png"), "rb") as f:
                data = f.read()
            with open(destination, "wb") as f:
                f.write(data)
            continue
        svg = svg_of_module(os.path.join(modules, "@web3icons", "core", "dist", "svgs", picture + ".svg.js"))
        with tempfile.NamedTemporaryFile("w", suffix=".svg", encoding="utf-8", delete=False) as f:
            f.write(round_svg(svg))
            source = f.name
        try:
            subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-f", "png", "-o", destination, source],
                           check=True)
        finally:
            os.unlink(source)


if __name__ == "__main__":
    main()
