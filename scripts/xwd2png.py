#!/usr/bin/env python3
"""Converts an X window dump (xwd -root, a 24/32-bit TrueColor ZPixmap) to a PNG.

Used by the run command to keep a picture of its virtual display; standard library only.
    xwd2png.py IN.xwd OUT.png
The PNG is written beside OUT first and renamed into place, so a reader never sees half.
"""
import os
import struct
import sys
import zlib


def read_xwd(data):
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[0:100])
    (_, version, pixmap_format, _, width, height, _, byte_order, _, _, _,
     bits_per_pixel, bytes_per_line, _, red_mask, green_mask, blue_mask,
     _, _, ncolors, _, _, _, _, _) = fields
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported window dump (format %d, %d bits)" % (pixmap_format, bits_per_pixel))
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    # Each channel is one whole byte of the pixel (the usual 8-8-8 masks): copy by slices.
    if any(shift % 8 or mask >> shift != 0xFF for mask, shift in shifts):
        raise ValueError("unsupported colour masks")
    positions = [shift // 8 if byte_order == 0 else step - 1 - shift // 8 for _, shift in shifts]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        out = bytearray(width * 3)
        for i, position in enumerate(positions):
            out[i::3] = line[position::step]
        rows.append(bytes(out))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
    temp = path + ".part"
    with open(temp, "wb") as f:
        f.write(png)
    os.replace(temp, path)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: xwd2png.py IN.xwd OUT.png\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        width, height, rows = read_xwd(f.read())
    write_png(sys.argv[2], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
