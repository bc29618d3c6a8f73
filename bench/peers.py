#!/usr/bin/env python3
"""Prefill, second-turn and decode speed of the runtime beside other engines' llama-bench, side by side.

Each round runs bench_runtime once (one kept sample per row) and then every peer configuration once,
so that a neighbour's burst of work lands on one sample of each rather than on one engine. Rows are
medians over the rounds with min-max, and each peer column carries the median of the rounds' ratios of
ours to it; our decode row has the read bound bench_runtime measured beside it, and our prefill row
the int8 bound, with our share of each.

  peers.py --ours build-rel/bench/bench_runtime --keep DIR --models lite --threads 8,16,24 \
      --kernels amx,avx512bf16,avx2 --rounds 3 --cpus 0-15 \
      --peer 'llama.cpp=/path/llama-bench:/path/model-q4_0.gguf:native' \
      --peer 'llama.cpp amx=/path/build-amx/bin/llama-bench:/path/model-q4_0.gguf:amx' \
      --peer 'llama.cpp avx2=/path/build-avx2/bin/llama-bench:/path/model-q4_0.gguf:avx2' \
      --peer 'ik iq4_nl rtr=/path/ik/llama-bench:/path/model-iq4_nl.gguf:native:-rtr 1'

The models are random-weight GGUFs of the same shapes (bench/random_gguf.py writes them in Q4_0;
the peer's llama-quantize --allow-requantize --pure makes its other 4-bit types from those).
A peer is NAME=BENCH:MODEL:SET[:EXTRA ARGS], SET naming which of our kernel sets it stands beside
(`native` is the best of ours measured here). A peer beside `amx` is the peer's build with its tile
path (llama.cpp's multiplies Q4_0 and a few other types on the tiles, through the weights' repacked
copy that its `--repack 1` asks for, which is passed): it runs only where the processor has AMX,
and only when its libraries carry that path; elsewhere it is left out with a line saying so, as
our `amx` rows are (bench_runtime leaves out a set the processor lacks). `--cpus` pins every run,
ours and the peers', to those processors (taskset), as the figures beside a peer are taken. The
second turn is timed on a peer with llama-bench's depth (-d) where it has one; where it has none, by
the llama-sweep-bench beside its llama-bench (48 tokens on 2,016 cached, 16 on 8,000), which must
then be built.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROWS = ("prefill 2048", "48 on 2,000", "16 on 8,000", "decode")
# Beside our decode and prefill, the bounds bench_runtime measures beside them (tok/s): the read
# bound, and the int8 bound (the byte dot products' peak over a prompt's multiply-adds).
BOUND = "decode bound"
INT8_BOUND = "int8 bound"


PINNED = []
# The peers write their logs (llama.log) into the folder they run in: a folder of their own.
SCRATCH = tempfile.mkdtemp(prefix="peers-")


def run(command, both=False):
    """The command's output (with its error stream after it when `both`)."""
    done = subprocess.run(PINNED + command, capture_output=True, text=True, cwd=SCRATCH)
    if done.returncode != 0:
        sys.stderr.write(done.stderr[-2000:])
        raise SystemExit(f"failed: {' '.join(command)}")
    return done.stdout + done.stderr if both else done.stdout


def ours(args, threads):
    """tok/s per (set, row) from one bench_runtime run."""
    text = run([args.ours, "--models", args.models, "--threads", str(threads), "--kernels", args.kernels,
                "--repeats", "1", "--steal", "100", "--keep", args.keep])
    found = {}
    section = None
    for line in text.splitlines():
        if line.startswith("decode (products"):
            section = "decode"
        elif line.startswith("prefill (GFLOP/s"):
            section = "prefill"
        elif line.startswith("short inputs"):
            section = "short"
        cells = [c.strip() for c in line.split("|")]
        if len(cells) < 5 or not cells[0].isdigit():
            continue
        number = lambda cell: float(cell.split()[0])
        if section == "decode":
            found[(cells[1], ROWS[3])] = number(cells[3])
            found[(cells[1], BOUND)] = number(cells[4])
        elif section == "prefill":
            found[(cells[1], ROWS[0])] = number(cells[3])
            if len(cells) > 8 and cells[8] != "-":
                found[(cells[1], INT8_BOUND)] = number(cells[8])
        elif section == "short":
            found[(cells[1], ROWS[1])] = number(cells[5])
            found[(cells[1], ROWS[2])] = number(cells[7])
    return found


