#!/usr/bin/env python3
"""Measures captured stretches of the show against what an audience notices first.

Usage: show_check.py TIMING_JSON white|flicker|cuts|detail FROM FPS FRAME_DIR [FROM FPS FRAME_DIR ...]

Frames are the PNGs of `rovoza --capture DIR --fps FPS --from FROM` (frame-NNNNNN.png, frame n
showing second FROM + n / FPS). The first tenth of a second of a capture is left out: the show
applies the scene change that brings it to FROM only after drawing its first frame, and a
capture does not rebuild the state (camera paths) that playing up to FROM would have left.

white:   no frame may have more than 10 % of its pixels at 250 or more in all three channels,
         except in the first half second after a scene change. The show's last frame is black
         (mean luminance at most 8/255). The tunnel (scene 5), whose misty end is the only white
         there, has a target of its own: at most 1 % of any frame.
flicker: within a scene, the mean absolute change of luminance between consecutive frames stays
         under 6/255; pairs that straddle a scene change are left out.
         The motion (the mean first difference) of each stretch is at least 1/255 a frame:
         every scene visibly moves, and the bloom's (scene 6) at most 3.5/255: its spinning
         shells must not churn the frame. The shimmer (second temporal difference of luminance
         over the first) is at most 0.6.
cuts:    show_check.py TIMING_JSON cuts REPORT_JSON FROM FPS FRAME_DIR: the mean brightness of the
         last frame before each scene change against the frame half a second after it; no cut
         may change it by more than 60 levels unless the music hits there (a crash of the bake's
         report on the change), where a larger jump is printed, not failed.

detail:  the mean absolute luminance gradient (mean of the horizontal and vertical neighbour
         differences, in 1/255) of each scene's frames; the tunnel's is at least the median of the
         other scenes'. Meant for frames at 1024x768.

beats:   show_check.py TIMING_JSON beats REPORT_JSON FROM FPS FRAME_DIR ...: the picture moves with
         the kick. For every kick of the bake's report inside a stretch, the mean change between
         consecutive frames that end in the tenth of a second from the kick, against those that
         end in the tenth before the next kick; printed per stretch as a ratio (1.0: the picture
         does not follow the beat), against BEAT_TARGET (printed, not enforced: a scene that moves
         much on its own, like the bloom, keeps its light pulse soft under the flicker limit).

fades:   across a scene change (a stretch captured over it): the veil or flash over the cut rises
         and clears smoothly, every frame but the cut's own changing by under 6/255 from the
         one before.

steady:  in a stretch where the picture streams on evenly (the tunnel's hop, captured at 60 fps),
         no frame changes by less than STEADY_LEAST of the stretch's median change: a frame that
         nearly repeats the one before stands out as a hitch in the flow.

Prints one line per stretch with the worst figure and where it is; exits 1 on a miss."""
import glob
import json
import os
import subprocess
import sys

WHITE_LIMIT = 0.10
WARM_UP = 0.1
FLICKER_LIMIT = 6.0
MOTION_LEAST = 1.0
# Scenes whose motion has an upper bound as well: the bloom, whose shells spin fast.
MOTION_MOST = {6: 3.5}
# Scenes with light backgrounds by design (none since the comet's sky and the closing card turned
# to dusk).
LIGHT_SCENES = set()
CUT_LIMIT = 60
# Scenes with their own limit of white pixels: the tunnel, whose misty end is all that is white
# there.
SCENE_WHITE_TARGETS = {5: 0.01}
TUNNEL = 5
END_BLACK_LIMIT = 8.0
STEADY_LEAST = 0.5
BEAT_TARGET = 1.2
# The shimmer (second temporal difference over the first) of every stretch.
SHIMMER_TARGET = 0.6


def scene_at(timing, t):
    """The scene number the timing script shows at second t (None before the first change)."""
    scene = None
    for e in sorted((e for e in timing["events"] if e["kind"] == "changescene"), key=lambda e: e["start"]):
        if e["start"] <= t:
            scene = e["value"]
    return scene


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


def gradients(directory):
    """Mean absolute luminance difference between horizontal and vertical neighbours, averaged
    over the two directions, per frame, in 1/255."""
    w, h = size_of(directory)
    dx = "format=gray,split[a][b];[a]crop=iw-1:ih:0:0[a1];[b]crop=iw-1:ih:1:0[b1];[a1][b1]blend=all_mode=difference"
    dy = "format=gray,split[a][b];[a]crop=iw:ih-1:0:0[a1];[b]crop=iw:ih-1:0:1[b1];[a1][b1]blend=all_mode=difference"
    gx = [sum(f) / len(f) for f in ffmpeg_raw(directory, dx, (w - 1) * h)]
    gy = [sum(f) / len(f) for f in ffmpeg_raw(directory, dy, w * (h - 1))]
    return [(a + b) / 2 for a, b in zip(gx, gy)]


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


