"""The program model of the benchmark and its rendering in six assembler dialects.

A workload is built once as an assembler-neutral list of statements whose operands
are small expression trees, and is then written out for karvelo and for the
independent assemblers ACME, 64tass, xa65, DASM and ca65.  All renderings stand for
the same bytes, so every tool has to produce a byte-identical raw binary.

The generators keep to a few rules so that no assembler has room to choose
differently (Program.check tests the ones that can be tested):
  * zero-page symbols are defined before their first use and every absolute
    operand is at least $0200, so that the choice between the zero-page and the
    absolute form is the same everywhere (a forward reference takes the absolute
    form in all of them);
  * "<" and ">" stand before a single symbol or number only, and every mixed
    expression is in parentheses, since operator precedence differs between the
    assemblers (in ca65 "&" binds like "*", in karvelo it binds loosest);
  * every name is unique regardless of letter case (karvelo and 64tass ignore case,
    the others do not) and none is a register name;
  * comments hold no colon, quote or brace (xa65 ends a comment at a colon, and
    ACME finds the end of a skipped block by its braces);
  * an operand stays below 80 characters (the size of karvelo's statement fields).

Besides single statements a program may hold loops, blocks skipped by a false
condition and include files.  A loop has at most 65,535 passes (the largest
count ACME, 64tass and ca65 take); longer ones are loops inside loops.  xa65 has
no loop directive, so a program with a loop is not written for it (Unsupported).
"""


# ---------------------------------------------------------------------------
# Expressions

class Num:
    """A number written in one base: 'hex', 'bin' or 'dec'."""

    def __init__(self, value, base="hex", width=0):
        self.value, self.base, self.width = value, base, width


class Sym:
    """A symbol; local symbols live from one global label to the next."""

    def __init__(self, name, local=False):
        self.name, self.local = name, local


class Lo:
    def __init__(self, expr):
        self.expr = expr


class Hi:
    def __init__(self, expr):
        self.expr = expr


class Add:
    def __init__(self, expr, offset):
        self.expr, self.offset = expr, offset


class Sum:
    def __init__(self, terms):
        self.terms = terms


class Xor:
    def __init__(self, terms):
        self.terms = terms


class And:
    def __init__(self, expr, mask):
        self.expr, self.mask = expr, mask


class Paren:
    def __init__(self, expr):
        self.expr = expr


class Text:
    """A quoted string inside a byte list (upper case, digits, blank, . and !)."""

    def __init__(self, text):
        self.text = text


class MacroArg:
    """Reference to argument n (1-based) inside a macro body; value=True asks for
    the argument's value (karvelo's @@n) rather than its text (@n)."""

    def __init__(self, n, value=False):
        self.n, self.value = n, value


# ---------------------------------------------------------------------------
# Statements

class Stmt:
    kind = ""

    def __init__(self, **fields):
        self.__dict__.update(fields)


def comment(text):
    return Stmt(kind="comment", text=text)


def blank():
    return Stmt(kind="blank")


def label(name, local=False):
    return Stmt(kind="label", name=name, local=local)


def ins(mnemonic, mode="imp", operand=None, lab=None, note=None):
    """One instruction; lab is a (name, local) pair, note a trailing comment."""
    return Stmt(kind="ins", mnemonic=mnemonic, mode=mode, operand=operand, lab=lab, note=note)


def byte(items, lab=None, note=None):
    return Stmt(kind="byte", items=items, lab=lab, note=note)


def word(items, lab=None, note=None):
    return Stmt(kind="word", items=items, lab=lab, note=note)


def equ(name, expr, note=None):
    return Stmt(kind="equ", name=name, expr=expr, note=note)


def assign(name, expr, note=None):
    """A reassignable symbol ("=" in karvelo)."""
    return Stmt(kind="set", name=name, expr=expr, note=note)


def macro_def(name, params, body):
    return Stmt(kind="macro_def", name=name, params=params, body=body)


def macro_call(name, args, size, note=None):
    """A macro call; size is the number of bytes one expansion assembles."""
    return Stmt(kind="macro_call", name=name, args=args, size=size, note=note)


