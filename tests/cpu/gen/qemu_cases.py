#!/usr/bin/env python3
"""Generates differential cases for the cpu core by running them under qemu-m68k.

Each case is one user-mode instruction with random operands. The generator
writes a program that, for every case, fills a 256-byte scratch area, loads
the registers, sets the condition codes, runs the instruction and records the
registers, the status register and the scratch area; qemu runs it and the
results become one line of the expectation file:

  <instruction hex> <pc> <scratch> <ccr in> <mask> <d0..a6 in> | <ccr out> <reg=value ...> | <offset=byte ...> | <source>

mask holds the condition codes the manual leaves undefined for that case
(they are not compared); register and scratch results list only what changed.
The scratch area starts as scratch_fill(seed, case) (see the replay test).

usage: qemu_cases.py {68000|68020} count seed output
"""
import os
import random
import subprocess
import sys
import tempfile

SCRATCH = 256
N_FLAG, Z_FLAG, V_FLAG, C_FLAG = 8, 4, 2, 1

INTERESTING = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
               0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x12345678, 0x99, 0x09, 0x90, 0x55AA55AA]


def scratch_fill(seed, case):
    x = (seed * 0x9E3779B9 + case * 0x85EBCA6B + 1) & 0xFFFFFFFF
    out = bytearray()
    for _ in range(SCRATCH):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return out


def value(rng):
    r = rng.random()
    if r < 0.4:
        return rng.choice(INTERESTING)
    if r < 0.55:
        return rng.randrange(0, 0x100) * rng.choice([1, 0x01010101, 0x100])
    if r < 0.65:  # valid packed decimal bytes
        return (rng.randrange(10) << 4 | rng.randrange(10)) * rng.choice([1, 0x10001])
    return rng.getrandbits(32)


SIZES = ["b", "w", "l"]
# Source operands by size-independent form; %a0-%a3 point into the scratch area.
SRC_EA = ["%d1", "(%a0)", "(%a0)+", "-(%a1)", "12(%a2)", "-6(%a3,%d7.w)", "3(%a0,%d7.l)"]
DST_EA = ["%d2", "(%a1)", "(%a1)+", "-(%a2)", "-10(%a3)", "4(%a0,%d7.w)"]
ABS_EA = ["scratch+40", "scratch+41"]


def imm(rng, size):
    bits = {"b": 8, "w": 16, "l": 32}[size]
    return "#%d" % (value(rng) & ((1 << bits) - 1))


def ok_for_size(ea, size):
    # word and long accesses stay even; byte accesses may be odd
    return size == "b" or not ea.startswith("3(") and ea != "scratch+41"


