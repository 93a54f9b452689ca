#!/usr/bin/env python3
"""Where a captured stretch shimmers: a picture to look at while tuning the show's content.

Usage: shimmer_map.py FRAME_DIR OUT.png

Frames are the PNGs of `rovoza --capture DIR --fps 30 ...`. OUT.png holds three panels side by
side: the stretch's middle frame, the mean absolute first difference of luminance over time at
each pixel (the motion) and the mean absolute second difference (what flips or jumps). Both maps
share one scale, so where the right panel is brighter than the middle one, pixels change by jumps
rather than smoothly: sharp edges moving more than a pixel a frame, fine texture sliding, dots.
Prints the stretch's ratio of the two (the figure show_check.py prints as the shimmer) and the
ratio in each quarter of the frame."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from show_check import ffmpeg_raw, frames, size_of  # noqa: E402


def main():
    directory, out = sys.argv[1], sys.argv[2]
    w, h = size_of(directory)
    grey = list(ffmpeg_raw(directory, "format=gray", w * h))
    if len(grey) < 3:
        sys.exit("shimmer_map: need at least three frames")
    d1 = [0] * (w * h)
    d2 = [0] * (w * h)
    for k in range(1, len(grey)):
        a, b = grey[k - 1], grey[k]
        for i in range(w * h):
            d1[i] += abs(b[i] - a[i])
        if k >= 2:
            z = grey[k - 2]
            for i in range(w * h):
                d2[i] += abs(z[i] - 2 * a[i] + b[i])
    n1, n2 = len(grey) - 1, len(grey) - 2
    m1 = [v / n1 for v in d1]
    m2 = [v / n2 for v in d2]
    print("shimmer: %.2f (second over first, whole frame)" % (sum(m2) / max(sum(m1), 1e-6)))
    for name, (x0, y0) in (("top left", (0, 0)), ("top right", (w // 2, 0)),
                           ("bottom left", (0, h // 2)), ("bottom right", (w // 2, h // 2))):
        s1 = s2 = 0.0
        for y in range(y0, y0 + h // 2):
            row = y * w
            s1 += sum(m1[row + x0:row + x0 + w // 2])
            s2 += sum(m2[row + x0:row + x0 + w // 2])
        print("shimmer: %-12s %.2f (motion %.2f/255)" % (name, s2 / max(s1, 1e-6), s1 / (w * h / 4)))
    top = max(max(m1), max(m2), 1e-6)
    scale = 255.0 / min(top, 40.0)
    maps = bytearray()
    for src in (m1, m2):
        maps.extend(min(255, int(v * scale)) for v in src)
    middle = frames(directory)[len(grey) // 2]
    raw = out + ".maps.gray"
    with open(raw, "wb") as f:
        f.write(maps)
    try:
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", middle,
                        "-f", "rawvideo", "-pix_fmt", "gray", "-s", "%dx%d" % (w, h * 2), "-i", raw,
                        "-filter_complex",
                        "[1]format=rgb24,split[m][s];[m]crop=%d:%d:0:0[a];[s]crop=%d:%d:0:%d[b];"
                        "[0]format=rgb24[f];[f][a][b]hstack=3" % (w, h, w, h, h),
                        "-frames:v", "1", out], check=True)
    finally:
        os.remove(raw)


if __name__ == "__main__":
    main()