def worst_change(steps, start, fps, changes):
    """The largest change between consecutive frames past the warm-up, leaving out the pair that
    straddles a scene change (the show changes its scene after drawing the frame at the change):
    (change, time of the later frame, pairs counted)."""
    worst, at, n = 0.0, start, 0
    for i, d in enumerate(steps):
        t0, t1 = start + i / fps, start + (i + 1) / fps
        if t0 < start + WARM_UP or any(t0 - 1e-6 <= c < t1 - 1e-6 for c in changes):
            continue
        n += 1
        if d > worst:
            worst, at = d, t1
    return worst, at, n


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
    if mode in ("beats", "cuts"):
        with open(args[0]) as f:
            music = json.load(f)["music"]
        kicks, crashes = music["kicks"], music["crashes"]
        args = args[1:]
    for k in range(0, len(args), 3):
        start, fps, directory = float(args[k]), float(args[k + 1]), args[k + 2]
        if mode == "white":
            worst, at, n = 0.0, start, 0
            scene_worst = {}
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
                scene = scene_at(timing, t)
                if frac >= scene_worst.get(scene, (-1.0, t))[0]:
                    scene_worst[scene] = (frac, t)
                if frac > WHITE_LIMIT:
                    print("FAIL: %.0f %% of the frame at %.2f s is white" % (100 * frac, t), file=sys.stderr)
                    failed = True
            for scene, target in sorted(SCENE_WHITE_TARGETS.items()):
                if scene in scene_worst:
                    frac, t = scene_worst[scene]
                    print("white: scene %d at most %.2f %% white (at %.2f s), limit %.0f %%"
                          % (scene, 100 * frac, t, 100 * target))
                    if frac > target:
                        print("FAIL: scene %d has a white core: %.2f %% of the frame at %.2f s"
                              % (scene, 100 * frac, t), file=sys.stderr)
                        failed = True
            w, h = size_of(directory)
            last = list(ffmpeg_raw(directory, "format=gray", w * h))[-1]
            end = sum(last[::7]) / len(last[::7])
            print("white: the last frame (%.2f s) has mean luminance %.1f/255, at most %.0f (the show ends in black)"
                  % (start + (len(fractions) - 1) / fps, end, END_BLACK_LIMIT))
            if end > END_BLACK_LIMIT:
                print("FAIL: the show does not end in black", file=sys.stderr)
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
                hits = any(abs(c - x) < 0.001 for x in crashes)
                note = ""
                if abs(jump) > CUT_LIMIT:
                    note = "  <- over %d, the music hits here" % CUT_LIMIT if hits else "  <- over %d" % CUT_LIMIT
                elif not hits and abs(jump) > abs(worst):
                    worst, where = jump, c
                print("cuts: at %6.1f s mean brightness %5.1f -> %5.1f (%+.1f)%s%s"
                      % (c, means[i], means[j], jump, "" if hits else " (no crash)", note))
                if abs(jump) > CUT_LIMIT and not hits:
                    print("FAIL: the cut at %.1f s changes the mean brightness by %+.1f levels where the music "
                          "does not hit" % (c, jump), file=sys.stderr)
                    failed = True
            print("cuts: the largest change of mean brightness across a cut where the music does not hit is %+.1f "
                  "levels (at %.0f s), limit %d" % (worst, where, CUT_LIMIT))
        elif mode == "beats":
            steps = luma_changes(directory)
            end = start + (len(steps) + 1) / fps
            after, before = [], []
            for k, following in zip(kicks, kicks[1:]):
                if not start + WARM_UP <= k < following <= end or any(k < c <= following for c in changes):
                    continue
                for i, d in enumerate(steps):
                    t1 = start + (i + 1) / fps
                    if k - 1e-6 <= t1 < k + 0.1 - 1e-6:
                        after.append(d)
                    elif following - 0.1 - 1e-6 <= t1 < following - 1e-6:
                        before.append(d)
            if not after or not before:
                continue
            a, b = sum(after) / len(after), sum(before) / len(before)
            ratio = a / max(b, 1e-6)
            print("beats: %5.1f-%5.1f s (scene %s): change in the tenth after a kick %.2f/255, before the next %.2f/255: "
                  "%.2fx, target %.1fx (not enforced)" % (start, end, scene_at(timing, start), a, b, ratio, BEAT_TARGET))
        elif mode == "steady":
            steps = luma_changes(directory)
            kept = [(start + (i + 1) / fps, d) for i, d in enumerate(steps)
                    if start + WARM_UP <= start + i / fps and not any(start + i / fps < c <= start + (i + 1) / fps
                                                                      for c in changes)]
            median = sorted(d for _, d in kept)[len(kept) // 2]
            at, least = min(kept, key=lambda x: x[1])
            print("steady: %5.1f-%5.1f s at %g fps: the least change a frame %.2f/255 (at %.3f s), %.2f of the "
                  "median %.2f/255, at least %.2f" % (start, start + len(steps) / fps, fps, least, at,
                                                     least / median, median, STEADY_LEAST))
            if least < STEADY_LEAST * median:
                print("FAIL: the frame at %.3f s nearly repeats the one before (a hitch)" % at, file=sys.stderr)
                failed = True
        elif mode == "fades":
            steps = luma_changes(directory)
            worst, at, _ = worst_change(steps, start, fps, changes)
            cut = next((c for c in changes if start < c < start + len(steps) / fps), None)
            print("fades: %5.1f-%5.1f s at %g fps, over the cut at %s s: mean change at most %.2f/255 a frame (at "
                  "%.2f s) but for the cut's own, limit %.0f/255"
                  % (start, start + (len(steps) + 1) / fps, fps, cut, worst, at, FLICKER_LIMIT))
            if cut is None:
                print("FAIL: the stretch from %.2f s crosses no scene change" % start, file=sys.stderr)
                failed = True
            if worst >= FLICKER_LIMIT:
                print("FAIL: the cut at %s s changes by %.1f/255 from one frame to the next at %.2f s"
                      % (cut, worst, at), file=sys.stderr)
                failed = True
        elif mode == "detail":
            per_scene = {}
            for i, g in enumerate(gradients(directory)):
                t = start + i / fps
                if any(c <= t < c + 0.5 for c in changes):
                    continue
                per_scene.setdefault(scene_at(timing, t), []).append(g)
            means = {sc: sum(v) / len(v) for sc, v in per_scene.items() if sc is not None}
            others = sorted(v for sc, v in means.items() if sc != TUNNEL)
            print("detail: mean luminance gradient per scene: " + ", ".join("%d: %.2f" % kv for kv in sorted(means.items())))
            if others and TUNNEL in means:
                mid = len(others) // 2
                median = others[mid] if len(others) % 2 else (others[mid - 1] + others[mid]) / 2
                print("detail: the tunnel %.2f/255, the median of the other scenes %.2f/255 (at least that)"
                      % (means[TUNNEL], median))
                if means[TUNNEL] < median:
                    print("FAIL: the tunnel is blander than the other scenes", file=sys.stderr)
                    failed = True
        else:
            steps = luma_changes(directory)
            worst, at, n = worst_change(steps, start, fps, changes)
            ratio, motion = shimmer(directory)
            print("shimmer: %5.1f-%5.1f s: second over first temporal difference %.2f (target %.1f)"
                  % (start, start + (len(steps) + 1) / fps, ratio, SHIMMER_TARGET))
            if ratio > SHIMMER_TARGET:
                print("FAIL: the picture shimmers at %.0f s: %.2f" % (start, ratio), file=sys.stderr)
                failed = True
            print("motion: %5.1f-%5.1f s: mean change %.2f/255 a frame, at least %.0f/255"
                  % (start, start + (len(steps) + 1) / fps, motion, MOTION_LEAST))
            if motion < MOTION_LEAST:
                print("FAIL: the picture barely moves at %.0f s" % start, file=sys.stderr)
                failed = True
            most = MOTION_MOST.get(scene_at(timing, start + WARM_UP))
            if most is not None:
                print("motion: %5.1f-%5.1f s: at most %.1f/255 a frame in scene %d"
                      % (start, start + (len(steps) + 1) / fps, most, scene_at(timing, start + WARM_UP)))
                if motion > most:
                    print("FAIL: the picture churns at %.0f s: %.2f/255 a frame" % (start, motion), file=sys.stderr)
                    failed = True
            if worst >= FLICKER_LIMIT:
                print("FAIL: luminance changes by %.1f/255 from one frame to the next at %.2f s"
                      % (worst, at), file=sys.stderr)
                failed = True
            print("flicker: %5.1f-%5.1f s at %g fps: mean change at most %.2f/255 (at %.2f s), limit %.0f/255"
                  % (start, start + (len(steps) + 1) / fps, fps, worst, at, FLICKER_LIMIT))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