def templates_68000(rng):
    """Yields (instruction text, undefined-flag mask) forever."""
    s = rng.choice(SIZES)
    src = rng.choice([e for e in SRC_EA + ABS_EA if ok_for_size(e, s)])
    dst = rng.choice([e for e in DST_EA + ABS_EA if ok_for_size(e, s)])
    k = rng.randrange(40)
    if k < 4:
        op = rng.choice(["add", "sub", "and", "or", "cmp"])
        return "%s.%s %s,%%d3" % (op, s, rng.choice([src, imm(rng, s)])), 0
    if k < 7:
        op = rng.choice(["add", "sub", "and", "or", "eor"])
        return "%s.%s %%d4,%s" % (op, s, dst), 0
    if k < 9:
        op = rng.choice(["adda", "suba", "cmpa"])
        sz = rng.choice(["w", "l"])
        source = rng.choice([e for e in SRC_EA + ABS_EA if ok_for_size(e, sz)] + ["%a2", imm(rng, sz)])
        return "%s.%s %s,%%a%d" % (op, sz, source, rng.randrange(4)), 0
    if k < 12:
        op = rng.choice(["addi", "subi", "andi", "ori", "eori", "cmpi"])
        return "%s.%s %s,%s" % (op, s, imm(rng, s), rng.choice([dst, "%d3"])), 0
    if k < 14:
        op = rng.choice(["addq", "subq"])
        target = rng.choice([dst, "%d3", "%a1"]) if s != "b" else rng.choice([dst, "%d3"])
        return "%s.%s #%d,%s" % (op, s, rng.randrange(1, 9), target), 0
    if k < 16:
        op = rng.choice(["addx", "subx"])
        return rng.choice(["%s.%s %%d1,%%d2" % (op, s), "%s.%s -(%%a0),-(%%a1)" % (op, s)]), 0
    if k < 17:
        return "cmpm.%s (%%a0)+,(%%a1)+" % s, 0
    if k < 19:
        op = rng.choice(["neg", "negx", "not", "clr", "tst"])
        return "%s.%s %s" % (op, s, rng.choice([dst, "%d3"])), 0
    if k < 21:
        op = rng.choice(["mulu", "muls"])
        source = rng.choice([e for e in SRC_EA + ABS_EA if ok_for_size(e, "w")] + ["%d6", imm(rng, "w")])
        return "%s.w %s,%%d%d" % (op, source, rng.randrange(6)), 0
    if k < 23:
        op = rng.choice(["divu", "divs"])
        # the divisor is a register made non-zero by the caller (see setup)
        return "%s.w %%d5,%%d%d" % (op, rng.randrange(5)), N_FLAG | Z_FLAG
    # Decimal operations on register operands that make_cases keeps valid
    # packed decimal; results of other digits are not documented.
    if k < 25:
        return "%s %%d1,%%d2" % rng.choice(["abcd", "sbcd"]), N_FLAG | V_FLAG
    if k < 26:
        return "nbcd %d3", N_FLAG | V_FLAG
    if k < 30:
        # Register forms only: qemu's memory shifts do not follow the manual
        # (they are checked by the assembled-program tests instead).
        op = rng.choice(["asl", "asr", "lsl", "lsr", "rol", "ror", "roxl", "roxr"])
        if rng.random() < 0.5:
            return "%s.%s #%d,%%d3" % (op, s, rng.randrange(1, 9)), 0
        return "%s.%s %%d6,%%d3" % (op, s), 0
    if k < 32:
        op = rng.choice(["btst", "bchg", "bclr", "bset"])
        target = rng.choice([dst, "%d3"])
        bit = "%d6" if rng.random() < 0.5 else "#%d" % rng.randrange(40)
        return "%s %s,%s" % (op, bit, target), 0
    if k < 35:
        sz = rng.choice(SIZES)
        sr = rng.choice([e for e in SRC_EA + ABS_EA if ok_for_size(e, sz)] + ["%a1"] * (sz != "b"))
        ds = rng.choice([e for e in DST_EA + ABS_EA if ok_for_size(e, sz)] + ["%a2"] * (sz != "b"))
        if ds == "%a2":
            return "movea.%s %s,%%a2" % (sz, sr), 0
        return "move.%s %s,%s" % (sz, rng.choice([sr, imm(rng, sz)]), ds), 0
    if k < 36:
        return rng.choice(["moveq #%d,%%d3" % rng.randrange(-128, 128), "swap %d3", "ext.w %d3", "ext.l %d3",
                           "exg %d1,%d2", "exg %a0,%a1", "exg %d3,%a3", "tas %d3", "tas (%a1)"]), 0
    if k < 37:
        return "s%s %s" % (rng.choice(["t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi",
                                       "ge", "lt", "gt", "le"]), rng.choice([dst, "%d3"])), 0
    if k < 38:
        regs = rng.choice(["%d0-%d3", "%d1/%a0", "%d0-%d7", "%a0-%a3", "%d2/%d4/%a1"])
        sz = rng.choice(["w", "l"])
        return rng.choice(["movem.%s %s,-(%%a3)" % (sz, regs), "movem.%s (%%a0)+,%s" % (sz, regs),
                           "movem.%s %s,8(%%a1)" % (sz, regs), "movem.%s 4(%%a2),%s" % (sz, regs)]), 0
    if k < 39:
        return rng.choice(["movep.w %d1,1(%a0)", "movep.l %d1,0(%a1)", "movep.w 3(%a2),%d3",
                           "movep.l -8(%a3),%d3"]), 0
    return rng.choice(["lea 10(%a0,%d7.w),%a3", "lea scratch+8,%a2", "move.w #%d,%%ccr" % rng.randrange(32),
                       "move.w %d3,%ccr", "andi.b #%d,%%ccr" % rng.randrange(32),
                       "ori.b #%d,%%ccr" % rng.randrange(32), "eori.b #%d,%%ccr" % rng.randrange(32)]), 0


BF_TARGETS = ["%d3", "(%a0)", "8(%a1)", "-3(%a2)", "scratch+100"]


def bitfield_spec(rng):
    offset = "%d6" if rng.random() < 0.3 else "#%d" % rng.randrange(32)
    width = "%d7" if rng.random() < 0.2 else "#%d" % rng.randrange(1, 33)
    return "{%s:%s}" % (offset, width)