def loop(count, body):
    """A block assembled count times over (DO count ... LOOP in karvelo); the body
    defines no labels, since a global label would be defined again on each pass."""
    return Stmt(kind="loop", count=count, body=body)


def skipped(body):
    """A block inside a condition that is false (IF 0 ... ENDIF in karvelo): its
    lines are read and never assembled."""
    return Stmt(kind="skip", body=body)


def include(name, body):
    """An include file holding body; each dialect names it after itself and name."""
    return Stmt(kind="include", name=name, body=body)


class Unsupported(Exception):
    """A dialect has no way of writing a statement (xa65 has no loop)."""


# Documented NMOS 6502 instructions and the addressing modes each one has.
MODE_SIZE = {"imp": 1, "acc": 1, "imm": 2, "zp": 2, "zpx": 2, "zpy": 2, "indx": 2,
             "indy": 2, "rel": 2, "abs": 3, "absx": 3, "absy": 3, "ind": 3}
_ALU = ("abs", "imm", "indx", "indy", "absx", "zpx", "absy", "zp")
_SHIFT = ("abs", "acc", "absx", "zpx", "zp")
MODES = {}
for _m in ("ADC", "AND", "CMP", "EOR", "LDA", "ORA", "SBC"):
    MODES[_m] = _ALU
MODES["STA"] = ("abs", "indx", "indy", "absx", "zpx", "absy", "zp")
for _m in ("ASL", "LSR", "ROL", "ROR"):
    MODES[_m] = _SHIFT
for _m in ("DEC", "INC"):
    MODES[_m] = ("abs", "absx", "zpx", "zp")
MODES["LDX"] = ("abs", "imm", "absy", "zpy", "zp")
MODES["LDY"] = ("abs", "imm", "absx", "zpx", "zp")
MODES["CPX"] = MODES["CPY"] = ("abs", "imm", "zp")
MODES["STX"] = ("abs", "zpy", "zp")
MODES["STY"] = ("abs", "zpx", "zp")
MODES["BIT"] = ("abs", "zp")
MODES["JMP"] = ("abs", "ind")
MODES["JSR"] = ("abs",)
for _m in ("BCC", "BCS", "BEQ", "BMI", "BNE", "BPL", "BVC", "BVS"):
    MODES[_m] = ("rel",)
for _m in ("BRK", "CLC", "CLD", "CLI", "CLV", "DEX", "DEY", "INX", "INY", "NOP", "PHA",
           "PHP", "PLA", "PLP", "RTI", "RTS", "SEC", "SED", "SEI", "TAX", "TAY", "TSX",
           "TXA", "TXS", "TYA"):
    MODES[_m] = ("imp",)
assert sum(len(m) for m in MODES.values()) == 151


def stmt_size(s):
    if s.kind == "ins":
        return MODE_SIZE[s.mode]
    if s.kind == "byte":
        return sum(len(i.text) if isinstance(i, Text) else 1 for i in s.items)
    if s.kind == "word":
        return 2 * len(s.items)
    if s.kind == "macro_call":
        return s.size
    if s.kind == "loop":
        return max(s.count, 1) * sum(stmt_size(b) for b in s.body)
    if s.kind == "include":
        return sum(stmt_size(b) for b in s.body)
    return 0  # a skipped block assembles nothing


def flat(stmts):
    """The statements in the order they are read, include files in their place;
    loops and skipped blocks stay one statement each."""
    for s in stmts:
        if s.kind == "include":
            yield from flat(s.body)
        else:
            yield s


def stmt_label(s):
    """The (name, local) label a statement defines at its address, or None."""
    if s.kind == "label":
        return (s.name, s.local)
    if s.kind in ("ins", "byte", "word"):
        return s.lab
    return None


def _check_loop(s):
    """Raises ValueError when a loop, or one inside it, has more passes than every
    assembler can count or defines a label (which would be defined on every pass)."""
    if s.count > 65535:
        raise ValueError("a loop of %d passes" % s.count)
    for b in s.body:
        if stmt_label(b) or b.kind == "equ":
            raise ValueError("a label inside a loop would be defined on every pass")
        if b.kind == "loop":
            _check_loop(b)


