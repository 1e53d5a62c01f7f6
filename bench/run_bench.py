#!/usr/bin/env python3
"""Benchmarks karvelo and delovan against the independent tools, side by side.

For every workload (see workloads.py) the sources are generated, once with LF
line ends and once with CR LF (the DOS text the programs read as their own),
each tool is run once to check it (exit status, peak memory, object file), and
the tools that succeeded are then timed: a warm-up run and --runs timed runs
through hyperfine (or a loop of its own when hyperfine is missing), of which the
median counts. The table gives the median wall time, the peak resident memory
and the ratio of each to karvelo's (to delovan's for the disassembler workload),
and the instructions karvelo executes for each line it reads (counted by
valgrind's callgrind); every object file is compared byte for byte with
karvelo's. A summary after the table sets the figures against the goals karvelo
is held to.

    python3 bench/run_bench.py                  # every workload, full size
    python3 bench/run_bench.py --quick          # small sizes, one run each
    python3 bench/run_bench.py --workload labels --runs 3

The exit status is 1 when karvelo or delovan fails, or when an object file
differs from karvelo's (or a round trip through delovan differs from the image).
"""

import argparse
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import workloads  # noqa: E402  (after the path is set)


class Tool:
    """One program to run in a workload's directory: argv is a function of the
    directory of the karvelo binaries; output is the file it must write."""

    def __init__(self, name, argv, output):
        self.name, self.argv, self.output = name, argv, output
        self.slug = name.replace(" ", "_")  # for the names of its log files

    def command(self, bindir):
        return self.argv(bindir)


def own(bindir, name):
    return os.path.join(bindir, name)


ASSEMBLERS = [
    Tool("karvelo", lambda b: [own(b, "karvelo"), "karvelo.asm", "karvelo.bin"], "karvelo.bin"),
    Tool("acme", lambda b: ["acme", "--format", "plain", "-o", "acme.bin", "acme.a"], "acme.bin"),
    Tool("64tass", lambda b: ["64tass", "--nostart", "-q", "-o", "64tass.bin", "64tass.s"],
         "64tass.bin"),
    Tool("xa", lambda b: ["xa", "-o", "xa.bin", "xa.s"], "xa.bin"),
    Tool("dasm", lambda b: ["dasm", "dasm.s", "-f3", "-odasm.bin"], "dasm.bin"),
    Tool("ca65", lambda b: ["cl65", "-t", "none", "-C", "raw.cfg", "-o", "ca65.bin", "ca65.s"],
         "ca65.bin"),
]

DISASSEMBLERS = [
    Tool("delovan", lambda b: [own(b, "delovan"), "image.bin", "delovan.asm", "512"],
         "delovan.asm"),
    Tool("da65", lambda b: ["da65", "--start-addr", "512", "-o", "da65.s", "image.bin"],
         "da65.s"),
]

# How each listing is assembled again for the round trip check, and the file made.
ROUND_TRIP = {
    "delovan": (lambda b: [own(b, "karvelo"), "delovan.asm", "delovan-rt.bin"], "delovan-rt.bin"),
    "da65": (lambda b: ["cl65", "-t", "none", "-C", "raw.cfg", "-o", "da65-rt.bin", "da65.s"],
             "da65-rt.bin"),
}

WC = Tool("wc -l", lambda b: ["wc", "-l", "karvelo.asm"], None)

# karvelo on a workload's LF form, timed again in the rounds of its CR LF form
# (in the LF form's directory), so that the two forms are compared in turns.
KARVELO_LF = Tool("karvelo LF", lambda b: [own(b, "karvelo"), "karvelo.asm", "karvelo.bin"], None)

# karvelo on the smallest labels workload of the same form, timed again in the
# rounds of each larger one (in the smallest one's directory), so that the time
# per label is compared in turns. It takes as many runs as a workload of its
# own would.
KARVELO_FEWEST = Tool("karvelo fewest labels",
                      lambda b: [own(b, "karvelo"), "karvelo.asm", "karvelo.bin"], None)
