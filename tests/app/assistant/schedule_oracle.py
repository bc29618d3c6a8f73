"""Next wall-clock match after a moment, computed with zoneinfo: the reference for the schedule tests.

Reads a JSON list of {"zone", "after" (Unix seconds), "minute", "hour" (or null), "weekday" (1 is
Sunday, or null)} on standard input and prints the list of Unix seconds. A wall time that a gap skips
becomes the instant of the gap; a repeated one is taken at its first occurrence.
"""
import json
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo


def resolve(zone, y, m, d, h, mi):
    wall = datetime(y, m, d, h, mi, tzinfo=zone, fold=0)
    first = wall.astimezone(timezone.utc)
    back = first.astimezone(zone)
    if back.replace(tzinfo=None) == wall.replace(tzinfo=None):
        return first.timestamp()
    # Skipped: the first instant whose local wall time is at or after the one asked for.
    later = datetime(y, m, d, h, mi, tzinfo=zone, fold=1).astimezone(timezone.utc)
    start, end = min(first, later), max(first, later)
    t = start
    while t <= end:
        if t.astimezone(zone).replace(tzinfo=None) >= wall.replace(tzinfo=None):
            return t.timestamp()
        t += timedelta(minutes=1)
    return end.timestamp()


def next_match(case):
    zone = ZoneInfo(case["zone"])
    after = case["after"]
    local = datetime.fromtimestamp(after, zone)
    base = local.date()
    for offset in range(-1, 9):
        day = base + timedelta(days=offset)
        # isoweekday: Monday 1 .. Sunday 7; the calendar's numbering has Sunday 1.
        if case["weekday"] is not None and day.isoweekday() % 7 + 1 != case["weekday"]:
            continue
        hours = [case["hour"]] if case["hour"] is not None else range(24)
        for h in hours:
            t = resolve(zone, day.year, day.month, day.day, h, case["minute"])
            if t > after:
                return t
    return None


print(json.dumps([next_match(c) for c in json.load(sys.stdin)]))