def has_depth(bench):
    return "--n-depth" in subprocess.run([bench, "--help"], capture_output=True, text=True).stdout


def processor_has_amx():
    """Whether this processor has the tiles with their int8 and bf16 products, as Linux reports them."""
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("flags"):
                    flags = set(line.split(":", 1)[1].split())
                    return {"amx_tile", "amx_int8", "amx_bf16"} <= flags
    except OSError:
        pass
    return False


def carries_amx_path(bench):
    """Whether a llama-bench, or a ggml library beside it, was built with the tile path (its AMX
    buffer type exists only in such a build)."""
    folder = os.path.dirname(os.path.abspath(bench))
    candidates = [bench] + [os.path.join(where, name)
                            for where in (folder, os.path.join(folder, "..", "lib"))
                            if os.path.isdir(where)
                            for name in os.listdir(where) if name.startswith("libggml")]
    for path in candidates:
        try:
            with open(path, "rb") as binary:
                if b"ggml_backend_amx_buffer_type" in binary.read():
                    return True
        except OSError:
            continue
    return False


def llama_bench(bench, model, threads, extra, prompt, depth=0, ubatch=512, batch=2048, generate=0):
    """Seconds for `prompt` tokens (on `depth` cached), or for generating `generate` tokens."""
    command = [bench, "-m", model, "-t", str(threads), "-p", str(prompt), "-n", str(generate), "-r", "1",
               "-o", "json", "-ub", str(ubatch), "-b", str(batch)] + extra
    if depth:
        command += ["-d", str(depth)]
    rows = json.loads(run(command))
    return rows[0]["avg_ns"] / 1e9


