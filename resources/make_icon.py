#!/usr/bin/env python3
"""Draws the program's icon: a base unit with its antenna sending waves, and a green
circular arrow for "update". Writes the program's .ico with the sizes Windows asks for (16,
24, 32 and 48 pixels as 32-bit images with alpha, 256 as PNG, and a 32 x 32, 256-colour image
for displays with few colours) and, on request, an enlarged PNG preview of the 256-colour one. Only the standard library is used, and the output is the same on
every run, so the checked-in .ico can be regenerated and compared.

The same drawing, rendered at any size with its soft edges kept, gives the icons of the
desktop's icon theme (--png), so that they match the program's icon at every size.

Usage: make_icon.py OUTPUT.ico [--preview PREVIEW.png]
       make_icon.py --png SIZE OUTPUT.png
"""

import math
import struct
import sys
import zlib

SIZE = 32
SUPERSAMPLE = 8


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arc(cx, cy, r_in, r_out, start_deg, end_deg):
    """Ring segment; angles in degrees, 0 = right, counting clockwise (y grows downward)."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not r_in * r_in <= d2 <= r_out * r_out:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        s, e = start_deg % 360.0, end_deg % 360.0
        return s <= a <= e if s <= e else (a >= s or a <= e)
    return inside


def triangle(p0, p1, p2):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        d0, d1, d2 = side(p0, p1, x, y), side(p1, p2, x, y), side(p2, p0, x, y)
        neg = d0 < 0 or d1 < 0 or d2 < 0
        pos = d0 > 0 or d1 > 0 or d2 > 0
        return not (neg and pos)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def layers():
    """(shape, colour) pairs, painted in order."""
    out = []
    # Base unit: outlined body, a lighter top edge, a display and two lamps.
    out.append((rounded_rect(2.0, 16.0, 30.0, 29.5, 3.5), (28, 40, 56)))
    out.append((rounded_rect(3.0, 17.0, 29.0, 28.5, 2.5), (58, 82, 108)))
    out.append((rounded_rect(3.0, 17.0, 29.0, 19.5, 2.5), (96, 126, 156)))
    out.append((rounded_rect(5.5, 21.0, 17.5, 26.0, 1.0), (20, 30, 40)))
    out.append((rounded_rect(6.5, 22.0, 16.5, 25.0, 0.5), (110, 200, 230)))
    out.append((circle(21.5, 23.5, 1.6), (90, 220, 90)))
    out.append((circle(25.5, 23.5, 1.6), (250, 180, 40)))
    # Antenna rod with its tip.
    out.append((rounded_rect(6.0, 6.0, 9.0, 16.5, 0.8), (40, 48, 58)))
    out.append((rounded_rect(7.0, 6.5, 8.0, 16.5, 0.4), (170, 180, 192)))
    out.append((circle(7.5, 5.0, 2.6), (120, 20, 20)))
    out.append((circle(7.5, 5.0, 1.8), (230, 60, 50)))
    # Waves on both sides of the tip.
    for r in (4.0, 6.8):
        out.append((arc(7.5, 5.0, r, r + 1.3, -40, 40), (240, 150, 30)))
        out.append((arc(7.5, 5.0, r, r + 1.3, 140, 220), (240, 150, 30)))
    # Circular update arrow: an outlined ring with a gap, and an arrowhead at the gap.
    cx, cy = 23.0, 8.5
    ring_dark = arc(cx, cy, 3.2, 7.2, 330, 250)
    ring = arc(cx, cy, 4.0, 6.4, 335, 245)
    tip_angle = math.radians(330)
    hx, hy = cx + 5.2 * math.cos(tip_angle), cy + 5.2 * math.sin(tip_angle)
    # The arrow turns clockwise; its head points along the tangent at the gap's start.
    tx, ty = -math.sin(tip_angle), math.cos(tip_angle)
    nx, ny = math.cos(tip_angle), math.sin(tip_angle)
    head_dark = triangle((hx - tx * 0.6 + nx * 4.4, hy - ty * 0.6 + ny * 4.4),
                         (hx - tx * 0.6 - nx * 4.4, hy - ty * 0.6 - ny * 4.4),
                         (hx - tx * 5.8, hy - ty * 5.8))
    head = triangle((hx - tx * 1.2 + nx * 3.2, hy - ty * 1.2 + ny * 3.2),
                    (hx - tx * 1.2 - nx * 3.2, hy - ty * 1.2 - ny * 3.2),
                    (hx - tx * 4.8, hy - ty * 4.8))
    out.append((union(ring_dark, head_dark), (16, 90, 36)))
    out.append((union(ring, head), (52, 176, 78)))
    return out


def render(size=SIZE, supersample=SUPERSAMPLE):
    """Returns rows of (r, g, b, a) with a in 0..1, supersampled; the drawing's 32 units are
    spread over `size` pixels."""
    shapes = layers()
    n = supersample
    unit = SIZE / size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * unit
                    y = (py + (sy + 0.5) / n) * unit
                    colour = None
                    for shape, c in shapes:
                        if shape(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1.0
            cover = acc[3]
            if cover:
                row.append((acc[0] / cover, acc[1] / cover, acc[2] / cover, cover / (n * n)))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        pixels.append(row)
    return pixels


def quantise(pixels):
    """Palette (index 0 = transparent) and index rows; opaque where coverage >= 1/2."""
    step = 8
    while True:
        palette = [(0, 0, 0)]
        lookup = {}
        rows = []
        for row in pixels:
            out = []
            for r, g, b, a in row:
                if a < 0.5:
                    out.append(None)
                    continue
                key = tuple(min(255, int(round(v / step)) * step) for v in (r, g, b))
                if key not in lookup:
                    lookup[key] = len(palette)
                    palette.append(key)
                out.append(lookup[key])
            rows.append(out)
        if len(palette) <= 256:
            return palette, rows
        step *= 2


def ico_bytes(palette, rows):
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 8, 0, 0, 0, 0, 0, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    colours += b'\0' * (4 * (256 - len(palette)))
    xor = b''
    mask = b''
    for row in reversed(rows):  # bottom-up
        xor += bytes(0 if i is None else i for i in row)
        bits = 0
        for i in row:
            bits = (bits << 1) | (1 if i is None else 0)
        mask += struct.pack('>I', bits)
    image = header + colours + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


# The sizes of the .ico's 32-bit images; 256 is stored as PNG, as Windows expects it.
ICO_SIZES = (16, 24, 32, 48)
ICO_PNG_SIZE = 256


def supersample_for(size):
    """64 samples per pixel up to the icon's own size, fewer (at least 4) above it, where a
    pixel covers less of the drawing."""
    return max(2, min(SUPERSAMPLE, (SUPERSAMPLE * SIZE) // size))


def dib_rgba(pixels):
    """A 32-bit icon image: header, bottom-up BGRA rows, and the AND mask (set where a pixel is
    fully transparent), each row padded to four bytes."""
    size = len(pixels)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''
    mask = b''
    mask_row = ((size + 31) // 32) * 4
    for row in reversed(pixels):
        bits = 0
        for r, g, b, a in row:
            alpha = int(round(a * 255))
            colour += bytes((int(round(b)), int(round(g)), int(round(r)), alpha))
            bits = (bits << 1) | (1 if alpha == 0 else 0)
        bits <<= mask_row * 8 - size
        mask += bits.to_bytes(mask_row, 'big')
    return header + colour + mask


def ico_file(images):
    """An .ico of (size, bit count, colour count, image bytes) entries, in that order."""
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, bit_count, colours, data in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bit_count, len(data), offset)
        offset += len(data)
    return directory + entries + b''.join(data for _, _, _, data in images)


def program_ico(palette, rows):
    header_size = 6 + 16
    eight_bit = ico_bytes(palette, rows)[header_size:]
    images = [(32, 8, 0, eight_bit)]
    for size in ICO_SIZES:
        images.append((size, 32, 0, dib_rgba(render(size, supersample_for(size)))))
    images.append((ICO_PNG_SIZE, 32, 0, png_rgba(render(ICO_PNG_SIZE, supersample_for(ICO_PNG_SIZE)))))
    return ico_file(images)


def png_preview(palette, rows, scale=8):
    raw = b''
    for row in rows:
        line = b''
        for i in row:
            if i is None:
                px = b'\xe8\xe8\xe8'
            else:
                px = bytes(palette[i])
            line += px * scale
        raw += (b'\0' + line) * scale

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    side = SIZE * scale
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def png_rgba(pixels):
    """PNG of rendered pixels with their coverage as alpha."""
    raw = b''
    for row in pixels:
        raw += b'\0' + b''.join(bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
                                for r, g, b, a in row)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    side = len(pixels)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(argv):
    if len(argv) == 4 and argv[1] == '--png':
        size = int(argv[2]) if argv[2].isdigit() else 0
        if not 1 <= size <= 1024:
            sys.stderr.write('make_icon.py: SIZE must be 1 to 1024 pixels\n')
            return 2
        with open(argv[3], 'wb') as f:
            f.write(png_rgba(render(size, supersample_for(size))))
        return 0
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != '--preview'):
        sys.stderr.write(__doc__)
        return 2
    palette, rows = quantise(render())
    with open(argv[1], 'wb') as f:
        f.write(program_ico(palette, rows))
    if len(argv) == 4:
        with open(argv[3], 'wb') as f:
            f.write(png_preview(palette, rows))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