def templates_68020(rng):
    """The 68020 additions (half the cases) and the 68000 set (the other half)."""
    if rng.random() < 0.5:
        return templates_68000(rng)
    # CMP2/CHK2 and PACK/UNPK are left to the assembled-program tests: this
    # qemu rejects or crashes on them.
    k = rng.choice([0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13])
    s = rng.choice(SIZES)
    if k < 2:
        op = rng.choice(["mulu.l", "muls.l"])
        src = rng.choice(["%d1", "(%a0)", "12(%a2)", "#%d" % value(rng)])
        return rng.choice(["%s %s,%%d3" % (op, src), "%s %s,%%d2:%%d3" % (op, src)]), 0
    if k < 4:
        op = rng.choice(["divu.l", "divs.l", "divul.l", "divsl.l"])
        form = rng.choice(["%d3", "%d2:%d3"]) if op in ("divu.l", "divs.l") else "%d2:%d3"
        return "%s %%d5,%s" % (op, form), N_FLAG | Z_FLAG
    if k < 7:
        op = rng.choice(["bftst", "bfextu", "bfexts", "bfffo", "bfchg", "bfclr", "bfset", "bfins"])
        target = rng.choice(BF_TARGETS) + bitfield_spec(rng)
        if op in ("bfextu", "bfexts", "bfffo"):
            return "%s %s,%%d4" % (op, target), 0
        if op == "bfins":
            return "bfins %%d1,%s" % target, 0
        return "%s %s" % (op, target), 0
    if k < 8:
        return "cas.%s %%d1,%%d2,%s" % (s, rng.choice(["(%a0)", "(%a1)+", "-(%a2)", "6(%a3)"])), 0
    if k < 9:
        sz = rng.choice(["w", "l"])
        return "cas2.%s %%d1:%%d2,%%d3:%%d4,(%%a0):(%%a1)" % sz, 0
    if k < 12:
        return rng.choice(["extb.l %d3", "move.w %ccr,%d3", "move.w %ccr,(%a1)", "tst.w %a2", "tst.l %a1"]), 0
    # scaled indexes and the full extension word without memory indirection
    sz = rng.choice(["w", "l"])
    # every form stays inside the scratch area for D7 = 0..16
    ea = rng.choice(["(8,%%a0,%%d7.w*%d)" % rng.choice([1, 2, 4, 8]), "(-4,%%a1,%%d7.l*%d)" % rng.choice([2, 4]),
                     "(scratch+8,%%za0,%%d7.l*%d)" % rng.choice([1, 2, 4]), "(-100,%a2,%za3)",
                     "(%a0,%d7.w*8)", "(-150,%a2,%d7.l)"])
    return rng.choice(["move.%s %s,%%d3" % (sz, ea), "move.%s %%d1,%s" % (sz, ea), "lea %s,%%a3" % ea]), 0


