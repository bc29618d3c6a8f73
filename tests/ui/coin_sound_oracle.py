"""Recomputes the coin chime with numpy and compares it with a WAV file written by the app.

usage: coin_sound_oracle.py FILE
Exits 0 when the header is exactly the expected one, the length is exact and every sample is within
one step of the recomputed value; otherwise prints what differs and exits 1.
"""
import struct
import sys

import numpy as np

RATE = 44100
COUNT = 33075
PARTIALS = [(1.0, 1.0, 7.0), (2.76, 0.45, 11.0), (5.4, 0.22, 16.0), (8.93, 0.1, 22.0)]


def strike(buffer, start, frequency):
    t = np.arange(COUNT - start, dtype=np.float64) / RATE
    attack = np.minimum(t / 0.002, 1.0)
    total = np.zeros_like(t)
    for ratio, amplitude, decay in PARTIALS:
        total = total + amplitude * np.sin(2 * np.pi * frequency * ratio * t) * np.exp(-decay * t)
    buffer[start:] += (attack * total * 0.26).astype(np.float32)


def main():
    data = open(sys.argv[1], "rb").read()
    problems = []
    if len(data) != 66194:
        problems.append(f"length {len(data)}, expected 66194")
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 66186, b"WAVE", b"fmt ", 16, 1, 1, RATE, RATE * 2, 2, 16,
                         b"data", COUNT * 2)
    if data[:44] != header:
        problems.append(f"header {data[:44].hex()}, expected {header.hex()}")
    buffer = np.zeros(COUNT, dtype=np.float32)
    strike(buffer, 0, 1567.98)
    strike(buffer, 3087, 2093.0)
    expected = np.trunc(np.clip(buffer, -1.0, 1.0) * np.float32(32000.0)).astype(np.int32)
    actual = np.frombuffer(data[44:44 + COUNT * 2], dtype="<i2").astype(np.int32)
    if actual.size != COUNT:
        problems.append(f"{actual.size} samples, expected {COUNT}")
    else:
        worst = int(np.max(np.abs(actual - expected)))
        if worst > 1:
            at = int(np.argmax(np.abs(actual - expected)))
            problems.append(f"sample {at} is {actual[at]}, expected {expected[at]}")
        if int(np.max(np.abs(expected))) < 10000:
            problems.append("the recomputed chime is nearly silent")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


main()
