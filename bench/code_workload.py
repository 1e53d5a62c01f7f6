"""The "code" workload: a program such as a C64 game is made of.

Subroutines built from everyday 6502 idioms (clear and copy loops, 16-bit
arithmetic, table look-ups, jump-table dispatch, delay loops, stack saves), each
with its own local labels, interleaved with byte, word, split address and text
tables; one routine goes through every instruction in every addressing mode.
Routines call each other and load from tables in both directions, so there are
forward references of every kind.  The program grows until it fills the number of
bytes asked for.
"""

import random

from dialects import (MODES, Add, Hi, Lo, Num, Program, Sym, Text, blank, byte, comment,
                      equ, ins, karvelo_text, label, stmt_size, word)
from names import WORDS, comment_text, pack, routine_name, symbol_name, unique_names

ZP_VARS = [("ZP_PTR", 0xFB), ("ZP_PTR2", 0xFD), ("ZP_SRC", 0x22), ("ZP_DST", 0x24),
           ("ZP_TMP", 0x02), ("ZP_TMP2", 0x03), ("ZP_COUNT", 0x04), ("ZP_INDEX", 0x05),
           ("ZP_STATE", 0x06), ("ZP_FLAGS", 0x07), ("ZP_VEC", 0x08), ("ZP_SCORE", 0x0A),
           ("ZP_TIMER", 0x0D), ("ZP_FRAME", 0x0E), ("ZP_JOY", 0x0F), ("ZP_PLAYER_X", 0x10),
           ("ZP_PLAYER_Y", 0x11), ("ZP_SPEED", 0x12), ("ZP_ROW", 0x13), ("ZP_COL", 0x14),
           ("ZP_TABLE", 0x16), ("ZP_ACC", 0x18), ("ZP_RESULT", 0x1A), ("ZP_SEED", 0x1C),
           ("ZP_SOUND", 0x1E), ("ZP_LEVEL", 0x20), ("ZP_LIVES", 0x21), ("ZP_MASK", 0x26),
           ("ZP_BITS", 0x27), ("ZP_SAVE_A", 0x28), ("ZP_SAVE_X", 0x29), ("ZP_SAVE_Y", 0x2A)]
ZP_PTRS = ["ZP_PTR", "ZP_PTR2", "ZP_SRC", "ZP_DST", "ZP_TABLE", "ZP_VEC"]
HW_REGS = [("VIC_BORDER", 0xD020), ("VIC_BACKGROUND", 0xD021), ("VIC_RASTER", 0xD012),
           ("VIC_CONTROL", 0xD011), ("VIC_IRQ_FLAG", 0xD019), ("VIC_IRQ_MASK", 0xD01A),
           ("VIC_SPRITE_ENABLE", 0xD015), ("VIC_SPRITE_X", 0xD000), ("VIC_SPRITE_Y", 0xD001),
           ("SID_FREQ_LO", 0xD400), ("SID_FREQ_HI", 0xD401), ("SID_CONTROL", 0xD404),
           ("SID_VOLUME", 0xD418), ("CIA1_PORT_A", 0xDC00), ("CIA1_PORT_B", 0xDC01),
           ("CIA1_ICR", 0xDC0D), ("SCREEN_RAM", 0xF400), ("COLOR_RAM", 0xD800),
           ("IRQ_VECTOR", 0xFFFE), ("KERNAL_CHROUT", 0xFFD2), ("KERNAL_GETIN", 0xFFE4)]


