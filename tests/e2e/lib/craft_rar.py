#!/usr/bin/env python3
"""Writes a RAR 2.0 archive of stored members with any names, also those rovoza-tool pack
refuses to store (absolute paths, '..', control characters, bytes that are not UTF-8).

    craft_rar.py OUT KIND:NAME...
    craft_rar.py -            one archive per line of standard input: OUT KIND:NAME...

KIND is f (a file from a DOS/Windows host, whose '\\' are folder separators), u (a file from a
Unix host, whose '\\' is part of the name) or d (a directory entry). NAME takes Python escapes
(\\xNN, \\n, \\\\). A file member holds b"member " + NAME + b"\\n".
"""
import codecs
import struct
import sys
import zlib


def header(kind, flags, body):
    size = 7 + len(body)
    rest = struct.pack("<BHH", kind, flags, size) + body
    return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest


def member(spec):
    kind, _, text = spec.partition(":")
    name = codecs.escape_decode(text.encode("utf-8"))[0]
    directory = kind == "d"
    data = b"" if directory else b"member " + name + b"\n"
    host = 3 if kind == "u" else 0
    attributes = 0x10 if directory else 0x20
    flags = 0x8000 | (0xE0 if directory else 0)
    if any(b >= 0x80 for b in name):
        flags |= 0x200  # the name is UTF-8 (or claims to be)
    dos_time = (46 << 25) | (1 << 21) | (1 << 16) | (12 << 11)  # 2026-01-01 12:00
    body = struct.pack("<IIBIIBBHI", len(data), len(data), host, zlib.crc32(data), dos_time, 20, 0x30,
                       len(name), attributes) + name
    return header(0x74, flags, body) + data


def write_archive(path, specs):
    out = b"Rar!\x1a\x07\x00" + header(0x73, 0, b"\x00" * 6)
    out += b"".join(member(spec) for spec in specs)
    out += header(0x7B, 0x4000, b"")
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "-":  # many archives in one run: starting Python is the slow part
        for line in sys.stdin:
            words = line.split()
            if words:
                write_archive(words[0], words[1:])
    else:
        write_archive(sys.argv[1], sys.argv[2:])


if __name__ == "__main__":
    main()
