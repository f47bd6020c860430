#!/usr/bin/env python3
"""Writes the icon of the test resource library: 16 x 16, 16 colours, a red and white
checkerboard, so that a test can tell it from the program's own icon at a glance.

Usage: make_test_icon.py OUTPUT.ico
"""

import struct
import sys

SIZE = 16


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    palette = [(0, 0, 0), (220, 40, 40), (255, 255, 255)] + [(0, 0, 0)] * 13
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    xor = b''
    for y in reversed(range(SIZE)):
        row = [1 if ((x // 4) + (y // 4)) % 2 else 2 for x in range(SIZE)]
        xor += bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
    mask = b'\0\0\0\0' * SIZE  # rows of 16 bits, padded to 32
    image = header + colours + xor + mask
    data = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4,
                                                      len(image), 22) + image
    with open(argv[1], 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
