#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into tests/fuzz/corpus/NAME/seed-*.

The seeds are kept in the repository; this script only says how they were made. Run it from
anywhere: python3 tests/fuzz/make_seeds.py. Inputs found by fuzzing sit beside them under
other names and are never touched here. The layout of each target's input is described at the
top of its source file.
"""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
TOOLS_PICTURES = os.path.join(HERE, "..", "tools", "pictures")

BYTES_PER_TILE = {0: 8, 1: 16, 2: 16, 4: 32, 5: 32, 6: 32, 7: 32}


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as out:
        out.write(bytes(data))


def fr_file(mode, across, down, seed, extra=0):
    rnd = random.Random(seed)
    header = bytearray(b"FRBM") + bytes(4) + bytes([across, down, mode, 0]) + bytes(4)
    body = bytearray()
    if mode >= 4:
        body += bytes(rnd.randrange(256) for _ in range(32))
    else:
        header[12:16] = bytes(rnd.randrange(256) for _ in range(4))
    body += bytes(rnd.randrange(256) for _ in range(across * down * BYTES_PER_TILE[mode]))
    data = header + body
    if extra > 0:
        data += bytes(extra)
    elif extra < 0:
        data = data[:extra]
    return data


def fr_files():
    files = {}
    for mode in BYTES_PER_TILE:
        files["mode%d-3x2" % mode] = fr_file(mode, 3, 2, mode)
        files["mode%d-empty" % mode] = fr_file(mode, 0, 5, mode)
    files["mode0-diagonal"] = (b"FRBM\x01\x00\x00\x00\x01\x01\x00\x00\x00\x55\xaa\xff"
                               b"\x80\x40\x20\x10\x08\x04\x02\x01")
    files["mode2-ged-icon"] = fr_file(2, 2, 2, 20)
    files["mode7-wide"] = fr_file(7, 19, 1, 21)
    files["mode1-one-too-many"] = fr_file(1, 2, 2, 22, extra=1)
    files["mode4-one-short"] = fr_file(4, 2, 1, 23, extra=-1)
    files["mode5-palette-cut"] = fr_file(5, 0, 0, 24)[:30]
    files["mode3"] = fr_file(0, 1, 1, 25)[:10] + b"\x03" + fr_file(0, 1, 1, 25)[11:]
    files["mode8"] = fr_file(0, 1, 1, 26)[:10] + b"\x08" + fr_file(0, 1, 1, 26)[11:]
    files["short-fr"] = b"FR\x00\x00\x00"
    files["not-fr"] = b"BM" + bytes(30)
    files["empty"] = b""
    return files


def decode_seeds():
    for name, data in fr_files().items():
        write("decode", name, b"\x00" + data)
        write("fr_report", name, data)
    colour = fr_file(6, 2, 2, 30)
    mono = fr_file(0, 2, 2, 31)
    # Control byte: bits 0-2 the fault, bits 3-4 the call number less one.
    faults = {"open": (1, 1), "header-read": (2, 1), "palette-read": (2, 2), "tile-read": (2, 3),
              "length": (3, 1), "cell1": (4, 1), "cell2": (4, 2), "bitmap": (4, 3),
              "tile-buffer": (5, 1), "record-size": (6, 1)}
    for name, (kind, nth) in faults.items():
        write("decode", "fault-%s-colour" % name, bytes([kind | (nth - 1) << 3]) + colour)
        write("decode", "fault-%s-mono" % name, bytes([kind | (nth - 1) << 3]) + mono)


SIX = b"%s %d %s %d %s %s\r\n"


def encode_seed(control, nth, width, height, options, pixels, template=SIX, seed=0):
    rnd = random.Random(seed)
    colours = bytes(rnd.randrange(256) for _ in range(48))
    return bytes([control, nth, width, height, options]) + colours + bytes(pixels) + template


def encode_seeds():
    rnd = random.Random(40)
    # Options byte: element kind (0-2) + 4 transparent + 8 packed + 16 * grey channel + 64 C source.
    kinds = {"mono": 0, "grey4": 1, "grey3t": 1 + 4, "colour16p": 2, "colour16k": 2 + 8,
             "colour15p": 2 + 4, "colour15k": 2 + 4 + 8}
    for name, options in kinds.items():
        pixels = [rnd.randrange(17) for _ in range(10 * 10)]
        write("encode", "fr-" + name, encode_seed(0, 0, 10, 10, options | 16, pixels, seed=1))
        write("encode", "c-" + name, encode_seed(0, 0, 13, 10, options | 64, pixels + [0] * 30, seed=2))
    write("encode", "one-pixel", encode_seed(0, 0, 1, 1, 0, [1]))
    write("encode", "index17", encode_seed(2, 0, 4, 4, 2, [16] * 15 + [17]))
    write("encode", "cancel", encode_seed(1 | 8, 0, 4, 4, 2, [1] * 16))
    write("encode", "empty-width", encode_seed(0, 0, 0, 4, 2, []))
    write("encode", "negative-height", encode_seed(0, 0, 4, 253, 2, []))
    write("encode", "too-wide", encode_seed(0, 0, 255, 1, 2, []))
    write("encode", "widest", encode_seed(0, 0, 254, 1, 2 + 8, [rnd.randrange(16) for _ in range(2040)]))
    write("encode", "no-template", encode_seed(4, 0, 8, 8, 64, [1] * 64))
    write("encode", "long-template", encode_seed(0, 0, 8, 8, 1 | 64, [2] * 64, template=b"%d" * 600))
    # Control bits 4-7: 1 host block, 2 create, 3 write, 4 commit, 5-7 template open, read, length.
    faults = {"work-buffer": 1, "create": 2, "write": 3, "commit": 4, "template-open": 5,
              "template-read": 6, "template-length": 7}
    for name, fault in faults.items():
        for nth in (0, 1, 2):
            pixels = [rnd.randrange(17) for _ in range(24 * 16)]
            write("encode", "fault-%s-%d-fr" % (name, nth + 1),
                  encode_seed(8 | fault << 4, nth, 24, 16, 2, pixels))
            write("encode", "fault-%s-%d-c" % (name, nth + 1),
                  encode_seed(8 | fault << 4, nth, 24, 16, 2 | 64, pixels))
    big = [rnd.randrange(4) for _ in range(71 * 71)]
    write("encode", "fault-write-c-large", encode_seed(8 | 3 << 4, 2, 71, 71, 2 | 64, big))


def template_seed(template, capacity=0, across=2, down=3, kind=0, base=b"pic"):
    return struct.pack("<HIIB", capacity, across, down, kind) + base + b"\x00" + template


def template_seeds():
    seeds = {
        "six": SIX,
        "empty": b"",
        "percent": b"100%% %s%",
        "n": b"%s %n %s %d",
        "star": b"%*s %s %.*d %s %s %s",
        "flags": b"%-12s|%+05d|%#10.3s|% 08x|%.1s|%#o",
        "modifiers": b"%hhs %hhd %s %lu %s %s",
        "sixty-four": b"%s %I64d %s %lld %s %s",
        "wrong-types": b"%d %s %s %s %d %s",
        "floats": b"%s %f %s %p %s %e",
        "seventh": SIX.strip() + b" %s %d\r\n",
        "char": b"%s %c %s %05c",
        "wide": b"%1024s %1025d %s %01024d %s %.1024s",
        "windows": b"%S %I32x %Z %C %s %s",
        "incomplete": b"%s %d %s %-0",
        "no-letter": b"%y %s %5%d",
        "zero-byte": b"%s\x00%d",
        "sjis": b"\x83\x5c%s \x82\xa0 %d %s %d %s %s\r\n",
        "long": b"%s " * 400,
    }
    for name, template in seeds.items():
        write("template", name, template_seed(template))
    write("template", "small-room", template_seed(b"%s %d %s %d", capacity=0x8000 | 5))
    write("template", "no-room", template_seed(SIX, capacity=0x8000))
    write("template", "big-numbers", template_seed(b"%s %d %s %u %s %s", across=0x80000000, down=0xFFFFFFFF))
    write("template", "odd-type", template_seed(SIX, kind=7, base=b"long name\x00other"))


def remark_seeds():
    paths = {
        "plain": b"C:\\dir\\sub\\pic.fr",
        "sjis-5c": b"C:\\\x83\x5c\x83\x74\x83\x67\\pic.fr",
        "lead-at-end": b"C:\\dir\\\x83",
        "percent": b"C:\\%s%d%n\\pic.fr",
        "backslashes": b"\\" * 600,
        "long-sjis": b"\x83\x5c" * 600,
        "mixed-long": (b"\\\x83\x5ca" * 300),
    }
    for name, path in paths.items():
        write("remark", name, bytes([2, 2, 2]) + path)
    write("remark", "mode7", bytes([29, 29, 7]) + b"x")
    write("remark", "mode3", bytes([1, 1, 3]) + b"x")


def sstp_seeds():
    sender = b"FR \x93\xc7\x8d\x9e\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93"
    script = b"\\s0\\u\x83\x5c\\n\\h\\w7"
    behaviour = bytes([1, 2, 3, 200, 255, 1, 2, 3, 4]) * 8
    for outcomes in range(16):
        write("sstp", "outcomes-%d" % outcomes, bytes([outcomes]) + sender + b"\x00" + script + b"\x00" + behaviour)
    write("sstp", "clock-jumps", bytes([0]) + b"s\x00x\x00" + bytes([250, 255, 255, 255, 127]) * 20)
    write("sstp", "empty-script", bytes([0]) + b"s\x00\x00")
    write("sstp", "long-script", bytes([0]) + b"s\x00" + b"\\n" * 2000 + b"\x00")


def picture_seeds():
    for name in sorted(os.listdir(TOOLS_PICTURES)):
        path = os.path.join(TOOLS_PICTURES, name)
        if os.path.getsize(path) > 4096:
            continue
        target = {".bmp": "bmp", ".png": "png"}.get(os.path.splitext(name)[1])
        if target:
            with open(path, "rb") as f:
                write(target, name, f.read())
    # A BITMAPCOREHEADER picture (3-byte colour entries) and a top-down one.
    core = (b"BM" + struct.pack("<IHHI", 14 + 12 + 6 + 8, 0, 0, 14 + 12 + 6) +
            struct.pack("<IHHHH", 12, 3, 2, 1, 1) + b"\x00\x00\x00\xff\xff\xff" +
            bytes([0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0]))
    write("bmp", "core-1bit", core)
    info = struct.pack("<IiiHHIIiiII", 40, 2, -2, 1, 8, 0, 8, 0, 0, 2, 0)
    top_down = (b"BM" + struct.pack("<IHHI", 14 + 40 + 8 + 8, 0, 0, 14 + 40 + 8) + info +
                b"\x00\x00\xff\x00\xff\x00\x00\x00" + bytes([0, 1, 0, 0, 1, 0, 0, 0]))
    write("bmp", "top-down-8bit", top_down)

    # The forms beyond palettes: grey, grey and alpha, RGB, RGBA PNG (with tRNS, interlaced,
    # 16 bits), and RLE and colour BMP files.
    for name, data in png_forms():
        write("png", name, data)
    for name, data in bmp_forms():
        write("bmp", name, data)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_file(width, height, depth, colour, lines, plte=b"", trns=b"", interlace=0):
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))
    if plte:
        out += png_chunk(b"PLTE", plte)
    if trns:
        out += png_chunk(b"tRNS", trns)
    return out + png_chunk(b"IDAT", zlib.compress(lines)) + png_chunk(b"IEND", b"")


def png_forms():
    # Lines of filter type 0 (the leading zero byte) holding `row` bytes each.
    def lines(count, row, seed):
        rnd = random.Random(seed)
        return b"".join(b"\x00" + bytes(rnd.randrange(256) for _ in range(row)) for _ in range(count))
    grey4 = bytes([0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255])
    yield "grey-1bit", png_file(9, 3, 1, 0, lines(3, 2, 1))
    yield "grey-2bit-trns", png_file(5, 4, 2, 0, lines(4, 2, 2), trns=b"\x00\x02")
    yield "grey-4bit", png_file(3, 3, 4, 0, lines(3, 2, 3))
    yield "grey-8bit-trns", png_file(4, 2, 8, 0, lines(2, 4, 4), trns=b"\x00\x10")
    yield "grey-alpha", png_file(3, 2, 8, 4, lines(2, 6, 5))
    yield "rgb-trns", png_file(3, 2, 8, 2, lines(2, 9, 6), trns=b"\x00\x01\x00\x02\x00\x03")
    yield "rgba", png_file(2, 2, 8, 6, lines(2, 8, 7))
    yield "rgb-16bit", png_file(1, 1, 16, 2, lines(1, 6, 8))
    yield "palette-2bit-trns", png_file(5, 2, 2, 3, lines(2, 2, 9), plte=grey4, trns=b"\x00\x80")
    # Adam7 passes of a 3 x 3 picture of 2 bits: one line each of passes 1, 4, 5 and 7, two
    # of pass 6; passes 2 and 3 are empty.
    passes = b"\x00\x40" + b"\x00\x80" + b"\x00\xc0" + b"\x00\x40" * 2 + b"\x00\x50"
    yield "palette-2bit-interlaced", png_file(3, 3, 2, 3, passes, plte=grey4, interlace=1)


def bmp_file(width, height, bits, compression, table, pixels, header_size=40, masks=b""):
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, len(table) // 4, 0)
    info = (info + masks).ljust(header_size, b"\x00")
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


def bmp_forms():
    table = b"".join(bytes([i * 16, i * 8, 255 - i * 16, 0]) for i in range(16))
    yield "rle8", bmp_file(6, 3, 8, 1, table, bytes([2, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 7, 0, 1]))
    yield "rle4", bmp_file(7, 2, 4, 2, table, bytes([4, 0x12, 0, 3, 0xAB, 0xC0, 0, 0, 0, 1]))
    yield "rgb24", bmp_file(3, 2, 24, 0, b"", bytes(range(24)))
    yield "rgb32-top-down", bmp_file(2, -2, 32, 0, b"", bytes(range(16)))
    yield "rgba32-v5", bmp_file(2, 2, 32, 3, b"", bytes(range(16)), 124,
                                 struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000))


if __name__ == "__main__":
    decode_seeds()
    encode_seeds()
    template_seeds()
    remark_seeds()
    sstp_seeds()
    picture_seeds()
