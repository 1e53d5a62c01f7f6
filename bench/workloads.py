#!/usr/bin/env python3
"""The benchmark workloads, and a command that writes their sources.

    code          a realistic program of about 27,000 lines that fills about 58 KB
    labels-<N>k   N constants defined with EQU, each used afterwards, little code
    macro         one macro defined once and called 7,500 times
    lines         a million lines of comments, blank lines and "=" reassignments
    loop          a DO loop of many passes over a four-line body
    skip          a long stretch of program inside a condition that is false
    include       a main file that reads many include files of 150 lines each
    data          tables of DB and DW lists that fill the output image

Every workload is written in the syntax of each assembler (dialects.py) into a
directory of its own, with the ld65 configuration for the ca65 build; with
--crlf the lines end in CR LF (the DOS text the programs read as their own):

    python3 bench/workloads.py --out DIR [--quick] [--crlf] [--workload NAME]
"""

import argparse
import os
import random
import sys

from code_workload import HW_REGS, ZP_VARS, CodeGen, gen_code
from dialects import (DIALECTS, Add, And, Hi, Karvelo, Lo, MacroArg, Num, Paren, Program, Sum,
                      Sym, Text, Unsupported, Xor, assign, blank, byte, comment, equ, include,
                      ins, karvelo_text, label, ld65_config, loop, macro_call, macro_def,
                      skipped, stmt_size, word)
from names import WORDS, comment_text, pack, routine_name, symbol_name, unique_names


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


def gen_loop(passes, outer=10):
    """passes passes over four lines that set symbols again with "=": two
    running counters, a value made of them and a checksum of those values; the
    final values are the bytes (a byte a pass would bound the passes by
    karvelo's output image). The passes are made by a loop of passes / outer
    passes inside a loop of outer passes, as the other assemblers count up to
    65,535 passes at most."""
    count, total = Sym("PASS_COUNT"), Sym("PASS_SUM")
    mix, check = Sym("PASS_MIX"), Sym("PASS_CHECK")
    out = [comment("a loop of %d passes over a four-line body" % passes), blank()]
    for s in (count, total, mix, check):
        out.append(assign(s.name, Num(0, "dec")))
    out.append(label("LOOP_MAIN"))
    out.append(ins("LDA", "imm", Num(0x06, "hex", 2)))
    out.append(ins("STA", "abs", Num(0xD020, "hex", 4)))
    out.append(ins("RTS"))
    out.append(blank())
    out.append(loop(outer, [loop(passes // outer, [
        assign(count.name, Add(count, 1)),
        assign(total.name, And(Paren(Sum([total, count])), Num(0xFFFF, "hex", 4))),
        assign(mix.name, And(Paren(Xor([total, count])), Num(255, "dec"))),
        assign(check.name, And(Paren(Sum([check, check, mix])), Num(0xFFFF, "hex", 4)))])]))
    out.append(label("LOOP_RESULT"))
    out.append(word([And(count, Num(0xFFFF, "hex", 4)), total, mix, check]))
    return Program("loop", out)


def gen_skip(lines, seed=6581):
    """A few bytes of code around lines lines of program (routines, tables and
    comments as the code workload has them) inside a condition that is false."""
    body = []
    while len(body) < lines:  # a program grows by about 0.47 lines a byte
        body = gen_code(int(lines * 2.2) + 2 * len(body) + 1000, seed).stmts
    out = [comment("a program of %d lines inside a condition that is false" % lines), blank()]
    out.append(label("SKIP_MAIN"))
    out.append(ins("LDA", "imm", Num(0x0E, "hex", 2)))
    out.append(ins("STA", "abs", Num(0xD021, "hex", 4)))
    out.append(skipped(body[:lines]))
    out.append(label("SKIP_END"))
    out.append(ins("RTS"))
    return Program("skip", out)


class _Calls:
    """The names the code of one include file refers to (see code_workload.Context)."""

    def __init__(self, tables, callees):
        self.tables, self.callees = tables, callees


# The blocks of code_workload.CodeGen that need neither jump tables nor vectors.
_FILE_BLOCKS = [b for b in CodeGen.BLOCKS if b != "dispatch"]


