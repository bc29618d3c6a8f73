"""The calculator's result text written with Python's own printf-style formatting.

Input (stdin): a JSON array of values as hexadecimal float texts (float.hex), so every bit arrives.
Output: a JSON array of texts: whole numbers below 1e15 as integers, else "%.10g" when it writes no
exponent, else "%.12f" without trailing zeros and point.
"""
import json
import math
import sys


def text(value):
    if value == round(value) and abs(value) < 1e15:
        return str(int(value))
    general = "%.10g" % value
    if "e" not in general:
        return general
    return ("%.12f" % value).rstrip("0").rstrip(".")


print(json.dumps([text(float.fromhex(v)) for v in json.load(sys.stdin)]))
