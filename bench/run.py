#!/usr/bin/env python3
"""Runs the benchmark workloads in runvex and in the peer interpreters, side
by side, and prints the median wall time of each and the ratio runvex / peer.

    bench/run.py                 # build, check and time everything (5 runs each)
    bench/run.py --runs 9        # more runs per interpreter and workload
    bench/run.py --only W1,W6    # some workloads
    bench/run.py --check         # CI: every runvex program once, results only
    bench/run.py --markdown      # the tables as Markdown, for bench/README.md

bench/run.sh installs the peers first; this script only looks for them.
A wrong result from any interpreter makes the exit status 1.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(BENCH_DIR)
PROGRAMS = os.path.join(BENCH_DIR, "programs")

# The text runvex prints when a program uses a statement or function this
# build does not run yet; such a workload is reported, not failed.
NOT_SUPPORTED = "not supported by this build"


@dataclass
class Workload:
    name: str
    title: str
    # The numbers the program prints, in order. For W2 the interpreters that
    # compute in double and those with our single-precision variables differ.
    expected: list
    expected_single: list = None
    rel_tolerance: float = 0.0
    # Timed runs write their output to /dev/null; the untimed first run checks it.
    output_to_null: bool = False


def numbers_1_to(n):
    return list(range(1, n + 1))


WORKLOADS = [
    Workload("W0", "start-up (empty program)", []),
    Workload("W1", "integer loop, 10M steps", [12410]),
    # Double precision: 73706394.01..; single-precision variables and
    # constants with double temporaries (runvex, and the C++ peer by default): 61001452.
    Workload("W2", "real arithmetic, 5M steps", [73706394.0107], [61001452.0], rel_tolerance=1e-6),
    Workload("W3", "strings: build, left, mid, len, asc", [8596452]),
    Workload("W4", "arrays: 500 sums of 10000 elements", [247500000]),
    Workload("W5", "print 1 to 200000", numbers_1_to(200000), output_to_null=True),
    Workload("W6", "1M procedure calls", [3000000]),
    Workload("W7", "files: write, read back 100000 lines", [100000, 2000000]),
]


@dataclass
class Interpreter:
    name: str
    # Command for workload name -> argv (run in a fresh working directory).
    command: object
    single_precision: bool = False
    available: bool = True


@dataclass
class Run:
    seconds: float
    max_rss_kb: int
    exit_status: int
    out: str
    err: str


@dataclass
class Result:
    times: list = field(default_factory=list)
    rss: list = field(default_factory=list)
    problem: str = ""
    unsupported: str = ""

    def median(self):
        return statistics.median(self.times) if self.times else None


TIMER = None  # the timer helper (timer.cpp), built into the work folder


def run_once(argv, cwd, output_to_null=False):
    """Runs argv with stdin from /dev/null; returns wall time and max RSS."""
    out_path = os.devnull if output_to_null else os.path.join(cwd, ".stdout")
    err_path = os.path.join(cwd, ".stderr")
    report = subprocess.run([TIMER, out_path, err_path, *argv], cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    if report.returncode != 0:
        raise RuntimeError(f"timer failed on {argv[0]}: {report.stderr.strip()}")
    seconds, rss_kb, exit_status = report.stdout.split()
    text = "" if output_to_null else read_text(out_path)
    return Run(float(seconds), int(rss_kb), int(exit_status), text, read_text(err_path))


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def parse_numbers(text):
    values = []
    for token in text.split():
        try:
            values.append(float(token))
        except ValueError:
            values.append(token)
    return values


def check_output(workload, interp, run):
    """'' when the run printed the expected numbers, else what is wrong."""
    if NOT_SUPPORTED in run.out or NOT_SUPPORTED in run.err:
        return "unsupported"
    if run.exit_status != 0:
        tail = (run.err.strip() or run.out.strip()).splitlines()[-1:] or [""]
        return f"exit status {run.exit_status}: {tail[0][:200]}"
    expected = workload.expected_single if (interp.single_precision and workload.expected_single) else workload.expected
    got = parse_numbers(run.out)
    if len(got) != len(expected):
        return f"printed {len(got)} values, expected {len(expected)} ({run.out.strip()[:80]!r})"
    for i, (g, e) in enumerate(zip(got, expected)):
        if isinstance(g, str):
            return f"value {i + 1} is {g!r}, not a number"
        if abs(g - e) > workload.rel_tolerance * abs(e):
            return f"value {i + 1} is {g:.10g}, expected {e:.10g}"
    return ""


def unsupported_reason(run):
    for line in (run.err + "\n" + run.out).splitlines():
        if NOT_SUPPORTED in line:
            return line.strip()
    return NOT_SUPPORTED


# --- building --------------------------------------------------------------


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def build_runvex(build_dir):
    log(f"building runvex (Release) in {os.path.relpath(build_dir, SOURCE_DIR)}")
    subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j4", "--target", "runvex", "vexasm"],
                   check=True, stdout=subprocess.DEVNULL)


def prepare_programs(build_dir, work_dir, names, with_cpp):
    global TIMER
    TIMER = os.path.join(work_dir, "timer")
    subprocess.run(["g++", "-O2", "-o", TIMER, os.path.join(BENCH_DIR, "timer.cpp")], check=True)
    vexasm = os.path.join(build_dir, "vexasm")
    for name in names:
        low = name.lower()
        subprocess.run([vexasm, os.path.join(PROGRAMS, low + ".vas"), "-o", os.path.join(work_dir, low + ".exe")],
                       check=True)
        if with_cpp:
            subprocess.run(["g++", "-O2", "-std=c++20", "-o", os.path.join(work_dir, low + ".cpp.bin"),
                            os.path.join(PROGRAMS, low + ".cpp")], check=True)


def interpreters(build_dir, work_dir, with_peers):
    runvex = os.path.join(build_dir, "runvex")
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else shutil.which("python3")
    src = lambda w, ext: os.path.join(PROGRAMS, w.lower() + ext)
    brandy_env = {"SDL_VIDEODRIVER": "dummy"}
    result = [Interpreter("runvex", lambda w: [runvex, "--frontend=headless", os.path.join(work_dir, w.lower() + ".exe")],
                          single_precision=True)]
    if not with_peers:
        return result
    result += [
        Interpreter("lua5.4", lambda w: ["lua5.4", src(w, ".lua")]),
        Interpreter("python3", lambda w: [python, src(w, ".py")]),
        Interpreter("yabasic", lambda w: ["yabasic", src(w, ".yab")]),
        # This brandy draws PRINT on an SDL screen; the dummy driver keeps it
        # off the terminal, and the programs write their results to standard
        # output through a channel.
        Interpreter("brandy", lambda w: ["env", *[f"{k}={v}" for k, v in brandy_env.items()],
                                         "brandy", "-quit", src(w, ".bbc")]),
        Interpreter("c++ -O2", lambda w: [os.path.join(work_dir, w.lower() + ".cpp.bin")], single_precision=True),
    ]
    for interp in result[1:]:
        tool = interp.command("W0")[0] if interp.name != "brandy" else "brandy"
        if shutil.which(tool) is None and not os.path.exists(tool):
            interp.available = False
    return result


# --- running ---------------------------------------------------------------


def measure(workloads, interps, runs, startup_runs):
    """results[workload][interpreter] -> Result. Runs are interleaved across
    interpreters so that a noisy moment hits all of them alike."""
    results = {w.name: {i.name: Result() for i in interps} for w in workloads}
    for w in workloads:
        dirs = {i.name: tempfile.mkdtemp(prefix=f"vexbench-{w.name}-") for i in interps}
        try:
            # One untimed run each checks the output (W5's too) and warms the caches.
            for i in interps:
                if not i.available:
                    continue
                r = run_once(i.command(w.name), dirs[i.name])
                problem = check_output(w, i, r)
                if problem == "unsupported":
                    results[w.name][i.name].unsupported = unsupported_reason(r)
                elif problem:
                    results[w.name][i.name].problem = problem
            n = startup_runs if w.name == "W0" else runs
            for _ in range(n):
                for i in interps:
                    res = results[w.name][i.name]
                    if not i.available or res.problem or res.unsupported:
                        continue
                    r = run_once(i.command(w.name), dirs[i.name], w.output_to_null)
                    problem = check_output(w, i, r) if not w.output_to_null else (
                        "" if r.exit_status == 0 else f"exit status {r.exit_status}")
                    if problem:
                        res.problem = problem
                        continue
                    res.times.append(r.seconds)
                    res.rss.append(r.max_rss_kb)
            log(f"  {w.name} done")
        finally:
            for d in dirs.values():
                shutil.rmtree(d, ignore_errors=True)
    return results


def check_only(workloads, interp):
    failures = 0
    for w in workloads:
        d = tempfile.mkdtemp(prefix=f"vexcheck-{w.name}-")
        try:
            r = run_once(interp.command(w.name), d)
        finally:
            shutil.rmtree(d, ignore_errors=True)
        problem = check_output(w, interp, r)
        if problem == "unsupported":
            print(f"{w.name} skipped: {unsupported_reason(r)}")
        elif problem:
            failures += 1
            print(f"{w.name} WRONG: {problem}")
        else:
            print(f"{w.name} ok ({r.seconds * 1000:.0f} ms)")
    return failures


# --- reporting -------------------------------------------------------------


def fmt_ms(seconds):
    ms = seconds * 1000
    return f"{ms:.1f}" if ms < 100 else f"{ms:.0f}"


def cell(res, base):
    if res is None:
        return "-"
    if res.problem:
        return "WRONG"
    if res.unsupported:
        return "n/s"
    m = res.median()
    if m is None:
        return "-"
    if base is None:
        return fmt_ms(m)
    return f"{fmt_ms(m)} ({base / m:.2f})"


def report(workloads, interps, results, runs, startup_runs, markdown):
    shown = [i for i in interps if i.available]
    head = ["workload"] + [i.name for i in shown] + ["runvex max RSS"]
    rows = []
    for w in workloads:
        base_res = results[w.name]["runvex"]
        base = base_res.median() if not (base_res.problem or base_res.unsupported) else None
        row = [f"{w.name} {w.title}"]
        for i in shown:
            res = results[w.name][i.name]
            row.append(cell(res, None if i.name == "runvex" else base))
        row.append(f"{max(base_res.rss) / 1024:.1f} MB" if base_res.rss else "-")
        rows.append(row)

    lines = []
    lines.append(f"Median wall time in ms of {runs} runs ({startup_runs} for W0); "
                 "in brackets the ratio runvex / peer (below 1: runvex is faster).")
    lines.append("")
    if markdown:
        lines.append("| " + " | ".join(head) + " |")
        lines.append("|" + "|".join("---" for _ in head) + "|")
        for row in rows:
            lines.append("| " + " | ".join(row) + " |")
    else:
        widths = [max(len(r[c]) for r in [head] + rows) for c in range(len(head))]
        for row in [head] + rows:
            lines.append("  ".join(v.ljust(widths[c]) if c == 0 else v.rjust(widths[c]) for c, v in enumerate(row)))
    lines.append("")
    if any(w.name == "W2" for w in workloads):
        lines.append("W2: runvex keeps x and the constants in single precision (temporaries in double), "
                     "so it prints 6.100145e+07 like the C++ peer; the other peers compute in double: 73706394.")
    for w in workloads:
        for i in shown:
            res = results[w.name][i.name]
            if res.problem:
                lines.append(f"WRONG RESULT: {w.name} {i.name}: {res.problem}")
            elif res.unsupported:
                lines.append(f"not run: {w.name} {i.name}: {res.unsupported}")
    lines.append("")
    lines += targets(workloads, results, markdown)
    print("\n".join(lines))


def ratio(results, w, peer):
    a = results.get(w, {}).get("runvex")
    b = results.get(w, {}).get(peer)
    if not a or not b or a.problem or b.problem or a.unsupported or b.unsupported:
        return None
    if a.median() is None or b.median() is None:
        return None
    return a.median() / b.median()


def targets(workloads, results, markdown):
    names = {w.name for w in workloads}
    out = ["Targets:" if not markdown else "Targets (from this run):", ""]

    def line(ok, text):
        mark = "met" if ok else ("MISSED" if ok is not None else "not measured")
        out.append(("- " if markdown else "  ") + f"{text}: {mark}")

    peers = ("lua5.4", "python3", "yabasic", "brandy")
    for w in workloads:
        rs = [ratio(results, w.name, p) for p in peers]
        ok = None if any(r is None for r in rs) else all(r < 1 for r in rs)
        desc = ", ".join(f"{p} {r:.2f}" for p, r in zip(peers, rs) if r is not None)
        line(ok, f"{w.name} faster than lua5.4, python3, yabasic and brandy ({desc})")
    if "W1" in names:
        r = ratio(results, "W1", "c++ -O2")
        line(None if r is None else r <= 3, f"W1 within 3x of c++ -O2 ({'-' if r is None else f'{r:.2f}'})")
    if "W0" in names:
        res = results["W0"]["runvex"]
        m = res.median()
        line(None if m is None else m <= 0.002, f"W0 start-up at most 2 ms ({'-' if m is None else fmt_ms(m) + ' ms'})")
    rss = [max(results[w.name]["runvex"].rss) for w in workloads if results[w.name]["runvex"].rss]
    if rss:
        line(max(rss) < 20 * 1024, f"text program resident memory under 20 MB (largest {max(rss) / 1024:.1f} MB)")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=5, help="timed runs per interpreter and workload (default 5)")
    ap.add_argument("--startup-runs", type=int, default=21, help="runs for W0 (default 21)")
    ap.add_argument("--only", help="comma-separated workloads, such as W1,W6")
    ap.add_argument("--check", action="store_true", help="run each runvex program once and check its result")
    ap.add_argument("--build-dir", default=os.path.join(SOURCE_DIR, "build-bench"))
    ap.add_argument("--no-build", action="store_true", help="use the runvex already built in --build-dir")
    ap.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    args = ap.parse_args()
    if args.runs < 1 or args.startup_runs < 1:
        ap.error("--runs and --startup-runs take a positive number")

    workloads = WORKLOADS
    if args.only:
        wanted = {w.strip().upper() for w in args.only.split(",")}
        unknown = wanted - {w.name for w in WORKLOADS}
        if unknown:
            ap.error(f"unknown workloads: {', '.join(sorted(unknown))}")
        workloads = [w for w in WORKLOADS if w.name in wanted]

    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        build_runvex(build_dir)
    work_dir = tempfile.mkdtemp(prefix="vexbench-")
    try:
        names = [w.name for w in workloads]
        prepare_programs(build_dir, work_dir, names, with_cpp=not args.check)
        interps = interpreters(build_dir, work_dir, with_peers=not args.check)
        if args.check:
            return 1 if check_only(workloads, interps[0]) else 0
        missing = [i.name for i in interps if not i.available]
        if missing:
            log(f"not installed, left out: {', '.join(missing)} (bench/run.sh installs them)")
        t0 = time.perf_counter()
        results = measure(workloads, interps, args.runs, args.startup_runs)
        report(workloads, interps, results, args.runs, args.startup_runs, args.markdown)
        log(f"suite took {time.perf_counter() - t0:.0f} s")
        wrong = any(r.problem for per in results.values() for r in per.values())
        return 1 if wrong else 0
    finally:
        shutil.rmtree(work_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
