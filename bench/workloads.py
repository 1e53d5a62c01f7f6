#!/usr/bin/env python3
"""The benchmark workloads, and a command that writes their sources.

    code          a realistic program of about 27,000 lines that fills about 58 KB
    labels-<N>k   N constants defined with EQU, each used afterwards, little code
    macro         one macro defined once and called 7,500 times
    lines         a million lines of comments, blank lines and "=" reassignments

Every workload is written in the syntax of each assembler (dialects.py) into a
directory of its own, with the ld65 configuration for the ca65 build:

    python3 bench/workloads.py --out DIR [--quick] [--workload NAME]
"""

import argparse
import os
import random
import sys

from code_workload import gen_code
from dialects import (DIALECTS, Add, And, Hi, Karvelo, Lo, MacroArg, Num, Paren, Program, Sym,
                      Xor, assign, blank, comment, equ, ins, karvelo_text, label, ld65_config,
                      macro_call, macro_def, source_name, stmt_size, word)
from names import comment_text, pack, symbol_name, unique_names


def gen_labels(count, seed=1982):
    """count constants with names of mixed lengths and values of every size; a
    little code loads and stores the first ones, and a checksum that is rebuilt
    with "=" uses every constant once, in another order."""
    rng = random.Random(seed + count)
    names = unique_names(rng, count, symbol_name, {"CHECKSUM"})
    values = []
    out = [comment("%d constants defined with EQU and used afterwards" % count), blank()]
    for n in names:
        r = rng.random()
        if r < 0.3:
            v = Num(rng.randrange(256), "hex", 2)
        elif r < 0.8:
            v = Num(rng.randrange(0x0200, 0x10000), "hex", 4)
        elif r < 0.95:
            v = Num(rng.randrange(0x10000), "dec")
        else:
            v = Num(rng.randrange(256), "bin", 8)
        values.append(v.value)
        out.append(equ(n, v))
    out.append(blank())
    out.append(comment("a little code that uses the first constants directly"))
    out.append(label("LABELS_MAIN"))
    for n, v in list(zip(names, values))[:48]:
        out.append(ins("LDA", "imm", Lo(Sym(n))))
        out.append(ins("STA", "zp" if v < 256 else "abs", Sym(n)))
    out.append(ins("RTS"))
    out.append(blank())
    out.append(comment("a checksum over every constant"))
    out.append(assign("CHECKSUM", Num(0, "hex", 4)))
    order = list(names)
    rng.shuffle(order)
    for group in pack([Sym(n) for n in order], karvelo_text, limit=76 - len("CHECKSUM~")):
        out.append(assign("CHECKSUM", Xor([Sym("CHECKSUM")] + group)))
    out.append(label("LABELS_CHECKSUM"))
    out.append(word([Sym("CHECKSUM")]))
    return Program("labels", out)


