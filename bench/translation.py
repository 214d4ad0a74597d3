#!/usr/bin/env python3
"""What translating a whole code segment costs.

Writes a program of straight-line statements (no loops, so each statement
runs once and is translated at its first run) that fills nearly all of the
64 KB code segment with the shapes programs are made of: string building,
left and mid, len and asc, integer and real updates, procedure calls. Times
it, an empty program and the same program on the general path; the
translated run less the empty one bounds what translating the segment costs
from above (it includes running every statement once).

    bench/translation.py [--runs N] [--build-dir DIR] [--no-build]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

import run as bench

BLOCK = """\
    let {{ti0 = mod.i i:i, #26}} {{ti1 = add.i ti0, #65}} {{ts2 = add s:s, chr(ti1)}} ts2, s:s
    let {{tr0 = div l:j, #16}} {{tr1 = mul fix(tr0), #16}} {{tr2 = sub l:j, tr1}} {{tr3 = add tr2, #1}} left(s:s, tr3), s:a
    let {{tr0 = div l:j, #1990}} {{tr1 = mul fix(tr0), #1990}} {{tr2 = sub l:j, tr1}} {{tr3 = add tr2, #1}} mid(s:s, tr3, #5), s:b
    let {{tr0 = add l:n, len(s:a)}} {{tr1 = add tr0, asc(s:b)}} tr1, l:n
    let {{ti0 = add.i i:i, #{k}}} ti0, i:i
    let {{tr0 = mul r:x, #1.000001}} {{tr1 = add tr0, #0.5}} tr1, r:x
    call add_into, i:x, #3
    let {{ti0 = add.i i:x, i:i}} ti0, i:x
"""

HEAD = """\
.int i x
.long j n
.real x2
.string s a b
    let #0, i:i
    let #0, i:x
    let #7L, l:j
    let #0L, l:n
    let #"ABCDEFGHIJKLMNOPQRSTUVWXYZ", s:s
"""

TAIL = """\
    print l:n
    end

.proc add_into(int a, int b)
.local int c
    let {ti0 = add.i fi:a, fi:b} ti0, fi:c
    let fi:c, fi:a
    endproc
.endp
"""


def program(blocks):
    return HEAD + "".join(BLOCK.format(k=k % 100).replace("r:x", "r:x2") for k in range(blocks)) + TAIL


def code_size(build_dir, exe):
    info = subprocess.run([os.path.join(build_dir, "runvex"), "--info", exe], capture_output=True, text=True,
                          check=True).stdout
    return int(re.search(r"code: (\d+) bytes", info).group(1))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--build-dir", default=os.path.join(bench.SOURCE_DIR, "build-bench"))
    ap.add_argument("--no-build", action="store_true")
    args = ap.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        bench.build_runvex(build_dir)
    with tempfile.TemporaryDirectory() as work:
        bench.TIMER = os.path.join(work, "timer")
        subprocess.run(["g++", "-O2", "-o", bench.TIMER, os.path.join(bench.BENCH_DIR, "timer.cpp")], check=True)
        vexasm = os.path.join(build_dir, "vexasm")

        def assemble(name, text):
            """The program file, or None when the code does not fit the segment."""
            src, exe = os.path.join(work, name + ".vas"), os.path.join(work, name + ".exe")
            with open(src, "w") as f:
                f.write(text)
            made = subprocess.run([vexasm, src, "-o", exe], capture_output=True, text=True)
            return exe if made.returncode == 0 else None

        def fits(blocks):
            exe = assemble("probe", program(blocks))
            return exe is not None and code_size(build_dir, exe) < 65000

        # As many blocks as fit in the segment's 65536 bytes.
        blocks = 1
        while fits(blocks * 2):
            blocks *= 2
        low, high = blocks, blocks * 2
        while high - low > 1:
            mid = (low + high) // 2
            if fits(mid):
                low = mid
            else:
                high = mid
        full = assemble("full", program(low))
        empty = assemble("empty", "    end\n")
        size = code_size(build_dir, full)
        runvex = os.path.join(build_dir, "runvex")
        cases = {
            "empty program": [runvex, "--frontend=headless", empty],
            "segment, translated": [runvex, "--frontend=headless", full],
            "segment, general path": [runvex, "--frontend=headless", "--general-path", full],
        }
        times = {name: [] for name in cases}
        outputs = set()
        for _ in range(args.runs):
            for name, argv in cases.items():
                r = bench.run_once(argv, work)
                if r.exit_status != 0:
                    sys.exit(f"{name}: exit status {r.exit_status}: {r.err}")
                if name != "empty program":
                    outputs.add(r.out)
                times[name].append(r.seconds)
        if len(outputs) != 1:
            sys.exit("the two paths printed different results")
        median = {name: statistics.median(t) for name, t in times.items()}
        print(f"code segment: {size} bytes, {low * BLOCK.count(chr(10)) + 9} statements; median of {args.runs} runs")
        for name, m in median.items():
            print(f"  {name:24} {m * 1000:7.3f} ms")
        cost = median["segment, translated"] - median["empty program"]
        print(f"translating and running the segment once: {cost * 1000:.3f} ms beyond an empty program")


if __name__ == "__main__":
    main()