# karvelo keeps the bytes of a run in a buffer for $0200..$FFFF.
MAX_BYTES = 0xFE00


class Program:
    """A workload: its statements and the address they start at."""

    def __init__(self, name, stmts, origin=0x0200):
        self.name, self.stmts, self.origin = name, stmts, origin

    def size(self):
        return sum(stmt_size(s) for s in self.stmts)

    def check(self):
        """Raises ValueError unless labels are unique regardless of case, every
        branch reaches its target, loops define no labels and the bytes fit
        karvelo's output buffer."""
        where, constants = {}, {}
        addr, scope = self.origin, ""
        for s in flat(self.stmts):
            if s.kind == "loop":
                _check_loop(s)
            lab = stmt_label(s)
            if lab:
                if not lab[1]:
                    scope = lab[0]
                key = (scope if lab[1] else "", lab[0].upper())
                if key in where or (not lab[1] and key[1] in constants):
                    raise ValueError("label defined twice: %s" % lab[0])
                where[key] = addr
            if s.kind in ("equ", "set"):
                key = s.name.upper()
                if ("", key) in where or (constants.get(key, s.kind) != s.kind) or \
                        (s.kind == "equ" and key in constants):
                    raise ValueError("symbol defined twice: %s" % s.name)
                constants[key] = s.kind
            addr += stmt_size(s)
        addr, scope = self.origin, ""
        for s in flat(self.stmts):
            lab = stmt_label(s)
            if lab and not lab[1]:
                scope = lab[0]
            if s.kind == "ins" and s.mode == "rel" and isinstance(s.operand, Sym):
                key = (scope if s.operand.local else "", s.operand.name.upper())
                offset = where[key] - (addr + 2)
                if not -128 <= offset <= 127:
                    raise ValueError("branch out of range at $%04X: %d" % (addr, offset))
            addr += stmt_size(s)
        if addr - self.origin > MAX_BYTES:
            raise ValueError("program does not fit: %d bytes" % (addr - self.origin))


# ---------------------------------------------------------------------------
# Dialects