class CodeGen:
    """Appends the statements of routines and tables to self.out."""

    def __init__(self, rng):
        self.rng = rng
        self.out = []
        self.locals = {}  # local label names used in the current routine
        self.taken = set(n.upper() for n, _ in ZP_VARS + HW_REGS)
        self.taken.update(("MAIN", "OPCODE_TOUR", "PROGRAM_END"))

    def emit(self, s):
        self.out.append(s)

    def new_local(self, base):
        """A local label name not yet used in this routine: loop, loop2, ..."""
        n = self.locals.get(base, 0) + 1
        self.locals[base] = n
        return base if n == 1 else "%s%d" % (base, n)

    def zp(self):
        return Sym(self.rng.choice(ZP_VARS)[0])

    def ptr(self):
        return Sym(self.rng.choice(ZP_PTRS))

    def hw(self):
        return Sym(self.rng.choice(HW_REGS)[0])

    def imm(self):
        r = self.rng.random()
        if r < 0.6:
            return Num(self.rng.randrange(256), "hex", 2)
        if r < 0.8:
            return Num(self.rng.randrange(256), "dec")
        return Num(self.rng.randrange(256), "bin", 8)

    def note(self, p=0.3):
        return comment_text(self.rng) if self.rng.random() < p else None

    def i(self, mnemonic, mode="imp", operand=None, lab=None, p=0.3):
        """Emits an instruction, with a trailing comment at probability p."""
        assert mode in MODES[mnemonic], (mnemonic, mode)
        self.emit(ins(mnemonic, mode, operand, lab, self.note(p)))

    # Routine bodies: each block is a short idiom a 6502 programmer writes daily.
    def clear_loop(self, ctx):
        l = self.new_local("clear")
        self.i("LDA", "imm", Num(0, "hex", 2))
        self.i("LDX", "imm", Num(self.rng.randrange(8, 255), "hex", 2))
        self.i("STA", "absx", Sym(self.rng.choice(ctx.tables)), lab=(l, True))
        if self.rng.random() < 0.5:
            self.i("STA", "absx", Add(Sym("SCREEN_RAM"), self.rng.randrange(1, 4) * 256))
        self.i("DEX")
        self.i("BNE", "rel", Sym(l, True))

    def pointer_copy(self, ctx):
        l = self.new_local("copy")
        table = Sym(self.rng.choice(ctx.tables))
        p = self.ptr()
        self.i("LDA", "imm", Lo(table))
        self.i("STA", "zp", p)
        self.i("LDA", "imm", Hi(table))
        self.i("STA", "zp", Add(p, 1))
        self.i("LDY", "imm", Num(self.rng.randrange(4, 40), "hex", 2))
        self.i("LDA", "indy", p, lab=(l, True))
        self.i("STA", "absy", Add(Sym("SCREEN_RAM"), self.rng.randrange(0, 960)))
        self.i("DEY")
        self.i("BPL", "rel", Sym(l, True))

    def compare_branch(self, ctx):
        low, done = self.new_local("low"), self.new_local("done")
        v = self.zp()
        self.i("LDA", "zp", v)
        self.i("CMP", "imm", self.imm())
        self.i(self.rng.choice(["BCC", "BCS"]), "rel", Sym(low, True))
        self.i("SEC")
        self.i("SBC", "imm", self.imm())
        self.i("STA", "zp", v)
        self.i("JMP", "abs", Sym(done, True))
        self.i("CLC", lab=(low, True))
        self.i("ADC", *self.any_operand(ctx, ("imm", "zp", "abs")))
        self.i("STA", "abs", Sym(self.rng.choice(ctx.tables)))
        self.emit(label(done, True))

    def any_operand(self, ctx, modes):
        """A mode out of modes with an operand that suits it."""
        mode = self.rng.choice(modes)
        if mode == "imm":
            return mode, self.imm()
        if mode in ("zp", "zpx", "zpy"):
            return mode, self.zp()
        if mode in ("indx", "indy"):
            return mode, self.ptr()
        if self.rng.random() < 0.75:
            return mode, Sym(self.rng.choice(ctx.tables))
        return mode, self.hw()

    def call_other(self, ctx):
        for _ in range(self.rng.randint(1, 3)):
            self.i("JSR", "abs", Sym(self.rng.choice(ctx.callees)))

    def indexed_indirect(self, ctx):
        self.i("LDX", "imm", Num(self.rng.randrange(0, 8) * 2, "hex", 2))
        p = self.ptr()
        self.i("LDA", "indx", p)
        self.i(self.rng.choice(["EOR", "ORA", "AND"]), "imm", self.imm())
        self.i("STA", "indx", p)
        self.i(self.rng.choice(["ADC", "SBC", "CMP"]), "indx", self.ptr())

    def shifts(self, ctx):
        for _ in range(self.rng.randint(2, 5)):
            m = self.rng.choice(["ASL", "LSR", "ROL", "ROR"])
            mode = self.rng.choice(MODES[m])
            self.i(m, mode, self.shift_operand(ctx, mode))

    def shift_operand(self, ctx, mode):
        if mode == "acc":
            return None
        return self.any_operand(ctx, (mode,))[1]

    def counters(self, ctx):
        skip = self.new_local("skip")
        v = self.zp()
        self.i("INC", "zp", v)
        self.i("BNE", "rel", Sym(skip, True))
        self.i("INC", "zp", Add(v, 1))
        self.emit(label(skip, True))
        self.i(self.rng.choice(["INC", "DEC"]), *self.any_operand(ctx, ("abs", "absx", "zpx")))

    def bit_tests(self, ctx):
        neg, ovf = self.new_local("neg"), self.new_local("noflow")
        self.i("BIT", *self.any_operand(ctx, ("zp", "abs")))
        self.i("BMI", "rel", Sym(neg, True))
        self.i("BVC", "rel", Sym(ovf, True))
        self.i("CLV")
        self.i("LDA", "imm", self.imm(), lab=(ovf, True))
        self.i("STA", "abs", self.hw())
        self.i("NOP", lab=(neg, True))

    def stack_save(self, ctx):
        self.i("PHP")
        self.i("PHA")
        self.i("TXA")
        self.i("PHA")
        self.i("TYA")
        self.i("PHA")
        self.call_other(ctx)
        self.i("PLA")
        self.i("TAY")
        self.i("PLA")
        self.i("TAX")
        self.i("PLA")
        self.i("PLP")

    def dispatch(self, ctx):
        table = Sym(self.rng.choice(ctx.jump_tables))
        self.i("LDA", "zp", Sym("ZP_STATE"))
        self.i("ASL", "acc")
        self.i("TAX")
        self.i("LDA", "absx", table)
        self.i("STA", "zp", Sym("ZP_VEC"))
        self.i("LDA", "absx", Add(table, 1))
        self.i("STA", "zp", Add(Sym("ZP_VEC"), 1))
        vector = "ZP_VEC" if self.rng.random() < 0.5 else self.rng.choice(ctx.vectors)
        self.i("JMP", "ind", Sym(vector))

    def xy_modes(self, ctx):
        t = Sym(self.rng.choice(ctx.tables))
        self.i("LDX", "absy", t)
        self.i("LDY", "absx", t)
        self.i("LDX", "zpy", self.zp())
        self.i("STX", "zpy", self.zp())
        self.i("LDY", "zpx", self.zp())
        self.i("STY", "zpx", self.zp())
        self.i(self.rng.choice(["CPX", "CPY"]), *self.any_operand(ctx, ("imm", "zp", "abs")))
        self.i(self.rng.choice(["STX", "STY"]), "abs", Sym(self.rng.choice(ctx.tables)))

    def add16(self, ctx):
        v = self.zp()
        n = self.rng.randrange(1, 0x400)
        self.i("CLC")
        self.i("LDA", "zp", v)
        self.i("ADC", "imm", Lo(Num(n, "hex", 4)))
        self.i("STA", "zp", v)
        self.i("LDA", "zp", Add(v, 1))
        self.i("ADC", "imm", Hi(Num(n, "hex", 4)))
        self.i("STA", "zp", Add(v, 1))

    def delay(self, ctx):
        outer, inner = self.new_local("outer"), self.new_local("inner")
        self.i("LDY", "imm", self.imm())
        self.i("LDX", "imm", self.imm(), lab=(outer, True))
        self.i("DEX", lab=(inner, True))
        self.i("BNE", "rel", Sym(inner, True))
        self.i("DEY")
        self.i("BNE", "rel", Sym(outer, True))

    def table_lookup(self, ctx):
        found, nxt = self.new_local("found"), self.new_local("next")
        t = Sym(self.rng.choice(ctx.tables))
        self.i("LDY", "imm", Num(0, "hex", 2))
        self.i("LDA", "absy", t, lab=(nxt, True))
        self.i("CMP", "zp", self.zp())
        self.i("BEQ", "rel", Sym(found, True))
        self.i("INY")
        self.i("CPY", "imm", Num(self.rng.randrange(8, 64), "dec"))
        self.i("BNE", "rel", Sym(nxt, True))
        self.i("LDY", "imm", Num(0xFF, "hex", 2))
        self.i("STY", "zp", Sym("ZP_RESULT"), lab=(found, True))
        self.i(self.rng.choice(["ORA", "AND", "EOR"]), "absy", Sym(self.rng.choice(ctx.tables)))
        self.i("STA", "zpx", self.zp())

    def flags_math(self, ctx):
        self.i("SED")
        self.i("CLC")
        self.i("LDA", "zp", Sym("ZP_SCORE"))
        self.i("ADC", "imm", Num(self.rng.randrange(1, 0x99), "hex", 2))
        self.i("STA", "zp", Sym("ZP_SCORE"))
        self.i("CLD")
        self.i("SEI")
        self.i("LDA", "abs", self.hw())
        self.i(self.rng.choice(["AND", "ORA"]), "imm", self.imm())
        self.i("STA", "abs", self.hw())
        self.i("CLI")

    def forward_exit(self, ctx):
        out = self.new_local("exit")
        self.i("LDA", "zp", Sym("ZP_FLAGS"))
        self.i("AND", "imm", Num(1 << self.rng.randrange(8), "bin", 8))
        self.i("BEQ", "rel", Sym(out, True))
        self.i("LDA", self.rng.choice(["absx", "absy"]), Sym(self.rng.choice(ctx.tables)))
        self.i("STA", "zp", Sym("ZP_TMP"))
        self.i("JSR", "abs", Sym(self.rng.choice(ctx.callees)))
        self.emit(label(out, True))

    BLOCKS = ("clear_loop", "pointer_copy", "compare_branch", "call_other", "indexed_indirect",
              "shifts", "counters", "bit_tests", "stack_save", "dispatch", "xy_modes", "add16",
              "delay", "table_lookup", "flags_math", "forward_exit")

    def routine(self, name, ctx):
        self.locals = {}
        self.emit(blank())
        self.emit(comment("-" * 60))
        self.emit(comment(name.replace("_", " ").lower()))
        for _ in range(self.rng.randint(0, 3)):
            self.emit(comment(comment_text(self.rng)))
        self.emit(comment("-" * 60))
        self.emit(label(name))
        for _ in range(self.rng.randint(2, 6)):
            getattr(self, self.rng.choice(self.BLOCKS))(ctx)
            if self.rng.random() < 0.25:
                self.emit(blank())
        end = self.rng.random()
        if end < 0.85:
            self.i("RTS")
        elif end < 0.95:
            self.i("JMP", "abs", Sym(self.rng.choice(ctx.callees)))
        else:
            self.i("RTI")

    def opcode_tour(self, ctx):
        """One routine that uses every instruction in every addressing mode."""
        self.locals = {}
        self.emit(blank())
        self.emit(comment("every instruction of the processor in every addressing mode"))
        self.emit(label("OPCODE_TOUR"))
        t = Sym(ctx.tables[0])
        operands = {"imm": Num(0x5A, "hex", 2), "zp": Sym("ZP_TMP"), "zpx": Sym("ZP_TMP"),
                    "zpy": Sym("ZP_TMP"), "abs": t, "absx": t, "absy": t,
                    "indx": Sym("ZP_PTR"), "indy": Sym("ZP_PTR"), "ind": Sym(ctx.vectors[0])}
        for m in sorted(MODES):
            for mode in MODES[m]:
                if mode == "rel":
                    target = self.new_local("tour")
                    self.i(m, mode, Sym(target, True), p=0)
                    self.i("NOP", p=0)
                    self.emit(label(target, True))
                elif m == "JMP" and mode == "abs":
                    target = self.new_local("tour")
                    self.i(m, mode, Sym(target, True), p=0)
                    self.emit(label(target, True))
                elif m == "JSR":
                    self.i(m, mode, Sym(ctx.callees[0]), p=0)
                else:
                    self.i(m, mode, operands.get(mode), p=0)
        self.i("RTS", p=0)

    def tables(self, ctx, names):
        """The tables of one block of routines, as a statement list of their own."""
        out, self.out = self.out, []
        self.emit(blank())
        self.emit(comment("tables used by the routines around them"))
        for name in names["bytes"]:
            self.emit(comment(comment_text(self.rng)))
            for r in range(self.rng.randint(2, 12)):
                base = self.rng.choice(["hex", "hex", "dec", "bin"])
                count = 8 if base == "bin" else 16
                items = [Num(self.rng.randrange(256), base, 2 if base == "hex" else 8)
                         for _ in range(count)]
                self.emit(byte(items, (name, False) if r == 0 else None, self.note(0.1)))
        for name in names["words"]:
            targets = [Sym(self.rng.choice(ctx.callees)) for _ in range(self.rng.randint(4, 16))]
            for r, items in enumerate(pack(targets, karvelo_text)):
                self.emit(word(items, (name, False) if r == 0 else None))
        for name in names["vectors"]:
            self.emit(word([Sym(self.rng.choice(ctx.callees))], (name, False)))
        for name in names["split"]:
            targets = [Sym(self.rng.choice(ctx.callees)) for _ in range(self.rng.randint(3, 8))]
            for part, suffix in ((Lo, "_LO"), (Hi, "_HI")):
                for r, items in enumerate(pack([part(t) for t in targets], karvelo_text)):
                    self.emit(byte(items, (name + suffix, False) if r == 0 else None))
        for name in names["texts"]:
            text = " ".join(self.rng.choice(WORDS) for _ in range(self.rng.randint(1, 4)))
            self.emit(byte([Text(text[:60]), Num(0, "hex", 2)], (name, False)))
        tables, self.out = self.out, out
        return tables


