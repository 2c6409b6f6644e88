#!/usr/bin/env python3
"""Writes the small archives the ZIP reader tests open. Run from this folder; the output is
committed, so the tests need no Python."""
import warnings
import zipfile


def info(name, method):
    # a fixed date, so running this again writes the same bytes
    i = zipfile.ZipInfo(name, date_time=(2024, 4, 1, 10, 30, 0))
    i.compress_type = method
    return i


BODY = ("<row>" + "".join(f'<c r="A{i}"><v>{i * 7}</v></c>' for i in range(60)) + "</row>\n") * 4

with zipfile.ZipFile("mixed.zip", "w") as z:
    z.writestr(info("a.txt", zipfile.ZIP_STORED), "hello stored")
    z.writestr(info("dir/b.xml", zipfile.ZIP_DEFLATED), BODY)
    z.writestr(info("empty.txt", zipfile.ZIP_DEFLATED), "")
    # neither stored nor deflated: the reader leaves it out
    z.writestr(info("c.bin", zipfile.ZIP_BZIP2), "bzip2 data " * 20)

with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # zipfile warns about the repeated name
    with zipfile.ZipFile("duplicate.zip", "w") as z:
        z.writestr(info("x.txt", zipfile.ZIP_DEFLATED), "first")
        z.writestr(info("x.txt", zipfile.ZIP_STORED), "second")

with open("body.xml", "w") as f:
    f.write(BODY)
