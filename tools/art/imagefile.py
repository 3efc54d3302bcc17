"""Writers of the picture files the program and its skins use: PNG (through zlib), and
Windows icon (ICO) and cursor (CUR) files holding 32-bit DIB images with their masks."""

import struct
import zlib


def png_bytes(canvas):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    rgba = canvas.rgba_bytes()
    stride = canvas.width * 4
    raw = b''.join(b'\x00' + rgba[y * stride:(y + 1) * stride] for y in range(canvas.height))
    header = struct.pack('>IIBBBBB', canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def ico_bytes(canvases):
    return _directory_file(1, [(c, 1, 32) for c in canvases])


def cur_bytes(canvas, hotspot):
    return _directory_file(2, [(canvas, hotspot[0], hotspot[1])])


def _dib_bytes(canvas):
    """BITMAPINFOHEADER, bottom-up BGRA rows, then the AND mask (set where fully clear)."""
    w, h = canvas.width, canvas.height
    rgba = canvas.rgba_bytes()
    mask_stride = ((w + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = rgba[y * w * 4:(y + 1) * w * 4]
        bits = bytearray(mask_stride)
        for x in range(w):
            r, g, b, a = row[x * 4:x * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def _directory_file(kind, entries):
    """entries: (canvas, field1, field2): planes and bit count for icons, hotspot for cursors."""
    images = [_dib_bytes(canvas) for canvas, _, _ in entries]
    offset = 6 + 16 * len(entries)
    out = bytearray(struct.pack('<HHH', 0, kind, len(entries)))
    for (canvas, field1, field2), data in zip(entries, images):
        out += struct.pack('<BBBBHHII', canvas.width % 256, canvas.height % 256, 0, 0, field1, field2,
                           len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)