class Dialect:
    """Renders statements as source text; subclasses fill in the syntax."""

    name = ""
    ext = ".s"
    xor = "^"
    upper = False
    local_prefix, local_suffix = "", ""
    label_colon = ""
    # The lines that open and close a loop of n passes and a skipped block,
    # and the line that reads an include file.
    loop_open, loop_close = "", ""
    skip_open, skip_close = "", ""
    include_op = ""

    def __init__(self):
        self.scope = ""
        self.files = {}     # include file name: its lines, in the order first read
        self.replayed = 0   # lines read again by the passes of loops after the first
        self.depth = 0      # loops open around the statement being written

    # Expressions
    def num(self, n):
        if n.base == "hex":
            return "$%0*X" % (n.width, n.value)
        if n.base == "bin":
            return "%" + format(n.value, "0%db" % max(n.width, 1))
        return "%d" % n.value

    def sym(self, s):
        if s.local:
            return self.local_name(s.name)
        return s.name

    def local_name(self, name):
        return self.local_prefix + name + self.local_suffix

    def expr(self, e):
        if isinstance(e, Num):
            return self.num(e)
        if isinstance(e, Sym):
            return self.sym(e)
        if isinstance(e, Lo):
            return "<" + self.expr(e.expr)
        if isinstance(e, Hi):
            return ">" + self.expr(e.expr)
        if isinstance(e, Add):
            return "%s+%d" % (self.expr(e.expr), e.offset)
        if isinstance(e, Sum):
            return "+".join(self.expr(t) for t in e.terms)
        if isinstance(e, Xor):
            return (" %s " % self.xor).join(self.expr(t) for t in e.terms)
        if isinstance(e, And):
            return "%s&%s" % (self.expr(e.expr), self.expr(e.mask))
        if isinstance(e, Paren):
            return "(%s)" % self.expr(e.expr)
        if isinstance(e, Text):
            return '"%s"' % e.text
        if isinstance(e, MacroArg):
            return self.macro_arg(e)
        raise TypeError(e)

    def operand(self, mode, e):
        x = self.expr(e) if e is not None else ""
        r = ("X", "Y") if self.upper else ("x", "y")
        return {"imp": "", "acc": "", "imm": "#" + x, "zp": x, "abs": x, "rel": x,
                "zpx": x + "," + r[0], "absx": x + "," + r[0],
                "zpy": x + "," + r[1], "absy": x + "," + r[1],
                "indx": "(%s,%s)" % (x, r[0]), "indy": "(%s),%s" % (x, r[1]),
                "ind": "(%s)" % x}[mode]

    # Lines
    def label_text(self, lab):
        name, local = lab
        if not local:
            self.scope = name
        return (self.local_name(name) if local else name) + self.label_colon

    def line(self, lab, op, arg, note):
        text = (self.label_text(lab) if lab else "") + "\t" + op
        if arg:
            text += "\t" + arg
        if note:
            text += "\t; " + note
        return text

    def mnemonic(self, m):
        return m.upper() if self.upper else m.lower()

    def header(self, origin):
        """The lines that start the source: the start address."""
        return ["* = $%04X" % origin]

    def footer(self):
        return []

    def render(self, s):
        k = s.kind
        if k == "comment":
            return ["; " + s.text]
        if k == "blank":
            return [""]
        if k == "label":
            return [self.label_text((s.name, s.local))]
        if k == "ins":
            return [self.line(s.lab, self.mnemonic(s.mnemonic), self.operand(s.mode, s.operand), s.note)]
        if k == "byte":
            return [self.byte_line(s)]
        if k == "word":
            return [self.line(s.lab, self.word_op, ",".join(self.expr(i) for i in s.items), s.note)]
        if k == "equ":
            return [self.equ_line(s)]
        if k == "set":
            return [self.set_line(s)]
        if k == "macro_def":
            return self.macro_def_lines(s)
        if k == "macro_call":
            return [self.macro_call_line(s)]
        if k == "loop":
            return self.loop_lines(s)
        if k == "skip":
            return self.skip_lines(s)
        if k == "include":
            return [self.include_line(s)]
        raise TypeError(k)

    def block(self, stmts):
        out = []
        for s in stmts:
            out.extend(self.render(s))
        return out

    def loop_lines(self, s):
        self.depth += 1
        inner = self.replayed
        body = self.block(s.body)
        inner = self.replayed - inner  # read again by the passes of loops inside this one
        self.depth -= 1
        # Each pass after the first reads the body, the loops' passes in it and the closing line.
        self.replayed += (max(s.count, 1) - 1) * (len(body) + inner + 1)
        return [self.loop_open % s.count] + body + [self.loop_close]

    def skip_lines(self, s):
        scope = self.scope  # the labels of the block are never defined
        body = self.block(s.body)
        self.scope = scope
        return [self.skip_open] + body + [self.skip_close]

    def include_name(self, name):
        return "%s-%s%s" % (self.name, name, self.ext)

    def include_line(self, s):
        name = self.include_name(s.name)
        self.files[name] = self.block(s.body)
        return self.include_op % name

    def byte_line(self, s):
        op = self.text_op if any(isinstance(i, Text) for i in s.items) else self.byte_op
        return self.line(s.lab, op, ",".join(self.expr(i) for i in s.items), s.note)

    def with_note(self, text, note):
        return text + ("\t; " + note if note else "")

    def equ_line(self, s):
        return self.with_note("%s = %s" % (s.name, self.expr(s.expr)), s.note)

    def source(self, program):
        """The main source's text; its include files are left in self.files."""
        self.scope, self.files, self.replayed = "", {}, 0
        out = self.header(program.origin) + self.block(program.stmts) + self.footer()
        return "\n".join(out) + "\n"

    def sources(self, program):
        """Every file of the program: {file name: text}, the main source first."""
        main = self.source(program)
        texts = {source_name(type(self)): main}
        for name, lines in self.files.items():
            texts[name] = "\n".join(lines) + "\n"
        return texts