def gen_include(files, lines=150, code=25, constants=60, seed=1984):
    """A main file that includes files files of lines lines each (in karvelo's
    copy): a heading, constants defined with EQU, a routine of about code lines
    with local labels that calls its neighbours in the files before and after
    it, a table of 16 bytes, and comments between them. The main file defines
    the zero-page variables and the registers the routines use."""
    rng = random.Random(seed)
    g = CodeGen(rng)
    g.taken.update(("INCLUDE_MAIN", "INCLUDE_END"))
    routines = unique_names(rng, files, routine_name, g.taken)
    tables = unique_names(rng, files, lambda r: "TBL_" + symbol_name(r), g.taken)
    out = [comment("a main file that reads %d include files" % files), blank()]
    for n, v in ZP_VARS:
        out.append(equ(n, Num(v, "hex", 2)))
    for n, v in HW_REGS:
        out.append(equ(n, Num(v, "hex", 4)))
    out.append(blank())
    out.append(label("INCLUDE_MAIN"))
    for r in routines[:4]:
        out.append(ins("JSR", "abs", Sym(r)))
    out.append(ins("RTS"))
    out.append(blank())
    for k in range(files):
        near = [max(k - 1, 0), min(k + 1, files - 1)]
        calls = _Calls([tables[k], tables[near[0]]], [routines[j] for j in near])
        g.out, g.locals = [], {}
        g.emit(comment("-" * 60))
        g.emit(comment("part %d of %d, %s" % (k + 1, files, routines[k].replace("_", " ").lower())))
        g.emit(comment(comment_text(rng)))
        g.emit(comment("-" * 60))
        g.emit(blank())
        for n in unique_names(rng, constants, symbol_name, g.taken):
            if rng.random() < 0.1:
                g.emit(comment(comment_text(rng)))
            g.emit(equ(n, Num(rng.randrange(0x10000), "hex", 4), g.note(0.2)))
        g.emit(blank())
        g.emit(label(routines[k]))
        mark = len(g.out)
        while len(g.out) - mark < code:
            getattr(g, rng.choice(_FILE_BLOCKS))(calls)
        g.i("RTS")
        g.emit(blank())
        g.emit(comment(comment_text(rng)))
        g.emit(byte([Num(rng.randrange(256), "hex", 2) for _ in range(16)], (tables[k], False)))
        while len(g.out) < lines:
            g.emit(comment(comment_text(rng)) if rng.random() < 0.8 else blank())
        out.append(include("%03d" % (k + 1), g.out))
    out.append(blank())
    out.append(label("INCLUDE_END"))
    out.append(ins("RTS"))
    return Program("include", out)


def gen_data(target_bytes, seed=6526):
    """Tables of long DB and DW lists, as many as fit in target_bytes: bytes in
    hexadecimal, decimal and binary, words in hexadecimal and decimal, texts,
    and address tables of the other tables (forwards and backwards, whole and
    split into low and high bytes); each table starts with a comment and its
    label, and a few rows have a comment of their own."""
    rng = random.Random(seed)
    kinds = ["hex"] * 6 + ["dec"] * 3 + ["bin"] * 4 + ["words"] * 3 + ["decwords"] + \
        ["pointers"] * 2 + ["split"] * 2 + ["text"]
    tables, size = [], 0  # (kind, rows); an address table has its length for rows
    while True:
        kind = rng.choice(kinds)
        if kind in ("pointers", "split"):
            rows = rng.randint(8, 40)
            grown = 2 * rows
        elif kind == "text":
            rows = [" ".join(rng.choice(WORDS) for _ in range(rng.randint(2, 6)))[:60]
                    for _ in range(rng.randint(2, 12))]
            grown = sum(len(t) + 1 for t in rows)
        else:
            width = {"hex": 16, "dec": 16, "bin": 8, "words": 12, "decwords": 12}[kind]
            rows = [width] * rng.randint(2, 24)
            grown = sum(rows) * (2 if kind.endswith("words") else 1)
        if size + grown > target_bytes:
            break
        tables.append((kind, rows))
        size += grown
    names = unique_names(rng, len(tables), lambda r: "TBL_" + symbol_name(r), {"DATA_END"})
    out = [comment("%d tables of DB and DW lists" % len(tables)), blank()]
    for (kind, rows), name in zip(tables, names):
        out.append(comment(comment_text(rng)))
        lines = []
        if kind in ("pointers", "split"):
            targets = [Sym(rng.choice(names)) for _ in range(rows)]
            parts = [targets] if kind == "pointers" else [[Lo(t) for t in targets],
                                                          [Hi(t) for t in targets]]
            for part in parts:
                for items in pack(part, karvelo_text, limit=76):
                    lines.append((word if kind == "pointers" else byte)(items))
        elif kind == "text":
            lines = [byte([Text(t), Num(0, "hex", 2)]) for t in rows]
        else:
            words = kind.endswith("words")
            base = {"words": "hex", "decwords": "dec"}.get(kind, kind)
            width = {"hex": 4 if words else 2, "bin": 8}.get(base, 0)
            for n in rows:
                items = [Num(rng.randrange(0x10000 if words else 256), base, width)
                         for _ in range(n)]
                note = comment_text(rng) if rng.random() < 0.05 else None
                lines.append((word if words else byte)(items, note=note))
        lines[0].lab = (name, False)
        out.extend(lines)
    out.append(blank())
    out.append(label("DATA_END"))
    return Program("data", out)


