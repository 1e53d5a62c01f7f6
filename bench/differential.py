#!/usr/bin/env python3
"""Compares two builds of karvelo on everything the project has to assemble.

Each input is assembled by both builds, and their exit status, standard
output (the Memory figure masked) and every file they leave must be the same:

  - the golden cases (tests/golden/karvelo), each with its own command line,
    standard input and files;
  - every source among the golden cases' files and the examples, assembled
    plainly and with -c, each with a symbol file;
  - the benchmark workloads (bench/workloads.py), with LF and CR LF line ends,
    plainly and with -c, with a symbol file;
  - the karvelo fuzz corpus (fuzz/corpus/karvelo and any further folders
    given), replayed in-process the way the fuzz target runs an input, so
    that no SYSTEM line runs a command: bench/replay_karvelo.cc is built
    against each source tree and its printouts compared.

    python3 bench/differential.py --base-src OLD_TREE --base-build OLD_BUILD \\
        [--new-src .] [--new-build build] [--corpus DIR ...] [--quick] \\
        [--base-harness REV]

A build folder is a CMake build of its tree (its bin/karvelo and its static
libraries are used). The harness of this tree is built against both trees;
for a base tree older than the harness's present form, --base-harness names
a revision of this repository whose harness and test fakes the base is built
with instead. The exit status is 1 when anything differs.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MEMORY = re.compile(rb"Memory:\d+")


def run_case(binary, args, files_dir, stdin_bytes, work):
    """Runs binary with args in a fresh copy of files_dir; returns what the
    run left: status, masked output and the files afterwards."""
    if os.path.exists(work):
        shutil.rmtree(work)
    if files_dir and os.path.isdir(files_dir):
        shutil.copytree(files_dir, work, symlinks=True)
    else:
        os.makedirs(work)
    try:
        p = subprocess.run([binary] + args, cwd=work, input=stdin_bytes, capture_output=True, timeout=300)
        status, out = p.returncode, p.stdout
    except subprocess.TimeoutExpired:
        status, out = "timeout", b""
    files = {}
    for dirpath, _, names in os.walk(work):
        for n in names:
            path = os.path.join(dirpath, n)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    files[os.path.relpath(path, work)] = f.read()
    return status, MEMORY.sub(b"Memory:#", out), files


def compare(label, base, new, differences):
    if base != new:
        what = []
        if base[0] != new[0]:
            what.append("status %s / %s" % (base[0], new[0]))
        if base[1] != new[1]:
            what.append("output")
        if base[2] != new[2]:
            names = sorted(set(base[2]) | set(new[2]))
            what.append("files " + ",".join(n for n in names if base[2].get(n) != new[2].get(n)))
        differences.append("%s: %s" % (label, "; ".join(what)))


def golden_cases():
    for case in sorted(glob.glob(os.path.join(ROOT, "tests", "golden", "karvelo", "*"))):
        with open(os.path.join(case, "args"), "rb") as f:
            args = [a.decode("latin-1") for a in f.read().split(b"\n") if a]
        stdin = b""
        if os.path.exists(os.path.join(case, "stdin")):
            with open(os.path.join(case, "stdin"), "rb") as f:
                stdin = f.read()
        yield os.path.basename(case), args, os.path.join(case, "in"), stdin


def source_folders():
    """Folders with sources to assemble in both modes: each golden case's
    files and the examples, each source with the rest of its folder."""
    for case in sorted(glob.glob(os.path.join(ROOT, "tests", "golden", "karvelo", "*", "in"))):
        yield case
    yield os.path.join(ROOT, "examples")


def build_replay(src, build, out, first_include=None):
    # The plain copies of the libraries the assembler is made of (not the
    # programs' optimised copies, nor those of other programs and tests).
    libs = sorted(glob.glob(os.path.join(build, "**", "lib*.a"), recursive=True))
    skipped = ("_lto.a", "gtest", "gmock", "test_support", "liblsp", "libcbmfile", "libfoo")
    libs = [l for l in libs if "CMakeFiles" not in l and not any(k in os.path.basename(l) for k in skipped)]
    cmd = ["g++", "-std=c++20", "-O1"] + (["-I", first_include] if first_include else []) + ["-I", src, "-I", ROOT, os.path.join(HERE, "replay_karvelo.cc"), "-o", out,
           "-Wl,--start-group"] + libs + ["-Wl,--end-group"]
    subprocess.run(cmd, check=True)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base-src", required=True)
    ap.add_argument("--base-build", required=True)
    ap.add_argument("--new-src", default=ROOT)
    ap.add_argument("--new-build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--corpus", action="append", default=[], help="more folders of karvelo fuzz inputs")
    ap.add_argument("--quick", action="store_true", help="the small sizes of the workloads")
    ap.add_argument("--work", help="keep the scratch files here")
    ap.add_argument("--base-harness", metavar="REV",
                    help="build the base with the fuzz harness and test fakes of this revision")
    opts = ap.parse_args(argv)

    work = opts.work or tempfile.mkdtemp(prefix="karvelo-diff-")
    base_bin = os.path.join(opts.base_build, "bin", "karvelo")
    new_bin = os.path.join(opts.new_build, "bin", "karvelo")
    differences = []
    counts = {}

    def both(label, args, files_dir, stdin=b""):
        b = run_case(base_bin, args, files_dir, stdin, os.path.join(work, "base"))
        n = run_case(new_bin, args, files_dir, stdin, os.path.join(work, "new"))
        compare(label, b, n, differences)
        counts[label.split(":")[0]] = counts.get(label.split(":")[0], 0) + 1

    for name, args, files_dir, stdin in golden_cases():
        both("golden:" + name, args, files_dir, stdin)

    for folder in source_folders():
        for src in sorted(os.listdir(folder)):
            if not src.lower().endswith((".asm", ".inc", ".s")):
                continue
            for mode in ([], ["-c"]):
                both("sources:%s/%s %s" % (os.path.relpath(folder, ROOT), src, " ".join(mode)),
                     mode + [src, "out", "out"], folder)

    for crlf in (False, True):
        wl = os.path.join(work, "workloads-crlf" if crlf else "workloads")
        cmd = [sys.executable, os.path.join(HERE, "workloads.py"), "--out", wl] + (["--quick"] if opts.quick else [])
        subprocess.run(cmd + (["--crlf"] if crlf else []), check=True, stdout=subprocess.DEVNULL)
        for folder in sorted(os.listdir(wl)):
            for mode in ([], ["-c"]):
                both("workloads:%s%s %s" % (folder, " crlf" if crlf else "", " ".join(mode)),
                     mode + ["karvelo.asm", "out", "out"], os.path.join(wl, folder))

    harness = None
    if opts.base_harness:
        harness = os.path.join(work, "base-harness")
        for path in ("fuzz/karvelo_harness.h", "tests/support/fake_platform.h"):
            text = subprocess.run(["git", "-C", ROOT, "show", "%s:%s" % (opts.base_harness, path)],
                                  check=True, capture_output=True).stdout
            os.makedirs(os.path.dirname(os.path.join(harness, path)), exist_ok=True)
            with open(os.path.join(harness, path), "wb") as f:
                f.write(text)
    replays = {}
    for side, src, build in (("base", opts.base_src, opts.base_build), ("new", opts.new_src, opts.new_build)):
        replays[side] = os.path.join(work, "replay-" + side)
        build_replay(src, build, replays[side], harness if side == "base" else None)
    corpora = [os.path.join(ROOT, "fuzz", "corpus", "karvelo")] + opts.corpus
    for corpus in corpora:
        inputs = sorted(os.path.join(corpus, n) for n in os.listdir(corpus))
        for start in range(0, len(inputs), 200):
            chunk = inputs[start:start + 200]
            outs = {}
            for side in ("base", "new"):
                outs[side] = subprocess.run([replays[side]] + chunk, capture_output=True, timeout=600).stdout
            if outs["base"] != outs["new"]:
                for path in chunk:
                    o = {side: subprocess.run([replays[side], path], capture_output=True).stdout for side in outs}
                    if o["base"] != o["new"]:
                        differences.append("fuzz:%s" % path)
            counts["fuzz"] = counts.get("fuzz", 0) + len(chunk)

    for kind, n in counts.items():
        print("%-10s %6d runs compared" % (kind, n))
    for d in differences:
        print("DIFFERS " + d)
    print("identical" if not differences else "%d differences" % len(differences))
    if not opts.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
