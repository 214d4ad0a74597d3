#!/usr/bin/env python3
"""Large folders: what one open of an existing file costs, and a directory
search, as the folder around them grows.

    bench/folders.py                       # build runvex (Release), run everything
    bench/folders.py --sizes 10,1000       # other folder sizes (other files besides the target)
    bench/folders.py --opens 200           # fewer opens per run (for slow builds)
    bench/folders.py --runvex PATH --vexasm PATH --no-build   # time another build
    bench/folders.py --markdown            # the tables as Markdown, for bench/README.md

Each folder holds target.dat and N other files with long names (as invoice
folders do: "invoice-000123-2024.txt"), so every one of them needs an alias.
The open programs open and close target.dat 2000 times, named exactly as on
the host ("target.dat") and in another case ("TARGET.DAT"); the search
program lists the whole folder with dir and dirnext. The time of an empty
program (start-up, drive set-up) is taken off, then divided by the opens or
the entries. Times are processor time (user and system) of the run, which
other load on the machine does not stretch. For the search, the time of the same loop without the search
(search_loop.vas) is taken off instead, so what is left is the search's.
Status calls (stat, fstat, newfstatat, statx) are counted with strace in a
separate untimed run, less those of the empty program. What one status call
costs in that folder is measured by folder_stat_cost.cpp (built with g++).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(BENCH_DIR)
PROGRAMS = os.path.join(BENCH_DIR, "folders")
STAT_CALLS = "stat,lstat,fstat,newfstatat,statx"
OPENS = 2000


def log(text):
    print(text, file=sys.stderr, flush=True)


def make_folder(path, others):
    os.makedirs(path)
    with open(os.path.join(path, "target.dat"), "w") as f:
        f.write("target\r\n")
    for i in range(others):
        fd = os.open(os.path.join(path, f"invoice-{i:06d}-2024.txt"), os.O_CREAT | os.O_WRONLY, 0o644)
        os.close(fd)


# The counts written in the programs, replaced by the ones asked for.
SEARCH_ENTRIES = 100001


def assemble(vexasm, work, name, opens, entries):
    with open(os.path.join(PROGRAMS, name + ".vas")) as f:
        source = f.read().replace(f"#{OPENS},", f"#{opens},").replace(f"#{SEARCH_ENTRIES}L", f"#{entries}L")
    src = os.path.join(work, name + ".vas")
    with open(src, "w") as f:
        f.write(source)
    exe = os.path.join(work, name + ".exe")
    subprocess.run([vexasm, src, "-o", exe], check=True)
    return exe


def run_once(runvex, exe, folder, timeout):
    """The run's processor time (user and system): on a shared machine a
    run's wall time stretches with the other load, its processor time does
    not (the program never waits here: its files are on a local disk)."""
    argv = [runvex, "--frontend=headless", f"--drive=C:{folder}", exe]
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                child.kill()
                child.wait()
                raise subprocess.TimeoutExpired(argv, timeout)
            time.sleep(0.002)
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if child.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)}: exit {child.returncode}: {err.read().decode().strip()}")
        return usage.ru_utime + usage.ru_stime, out.read().decode().split()


def stat_calls(runvex, exe, folder, timeout):
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["strace", "-f", "-c", "-U", "name,calls", "-e", f"trace={STAT_CALLS}", "-o", out.name,
                        runvex, "--frontend=headless", f"--drive=C:{folder}", exe],
                       capture_output=True, check=True, timeout=timeout)
        total = 0
        for line in out.read().splitlines():
            parts = line.split()
            if len(parts) == 2 and parts[1].isdigit() and parts[0] in STAT_CALLS.split(","):
                total += int(parts[1])
        return total


def median_time(runvex, exe, folder, runs, timeout, expected):
    times = []
    for _ in range(runs):
        seconds, words = run_once(runvex, exe, folder, timeout)
        if words != [str(expected)]:
            raise RuntimeError(f"{exe} in {folder} printed {words}, expected {expected}")
        times.append(seconds)
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sizes", default="10,10000,100000", help="other files in the open folders")
    ap.add_argument("--search-size", type=int, default=100000, help="files the search lists (0: no search)")
    ap.add_argument("--opens", type=int, default=OPENS, help="opens per run")
    ap.add_argument("--runs", type=int, default=3, help="timed runs each (the median counts)")
    ap.add_argument("--timeout", type=float, default=600, help="seconds one run may take")
    ap.add_argument("--build-dir", default=os.path.join(SOURCE_DIR, "build-bench"))
    ap.add_argument("--runvex", help="the runvex to time (default: BUILD_DIR/runvex)")
    ap.add_argument("--vexasm", help="the assembler (default: BUILD_DIR/vexasm)")
    ap.add_argument("--no-build", action="store_true", help="use the runvex already built")
    ap.add_argument("--markdown", action="store_true")
    args = ap.parse_args()

    runvex = args.runvex or os.path.join(args.build_dir, "runvex")
    vexasm = args.vexasm or os.path.join(args.build_dir, "vexasm")
    if not args.no_build:
        log("building runvex (Release)")
        subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", args.build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", args.build_dir, "-j4", "--target", "runvex", "vexasm"], check=True,
                       stdout=subprocess.DEVNULL)

    sizes = [int(s) for s in args.sizes.split(",") if s]
    work = tempfile.mkdtemp(prefix="runvex-folders-")
    try:
        entries = args.search_size + 1
        exes = {n: assemble(vexasm, work, n, args.opens, entries)
                for n in ("open_exact", "open_case", "search", "search_loop", "empty")}
        stat_cost = os.path.join(work, "folder_stat_cost")
        subprocess.run(["g++", "-O2", "-o", stat_cost, os.path.join(BENCH_DIR, "folder_stat_cost.cpp")], check=True)
        rows = []
        for size in sizes:
            folder = os.path.join(work, f"f{size}")
            log(f"folder of {size} other files")
            make_folder(folder, size)
            empty_time = median_time(runvex, exes["empty"], folder, args.runs, args.timeout, 0)
            empty_stats = stat_calls(runvex, exes["empty"], folder, args.timeout)
            for kind, label in (("open_exact", "as on the host"), ("open_case", "in another case")):
                try:
                    t = median_time(runvex, exes[kind], folder, args.runs, args.timeout, args.opens + 1)
                    stats = stat_calls(runvex, exes[kind], folder, args.timeout)
                except subprocess.TimeoutExpired:
                    log(f"  {label}: no end within {args.timeout:g} s")
                    rows.append((size, label, None, None))
                    continue
                per_open = max(0.0, t - empty_time) / args.opens
                per_open_stats = None if stats is None else (stats - empty_stats) / args.opens
                rows.append((size, label, per_open, per_open_stats))
        search_row = None
        if args.search_size > 0:
            folder = os.path.join(work, f"f{args.search_size}")
            if args.search_size not in sizes:
                log(f"folder of {args.search_size} other files")
                make_folder(folder, args.search_size)
            empty_stats = stat_calls(runvex, exes["empty"], folder, args.timeout)
            stats = stat_calls(runvex, exes["search"], folder, args.timeout)
            # The loop, the search and what a status call costs are measured
            # side by side in each round, so that a busy moment of the
            # machine weighs on all three alike; the medians count.
            loops, searches, calls = [], [], []
            for _ in range(args.runs):
                loops.append(median_time(runvex, exes["search_loop"], folder, 1, args.timeout, entries))
                searches.append(median_time(runvex, exes["search"], folder, 1, args.timeout, entries))
                calls.append(float(subprocess.run([stat_cost, folder], capture_output=True, text=True,
                                                  check=True).stdout) * 1e-9)
            search_row = (entries, statistics.median(searches),
                          statistics.median(max(0.0, t - l) / entries for t, l in zip(searches, loops)),
                          None if stats is None else (stats - empty_stats) / entries, statistics.median(calls))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def us(seconds):
        if seconds is None:
            return f"> {args.timeout / args.opens * 1e3:.0f} ms"
        if seconds < 10e-6:
            return f"{seconds * 1e6:.2f} µs"  # a tenth would hide whether a figure near 1 µs is under it
        return f"{seconds * 1e6:.1f} µs" if seconds < 1e-3 else f"{seconds * 1e3:.2f} ms"

    def calls(n):
        return "n/a" if n is None else f"{n:.2f}"

    if args.markdown:
        print("| other files | named | time per open | status calls per open |")
        print("|---|---|---|---|")
        for size, label, per_open, st in rows:
            print(f"| {size} | {label} | {us(per_open)} | {calls(st)} |")
        if search_row:
            entries, total, per_entry, st, call = search_row
            print()
            print("| search over | whole run | search time per entry | status calls per entry | one status call |")
            print("|---|---|---|---|---|")
            print(f"| {entries} files | {total * 1e3:.1f} ms | {us(per_entry)} | {calls(st)} | {us(call)} |")
    else:
        print(f"{'other files':>12}  {'named':<16} {'per open':>12} {'stats/open':>10}")
        for size, label, per_open, st in rows:
            print(f"{size:>12}  {label:<16} {us(per_open):>12} {calls(st):>10}")
        if search_row:
            entries, total, per_entry, st, call = search_row
            print(f"search over {entries} files: {total * 1e3:.1f} ms in all, {us(per_entry)} an entry for the "
                  f"search, {calls(st)} status calls an entry at {us(call)} each")

    # Targets: an open in the largest folder within 2x of the open in the
    # smallest, each way of naming; the search under 1 µs an entry beyond
    # what its status calls cost.
    ok = True
    if len(sizes) >= 2:
        for label in ("as on the host", "in another case"):
            small = next(r[2] for r in rows if r[0] == min(sizes) and r[1] == label)
            large = next(r[2] for r in rows if r[0] == max(sizes) and r[1] == label)
            ratio = large / small if small and large is not None else float("inf")
            met = ratio <= 2.0
            ok = ok and met
            print(f"target: open {label} with {max(sizes)} other files within 2x of {min(sizes)} "
                  f"({ratio:.2f}x): {'met' if met else 'MISSED'}")
    if search_row:
        entries, total, per_entry, st, call = search_row
        beyond = per_entry - (st or 0) * call
        met = beyond < 1e-6
        ok = ok and met
        print(f"target: search under 1 µs an entry plus its status calls ({us(per_entry)} - "
              f"{calls(st)} x {us(call)} = {us(max(0.0, beyond))}): {'met' if met else 'MISSED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
