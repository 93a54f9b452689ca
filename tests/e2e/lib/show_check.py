#!/usr/bin/env python3
"""Measures captured stretches of the show against what an audience notices first.

Usage: show_check.py TIMING_JSON white|flicker|cuts FROM FPS FRAME_DIR [FROM FPS FRAME_DIR ...]

Frames are the PNGs of `rovoza --capture DIR --fps FPS --from FROM` (frame-NNNNNN.png, frame n
showing second FROM + n / FPS). The first tenth of a second of a capture is left out: the show
applies the scene change that brings it to FROM only after drawing its first frame, and a
capture does not rebuild the state (camera paths) that playing up to FROM would have left.

white:   no frame may have more than 10 % of its pixels at 250 or more in all three channels,
         except in the first half second after a scene change.
flicker: within a scene, the mean absolute change of luminance between consecutive frames stays
         under 6/255; pairs that straddle a scene change are left out.
         Also printed, not enforced: the shimmer (second temporal difference of luminance over
         the first) and the motion (the mean first difference) of each stretch.
cuts:    the mean brightness of the last frame before each scene change against the frame half a
         second after it; no cut may change it by more than 60 levels, though the music hits
         on every one (a crash), so a larger jump is printed, not failed.

Prints one line per stretch with the worst figure and where it is; exits 1 on a miss."""
import glob
import json
import os
import subprocess
import sys

WHITE_LIMIT = 0.10
WARM_UP = 0.1
FLICKER_LIMIT = 6.0
# Scenes with light backgrounds by design (none since the comet's sky and the closing card turned
# to dusk).
LIGHT_SCENES = set()
CUT_LIMIT = 60


def light_ranges(timing):
    """Where the timing script shows the light scenes: from each of their scene changes to the
    next change (or the end of the show)."""
    changes = sorted((e["start"], e["value"]) for e in timing["events"] if e["kind"] == "changescene")
    ends = [c[0] for c in changes[1:]] + [float("inf")]
    return [(start, end) for (start, scene), end in zip(changes, ends) if scene in LIGHT_SCENES]


def frames(directory):
    return sorted(glob.glob(os.path.join(directory, "frame-*.png")))


def ffmpeg_raw(directory, vf, bytes_per_frame):
    """Runs the frames of a capture through an ffmpeg filter chain and yields each frame's
    bytes."""
    cmd = ["ffmpeg", "-nostdin", "-v", "error", "-f", "image2", "-i",
           os.path.join(directory, "frame-%06d.png"), "-vf", vf, "-f", "rawvideo", "-"]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    for i in range(0, len(out) - bytes_per_frame + 1, bytes_per_frame):
        yield out[i:i + bytes_per_frame]


def size_of(directory):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                          "stream=width,height", "-of", "csv=p=0:s=x", frames(directory)[0]],
                         check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    w, h = out.split("x")
    return int(w), int(h)


def white_fractions(directory):
    """Fraction of pixels at 250+ in all three channels, per frame: each channel is thresholded
    to 0 or 255 and the three are averaged, so only pixels white in all three stay at 255."""
    w, h = size_of(directory)
    lut = "if(gte(val\\,250)\\,255\\,0)"
    vf = ("format=rgb24,lutrgb=r='%s':g='%s':b='%s',"
          "colorchannelmixer=rr=0.3334:rg=0.3333:rb=0.3333:gr=0.3334:gg=0.3333:gb=0.3333:"
          "br=0.3334:bg=0.3333:bb=0.3333,format=gbrp,extractplanes=r" % (lut, lut, lut))
    return [f.count(255) / (w * h) for f in ffmpeg_raw(directory, vf, w * h)]


def luma_changes(directory):
    """Mean absolute luminance change between each frame and the one before, in 1/255."""
    w, h = size_of(directory)
    previous = None
    changes = []
    for f in ffmpeg_raw(directory, "format=gray", w * h):
        if previous is not None:
            changes.append(sum(abs(a - b) for a, b in zip(f[::4], previous[::4])) / len(f[::4]))
        previous = f
    return changes