class Workload:
    def __init__(self, name, build, note):
        self.name, self.build, self.note = name, build, note


def workloads(quick=False):
    """The assembler workloads in the order the benchmark runs them; quick gives
    small sizes for a smoke test."""
    if quick:
        code_bytes, label_sizes, calls, lines = 4000, [1000], 300, 20000
        passes, skip_lines, files, data_bytes = 2000, 20000, 12, 8000
    else:
        code_bytes, label_sizes, calls, lines = 58880, [10000, 100000, 300000], 7500, 1000000
        passes, skip_lines, files, data_bytes = PASSES, SKIP_LINES, FILES, DATA_BYTES
    result = [Workload("code", lambda: gen_code(code_bytes), "program of %d bytes" % code_bytes)]
    for n in label_sizes:
        result.append(Workload("labels-%dk" % (n // 1000), lambda n=n: gen_labels(n),
                               "%d EQU labels" % n))
    result.append(Workload("macro", lambda: gen_macro(calls), "%d macro calls" % calls))
    result.append(Workload("lines", lambda: gen_lines(lines), "%d lines" % lines))
    result.append(Workload("loop", lambda: gen_loop(passes),
                           "%d passes over a 4-line body, in 10 passes of an outer loop"
                           % passes))
    result.append(Workload("skip", lambda: gen_skip(skip_lines),
                           "%d lines inside a false condition" % skip_lines))
    result.append(Workload("include", lambda: gen_include(files),
                           "%d include files of 150 lines" % files))
    result.append(Workload("data", lambda: gen_data(data_bytes),
                           "tables of DB and DW lists, up to %d bytes" % data_bytes))
    return result


# The sizes of the last four workloads at full size, chosen so that the fastest
# independent assembler takes at least 50 ms on each (about 60 to 70 ms on the
# machine this was written on); data is bounded by the 65,024 bytes of
# karvelo's output image instead.
PASSES, SKIP_LINES, FILES, DATA_BYTES = 80000, 650000, 720, 65000


def selected(name, wanted):
    """True when workload name is selected by wanted: all when wanted is empty,
    "labels" selects every labels-<N>k."""
    return not wanted or name == wanted or name.startswith(wanted + "-")


class Written:
    """What write_workload wrote: the sources of each dialect (the main file
    first), the dialects that cannot write the program and why, and the lines
    karvelo reads: in its files, and with the passes of loops after the first."""

    def __init__(self):
        self.files, self.unsupported = {}, {}
        self.lines = self.lines_read = 0


def write_workload(program, directory, crlf=False):
    """Writes the program in every dialect into directory, with the ld65
    configuration raw.cfg; crlf ends the lines in CR LF. Returns a Written."""
    program.check()
    os.makedirs(directory, exist_ok=True)
    done = Written()
    for cls in DIALECTS:
        dialect = cls()
        try:
            texts = dialect.sources(program)
        except Unsupported as e:
            done.unsupported[cls.name] = str(e)
            continue
        done.files[cls.name] = []
        for name, text in texts.items():
            if cls is Karvelo:
                lines = text.splitlines()
                for line in lines:
                    Karvelo.check_line(line)
                done.lines += len(lines)
            path = os.path.join(directory, name)
            with open(path, "w", newline="\r\n" if crlf else "\n") as f:
                f.write(text)
            done.files[cls.name].append(path)
        if cls is Karvelo:
            done.lines_read = done.lines + dialect.replayed
    with open(os.path.join(directory, "raw.cfg"), "w") as f:
        f.write(ld65_config(program.origin))
    return done


def main(argv):
    ap = argparse.ArgumentParser(description="Writes the sources of the benchmark workloads.")
    ap.add_argument("--out", required=True, help="directory for the generated sources")
    ap.add_argument("--quick", action="store_true", help="small sizes")
    ap.add_argument("--crlf", action="store_true", help="end the lines in CR LF")
    ap.add_argument("--workload", default="", help="only this workload ('labels' selects all sizes)")
    args = ap.parse_args(argv)
    for w in workloads(args.quick):
        if not selected(w.name, args.workload):
            continue
        program = w.build()
        done = write_workload(program, os.path.join(args.out, w.name), args.crlf)
        print("%-12s %8d karvelo lines %6d bytes%s" % (
            w.name, done.lines, program.size(),
            "".join("; not for %s: %s" % kv for kv in done.unsupported.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