REFERENCES = (WC, KARVELO_LF, KARVELO_FEWEST)


class Result:
    def __init__(self, tool):
        self.tool = tool
        self.status = "ok"      # ok, failed, timeout, missing, reference, n/a
        self.reason = ""
        self.instructions = None  # executed under callgrind (karvelo only)
        self.times = []         # seconds
        self.peak_kb = None
        self.check = ""         # text of the output column
        self.mismatch = False   # output differs where it must not
        self.data = None        # the object file's bytes
        self.cwd = None         # where it runs, when not in the workload's directory

    @property
    def median(self):
        return statistics.median(self.times) if self.times else None


TIME = "/usr/bin/time"


def run_once(argv, cwd, log_path, timeout):
    """Runs argv once; returns (exit status or None on timeout, seconds, peak KB).

    The peak resident set is taken by GNU time when it is installed: a process
    started straight from this script would count the interpreter's own memory,
    which the kernel carries over into the peak of the child it forks."""
    peak_path = log_path + ".peak"
    wrapped = argv
    if os.access(TIME, os.X_OK):
        wrapped = [TIME, "-f", "%M", "-o", peak_path] + argv
    with open(log_path, "wb") as log:
        start = time.perf_counter()
        try:
            proc = subprocess.Popen(wrapped, cwd=cwd, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as e:
            log.write(str(e).encode())
            return 127, 0.0, None
        timed_out = []

        def kill():
            timed_out.append(True)
            os.killpg(proc.pid, 9)

        timer = threading.Timer(timeout, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
        elapsed = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss
    if wrapped is not argv:
        try:
            with open(peak_path) as f:
                peak = int(f.read().split()[-1])
        except (OSError, ValueError, IndexError):
            peak = None
    if timed_out:
        return None, elapsed, peak
    return proc.returncode, elapsed, peak


def first_error(log_path):
    """The first line of a log that reads like an error, shortened for the table."""
    try:
        with open(log_path, errors="replace") as f:
            lines = [l.strip() for l in f if l.strip()]
    except OSError:
        return ""
    for l in lines:
        if any(w in l.lower() for w in ("error", "cannot", "unable", "fatal", "***")):
            return l[:60]
    return lines[-1][:60] if lines else ""


def time_runs(argv, cwd, runs, json_path):
    """Median material: a warm-up, then runs timed runs, on the processors the
    runner itself may use (the children inherit them). Uses hyperfine when it
    is installed; returns the list of run times in seconds, or None if a run
    failed."""
    hyperfine = shutil.which("hyperfine")
    if hyperfine:
        cmd = [hyperfine, "-N", "--style", "none", "--warmup", "1", "--runs", str(runs),
               "--export-json", json_path, shlex.join(argv)]
        done = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return None
        with open(json_path) as f:
            return list(json.load(f)["results"][0]["times"])
    times = []
    for k in range(runs + 1):
        start = time.perf_counter()
        done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return None
        if k:
            times.append(time.perf_counter() - start)
    return times


def measure(tool, cwd, args):
    """Checks and times one tool in one workload directory."""
    r = Result(tool)
    argv = tool.command(args.bin)
    if shutil.which(argv[0]) is None:
        r.status, r.reason = "missing", "%s not found" % argv[0]
        return r
    if tool.output:
        path = os.path.join(cwd, tool.output)
        if os.path.exists(path):
            os.remove(path)
    log = os.path.join(cwd, tool.slug + ".log")
    rc, elapsed, peak = run_once(argv, cwd, log, args.timeout)
    r.peak_kb = peak
    if rc is None:
        r.status, r.reason = "timeout", "no result after %d s" % args.timeout
        return r
    if rc != 0 or (tool.output and not os.path.exists(os.path.join(cwd, tool.output))):
        r.status, r.reason = "failed", first_error(log) or "exit status %d" % rc
        return r
    if tool.output:
        with open(os.path.join(cwd, tool.output), "rb") as f:
            r.data = f.read()
    r.times = [elapsed]
    r.timed = args.runs > 1 and elapsed < args.slow
    return r


# Timed runs are taken in rounds, each round running every tool of the
# workload in turn on one processor, RUNS_PER_ROUND runs each, so that a
# machine whose speed drifts over minutes, or whose processors run at
# different speeds from one second to the next (as those of a virtual machine
# do, by up to twice), slows all of them alike instead of whichever tool
# happened to run then or there. The rounds go round the processors the
# benchmark may use, and the tools take turns at going first.
#
# A virtual processor that has been idle for a while can run at about half
# speed for the next tenth of a second or so (its host has it on a busy core,
# or at a low clock, until it has been busy for a while). Whichever tool ran
# first after the idle spell would be timed slow, so the benchmark keeps the
# processor busy for a moment before each round: the runner itself stays on
# the round's processor and spins there, and the round's tools then follow
# each other without a pause.
RUNS_PER_ROUND = 2
WARM_UP_SECONDS = 0.15

# A workload whose fastest tool runs for a few milliseconds is timed more
# often: one interruption moves such a run's time by as much as the run
# itself takes, and a median of a handful of runs follows the machine's
# moods. Such a workload takes SHORT_RUN / (the fastest check run's time,
# `wc -l` aside) times as many rounds, up to MOST_SCALE times, rather than
# longer ones, so that its tools still take turns every few runs.
SHORT_RUN = 0.05
MOST_SCALE = 10


def run_scale(seconds):
    """How many times the given runs a workload whose fastest check run took seconds takes."""
    return max(1, min(MOST_SCALE, int(SHORT_RUN / max(seconds, 1e-4))))


def round_processors():
    """The processors the rounds take in turn, or [None] when they cannot be chosen."""
    try:
        return sorted(os.sched_getaffinity(0)) or [None]
    except (AttributeError, OSError):
        return [None]


def keep_busy(seconds):
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


def round_order(timed, round_number):
    """The order of one round's tools. They take turns at going first, but the
    runs karvelo is compared with itself or with `wc -l` by (the reference
    rows) follow karvelo's own at once, in turns with them: a round of a long
    workload lasts many seconds, and the machine's speed moves within it."""
    close = [r for r in timed if r.tool.name == "karvelo" or r.tool in REFERENCES]
    first = round_number % len(close) if close else 0
    units = [[r] for r in timed if r not in close]
    if close:
        units.insert(0, close[first:] + close[:first])
    turn = round_number % len(units)
    return [r for unit in units[turn:] + units[:turn] for r in unit]


def time_in_rounds(results, cwd, args):
    """Replaces the check run's time of every timed tool by its timed runs."""
    timed = [r for r in results if getattr(r, "timed", False)]
    scale = run_scale(min((r.times[0] for r in timed if r.tool not in (WC, KARVELO_FEWEST)),
                          default=1.0))
    # (The fewest labels, a short run in the rounds of a longer workload, takes
    # as many runs more in each round as its own workload would take rounds.)
    more = {id(r): max(1, run_scale(r.times[0]) // scale) if r.tool is KARVELO_FEWEST else 1
            for r in timed}
    for r in timed:
        r.times = []
    processors = round_processors()
    home = os.sched_getaffinity(0) if processors != [None] else None
    left = args.runs * scale
    round_number = 0
    try:
        while left > 0 and timed:
            runs = min(RUNS_PER_ROUND, left)
            left -= runs
            cpu = processors[round_number % len(processors)]
            order = round_order(timed, round_number)
            round_number += 1
            if cpu is not None:
                os.sched_setaffinity(0, {cpu})
            keep_busy(WARM_UP_SECONDS)
            for r in order:
                argv = r.tool.command(args.bin)
                times = time_runs(argv, r.cwd or cwd, runs * more[id(r)],
                                  os.path.join(cwd, r.tool.slug + ".json"))
                if times is None:
                    r.status, r.reason = "failed", "failed while being timed"
                    timed.remove(r)
                else:
                    r.times.extend(times)
    finally:
        if home is not None:
            os.sched_setaffinity(0, home)


def first_difference(a, b, a_name, b_name):
    """Where two object files first differ; every workload starts at $0200."""
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return "at offset %d ($%04X): %s $%02X, %s $%02X" % (i, 0x0200 + i, a_name, a[i],
                                                               b_name, b[i])
    return "in length: %s %d bytes, %s %d" % (a_name, len(a), b_name, len(b))


def compare_objects(results):
    """Fills the output column: karvelo's size, and for every other tool whether
    its object file equals karvelo's. When karvelo has no object file the peers
    are compared with the first peer that has one."""
    done = [r for r in results if r.data is not None]
    if not done:
        return
    reference = done[0]
    for r in done:
        if r is reference:
            r.check = "%d bytes" % len(r.data)
            if reference.tool.name != "karvelo":
                r.check += " (reference: karvelo has none)"
        elif r.data == reference.data:
            r.check = "identical"
        else:
            r.check = "DIFFERS " + first_difference(r.data, reference.data, r.tool.name,
                                                    reference.tool.name)
            r.mismatch = True
    peers = [r for r in done if r is not reference]
    if reference.tool.name == "karvelo" and peers and all(r.mismatch for r in peers):
        agree = all(r.data == peers[0].data for r in peers)
        if agree:
            reference.check += " - DIFFERS from all peers, which agree"
            reference.mismatch = True


def round_trip(results, cwd, args, image):
    """Assembles every listing again and compares the bytes with the image."""
    for r in results:
        if r.status != "ok" or r.tool.name not in ROUND_TRIP:
            continue
        make, made = ROUND_TRIP[r.tool.name]
        argv = make(args.bin)
        out = os.path.join(cwd, made)
        if os.path.exists(out):
            os.remove(out)
        log = os.path.join(cwd, r.tool.name + "-rt.log")
        rc, _, _ = run_once(argv, cwd, log, args.timeout) if shutil.which(argv[0]) else (127, 0, 0)
        data = open(out, "rb").read() if rc == 0 and os.path.exists(out) else None
        if data == image:
            r.check = "round trip identical"
        elif r.tool.name == "delovan":
            r.check = "ROUND TRIP DIFFERS " + (first_difference(data, image, "listing", "image")
                                               if data else "(%s)" % first_error(log))
            r.mismatch = True
        else:  # other disassemblers make no promise that their listing reassembles
            r.check = "round trip fails (%s)" % (first_difference(data, image, "listing", "image")
                                                 if data else first_error(log))


def count_instructions(argv, cwd, log_path, timeout):
    """The instructions one run of argv executes, counted by callgrind, or None
    when valgrind is missing or the run fails."""
    if shutil.which("valgrind") is None:
        return None
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv
    rc, _, _ = run_once(cmd, cwd, log_path, timeout)
    if rc != 0:
        return None
    with open(log_path, errors="replace") as f:
        found = re.findall(r"Collected\s*:\s*(\d+)", f.read())
    return int(found[-1]) if found else None


def fmt_time(seconds):
    if seconds is None:
        return "-"
    if seconds < 1:
        return "%.1f ms" % (seconds * 1000)
    return "%.2f s" % seconds


def fmt_ratio(value, base):
    if value is None or not base:
        return "-"
    return "%.2fx" % (value / base)


class Section:
    """One workload in one form: its name in the table, the description and the
    results; lines_read counts the lines karvelo reads, loop passes included."""

    def __init__(self, name, desc, results, lines_read=None, directory=None):
        self.name, self.desc, self.results, self.lines_read = name, desc, results, lines_read
        self.directory = directory


def table(sections):
    """The result table as text."""
    head = ["workload", "tool", "status", "runs", "median", "ratio", "peak RSS", "ratio",
            "instr/line", "output"]
    rows = []
    for sec in sections:
        if not sec.results:  # every tool of this workload was left out by --tools
            continue
        name, base = sec.name, sec.results[0]
        for r in sec.results:
            ok = r.status in ("ok", "reference")
            per_line = "-"
            if r.instructions is not None and sec.lines_read:
                per_line = "%.0f" % (r.instructions / sec.lines_read)
            rows.append([name, r.tool.name, r.status, str(len(r.times)) if ok else "-",
                         fmt_time(r.median) if ok else "-",
                         fmt_ratio(r.median, base.median) if ok else "-",
                         "%.1f MB" % (r.peak_kb / 1024) if r.peak_kb and ok else "-",
                         fmt_ratio(r.peak_kb, base.peak_kb) if ok and r.peak_kb else "-",
                         per_line, r.check if ok else r.reason])
            name = ""
        rows.append(None)
    widths = [max(len(head[i]), *(len(row[i]) for row in rows if row)) for i in range(len(head) - 1)]
    right = {3, 4, 5, 6, 7, 8}

    def line(cells):
        out = []
        for i, c in enumerate(cells[:-1]):
            out.append(c.rjust(widths[i]) if i in right else c.ljust(widths[i]))
        return "  ".join(out + [cells[-1]]).rstrip()

    text = [line(head), line(["-" * w for w in widths] + ["-" * 11])]
    for row in rows[:-1]:
        text.append(line(row) if row else "")
    return "\n".join(text)


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def reference_image(code_dir, args):
    """The bytes of the code workload: karvelo's object file, or the first peer's
    when karvelo cannot make it."""
    for tool in ASSEMBLERS:
        argv = tool.command(args.bin)
        if tool.name == "xa" or shutil.which(argv[0]) is None:
            continue
        rc, _, _ = run_once(argv, code_dir, os.path.join(code_dir, tool.name + ".log"), args.timeout)
        path = os.path.join(code_dir, tool.output)
        if rc == 0 and os.path.exists(path):
            with open(path, "rb") as f:
                return f.read(), tool.name
    return None, None


def run_assembler_workload(w, program, name, directory, args, crlf=False, lf=None, fewest=None):
    """Writes program into directory, with CR LF line ends when crlf is set,
    and measures every assembler on it; lf is the Section of the LF form, if it
    was measured, and fewest that of the smallest labels workload of the same
    form, for a larger one. Returns a Section."""
    written = workloads.write_workload(program, directory, crlf)
    results = measure_tools(ASSEMBLERS, directory, args, written.unsupported)
    if w.name == "lines":
        log("   wc -l")
        results.append(measure(WC, directory, args))
    if crlf and lf is not None and any(r.tool.name == "karvelo" and r.status == "ok"
                                       for r in lf.results):
        log("   karvelo on the LF form")
        r = measure(KARVELO_LF, lf.directory, args)
        r.cwd = lf.directory
        results.append(r)
    if fewest is not None and any(r.tool.name == "karvelo" and r.status == "ok"
                                  for r in fewest.results):
        log("   karvelo on %s" % fewest.name)
        r = measure(KARVELO_FEWEST, fewest.directory, args)
        r.cwd = fewest.directory
        results.append(r)
    log("   timing")
    time_in_rounds(results, directory, args)
    compare_objects(results)
    if crlf and lf is not None:
        read_lf = set(r.tool.name for r in lf.results if r.status == "ok")
        for r in results:
            if r.status == "failed" and r.tool.name in read_lf:
                r.reason = "cannot read CR LF: " + r.reason
    for r in results:
        if r.tool is WC and r.status == "ok":
            r.status, r.check = "reference", "%d lines" % written.lines
        if r.tool is KARVELO_LF and r.status == "ok":
            r.status, r.check = "reference", "the LF form, timed in these rounds"
        if r.tool is KARVELO_FEWEST and r.status == "ok":
            r.status, r.check = "reference", "%s, timed in these rounds" % fewest.name
        if r.tool.name == "karvelo" and r.status == "ok" and args.callgrind:
            log("   karvelo under callgrind")
            r.instructions = count_instructions(r.tool.command(args.bin), directory,
                                                os.path.join(directory, "callgrind.log"),
                                                args.timeout)
    obj = os.path.join(directory, "ca65.o")  # cl65 may leave its object file
    if os.path.exists(obj):
        os.remove(obj)
    files = len(written.files.get("karvelo", []))
    desc = "%s; karvelo source %d lines" % (w.note, written.lines)
    if files > 1:
        desc += " in %d files" % files
    if written.lines_read != written.lines:
        desc += ", %d read with the passes" % written.lines_read
    desc += ", %d bytes of code" % program.size()
    if crlf:
        desc += "; CR LF line ends"
    return Section(name, desc, results, written.lines_read, directory)


def measure_tools(tools, directory, args, unsupported=None):
    """Measures each of tools that --tools selects, in order; a tool named in
    unsupported (a name: the reason) has no source to run."""
    results = []
    for tool in tools:
        if args.tools and tool.name not in args.tools:
            continue
        if unsupported and tool.name in unsupported:
            r = Result(tool)
            r.status, r.reason = "n/a", unsupported[tool.name]
            results.append(r)
            continue
        log("   %s" % tool.name)
        results.append(measure(tool, directory, args))
    return results


def run_disassembler_workload(directory, code_dir, args):
    log("== delovan: disassembling the code workload's image")
    image, maker = reference_image(code_dir, args)
    os.makedirs(directory, exist_ok=True)
    if image is None:
        r = Result(DISASSEMBLERS[0])
        r.status, r.reason = "failed", "no assembler could build the image"
        return Section("delovan", "no image", [r])
    with open(os.path.join(directory, "image.bin"), "wb") as f:
        f.write(image)
    shutil.copy(os.path.join(code_dir, "raw.cfg"), directory)
    results = measure_tools(DISASSEMBLERS, directory, args)
    log("   timing")
    time_in_rounds(results, directory, args)
    round_trip(results, directory, args, image)
    return Section("delovan", "image of %d bytes (built by %s), listed from $0200"
                   % (len(image), maker), results)


def goals(sections):
    """The figures that karvelo's goals are stated in, each with its verdict, as
    lines of text: the fastest peer's time over karvelo's (at least 3), each CR
    LF form's time over its LF form's (at most 1.15), the lines workload's time
    over wc -l's (at most 5), karvelo's peak memory against the leanest peer's,
    the time per label of the largest labels workload over the smallest's (at
    most 1.5), and da65's time over delovan's (at least 2)."""
    by_name = {sec.name: sec for sec in sections}

    def timed(sec, name):
        return next((r for r in sec.results if r.tool.name == name and r.median
                     and r.status in ("ok", "reference")), None)

    def verdict(ok):
        return "ok" if ok else "FAILS"

    speed, crlf, wc, memory, labels, delovan = [], [], [], [], [], []
    for sec in sections:
        k = timed(sec, "karvelo")
        if k is None:
            continue
        peers = [r for r in sec.results if r.status == "ok" and r.median and
                 r.tool.name != "karvelo" and r.tool not in REFERENCES]
        if peers:
            fastest = min(peers, key=lambda r: r.median)
            ratio = fastest.median / k.median
            speed.append("%-18s %6.2fx  %-7s %s" % (sec.name, ratio, fastest.tool.name,
                                                   verdict(ratio >= 3)))
        lean = [r for r in peers if r.peak_kb]
        if lean and k.peak_kb:
            least = min(lean, key=lambda r: r.peak_kb)
            memory.append("%-18s %6.2f MB against %6.2f MB  %-7s %s" % (
                sec.name, k.peak_kb / 1024, least.peak_kb / 1024, least.tool.name,
                verdict(k.peak_kb <= least.peak_kb)))
        # (The LF form timed in the same rounds when it was; else its own section's.)
        lf = by_name.get(sec.name[:-len("-crlf")]) if sec.name.endswith("-crlf") else None
        k_lf = timed(sec, KARVELO_LF.name) or (timed(lf, "karvelo") if lf else None)
        if k_lf:
            ratio = k.median / k_lf.median
            crlf.append("%-18s %6.2fx  %s" % (sec.name, ratio, verdict(ratio <= 1.15)))
        w = timed(sec, WC.name)
        if w:
            ratio = k.median / w.median
            wc.append("%-18s %6.2fx  %s" % (sec.name, ratio, verdict(ratio <= 5)))
    for form in ("", "-crlf"):
        sizes, fewest = {}, {}
        for sec in sections:
            m = re.fullmatch(r"labels-(\d+)k" + form, sec.name)
            k = timed(sec, "karvelo")
            if m and k:
                sizes[int(m.group(1)) * 1000] = k.median
                fewest[int(m.group(1)) * 1000] = timed(sec, KARVELO_FEWEST.name)
        if len(sizes) > 1:
            small, large = min(sizes), max(sizes)
            # (The smallest timed in the largest one's rounds when it was.)
            small_time = fewest[large].median if fewest[large] else sizes[small]
            ratio = (sizes[large] / large) / (small_time / small)
            labels.append("%-18s %6.2fx  %s" % ("%dk to %dk%s" % (small // 1000, large // 1000,
                                                                 form and " CR LF"),
                                               ratio, verdict(ratio <= 1.5)))
    sec = by_name.get("delovan")
    d, da = (timed(sec, "delovan"), timed(sec, "da65")) if sec else (None, None)
    if d and da:
        ratio = da.median / d.median
        delovan.append("%-18s %6.2fx  %s" % ("delovan", ratio, verdict(ratio >= 2)))
    out = []
    for title, lines in (
            ("karvelo at least 3x faster than the fastest peer (its time over karvelo's)", speed),
            ("the CR LF form within 1.15x of the LF form (karvelo's times)", crlf),
            ("the lines workload within 5x of wc -l on the same file", wc),
            ("karvelo's peak memory at or below the leanest peer's", memory),
            ("time per label within 1.5x from the fewest labels to the most", labels),
            ("delovan at least 2x faster than da65 (its time over delovan's)", delovan)):
        if lines:
            out.append("  " + title + ":")
            out.extend("    " + l for l in lines)
    return out


def parse_args(argv):
    repo = os.path.dirname(HERE)
    ap = argparse.ArgumentParser(description="Benchmarks karvelo and delovan against "
                                 "other 6502 tools.")
    ap.add_argument("--quick", action="store_true",
                    help="small workloads, each tool run once (a smoke test)")
    ap.add_argument("--workload", default="",
                    help="only this workload, in both forms: code, labels (all sizes), "
                    "labels-100k, macro, lines, loop, skip, include, data or delovan; "
                    "code-crlf and the like for the CR LF form alone")
    ap.add_argument("--forms", default="lf,crlf",
                    help="the line ends the workloads are written with: lf, crlf or both "
                    "(default lf,crlf)")
    ap.add_argument("--runs", type=int, default=5, help="timed runs after the warm-up (default 5)")
    ap.add_argument("--bin", default=os.path.join(repo, "build", "bin"),
                    help="directory of the karvelo and delovan binaries (default: build/bin)")
    ap.add_argument("--work", help="directory for the generated files (default: a temporary "
                    "directory, removed at the end)")
    ap.add_argument("--tools", default="", help="comma-separated tool names to run (default: all)")
    ap.add_argument("--slow", type=float, default=5.0,
                    help="a tool whose check run takes longer than this many seconds is not "
                    "run again: its one run counts (default 5)")
    ap.add_argument("--timeout", type=float, default=900.0,
                    help="seconds before one run is stopped and reported (default 900)")
    ap.add_argument("--no-callgrind", dest="callgrind", action="store_false",
                    help="do not count karvelo's instructions under callgrind")
    ap.add_argument("--json", help="also write the results to this JSON file")
    args = ap.parse_args(argv)
    if args.quick:
        args.runs = 1
    args.bin = os.path.abspath(args.bin)
    args.tools = [t for t in args.tools.split(",") if t]
    args.forms = [f for f in args.forms.split(",") if f]
    if not args.forms or any(f not in ("lf", "crlf") for f in args.forms):
        ap.error("--forms takes lf, crlf or lf,crlf")
    return args


def main(argv):
    args = parse_args(argv)
    names = [w.name for w in workloads.workloads(args.quick)] + ["delovan"]
    names += [n + "-crlf" for n in names[:-1]]
    if args.workload and not any(workloads.selected(n, args.workload) for n in names):
        log("unknown workload %s; choose from labels, %s" % (args.workload, ", ".join(names)))
        return 2
    work = args.work or tempfile.mkdtemp(prefix="karvelo-bench-")
    os.makedirs(work, exist_ok=True)
    sections = []
    fewest = {}  # the first labels workload's Section of each form (crlf or not)
    try:
        for w in workloads.workloads(args.quick):
            forms = [(w.name + ("-crlf" if f == "crlf" else ""), f == "crlf") for f in args.forms]
            forms = [(n, crlf) for n, crlf in forms if workloads.selected(n, args.workload)]
            if not forms:
                continue
            log("== %s: generating" % w.name)
            program = w.build()
            lf = None
            for name, crlf in forms:
                labels = re.fullmatch(r"labels-\d+k", w.name) is not None
                if crlf:
                    log("== %s" % name)
                sec = run_assembler_workload(w, program, name, os.path.join(work, name), args,
                                             crlf, lf, fewest.get(crlf) if labels else None)
                if not crlf:
                    lf = sec
                if labels:
                    fewest.setdefault(crlf, sec)
                sections.append(sec)
        if workloads.selected("delovan", args.workload):
            code_dir = os.path.join(work, "code")
            if not os.path.exists(os.path.join(code_dir, "karvelo.asm")):
                code = workloads.workloads(args.quick)[0]
                workloads.write_workload(code.build(), code_dir)
            sections.append(run_disassembler_workload(os.path.join(work, "delovan"), code_dir,
                                                      args))
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)

    print("Workloads:")
    for sec in sections:
        print("  %-16s %s" % (sec.name, sec.desc))
    if args.runs > 1:
        print("Times are medians of %d runs after a warm-up (up to %d times as many in a workload "
              "whose fastest tool takes less than %g s); a tool whose check run takes more than %g s is "
              "timed by that run alone." % (args.runs, MOST_SCALE, SHORT_RUN, args.slow))
    else:
        print("Each tool ran once, without a warm-up.")
    print("Ratios are to the first tool of each workload (karvelo, or delovan); instr/line is "
          "karvelo's instructions (callgrind) for each line it reads, loop passes included.")
    print()
    print(table(sections))
    summary = goals(sections)
    if summary:
        print()
        print("Goals:")
        print("\n".join(summary))
    failures = []
    for sec in sections:
        for r in sec.results:
            if r.mismatch:
                failures.append("%s: %s %s" % (sec.name, r.tool.name, r.check))
            elif r.tool.name in ("karvelo", "delovan") and r.status != "ok":
                failures.append("%s: %s %s (%s)" % (sec.name, r.tool.name, r.status, r.reason))
    if args.json:
        with open(args.json, "w") as f:
            json.dump([{"workload": sec.name, "description": sec.desc,
                        "lines_read": sec.lines_read,
                        "results": [{"tool": r.tool.name, "status": r.status, "reason": r.reason,
                                     "times": r.times, "median": r.median, "peak_kb": r.peak_kb,
                                     "instructions": r.instructions,
                                     "check": r.check, "mismatch": r.mismatch}
                                    for r in sec.results]}
                       for sec in sections], f, indent=1)
    if failures:
        print()
        print("PROBLEMS:")
        for f in failures:
            print("  " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