def shimmer(directory):
    """Pixels flipping from frame to frame: the mean absolute second difference of luminance over
    time against the mean absolute first difference (1 for steady motion's noise, 2 for pixels
    that jump up and back every frame, near 0 for smooth motion), and the mean first difference
    itself, the motion."""
    w, h = size_of(directory)
    frames_ = [f[::3] for f in ffmpeg_raw(directory, "format=gray", w * h)]
    first = second = 0.0
    n1 = n2 = 0
    for k in range(1, len(frames_)):
        a, b = frames_[k - 1], frames_[k]
        first += sum(abs(x - y) for x, y in zip(a, b))
        n1 += len(a)
        if k >= 2:
            z = frames_[k - 2]
            second += sum(abs(x - 2 * y + q) for x, y, q in zip(z, a, b))
            n2 += len(a)
    d1, d2 = first / max(1, n1), second / max(1, n2)
    return d2 / max(d1, 1e-6), d1


def in_ranges(t, ranges):
    return any(a <= t < b for a, b in ranges)


def main():
    with open(sys.argv[1]) as f:
        timing = json.load(f)
    changes = sorted(timing["sceneChangeTimes"])
    light = light_ranges(timing)
    mode = sys.argv[2]
    args = sys.argv[3:]
    failed = False
    for k in range(0, len(args), 3):
        start, fps, directory = float(args[k]), float(args[k + 1]), args[k + 2]
        if mode == "white":
            worst, at, n = 0.0, start, 0
            fractions = white_fractions(directory)
            for i, frac in enumerate(fractions):
                t = start + i / fps
                if t < start + WARM_UP:
                    continue
                if in_ranges(t, light) or any(c <= t < c + 0.5 for c in changes):
                    continue
                n += 1
                if frac > worst:
                    worst, at = frac, t
                if frac > WHITE_LIMIT:
                    print("FAIL: %.0f %% of the frame at %.2f s is white" % (100 * frac, t), file=sys.stderr)
                    failed = True
            print("white: %5.1f-%5.1f s, %d frames measured at %g fps: at most %.1f %% white (at %.2f s), limit %.0f %%"
                  % (start, start + len(fractions) / fps, n, fps, 100 * worst, at, 100 * WHITE_LIMIT))
        elif mode == "cuts":
            w, h = size_of(directory)
            means = [sum(f[::7]) / len(f[::7]) for f in ffmpeg_raw(directory, "format=gray", w * h)]
            worst, where = 0.0, 0.0
            for c in changes:
                i, j = int((c - start) * fps) - 1, int((c + 0.5 - start) * fps)
                if c <= start or j >= len(means):
                    continue
                jump = means[j] - means[i]
                if abs(jump) > abs(worst):
                    worst, where = jump, c
                print("cuts: at %6.1f s mean brightness %5.1f -> %5.1f (%+.1f)%s" % (
                    c, means[i], means[j], jump, "  <- over %d, the music hits here" % CUT_LIMIT if abs(jump) > CUT_LIMIT else ""))
            print("cuts: the largest change of mean brightness across a cut is %+.1f levels (at %.0f s), limit %d where "
                  "the music does not hit" % (worst, where, CUT_LIMIT))
        else:
            worst, at, n = 0.0, start, 0
            steps = luma_changes(directory)
            for i, d in enumerate(steps):
                t0, t1 = start + i / fps, start + (i + 1) / fps
                if t0 < start + WARM_UP:
                    continue
                if any(t0 < c <= t1 for c in changes):
                    continue
                n += 1
                if d > worst:
                    worst, at = d, t1
            ratio, motion = shimmer(directory)
            print("shimmer: %5.1f-%5.1f s: second over first temporal difference %.2f (target 0.6, not enforced), "
                  "motion %.2f/255 a frame (target 1.0, not enforced)" % (start, start + (len(steps) + 1) / fps, ratio, motion))
            if worst >= FLICKER_LIMIT:
                print("FAIL: luminance changes by %.1f/255 from one frame to the next at %.2f s"
                      % (worst, at), file=sys.stderr)
                failed = True
            print("flicker: %5.1f-%5.1f s at %g fps: mean change at most %.2f/255 (at %.2f s), limit %.0f/255"
                  % (start, start + (len(steps) + 1) / fps, fps, worst, at, FLICKER_LIMIT))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
