#!/usr/bin/python3
# Draws the program's bitmap resources into resources/art/ as PNG files: the logo, the striped
# strip of the folder reader's indicator and the icons of the two list-file types. Run it again
# after changing a picture here; the build attaches the PNGs (see quernix.rdef).
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "art")


def write_png(name, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(ART, name), "wb") as out:
        out.write(png)


def canvas(width, height, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(width)] for _ in range(height)]


def fill(pixels, left, top, right, bottom, colour):
    for y in range(max(top, 0), min(bottom + 1, len(pixels))):
        for x in range(max(left, 0), min(right + 1, len(pixels[0]))):
            pixels[y][x] = colour


# A 5 x 7 block font for the letters of the logo.
GLYPHS = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}


def logo():
    width, height = 300, 62
    pixels = canvas(width, height)
    for y in range(height):
        for x in range(width):
            # A soft blue band that fades out to the right, rounded at its ends.
            t = x / (width - 1)
            alpha = int(255 * (1 - 0.6 * t))
            r, g, b = int(40 + 60 * t), int(90 + 80 * t), int(170 + 60 * t)
            if (x < 8 and (y < 8 - x or y > height - 9 + x)) or \
               (x > width - 9 and (y < x - (width - 9) or y > height - 1 - (x - (width - 9)))):
                continue
            pixels[y][x] = (r, g, b, alpha)
    scale = 5
    text = "QUERNIX"
    x0 = (width - (len(text) * 6 - 1) * scale) // 2
    y0 = (height - 7 * scale) // 2
    for i, letter in enumerate(text):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    left = x0 + (i * 6 + col) * scale
                    top = y0 + row * scale
                    fill(pixels, left + 2, top + 2, left + scale + 1, top + scale + 1,
                         (10, 20, 60, 160))
                    fill(pixels, left, top, left + scale - 1, top + scale - 1,
                         (255, 250, 235, 255))
    write_png("logo.png", width, height, pixels)


def barber_pole():
    # Diagonal stripes that repeat every 7 rows, so each 8 x 8 window one row further down is
    # the next frame of the animation.
    width, height = 8, 18
    pixels = canvas(width, height)
    for y in range(height):
        for x in range(width):
            red = (x + y) % 7 < 3
            pixels[y][x] = (200, 40, 40, 255) if red else (245, 245, 245, 255)
    write_png("barberpole.png", width, height, pixels)


def page(size):
    pixels = canvas(size, size)
    s = size / 32
    left, top, right, bottom = int(5 * s), int(2 * s), int(25 * s), size - 1 - int(2 * s)
    fill(pixels, left, top, right, bottom, (0, 0, 0, 255))
    fill(pixels, left + 1, top + 1, right - 1, bottom - 1, (255, 255, 255, 255))
    return pixels, (left, top, right, bottom)


def image_list_icon(size):
    pixels, (left, top, right, bottom) = page(size)
    # Three lines of "paths" and a small picture: sky, sun, hill.
    step = max(2, size // 8)
    for i in range(3):
        y = top + step + i * step
        fill(pixels, left + 2, y, right - 2, y, (100, 100, 100, 255))
    pic_top = top + 4 * step
    fill(pixels, left + 2, pic_top, right - 2, bottom - 2, (100, 160, 255, 255))
    fill(pixels, left + 2, (pic_top + bottom) // 2 + 1, right - 2, bottom - 2, (40, 150, 60, 255))
    sun = max(1, size // 16)
    fill(pixels, right - 2 - 2 * sun, pic_top + 1, right - 2 - sun, pic_top + sun,
         (255, 220, 0, 255))
    return pixels


def filter_list_icon(size):
    pixels, (left, top, right, bottom) = page(size)
    # A funnel over the page.
    mid = (left + right) // 2
    funnel_top = top + max(2, size // 8)
    rows = max(3, size // 3)
    for i in range(rows):
        half = max(1, (rows - i) * (right - left - 4) // (2 * rows))
        fill(pixels, mid - half, funnel_top + i, mid + half, funnel_top + i, (200, 90, 0, 255))
    spout = funnel_top + rows
    fill(pixels, mid - max(0, size // 32), spout, mid + max(0, size // 32),
         min(bottom - 2, spout + size // 5), (200, 90, 0, 255))
    step = max(2, size // 8)
    y = bottom - step
    fill(pixels, left + 2, y, right - 2, y, (100, 100, 100, 255))
    return pixels


def filter_icon(size):
    # The funnel alone: what a filter add-on looks like on the desktop.
    pixels = canvas(size, size)
    mid = size // 2
    rows = size * 2 // 3
    for i in range(rows):
        half = max(1, (rows - i) * (size - 4) // (2 * rows))
        fill(pixels, mid - half, 1 + i, mid + half - 1, 1 + i, (200, 90, 0, 255))
    fill(pixels, mid - max(1, size // 16), 1 + rows, mid + max(0, size // 16),
         size - 2, (200, 90, 0, 255))
    return pixels


def program_icon(size):
    # The logo's colours on a rounded square, with a small stack of pictures.
    pixels = canvas(size, size)
    r = size // 6
    for y in range(size):
        for x in range(size):
            dx = max(r - x, 0, x - (size - 1 - r))
            dy = max(r - y, 0, y - (size - 1 - r))
            if dx * dx + dy * dy <= r * r:
                t = y / (size - 1)
                pixels[y][x] = (int(40 + 40 * t), int(90 + 60 * t), int(170 + 50 * t), 255)
    step = size // 8
    for i in range(3):
        left, top = step + i * step, step * 4 - i * step
        fill(pixels, left, top, left + size // 2, top + size // 3, (255, 250, 235, 255))
        fill(pixels, left + 2, top + 2, left + size // 2 - 2, top + size // 3 - 2,
             ((200, 60, 60, 255), (60, 160, 80, 255), (240, 200, 40, 255))[i])
    return pixels


if __name__ == "__main__":
    os.makedirs(ART, exist_ok=True)
    logo()
    barber_pole()
    for size, suffix in ((16, "small"), (32, "large")):
        write_png("imagelist-%s.png" % suffix, size, size, image_list_icon(size))
        write_png("filterlist-%s.png" % suffix, size, size, filter_list_icon(size))
    # The program's icon in the sizes desktops ask for; the filters' icon for their files.
    for size in (16, 24, 32, 48, 64, 128, 256):
        write_png("quernix-%d.png" % size, size, size, program_icon(size))
    for size in (16, 32):
        write_png("filter-%d.png" % size, size, size, filter_icon(size))