class Karvelo(Dialect):
    """karvelo: label in the first column, then operation and operand, each after
    a tab; "!" marks a local label; "=" gives a symbol a new value."""

    name = "karvelo"
    ext = ".asm"
    xor = "~"
    upper = True
    local_prefix = "!"
    byte_op = text_op = "DB"
    word_op = "DW"
    loop_open, loop_close = "\tDO\t%d", "\tLOOP"
    skip_open, skip_close = "\tIF\t0", "\tENDIF"
    include_op = "\tINCLUDE\t%s"

    def expr(self, e):
        if isinstance(e, Xor):  # karvelo's operators take no blanks around them
            return "~".join(self.expr(t) for t in e.terms)
        return Dialect.expr(self, e)

    def equ_line(self, s):
        return self.with_note("%s\tEQU\t%s" % (s.name, self.expr(s.expr)), s.note)

    def set_line(self, s):
        return self.with_note("%s\t=\t%s" % (s.name, self.expr(s.expr)), s.note)

    def header(self, origin):
        return ["\tORG\t$%04X" % origin]

    def macro_arg(self, a):
        return ("@@%d" if a.value else "@%d") % a.n

    def macro_def_lines(self, s):
        return ["%s\tMACRO" % s.name] + [self.render(b)[0] for b in s.body] + ["\tENDM"]

    def macro_call_line(self, s):
        return self.line(None, s.name, ",".join(self.expr(a) for a in s.args), s.note)

    @staticmethod
    def check_line(text):
        """Raises ValueError when a source line does not fit karvelo's fields:
        199 characters a line, 79 an operand, 32 a label."""
        code = text.split(";", 1)[0] if '"' not in text else text
        fields = code.rstrip().split("\t", 2)
        if len(code) > 199 or len(fields[0]) > 32 or (len(fields) == 3 and len(fields[2]) > 79):
            raise ValueError("line too long for karvelo: %r" % text)


class Acme(Dialect):
    name = "acme"
    ext = ".a"
    xor = "XOR"
    local_prefix = "@"  # "cheap" locals: valid from one global label to the next
    byte_op, text_op, word_op = "!byte", "!text", "!word"
    loop_close = "}"

    @property
    def loop_open(self):  # each loop of a nest counts with a symbol of its own
        return "!for FOR_PASS_%d, 1, %%d {" % self.depth
    skip_open, skip_close = "!if 0 {", "}"
    include_op = '!source "%s"'

    def set_line(self, s):
        return self.with_note("!set %s = %s" % (s.name, self.expr(s.expr)), s.note)

    def macro_arg(self, a):
        return ".p%d" % a.n

    def macro_def_lines(self, s):
        params = ", ".join(".p%d" % (i + 1) for i in range(s.params))
        return ["!macro %s %s {" % (s.name, params)] + [self.render(b)[0] for b in s.body] + ["}"]

    def macro_call_line(self, s):
        return self.line(None, "+" + s.name, ", ".join(self.expr(a) for a in s.args), s.note)


class Tass64(Dialect):
    name = "64tass"
    local_prefix = "_"  # cheap locals, scoped by the enclosing normal label
    byte_op, text_op, word_op = ".byte", ".text", ".word"
    loop_open, loop_close = "\t.rept %d", "\t.endrept"
    skip_open, skip_close = "\t.if 0", "\t.endif"
    include_op = '\t.include "%s"'

    def set_line(self, s):
        return self.with_note("%s := %s" % (s.name, self.expr(s.expr)), s.note)

    def macro_arg(self, a):
        return "\\%d" % a.n

    def macro_def_lines(self, s):
        return ["%s\t.macro" % s.name] + [self.render(b)[0] for b in s.body] + ["\t.endm"]

    def macro_call_line(self, s):
        return self.line(None, "#" + s.name, ", ".join(self.expr(a) for a in s.args), s.note)


