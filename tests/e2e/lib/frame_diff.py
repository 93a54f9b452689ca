#!/usr/bin/env python3
"""Compares two captures frame by frame: frame-NNNNNN.png of A from index 0 against B from an
offset. Prints one line per frame ("A-index B-index largest-difference mean-level") and exits 1
when a difference is above the limit (in 1/255 steps per channel) or a frame is missing.

usage: frame_diff.py DIR_A DIR_B B_OFFSET COUNT [LIMIT]
"""
import os
import subprocess
import sys


def frame_bytes(path):
    # ffmpeg decodes the PNG to raw RGB; the project already needs it for captures.
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return out


def main():
    a_dir, b_dir, offset, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    limit = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    worst = 0
    for i in range(count):
        pa = os.path.join(a_dir, "frame-%06d.png" % i)
        pb = os.path.join(b_dir, "frame-%06d.png" % (offset + i))
        if not (os.path.exists(pa) and os.path.exists(pb)):
            print("missing frame: %s or %s" % (pa, pb))
            return 1
        a, b = frame_bytes(pa), frame_bytes(pb)
        if len(a) != len(b):
            print("frames differ in size: %s %s" % (pa, pb))
            return 1
        largest = max(abs(x - y) for x, y in zip(a, b)) if a != b else 0
        mean = sum(a) / max(1, len(a))
        print("%d %d %d %.1f" % (i, offset + i, largest, mean))
        worst = max(worst, largest)
    print("largest difference: %d/255 (limit %d)" % (worst, limit))
    return 0 if worst <= limit else 1


if __name__ == "__main__":
    sys.exit(main())
