"""Draws the holo kit's pictures into PNG files at build time, with the standard library only.

    make_pictures.py OUT_DIR

holo-glitter: a small tile of dark grain and bright flecks that repeats without a seam (the foil's
base layer). pebra-flight: a paper plane on its way, the model prompt's picture. pebra-faceid: a padlock,
the sidebar's wallet prompt's picture. brisel-hero: a glossy violet orb with a four-pointed spark, the
home page's logo. The same input always
gives the same bytes.
"""

import math
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0-255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(png)
    os.replace(tmp, path)


def glitter(size=64):
    rng = random.Random(20011)
    grain = [[rng.uniform(0.04, 0.28) for _ in range(size)] for _ in range(size)]
    pixels = [[[g, g, g] for g in row] for row in grain]
    # Flecks wrap around the edges, so the tile repeats without a seam.
    for _ in range(size * size // 28):
        cx, cy = rng.randrange(size), rng.randrange(size)
        level = rng.uniform(0.6, 1.0)
        tint = [level * rng.uniform(0.8, 1.0) for _ in range(3)]
        spread = rng.choice((0, 0, 1))
        for dy in range(-spread, spread + 1):
            for dx in range(-spread, spread + 1):
                fade = 1.0 if dx == 0 and dy == 0 else 0.45
                px = pixels[(cy + dy) % size][(cx + dx) % size]
                for c in range(3):
                    px[c] = max(px[c], tint[c] * fade)
    return [[tuple(int(round(min(1, v) * 255)) for v in px) + (255,) for px in row] for row in pixels]


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def flight(size=138):
    """A paper plane rising to the top right, over a dotted trail, in the window's violet."""
    s = size / 46.0
    # (polygon in 46-point units, colour)
    wing = [(6, 24), (40, 8), (20, 30)]
    keel = [(20, 30), (40, 8), (24, 38)]
    fold = [(20, 30), (24, 38), (19, 35)]
    shapes = [(wing, (164, 128, 232)), (keel, (78, 31, 150)), (fold, (58, 20, 118))]
    trail = [(6 + 3.2 * k, 40 - 1.2 * k - 0.16 * k * k) for k in range(0, 4)]
    n = 4  # samples per side
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / s
                    y = (py + (sy + 0.5) / n) / s
                    colour = None
                    for poly, c in shapes:
                        if inside(poly, x, y):
                            colour = c
                    if colour is None:
                        for tx, ty in trail:
                            if (x - tx) ** 2 + (y - ty) ** 2 <= 1.3 ** 2:
                                colour = (196, 172, 240)
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            count = acc[3]
            if count == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((int(acc[0] / count), int(acc[1] / count), int(acc[2] / count),
                            int(round(255 * count / (n * n)))))
        pixels.append(row)
    return pixels


def padlock(size=138):
    """A closed padlock with a keyhole, the sidebar's wallet prompt's picture, in the window's violet."""
    s = size / 46.0
    n = 4  # samples per side

    def colour_at(x, y):
        # The body: a rounded rectangle from (11, 21) to (35, 40), corner radius 4.
        cx = min(max(x, 15), 31)
        cy = min(max(y, 25), 36)
        if 11 <= x <= 35 and 21 <= y <= 40 and (x - cx) ** 2 + (y - cy) ** 2 <= 16:
            # The keyhole: a round head and a tapering slot.
            if (x - 23) ** 2 + (y - 28.5) ** 2 <= 2.6 ** 2 or (21.6 <= x <= 24.4 and 28.5 <= y <= 35):
                return (58, 20, 118)
            return (78, 31, 150)
        # The shackle: a half ring of radius 8 over (23, 21), 3.2 thick, with straight legs.
        r = ((x - 23) ** 2 + (y - 16) ** 2) ** 0.5
        if y <= 16 and 6.4 <= r <= 9.6:
            return (164, 128, 232)
        if 16 < y <= 21 and (13.4 <= x <= 16.6 or 29.4 <= x <= 32.6):
            return (164, 128, 232)
        return None

    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    colour = colour_at((px + (sx + 0.5) / n) / s, (py + (sy + 0.5) / n) / s)
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            count = acc[3]
            if count == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((int(acc[0] / count), int(acc[1] / count), int(acc[2] / count),
                            int(round(255 * count / (n * n)))))
        pixels.append(row)
    return pixels


def hero(size=300):
    """A glossy orb in the window's violets, lit from the top left, with a white four-pointed spark."""
    c = size / 2.0
    radius = size * 0.44

    def mix(a, b, t):
        t = min(max(t, 0.0), 1.0)
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))

    light, deep, edge = (196, 168, 248), (106, 53, 209), (42, 13, 94)
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            alpha = min(max(radius + 0.5 - d, 0.0), 1.0)
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            # The body: light near the lit point, deep towards the rim.
            lit = ((x - (c - radius * 0.35)) ** 2 + (y - (c - radius * 0.4)) ** 2) ** 0.5 / (radius * 1.6)
            colour = mix(light, deep, lit * 1.4) if lit < 0.7 else mix(deep, edge, (lit - 0.7) / 0.5)
            # A pink glow along the lower rim.
            rim = max(0.0, (d / radius - 0.72) / 0.28) * max(0.0, (y - c) / radius)
            colour = mix(colour, (240, 122, 180), rim * 0.55)
            # The spark: a four-pointed star over the centre, slightly up and left.
            sx, sy = abs(x - (c - radius * 0.08)) / radius, abs(y - (c - radius * 0.1)) / radius
            star = max(0.0, 1.0 - (sx ** 0.5 + sy ** 0.5) / 0.62)
            colour = mix(colour, (255, 255, 255), min(1.0, star * 2.2))
            row.append((int(colour[0]), int(colour[1]), int(colour[2]), int(round(255 * alpha))))
        pixels.append(row)
    return pixels


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "holo-glitter.png"), 64, 64, glitter())
    write_png(os.path.join(out, "pebra-flight.png"), 138, 138, flight())
    write_png(os.path.join(out, "pebra-faceid.png"), 138, 138, padlock())
    write_png(os.path.join(out, "brisel-hero.png"), 300, 300, hero())


if __name__ == "__main__":
    main()
