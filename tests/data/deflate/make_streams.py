#!/usr/bin/env python3
"""Writes the raw DEFLATE streams the inflater tests decode, each beside its plain text.

Made with zlib (wbits -15: raw DEFLATE, no header). Run from this folder; the output is
committed, so the tests need no Python.
"""
import random
import zlib

WORDS = ("invoice ledger stock godown voucher sales purchase tax cgst sgst igst party "
         "amount quantity rate bill date cash bank journal receipt payment unit item "
         "group discount freight total balance").split()


def text(seed, n):
    rnd = random.Random(seed)
    out = []
    size = 0
    while size < n:
        w = rnd.choice(WORDS)
        if rnd.random() < 0.2:
            w = w.upper() + " " + str(rnd.randint(0, 99999))
        out.append(w)
        size += len(w) + 1
    return (" ".join(out))[:n].encode()


def raw(data, level, flushes=()):
    """Compresses data; flushes lists cut points where a sync flush ends the block."""
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    out = b""
    start = 0
    for cut in flushes:
        out += c.compress(data[start:cut]) + c.flush(zlib.Z_SYNC_FLUSH)
        start = cut
    return out + c.compress(data[start:]) + c.flush(zlib.Z_FINISH)


def block_type(stream):
    return (stream[0] >> 1) & 3


def write(name, plain, stream):
    with open(name + ".txt", "wb") as f:
        f.write(plain)
    with open(name + ".deflate", "wb") as f:
        f.write(stream)


short = b"Tax invoice 42: 3 Nos at 12.50 each"
chunk = text(7, 1500)
cases = {
    # level 0: stored blocks only
    "stored": (text(1, 3000), 0, ()),
    # a short text gets the fixed codes
    "fixed": (short, 6, ()),
    # longer text gets a dynamic block
    "dynamic": (text(2, 6000), 9, ()),
    # sync flushes end blocks (with an empty stored block after each) several times over
    "multiblock": (text(3, 8000), 1, (1000, 2500, 2501, 6000)),
    # the same 1,500 bytes again some 30,000 bytes later: matches near the largest distance
    "far": (chunk + b"." * 29000 + chunk, 9, ()),
}
for name, (plain, level, flushes) in cases.items():
    stream = raw(plain, level, flushes)
    assert zlib.decompress(stream, -15) == plain
    write(name, plain, stream)
    print(name, len(plain), "->", len(stream), "first block type", block_type(stream))

assert block_type(raw(*cases["stored"][:2])) == 0
assert block_type(raw(*cases["fixed"][:2])) == 1
assert block_type(raw(*cases["dynamic"][:2])) == 2

# A zlib stream: two header bytes, the raw stream, a four-byte Adler-32 trailer.
with open("zlib_wrapped.z", "wb") as f:
    f.write(zlib.compress(short * 3, 9))