def sweep_bench(bench, model, threads, extra, prompt, depth):
    """Seconds for `prompt` tokens on `depth` cached, from the llama-sweep-bench beside `bench`."""
    sweep = os.path.join(os.path.dirname(bench), "llama-sweep-bench")
    # Its switches take no value where llama-bench's take 0 or 1.
    flags = []
    for i, arg in enumerate(extra):
        if arg in ("0", "1") and i > 0:
            if arg == "0":
                flags.pop()
            continue
        flags.append(arg)
    text = run([sweep, "-m", model, "-t", str(threads), "-c", str(depth + prompt), "-ub", str(prompt), "-b",
                "2048", "--sweep-stride", str(depth // prompt), "-fa", "on"] + flags, both=True)
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 5 and cells[2].isdigit() and int(cells[2]) == depth:
            return float(cells[3])
    raise SystemExit(f"no row at depth {depth} from {sweep}")


def peer(spec, threads, depth):
    name, rest = spec.split("=", 1)
    parts = rest.split(":", 3)
    bench, model = parts[0], parts[1]
    extra = parts[3].split() if len(parts) > 3 else []
    if parts[2] == "amx" and "--repack" not in extra:
        extra += ["--repack", "1"]
    found = {ROWS[0]: 2048 / llama_bench(bench, model, threads, extra, 2048)}
    if depth:
        found[ROWS[1]] = 48 / llama_bench(bench, model, threads, extra, 48, depth=2000)
        found[ROWS[2]] = 16 / llama_bench(bench, model, threads, extra, 16, depth=8000)
    else:
        found[ROWS[1]] = 48 / sweep_bench(bench, model, threads, extra, 48, 2016)
        found[ROWS[2]] = 16 / sweep_bench(bench, model, threads, extra, 16, 8000)
    # 32 tokens after a short prompt, as our decode row's 24.
    found[ROWS[3]] = 32 / llama_bench(bench, model, threads, extra, 0, generate=32)
    return name, parts[2], found


def ratio(mine, theirs):
    """The median of the rounds' ratios: a round's samples ran one right after the other, so a burst
    of the host's other work moves both."""
    pairs = [a / b for a, b in zip(mine, theirs) if b > 0]
    return statistics.median(pairs) if pairs else 0


def cell(values):
    if not values:
        return "-"
    return f"{statistics.median(values):6.1f} ({min(values):.0f}-{max(values):.0f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ours", required=True)
    parser.add_argument("--keep", required=True, help="folder for the random model bench_runtime keeps")
    parser.add_argument("--models", default="lite")
    parser.add_argument("--threads", default="16")
    parser.add_argument("--kernels", default="amx,avx512bf16,avx2")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpus", default="", help="processors to pin every run to (taskset -c)")
    parser.add_argument("--peer", action="append", default=[])
    args = parser.parse_args()
    # Every program runs in a scratch folder: the paths given are taken from here.
    args.ours, args.keep = os.path.abspath(args.ours), os.path.abspath(args.keep)
    for i, spec in enumerate(args.peer):
        name, rest = spec.split("=", 1)
        parts = rest.split(":", 3)
        parts[0], parts[1] = os.path.abspath(parts[0]), os.path.abspath(parts[1])
        args.peer[i] = name + "=" + ":".join(parts)
    if args.cpus:
        PINNED[:] = ["taskset", "-c", args.cpus]
    amx = processor_has_amx()
    peers = []
    for spec in args.peer:
        bench = spec.split("=", 1)[1].split(":")[0]
        if spec.split("=", 1)[1].split(":")[2] == "amx":
            if not amx:
                print(f"{spec.split('=', 1)[0]}: left out, this processor has no AMX (its tile path cannot run here)")
                continue
            if not carries_amx_path(bench):
                print(f"{spec.split('=', 1)[0]}: left out, {bench} was built without its AMX path")
                continue
        peers.append(spec)
    args.peer = peers
    depth = {spec: has_depth(spec.split("=", 1)[1].split(":")[0]) for spec in args.peer}
    for threads in [int(t) for t in args.threads.split(",")]:
        samples = {}
        for _ in range(args.rounds):
            for key, value in ours(args, threads).items():
                samples.setdefault(("ours",) + key, []).append(value)
            for spec in args.peer:
                name, against, found = peer(spec, threads, depth[spec])
                for row, value in found.items():
                    samples.setdefault((name, against, row), []).append(value)
        # Our sets that ran here, in the order asked for; `native` stands beside the first.
        sets = [isa for isa in args.kernels.split(",") if any(key[:2] == ("ours", isa) for key in samples)]
        for isa in args.kernels.split(","):
            if isa not in sets:
                print(f"ours {isa}: left out, not on this processor")
        print(f"\n{args.models}, {threads} threads, tok/s: median (min-max) and the median of the rounds' "
              "ours / peer")
        for row in ROWS:
            for isa in sets:
                line = f"{row:13} | ours {isa:10} {cell(samples.get(('ours', isa, row), []))}"
                mine = samples.get(("ours", isa, row), [])
                for bound_row, bound, label in ((ROWS[3], BOUND, "read bound"), (ROWS[0], INT8_BOUND, "int8 bound")):
                    bounds = samples.get(("ours", isa, bound), [])
                    if row == bound_row and bounds:
                        line += f" | {label} {cell(bounds)} share {100 * ratio(mine, bounds):.0f}%"
                for spec in args.peer:
                    name = spec.split("=", 1)[0]
                    against = spec.split("=", 1)[1].split(":")[2]
                    if against != isa and not (against == "native" and isa == sets[0]):
                        continue
                    theirs = samples.get((name, against, row), [])
                    line += f" | {name} {cell(theirs)} x{ratio(mine, theirs):.2f}"
                print(line)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