def case_program(cases, seed, cpu):
    # MOVE from SR is privileged on the 68020; it has MOVE from CCR instead.
    status = "%sr" if cpu == "68000" else "%ccr"
    out = [".text", ".globl _start", "_start:"]
    rec = 60 + 4 + 60 + SCRATCH
    for i, c in enumerate(cases):
        regs = c["regs"]
        out.append("  lea scratch_init+%d,%%a0" % (i * SCRATCH))
        out.append("  lea scratch,%a1")
        out.append("  move.w #%d,%%d0" % (SCRATCH // 4 - 1))
        out.append("1: move.l (%a0)+,(%a1)+")
        out.append("  dbra %d0,1b")
        out.append("  movem.l regs_%d,%%d0-%%d7" % i)
        for a in range(4):
            out.append("  lea scratch+%d,%%a%d" % (64 * a + 32, a))
        out.append("  movem.l %%d0-%%d7/%%a0-%%a6,record+%d" % (i * rec))
        out.append("  move.w #%d,%%ccr" % c["ccr"])
        out.append("insn_%d:" % i)
        out.append("  " + c["text"])
        out.append("insn_end_%d:" % i)
        out.append("  move.w %s,record+%d" % (status, i * rec + 60))
        out.append("  movem.l %%d0-%%d7/%%a0-%%a6,record+%d" % (i * rec + 64))
        out.append("  lea scratch,%a0")
        out.append("  lea record+%d,%%a1" % (i * rec + 124))
        out.append("  move.w #%d,%%d0" % (SCRATCH // 4 - 1))
        out.append("1: move.l (%a0)+,(%a1)+")
        out.append("  dbra %d0,1b")
    out += ["  moveq #4,%d0", "  moveq #1,%d1", "  move.l #record,%d2", "  move.l #%d,%%d3" % (rec * len(cases)),
            "  trap #0", "  moveq #1,%d0", "  moveq #0,%d1", "  trap #0", ".data", ".even"]
    for i, c in enumerate(cases):
        out.append("regs_%d: .long %s" % (i, ",".join(str(v) for v in c["regs"])))
    out.append("scratch_init:")
    for i in range(len(cases)):
        out.append("  .byte " + ",".join(str(b) for b in scratch_fill(seed, i)))
    # The record lives in .data: this qemu maps a large .bss short.
    out += [".even", "scratch: .space %d" % SCRATCH, ".even", "record: .space %d" % (rec * len(cases))]
    return "\n".join(out) + "\n"


def make_cases(cpu, count, rng):
    cases = []
    for _ in range(count):
        text, mask = (templates_68000 if cpu == "68000" else templates_68020)(rng)
        regs = [value(rng) for _ in range(8)]
        regs[6] = rng.choice([0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, rng.randrange(70)])
        regs[7] = rng.randrange(0, 9) * 2
        if regs[5] & 0xFFFF == 0:
            regs[5] |= 3  # divisors are never zero
        if text.startswith("divs") and regs[5] & 0xFFFF == 0xFFFF:
            regs[5] ^= 2  # qemu itself dies dividing 0x80000000 by -1 (the core's own tests cover it)
        if "bcd" in text:
            for r in (1, 2, 3):
                regs[r] = (regs[r] & ~0xFF) | rng.randrange(10) << 4 | rng.randrange(10)
        cases.append({"text": text, "mask": mask, "regs": regs, "ccr": rng.randrange(32)})
    return cases


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def main():
    cpu, count, seed, output = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rng = random.Random(seed)
    cases = make_cases(cpu, count, rng)
    flag = "-m68000" if cpu == "68000" else "-mcpu=68020"
    with tempfile.TemporaryDirectory() as d:
        src, obj, elf = os.path.join(d, "p.s"), os.path.join(d, "p.o"), os.path.join(d, "p")
        with open(src, "w") as f:
            f.write(case_program(cases, seed, cpu))
        run(["m68k-linux-gnu-as", flag, "-o", obj, src])
        run(["m68k-linux-gnu-ld", "-static", "-o", elf, obj])
        result = run(["qemu-m68k", "-cpu", "m68000" if cpu == "68000" else "m68020", elf],
                     stdout=subprocess.PIPE).stdout
        syms = {}
        for line in run(["m68k-linux-gnu-nm", elf], stdout=subprocess.PIPE, text=True).stdout.splitlines():
            addr, _, name = line.split()
            syms[name] = int(addr, 16)
        text_bin = os.path.join(d, "t.bin")
        run(["m68k-linux-gnu-objcopy", "-O", "binary", "-j", ".text", elf, text_bin])
        text = open(text_bin, "rb").read()
    text_base = syms["_start"]
    rec = 60 + 4 + 60 + SCRATCH
    lines = []
    for i, c in enumerate(cases):
        r = result[i * rec:(i + 1) * rec]
        start, end = syms["insn_%d" % i], syms["insn_end_%d" % i]
        code = text[start - text_base:end - text_base]
        regs_in = [int.from_bytes(r[4 * j:4 * j + 4], "big") for j in range(15)]
        sr_out = int.from_bytes(r[60:62], "big")
        regs_out = [int.from_bytes(r[64 + 4 * j:68 + 4 * j], "big") for j in range(15)]
        scratch_out = r[124:124 + SCRATCH]
        init = scratch_fill(seed, i)
        reg_diff = " ".join("%d=%x" % (j, regs_out[j]) for j in range(15) if regs_out[j] != regs_in[j])
        mem_diff = " ".join("%x=%x" % (j, scratch_out[j]) for j in range(SCRATCH) if scratch_out[j] != init[j])
        lines.append("%s %x %x %x %x %s | %x %s | %s | %s" % (
            code.hex(), start, syms["scratch"], c["ccr"], c["mask"], " ".join("%x" % v for v in regs_in),
            sr_out & 0x1F, reg_diff, mem_diff, c["text"]))
    with open(output, "w") as f:
        f.write("# %s seed %d: %s\n" % (cpu, seed, "generated by tests/cpu/gen/qemu_cases.py"))
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