class Xa(Dialect):
    """xa65 has no scope that ends at the next global label, so local labels get
    unique global names made from the enclosing global label."""

    name = "xa"
    byte_op, text_op, word_op = ".byt", ".asc", ".word"
    skip_open, skip_close = "#if 0", "#endif"
    include_op = '#include "%s"'

    def local_name(self, name):
        return "%s__%s" % (self.scope, name)

    def set_line(self, s):
        return self.with_note("-%s = %s" % (s.name, self.expr(s.expr)), s.note)

    def macro_arg(self, a):
        return "p%d" % a.n

    def macro_def_lines(self, s):
        params = ",".join("p%d" % (i + 1) for i in range(s.params))
        body = ":".join(self.render(b)[0].strip() for b in s.body)
        return ["#define %s(%s) %s" % (s.name, params, body)]

    def macro_call_line(self, s):
        return self.with_note("\t%s(%s)" % (s.name, ",".join(self.expr(a) for a in s.args)), s.note)

    def loop_lines(self, s):
        raise Unsupported("xa65 has no loop directive")


class Dasm(Dialect):
    name = "dasm"
    local_suffix = "$"  # dasm's "name$" labels end at the next ordinary label
    byte_op = text_op = ".byte"
    word_op = ".word"
    loop_open, loop_close = "\tREPEAT %d", "\tREPEND"
    skip_open, skip_close = "\tIF 0", "\tENDIF"
    include_op = '\tINCLUDE "%s"'

    def equ_line(self, s):
        return self.with_note("%s\tEQU\t%s" % (s.name, self.expr(s.expr)), s.note)

    def set_line(self, s):
        return self.with_note("%s\tSET\t%s" % (s.name, self.expr(s.expr)), s.note)

    def header(self, origin):
        return ["\tPROCESSOR 6502", "\tORG $%04X" % origin]

    def macro_arg(self, a):
        return "{%d}" % a.n

    def macro_def_lines(self, s):
        return ["\tMAC %s" % s.name] + [self.render(b)[0] for b in s.body] + ["\tENDM"]

    def macro_call_line(self, s):
        return self.line(None, s.name, ",".join(self.expr(a) for a in s.args), s.note)


class Ca65(Dialect):
    """ca65 code is linked by ld65 with a configuration that places CODE at the
    start address and writes the bytes without a header (see ld65_config)."""

    name = "ca65"
    local_prefix = "@"  # cheap locals, valid between two normal labels
    label_colon = ":"
    byte_op = text_op = ".byte"
    word_op = ".word"
    loop_open, loop_close = ".repeat %d", ".endrepeat"
    skip_open, skip_close = ".if 0", ".endif"
    include_op = '.include "%s"'

    def set_line(self, s):
        return self.with_note("%s .set %s" % (s.name, self.expr(s.expr)), s.note)

    def header(self, origin):
        return ['\t.setcpu "6502"']  # the start address is in the linker configuration

    def macro_arg(self, a):
        return "arg%d" % a.n

    def macro_def_lines(self, s):
        params = ", ".join("arg%d" % (i + 1) for i in range(s.params))
        return [".macro %s %s" % (s.name, params)] + [self.render(b)[0] for b in s.body] + [".endmacro"]

    def macro_call_line(self, s):
        return self.line(None, s.name, ", ".join(self.expr(a) for a in s.args), s.note)


DIALECTS = [Karvelo, Acme, Tass64, Xa, Dasm, Ca65]



def ld65_config(origin):
    """An ld65 configuration that writes the CODE segment, linked at origin, as a
    raw binary."""
    return ("MEMORY { RAM: start = $%04X, size = $%04X, file = %%O, fill = no; }\n"
            "SEGMENTS { CODE: load = RAM, type = rw; }\n" % (origin, 0x10000 - origin))


def source_name(dialect):
    return dialect.name + dialect.ext


_KARVELO = Karvelo()


def karvelo_text(e):
    """An expression as karvelo reads it: the measure for karvelo's field sizes."""
    return _KARVELO.expr(e)