class Context:
    """The names a block of routines may refer to: its own and the previous block's."""

    def __init__(self, cur, prev):
        def both(key):
            return cur[key] + (prev[key] if prev else [])
        self.tables = both("bytes")
        self.jump_tables = both("words")
        self.vectors = both("vectors")
        self.callees = both("routines")


def gen_code(target_bytes, seed=6502):
    """The program, grown block by block until it holds about target_bytes."""
    rng = random.Random(seed)
    g = CodeGen(rng)
    g.emit(comment("game code - every addressing mode, local labels, forward references,"))
    g.emit(comment("byte and word tables"))
    g.emit(blank())
    for n, v in ZP_VARS:
        g.emit(equ(n, Num(v, "hex", 2), g.note(0.3)))
    for n, v in HW_REGS:
        g.emit(equ(n, Num(v, "hex", 4), g.note(0.3)))

    def names(make, count, longest=32):
        return unique_names(rng, count, make, g.taken, longest)

    prev, size = None, 0
    while size < target_bytes:
        cur = {"routines": names(routine_name, rng.randint(8, 14)),
               "bytes": names(lambda r: "TBL_" + symbol_name(r), rng.randint(2, 4)),
               "words": names(lambda r: "JUMP_" + symbol_name(r), rng.randint(1, 2)),
               "vectors": names(lambda r: "VEC_" + symbol_name(r), 1),
               "split": names(lambda r: "ADDR_" + symbol_name(r), 1, 32 - len("_LO")),
               "texts": names(lambda r: "MSG_" + symbol_name(r), rng.randint(1, 2))}
        ctx = Context(cur, prev)
        tables = g.tables(ctx, cur)
        size += sum(stmt_size(s) for s in tables)
        if prev is None:
            g.emit(blank())
            g.emit(label("MAIN"))
            for r in cur["routines"][:4]:
                g.i("JSR", "abs", Sym(r))
            g.i("JMP", "abs", Sym("OPCODE_TOUR"))
            g.opcode_tour(ctx)
        for r in cur["routines"]:
            mark = len(g.out)
            if size < target_bytes:
                g.routine(r, ctx)
            else:  # the program is full: what is still called becomes a stub
                g.emit(ins("RTS", lab=(r, False), note="not written yet"))
            size += sum(stmt_size(s) for s in g.out[mark:])
        g.out.extend(tables)
        prev = cur
    # Ends on whole instructions, so that a linear disassembly ends in step.
    g.emit(blank())
    g.emit(label("PROGRAM_END"))
    for _ in range(3):
        g.i("NOP", p=0)
    g.i("RTS", p=0)
    return Program("code", g.out)