def gen_macro(calls, seed=1541):
    """A macro that stores a 16-bit value into a zero-page pointer (8 bytes), and
    calls of it with numbers and constants; karvelo's copy uses both the text
    (@n) and the value (@@n) form of an argument."""
    rng = random.Random(seed)
    ptrs = ["PTR_%s" % w for w in ("SCREEN", "COLOR", "SPRITE", "SOUND", "MAP", "TILE",
                                   "TEXT", "BUFFER", "FONT", "TABLE")]
    consts = unique_names(rng, 24, symbol_name, set(p.upper() for p in ptrs))
    out = [comment("one macro called %d times" % calls), blank()]
    for i, p in enumerate(ptrs):
        out.append(equ(p, Num(0xE0 + 2 * i, "hex", 2)))
    for c in consts:
        out.append(equ(c, Num(rng.randrange(0x10000), "hex", 4)))
    out.append(blank())
    out.append(comment("store a 16-bit value into a zero-page pointer"))
    body = [ins("LDA", "imm", Lo(MacroArg(2))),
            ins("STA", "zp", MacroArg(1)),
            ins("LDA", "imm", Hi(MacroArg(2, value=True))),
            ins("STA", "zp", Add(MacroArg(1), 1))]
    size = sum(stmt_size(s) for s in body)
    out.append(macro_def("SET_POINTER", 2, body))
    out.append(blank())
    out.append(label("MACRO_MAIN"))
    for k in range(calls):
        r = rng.random()
        if r < 0.4:
            v = Num(rng.randrange(0x10000), "hex", 4)
        elif r < 0.6:
            v = Num(rng.randrange(0x10000), "dec")
        else:
            v = Sym(rng.choice(consts))
        if k % 100 == 0:
            out.append(comment("group %d" % (k // 100)))
        note = comment_text(rng) if rng.random() < 0.1 else None
        out.append(macro_call("SET_POINTER", [Sym(rng.choice(ptrs)), v], size, note))
    out.append(ins("RTS"))
    return Program("macro", out)


def gen_lines(total, seed=1701):
    """total lines (in karvelo's copy) of comments, blank lines and reassignments
    of a few counters, with a few bytes of code and a table of the final values."""
    rng = random.Random(seed)
    counters = ["FRAME_COUNT", "LINE_NUMBER", "SCROLL_TOTAL", "VOICE_STEP", "BANK_OFFSET"]
    cycles = ["PHASE_INDEX", "COLOR_CYCLE", "SPRITE_SLOT"]
    out = [comment("a long listing that is mostly comments and assignments"), blank()]
    for n in counters + cycles:
        out.append(assign(n, Num(0, "dec")))
    out.append(label("LINES_MAIN"))
    out.append(ins("LDA", "imm", Num(0x01, "hex", 2)))
    out.append(ins("STA", "abs", Num(0xD020, "hex", 4)))
    out.append(ins("RTS"))
    trailer = 2 + len(counters + cycles) + 1  # the result table and karvelo's ORG line
    while len(out) < total - trailer:
        r = rng.random()
        if r < 0.45:
            out.append(comment(comment_text(rng)))
        elif r < 0.60:
            out.append(blank())
        elif r < 0.85:
            n = rng.choice(counters)
            note = comment_text(rng) if rng.random() < 0.2 else None
            out.append(assign(n, Add(Sym(n), rng.randint(1, 9)), note))
        else:
            n = rng.choice(cycles)
            out.append(assign(n, And(Paren(Add(Sym(n), rng.randint(1, 7))), Num(15, "dec"))))
    out.append(blank())
    out.append(label("LINES_RESULT"))
    for n in counters + cycles:
        out.append(word([And(Sym(n), Num(0xFFFF, "hex", 4))]))
    return Program("lines", out)


class Workload:
    def __init__(self, name, build, note):
        self.name, self.build, self.note = name, build, note


def workloads(quick=False):
    """The assembler workloads in the order the benchmark runs them; quick gives
    small sizes for a smoke test."""
    if quick:
        code_bytes, label_sizes, calls, lines = 4000, [1000], 300, 20000
    else:
        code_bytes, label_sizes, calls, lines = 58880, [10000, 100000, 300000], 7500, 1000000
    result = [Workload("code", lambda: gen_code(code_bytes), "program of %d bytes" % code_bytes)]
    for n in label_sizes:
        result.append(Workload("labels-%dk" % (n // 1000), lambda n=n: gen_labels(n),
                               "%d EQU labels" % n))
    result.append(Workload("macro", lambda: gen_macro(calls), "%d macro calls" % calls))
    result.append(Workload("lines", lambda: gen_lines(lines), "%d lines" % lines))
    return result


def selected(name, wanted):
    """True when workload name is selected by wanted: all when wanted is empty,
    "labels" selects every labels-<N>k."""
    return not wanted or name == wanted or name.startswith(wanted + "-")


def write_workload(program, directory):
    """Writes the program in every dialect into directory, with the ld65
    configuration raw.cfg; returns {dialect name: source path}."""
    program.check()
    os.makedirs(directory, exist_ok=True)
    paths = {}
    for cls in DIALECTS:
        text = cls().source(program)
        if cls is Karvelo:
            for line in text.splitlines():
                Karvelo.check_line(line)
        path = os.path.join(directory, source_name(cls))
        with open(path, "w", newline="\n") as f:
            f.write(text)
        paths[cls.name] = path
    with open(os.path.join(directory, "raw.cfg"), "w") as f:
        f.write(ld65_config(program.origin))
    return paths


def main(argv):
    ap = argparse.ArgumentParser(description="Writes the sources of the benchmark workloads.")
    ap.add_argument("--out", required=True, help="directory for the generated sources")
    ap.add_argument("--quick", action="store_true", help="small sizes")
    ap.add_argument("--workload", default="", help="only this workload ('labels' selects all sizes)")
    args = ap.parse_args(argv)
    for w in workloads(args.quick):
        if not selected(w.name, args.workload):
            continue
        program = w.build()
        write_workload(program, os.path.join(args.out, w.name))
        print("%-12s %8d statements %6d bytes" % (w.name, len(program.stmts), program.size()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
