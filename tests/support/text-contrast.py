#!/usr/bin/env python3
"""Reads a picture of text on a plain background (a binary PPM, as ImageMagick's `import ... ppm:-`
writes it) and prints its background, its text's colour and their contrast ratio as WCAG 2 defines it:

    background #ffffdc text #000000 contrast 19.56

The background is the picture's commonest colour, INSET pixels in from each edge, so that a border is
not taken for it; the text's colour is that of its inked pixels, the pixel at the 99th percentile of
contrast among those unlike the background: anti-aliasing blends most of a small text's pixels into the
background (under Wine but a few in a hundred are fully inked), and a stray pixel does not stand for it.

Usage: text-contrast.py [INSET] <picture.ppm"""
import collections
import sys


def luminance(rgb):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def read_ppm(data):
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("text-contrast: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + 3 * width * height]
    return width, height, pixels


def main():
    inset = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    width, height, pixels = read_ppm(sys.stdin.buffer.read())
    inside = [tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
              for y in range(inset, height - inset) for x in range(inset, width - inset)]
    if not inside:
        sys.exit("text-contrast: nothing inside the inset")
    background = collections.Counter(inside).most_common(1)[0][0]
    unlike = sorted((contrast(p, background), p) for p in inside if p != background)
    if not unlike:
        sys.exit("text-contrast: no text on the background")
    ratio, text = unlike[min(len(unlike) - 1, int(0.99 * len(unlike)))]
    print("background #%02x%02x%02x text #%02x%02x%02x contrast %.2f" % (*background, *text, ratio))


if __name__ == "__main__":
    main()
