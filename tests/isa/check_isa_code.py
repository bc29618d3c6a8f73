#!/usr/bin/env python3
"""Checks that code using instructions beyond the x86-64 baseline is reachable only through the
kernel dispatch: usage: check_isa_code.py LIBRARY_OR_OBJECT...

An instruction beyond the baseline is one encoded with VEX or EVEX (AVX, AVX2, FMA, F16C, AVX-512,
the BMI instructions, the AMX tile instructions) or one naming a ymm, zmm, mask or tile register. Every function that holds one must
have internal linkage: a function with external linkage (a weak copy of an inline function or
template above all) can be the copy the linker keeps for the whole program, and baseline code would
then run it on a processor without those instructions. An object that holds such code may have no
static initialisers either, since those run at start-up, before any cpuid check. Prints each fault
and exits 1 when there is one; prints what it read and exits 0 otherwise.
"""

import re
import subprocess
import sys

# VEX-encoded general-purpose instructions (BMI1, BMI2) that do not start with a v.
GENERAL_VEX = {
    "andn", "bextr", "blsi", "blsmsk", "blsr", "bzhi", "mulx", "pdep", "pext", "rorx", "sarx", "shlx",
    "shrx",
}
# Instructions that start with a v but are not vector instructions (virtualisation, segment checks).
NOT_VECTOR = {
    "verr", "verw", "vmcall", "vmclear", "vmfunc", "vmlaunch", "vmload", "vmmcall", "vmptrld", "vmptrst",
    "vmread", "vmresume", "vmrun", "vmsave", "vmwrite", "vmxoff", "vmxon",
}
# The AMX tile instructions: configuration, loads, stores, zeroing and the dot products.
TILE = re.compile(r"(?:ldtilecfg|sttilecfg|tile[a-z0-9]+|tdp[a-z0-9]+)$")
WIDE_REGISTER = re.compile(r"%(?:[yz]mm\d+|k[0-7]|tmm[0-7])\b")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
MEMBER = re.compile(r"^(\S+):\s+file format ")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")


def beyond_baseline(mnemonic, operands):
    # objdump may print a prefix before the mnemonic ("notrack jmp", "{vex} vpdpbusd").
    if mnemonic.startswith("{"):
        return True
    if mnemonic.startswith("v") and mnemonic not in NOT_VECTOR:
        return True
    if mnemonic in GENERAL_VEX or TILE.match(mnemonic):
        return True
    if mnemonic.startswith("k") and re.match(r"k(?:mov|and|or|xor|xnor|not|shift|test|ortest|unpck|add)", mnemonic):
        return True
    return bool(WIDE_REGISTER.search(operands))


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


NM_LINE = re.compile(r"^(?:.*:)?([^:]+):[0-9a-f]*\s+(\S)\s+(\S+)$")


def member_name(line, current):
    """The object that an objdump line opens, or `current` when it opens none."""
    m = MEMBER.match(line)
    if not m:
        return current
    return (m.group(1) or current).rsplit("/", 1)[-1]


def external_functions(path):
    """(object, symbol) of every defined function symbol with external linkage (global or weak)."""
    out = set()
    for line in run("nm", "-A", "--defined-only", path).splitlines():
        m = NM_LINE.match(line)
        if m and m.group(2) in ("T", "W", "i", "u"):
            out.add((m.group(1).rsplit("/", 1)[-1], m.group(3)))
    return out


def isa_functions(path):
    """{object: {symbol, ...}} of the functions that hold an instruction beyond the baseline."""
    found = {}
    member = path.rsplit("/", 1)[-1]
    function = None
    for line in run("objdump", "-d", "-w", "--no-show-raw-insn", path).splitlines():
        opened = member_name(line, None)
        if opened:
            member, function = opened, None
            continue
        m = FUNCTION.match(line)
        if m:
            function = m.group(1)
            continue
        m = INSTRUCTION.match(line)
        if m and function is not None and beyond_baseline(m.group(1), m.group(2)):
            found.setdefault(member, set()).add(function)
    return found


def initialiser_objects(path):
    """Objects that carry static initialisers."""
    out = set()
    member = path.rsplit("/", 1)[-1]
    for line in run("objdump", "-h", "-w", path).splitlines():
        opened = member_name(line, None)
        if opened:
            member = opened
            continue
        fields = line.split()
        if len(fields) > 2 and fields[0].isdigit() and fields[1].startswith((".init_array", ".ctors", ".init")):
            out.add(member)
    return out


def demangle(name):
    return run("c++filt", name).strip()


def check(paths):
    faults = []
    objects = 0
    for path in paths:
        isa = isa_functions(path)
        external = external_functions(path)
        initialised = initialiser_objects(path)
        for member, functions in sorted(isa.items()):
            objects += 1
            for name in sorted(functions):
                if (member, name) in external:
                    faults.append(f"{member}: {demangle(name)} has external linkage and instructions beyond the baseline")
            if member in initialised:
                faults.append(f"{member} has instructions beyond the baseline and static initialisers")
    return faults, objects


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[1].strip(), file=sys.stderr)
        return 2
    faults, objects = check(argv[1:])
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{objects} object(s) with instructions beyond the baseline; all of them behind the dispatch")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
