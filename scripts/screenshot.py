#!/usr/bin/env python3
"""Writes a PNG picture of an X display, as a user would see it.

Used by the run command to keep a picture of its virtual display; standard library only.
    screenshot.py OUT.png          (the display of $DISPLAY)
Wine draws its windows' contents into the windows themselves, which a dump of the root
window does not show on a display without a compositor; so each visible top-level window
is dumped on its own and laid over the others in stacking order, blending the windows
that carry their own alpha (the dialogs' soft shadows).
The PNG is written beside OUT first and renamed into place, so a reader never sees half.
"""
import os
import re
import struct
import subprocess
import sys
import zlib


def read_xwd(data):
    """(width, height, depth, rows of RGBA bytes) of a TrueColor ZPixmap dump, 24 or 32 bits a pixel.

    An X server may hand a window of depth 24 back packed at three bytes a pixel (Xvfb does for
    some windows while a menu or a message box is open): those are read as opaque.
    """
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[0:100])
    (_, version, pixmap_format, depth, width, height, _, byte_order, _, _, _,
     bits_per_pixel, bytes_per_line, _, red_mask, green_mask, blue_mask,
     _, _, ncolors, _, _, _, _, _) = fields
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported window dump (format %d, %d bits)" % (pixmap_format, bits_per_pixel))
    pixel_bytes = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    # Each channel is one whole byte of the pixel (the usual 8-8-8 masks): copy by slices.
    if any(shift % 8 or mask >> shift != 0xFF or shift // 8 >= pixel_bytes for mask, shift in shifts):
        raise ValueError("unsupported colour masks")
    byte_of = (lambda shift: shift // 8) if byte_order == 0 else (lambda shift: pixel_bytes - 1 - shift // 8)
    positions = [byte_of(shift) for _, shift in shifts]
    has_alpha = pixel_bytes == 4 and depth == 32
    if has_alpha:
        alpha_shift = ({0, 8, 16, 24} - {shift for _, shift in shifts}).pop()
        positions.append(byte_of(alpha_shift))
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * pixel_bytes]
        out = bytearray(b"\xff" * (width * 4))
        for i, position in enumerate(positions):
            out[i::4] = line[position::pixel_bytes]
        rows.append(out)
    return width, height, depth, rows


def top_level_windows():
    """(id, x, y, width, height) of the root's children, bottom of the stack first."""
    text = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    windows = []
    for match in re.finditer(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", text, re.M):
        wid, width, height, x, y = match.group(1), *map(int, match.groups()[1:])
        if width > 1 and height > 1:
            windows.append((wid, x, y, width, height))
    size = re.search(r"^\s+Width: (\d+).*?^\s+Height: (\d+)", subprocess.run(
        ["xwininfo", "-root"], capture_output=True, text=True, check=True).stdout, re.M | re.S)
    # xwininfo lists the children top of the stack first.
    return int(size.group(1)), int(size.group(2)), list(reversed(windows))


def lay_over(canvas, width, height, x0, y0, image):
    w, h, depth, rows = image
    for y in range(max(0, -y0), min(h, height - y0)):
        line = canvas[y0 + y]
        src = rows[y]
        for x in range(max(0, -x0), min(w, width - x0)):
            a = src[x * 4 + 3]
            if a == 0:
                continue
            i = (x0 + x) * 3
            if a == 255 or depth != 32:
                line[i:i + 3] = src[x * 4:x * 4 + 3]
            else:
                # Premultiplied alpha, as layered windows hold it.
                for c in range(3):
                    line[i + c] = min(255, src[x * 4 + c] + line[i + c] * (255 - a) // 255)


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
    temp = path + ".part"
    with open(temp, "wb") as f:
        f.write(png)
    os.replace(temp, path)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: screenshot.py OUT.png\n")
        return 2
    width, height, windows = top_level_windows()
    canvas = [bytearray(width * 3) for _ in range(height)]
    for wid, x, y, _, _ in windows:
        dump = subprocess.run(["xwd", "-id", wid, "-silent"], capture_output=True)
        if dump.returncode != 0 or not dump.stdout:
            continue  # unmapped or gone meanwhile
        try:
            lay_over(canvas, width, height, x, y, read_xwd(dump.stdout))
        except ValueError:
            continue
    write_png(sys.argv[1], width, height, canvas)
    return 0


if __name__ == "__main__":
    sys.exit(main())
