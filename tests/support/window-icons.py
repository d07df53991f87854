#!/usr/bin/env python3
"""Writes each picture of an X window's icon (its _NET_WM_ICON, which Wine fills from the Windows
window's icons) to FOLDER/<size>.rgba, 8-bit RGBA rows, and prints the sizes.

Usage: window-icons.py WINDOW-ID FOLDER   (on $DISPLAY)"""
import os
import subprocess
import sys


def main():
    window, folder = sys.argv[1], sys.argv[2]
    # As plain numbers: each picture is its width, its height, then one ARGB number a pixel.
    shown = subprocess.run(["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", " = $0+", "_NET_WM_ICON"],
                           check=True, capture_output=True, text=True).stdout
    if " = " not in shown:
        sys.exit("window-icons: the window has no icon")
    numbers = [int(n) for n in shown.split(" = ", 1)[1].split(",")]
    os.makedirs(folder, exist_ok=True)
    at = 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        pixels = numbers[at + 2:at + 2 + width * height]
        rgba = bytearray()
        for argb in pixels:
            rgba += bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255))
        with open(os.path.join(folder, f"{width}x{height}.rgba"), "wb") as out:
            out.write(rgba)
        print(f"{width}x{height}")
        at += 2 + width * height


if __name__ == "__main__":
    main()
