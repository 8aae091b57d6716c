#!/usr/bin/env python3
"""Draws the program icon DEFAULT_ICON and writes resources/default_icon.ico.

Three images, 16, 32 and 48 pixels square, 16 colours (4 bits per pixel, the
standard 16-colour palette) with a transparency mask: a padlock over a framed
picture of a sun and hills. Run it again after changing the drawing.
"""
import os
import struct

PALETTE = [  # (r, g, b), the classic 16 colours
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARK_GREY, GREY, WHITE = 0, 8, 7, 15
SKY, SUN, HILL, HILL_DARK, LOCK, LOCK_DARK = 14, 11, 10, 2, 3, 0
TRANSPARENT = None


def draw(size):
    s = size / 48.0
    px = [[TRANSPARENT] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0 * s)), min(size, int(round(y1 * s)))):
            for x in range(max(0, int(x0 * s)), min(size, int(round(x1 * s)))):
                px[y][x] = colour

    def disc(cx, cy, r, colour, inner=None):
        for y in range(size):
            for x in range(size):
                d2 = ((x + 0.5) / s - cx) ** 2 + ((y + 0.5) / s - cy) ** 2
                if d2 <= r * r and (inner is None or d2 >= inner * inner):
                    px[y][x] = colour

    # The picture: a frame, sky, a sun and two hills.
    rect(2, 4, 40, 36, BLACK)
    rect(4, 6, 38, 34, SKY)
    disc(13, 14, 4.5, SUN)
    for y in range(size):
        for x in range(size):
            fx, fy = (x + 0.5) / s, (y + 0.5) / s
            if 4 <= fx < 38 and fy < 34:
                if fy > 26 - 0.5 * abs(fx - 28) and fy > 22:
                    px[y][x] = HILL_DARK
                elif fy > 30 - 0.45 * abs(fx - 12) and fy > 24:
                    px[y][x] = HILL
    # The padlock: a shackle over a body with a keyhole.
    disc(34, 28, 8, DARK_GREY, inner=5)
    rect(22, 28, 46, 30, TRANSPARENT)
    rect(24, 29, 28, 32, TRANSPARENT)
    disc(34, 28, 8, DARK_GREY, inner=5.2)
    for y in range(size):
        for x in range(size):
            if (y + 0.5) / s > 28 and px[y][x] == DARK_GREY:
                px[y][x] = TRANSPARENT if (y + 0.5) / s > 34 else px[y][x]
    rect(24, 32, 44, 46, LOCK_DARK)
    rect(25, 33, 43, 45, LOCK)
    rect(33, 36, 35, 42, BLACK)
    disc(34, 37, 1.8, BLACK)
    return px


def image_bytes(size):
    px = draw(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colour, mask = b'', b''
    for y in reversed(range(size)):
        row = bytearray(stride)
        mrow = bytearray(mask_stride)
        for x in range(size):
            c = px[y][x]
            if c is None:
                mrow[x // 8] |= 0x80 >> (x % 8)
                c = 0
            row[x // 2] |= c << (4 if x % 2 == 0 else 0)
        colour += bytes(row)
        mask += bytes(mrow)
    return header + palette + colour + mask


def main():
    sizes = [16, 32, 48]
    images = [image_bytes(size) for size in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'default_icon.ico')
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
