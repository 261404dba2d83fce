#!/usr/bin/env python3
"""Draws the program's icon, a sheet of paper cut in two: as a 32 x 32 32-bit .ico for the
window programs, and as PNG files of the sizes of the Linux desktop's icon theme.

Run it after changing the drawing:
    python3 make_icon.py quorvanteline.ico
    python3 make_icon.py --png ../../packaging/linux/icons
The files it writes are kept in the repository, so that a build needs no Python; a test
checks that they are what this script draws.
"""
import os
import struct
import sys
import zlib

SIZE = 32  # the size the design is laid out at: coordinates below are pixels of it
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)  # the sizes of the desktop's icon theme
TRANSPARENT = (0, 0, 0, 0)
OUTLINE = (60, 64, 72, 255)
PAPER = (250, 250, 246, 255)
FOLD = (205, 210, 218, 255)
WRITING = (70, 110, 190, 255)
CUT = (215, 40, 40, 255)


class Canvas:
    """The pixels of one icon and the scale from the design's 32 x 32 grid to them. Lines
    keep a width of at least one pixel, and each length is rounded once, so every size is
    drawn sharp from the design rather than resampled from another size."""

    def __init__(self, size):
        self.size = size
        self.scale = size / SIZE
        self.line = max(1, round(self.scale))
        self.pixels = [[TRANSPARENT] * size for _ in range(size)]

    def at(self, coordinate):
        """The pixel where a design coordinate begins."""
        return int(coordinate * self.scale + 0.5)

    def design(self, pixel):
        """The design cell under the centre of a pixel."""
        return int((pixel + 0.5) / self.scale)


def sheet_piece(canvas, left, top, right, bottom, folded_corner):
    """One piece of the sheet, given in design cells: outlined paper with lines of writing;
    the upper piece keeps the dog-ear in its top right corner."""
    pixels, line = canvas.pixels, canvas.line
    x0, y0 = canvas.at(left), canvas.at(top)
    x1, y1 = canvas.at(right + 1) - 1, canvas.at(bottom + 1) - 1
    fold = canvas.at(6) if folded_corner else 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            past_fold = (x - (x1 - fold)) - (y - y0)
            if folded_corner and past_fold > 0:
                continue  # cut away by the dog-ear
            edge = min(x - x0, x1 - x, y - y0, y1 - y) < line
            on_fold_edge = folded_corner and past_fold > -line
            pixels[y][x] = OUTLINE if edge or on_fold_edge else PAPER
    if folded_corner:
        for y in range(y0, y0 + fold + 1):
            for x in range(x1 - fold, x1 + 1):
                if (x - (x1 - fold)) - (y - y0) <= -line:
                    on_edge = x < x1 - fold + line or y > y0 + fold - line
                    pixels[y][x] = OUTLINE if on_edge else FOLD
    # Lines of writing every 3 cells; at small sizes those that would touch the outline or
    # the line before are left out.
    last = None
    for row in range(top + 3, bottom - 1, 3):
        y = canvas.at(row)
        if y < y0 + 2 * line or y > y1 - 2 * line or (last is not None and y < last + 2 * line):
            continue
        last = y
        for x in range(canvas.at(left + 3), canvas.at(right - 2)):
            if folded_corner and row < top + 6 + 2 and x >= canvas.at(right - 6 - 1):
                continue
            for thickness in range(line):
                pixels[y + thickness][x] = WRITING


def cut_line(canvas, top, bottom):
    """The dashed red line, over design rows top to bottom, along which the sheet was cut."""
    for y in range(canvas.at(top), canvas.at(bottom + 1)):
        for x in range(canvas.at(1), canvas.at(SIZE - 1)):
            if canvas.design(x) % 4 != 3:
                canvas.pixels[y][x] = CUT


def draw(size=SIZE):
    canvas = Canvas(size)
    sheet_piece(canvas, 3, 1, 22, 13, folded_corner=True)
    sheet_piece(canvas, 9, 18, 28, 30, folded_corner=False)
    cut_line(canvas, 15, 16)
    return canvas.pixels


def png_bytes(pixels):
    """A PNG file of the pixels: 8-bit RGBA, no filtering, fixed compression."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(pixels)
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(pixels):
    """An icon file with one 32 x 32 image: a BITMAPINFOHEADER of double height, the
    colour rows bottom-up as BGRA, then the 1-bit AND mask (1 = transparent)."""
    colour = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        bits = 0
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--png":
        for size in PNG_SIZES:
            with open(os.path.join(sys.argv[2], "quorvanteline-%d.png" % size), "wb") as out:
                out.write(png_bytes(draw(size)))
        return
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico | make_icon.py --png FOLDER")
    with open(sys.argv[1], "wb") as out:
        out.write(ico_bytes(draw()))


if __name__ == "__main__":
    main()
