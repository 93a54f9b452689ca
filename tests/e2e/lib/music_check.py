#!/usr/bin/env python3
"""Measures the soundtrack against what the show needs from its music.

Usage: music_check.py SOUNDTRACK TIMING_JSON REPORT_JSON [MP3_PROBE]

REPORT_JSON is the baker's `--report`: where each part of the music lies (intro, part A, ...,
climax, ..., outro), the mix's length and the mastered samples around the first kick.

- Gapless (with MP3_PROBE, `rovoza-mp3-probe`, the show's own decoder): the decoded soundtrack is
  as long as the baked mix and its samples around the first kick line up with the mix's, both
  within a millisecond, so every kick lands on the show clock's beat.

- The music changes audibly at every scene change: the short-term loudness (3 s window) moves by
  at least 1.5 LU across it, or an instrument enters or leaves, seen as a band (below 120 Hz,
  500-2500 Hz, 2.5-6 kHz) whose level over the 4 s after the change differs by 3 dB or more from
  the 4 s before; and the last bar before it differs from the first bar after by at least 3
  times the usual change from one bar to the next.
- The climax is at least 2 LU louder than parts A and B (mean short-term loudness, each from 3 s
  after its start), and the swell of the build's last four bars stays below the climax.
- The sub-bass (below 120 Hz) is at most 8 dB above the 500-2500 Hz band (from part A to the
  outro); 1-4 kHz, where presence lies, at most 12 dB under the whole in every section.
- The kick stands out of the bass: the median kick's peak below 120 Hz (10 ms RMS) is at least
  3 times the level 180-240 ms after it, where the bass sustains.
- The master is as loud as a party entry should be and safe to play: integrated loudness between
  -15.5 and -12.5 LUFS, true peaks at most -1 dBTP.
- Every scene change is the music's hit: the loudest 5 ms from 500 ms before it to 300 ms after
  lies within 30 ms after it, so that nothing before the cut (a fill, the last kick) outweighs
  the new scene's first beat.
- Every scene change comes in on its cut: the first 250 ms after it are at most 1 dB under the
  2 s that follow, so the new part does not swell in after the picture has changed.
- The climax's last bar, where the tunnel races on to the cut, keeps its drive: its momentary
  loudness (from 1.6 to 0.5 s before the cut, before the fill) at most 2 LU under the bar before.
- No 4-bar phrase (8 s from a multiple of 8 s) repeats unchanged more than twice in a row:
  a phrase counts as unchanged when its levels per sixteenth note in the three bands differ from
  the phrase before by less than 0.5 dB on average.

Prints the figures; exits 1 on a miss."""
import array
import json
import math
import re
import subprocess
import sys

SIXTEENTH = 0.125
BANDS = [  # name, ffmpeg filter, sample rate of the analysis
    ("sub <120 Hz", "lowpass=f=120,lowpass=f=120", 1000),
    ("mid 500-2500 Hz", "highpass=f=500,highpass=f=500,lowpass=f=2500,lowpass=f=2500", 8000),
    ("high 2.5-6 kHz", "highpass=f=2500,highpass=f=2500,lowpass=f=6000,lowpass=f=6000", 16000),
]
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL: " + msg, file=sys.stderr)


def band_energy(path, chain, rate):
    """Mean square per sixteenth note of the band-filtered mono signal (full scale 1)."""
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-af",
                          chain + ",aresample=%d" % rate, "-ac", "1", "-f", "s16le", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    samples = array.array("h")
    samples.frombytes(out[:len(out) // 2 * 2])
    step = int(rate * SIXTEENTH)
    energies = []
    for i in range(0, len(samples) - step + 1, step):
        chunk = samples[i:i + step]
        energies.append(sum(s * s for s in chunk) / (step * 32768.0 * 32768.0))
    return energies


def db(e):
    return 10 * math.log10(max(e, 1e-12))


def mean_db(energies, t0, t1):
    a, b = int(t0 / SIXTEENTH), int(t1 / SIXTEENTH)
    part = energies[a:b]
    return db(sum(part) / max(1, len(part)))


def short_term(path):
    """Short-term loudness (LUFS, 3 s window) every 0.1 s, as (t, S, M) triples."""
    err = subprocess.run(["ffmpeg", "-nostdin", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"],
                         check=True, stderr=subprocess.PIPE, text=True).stderr
    rows = []
    for m in re.finditer(r"t:\s*([\d.]+)\s+TARGET:[^M]*M:\s*(-?[\d.]+|-inf)\s+S:\s*(-?[\d.]+|-inf)", err):
        rows.append((float(m.group(1)), float(m.group(3)), float(m.group(2))))
    return rows


def at(rows, t):
    return min(rows, key=lambda r: abs(r[0] - t))[1]


def mean_short(rows, t0, t1):
    vals = [s for t, s, _ in rows if t0 <= t < t1]
    return sum(vals) / max(1, len(vals))


def part_spans(report):
    """(start, end) in seconds of each part of the music, from the baker's sections."""
    spans = {}
    sections = report["sections"]
    for i, s in enumerate(sections):
        end = sections[i + 1]["start"] if i + 1 < len(sections) else report["length"]
        start = spans[s["part"]][0] if s["part"] in spans else s["start"]
        spans[s["part"]] = (start, end)
    return spans


def check_gapless(path, report, probe):
    music = report["music"]
    ref, at = music["excerpt"], music["excerptFrom"]
    reach = 441  # 10 ms either side
    out = subprocess.run([probe, path, str(max(0, at - reach)), str(len(ref) + 2 * reach)],
                         check=True, stdout=subprocess.PIPE, text=True).stdout.split("\n")
    frames = int(out[0].split()[1])
    got = [float(v) for v in out[1:] if v]
    base = at - max(0, at - reach)
    best, lag = -2.0, 0
    energy_ref = math.sqrt(sum(v * v for v in ref)) or 1
    for d in range(-min(reach, base), reach + 1):
        window = got[base + d:base + d + len(ref)]
        if len(window) < len(ref):
            break
        c = sum(a * b for a, b in zip(ref, window)) / (energy_ref * (math.sqrt(sum(v * v for v in window)) or 1))
        if c > best:
            best, lag = c, d
    ms = 1000.0 / 44100
    print("music: decoded %d frames, the mix has %d (%+.2f ms); around the first kick (%.3f s) the decoded "
          "samples lag the mix by %+.2f ms (correlation %.3f), both at most 1 ms"
          % (frames, music["frames"], (frames - music["frames"]) * ms, music["firstKick"], lag * ms, best))
    if abs(frames - music["frames"]) * ms > 1:
        fail("the decoded soundtrack is %+.2f ms off the mix's length" % ((frames - music["frames"]) * ms))
    if abs(lag) * ms > 1 or best < 0.9:
        fail("the first kick is decoded %+.2f ms off the mix (correlation %.3f)" % (lag * ms, best))


def check_arc(path, report, rows, energies):
    """The music's arc and mix, section by section: below 250 Hz at most 55 % of each section's
    energy; the climax at least 4 LU above parts A and B; each drop (part A, the climax) as loud
    in its first 3 s as the riser in the 3 s before it; the build rising by 3 LU or more over its
    16 s; every scene change moving the music at least 3 times the usual change from one bar to
    the next (the mean level difference per sixteenth note and band, median over the show)."""
    low = band_energy(path, "lowpass=f=250,lowpass=f=250", 2000)
    whole = band_energy(path, "anull", 8000)
    sections = report["sections"]
    ends = [s["start"] for s in sections[1:]] + [report["length"]]
    worst = (0.0, 0)
    for sec, end in zip(sections, ends):
        a, b = int(sec["start"] / SIXTEENTH), int(end / SIXTEENTH)
        share = sum(low[a:b]) / max(1e-12, sum(whole[a:b]))
        worst = max(worst, (share, sec["start"]))
    print("music: energy below 250 Hz at most %.0f %% of a section's (from %g s), limit 55 %%" % (100 * worst[0], worst[1]))
    if worst[0] > 0.55:
        fail("%.0f %% of the energy from %g s lies below 250 Hz" % (100 * worst[0], worst[1]))

    spans = part_spans(report)
    climax = mean_short(rows, spans["climax"][0] + 3, spans["climax"][1])
    groove = mean_short(rows, spans["partA"][0] + 3, spans["partB"][1])
    print("music: climax %+.1f LU over parts A and B (at least +4)" % (climax - groove))
    if climax - groove < 4:
        fail("the climax is only %+.1f LU over parts A and B" % (climax - groove))
    for part in ("partA", "climax"):
        t = spans[part][0]
        drop, rise = at(rows, t + 3), at(rows, t)
        print("music: drop at %g s: its first 3 s %.1f LUFS, the 3 s before %.1f LUFS" % (t, drop, rise))
        if drop < rise - 0.05:
            fail("the drop at %g s is %.1f LU quieter than its riser" % (t, rise - drop))
    b0, b1 = spans["build"]
    rise = at(rows, b1) - at(rows, b0 + 3)
    print("music: the build rises by %+.1f LU over %g-%g s (at least +3)" % (rise, b0, b1))
    if rise < 3:
        fail("the build rises by only %+.1f LU" % rise)

    # Bars as 16 sixteenths x 3 bands of levels; the change from one bar to the next.
    per = 16
    count = len(energies[0]) // per
    bars = [[db(e[b * per + k]) for e in energies for k in range(per)] for b in range(count)]
    change = [sum(abs(x - y) for x, y in zip(bars[b], bars[b - 1])) / len(bars[b]) for b in range(1, count)]
    usual = sorted(change)[len(change) // 2]
    cuts = [s["start"] for s in sections[1:]]
    ratios = [(change[int(c / (per * SIXTEENTH)) - 1] / max(usual, 1e-6), c) for c in cuts if int(c / 2) - 1 < len(change)]
    least = min(ratios)
    print("music: scene changes move the music %.1f-%.1fx the usual bar-to-bar change (least at %g s, "
          "at least 3x)" % (least[0], max(ratios)[0], least[1]))
    if least[0] < 3:
        fail("the scene change at %g s moves the music only %.1fx the usual bar-to-bar change" % (least[1], least[0]))


def check_punch(path, report):
    """Kick peak against the bass's sustain below 120 Hz, over the kicks from part A on."""
    rate = 4000
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-af",
                          "lowpass=f=120,lowpass=f=120,aresample=%d" % rate, "-ac", "1", "-f", "s16le", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    sub = array.array("h")
    sub.frombytes(out[:len(out) // 2 * 2])

    def rms(t0, t1):
        part = sub[int(t0 * rate):int(t1 * rate)]
        return math.sqrt(sum(v * v for v in part) / max(1, len(part)))

    ratios = sorted(max(rms(t + i * 0.005, t + i * 0.005 + 0.01) for i in range(8)) / max(rms(t + 0.18, t + 0.24), 1)
                    for t in report["music"]["kicks"] if t + 0.3 < len(sub) / rate)
    if not ratios:
        fail("no kicks in the report")
        return
    median = ratios[len(ratios) // 2]
    print("music: kick peak %.1fx the bass's sustain below 120 Hz (median of %d kicks), at least 3x" % (median, len(ratios)))
    if median < 3:
        fail("the kick peaks only %.1fx over the bass's sustain" % median)


def check_downbeats(path, changes):
    """The loudest 5 ms around each scene change falls on it, not on what leads into it."""
    rate = 8000
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-af", "aresample=%d" % rate, "-ac", "1",
                          "-f", "s16le", "-"], check=True, stdout=subprocess.PIPE).stdout
    x = array.array("h")
    x.frombytes(out[:len(out) // 2 * 2])
    n = rate // 200
    offsets = []
    for c in changes:
        if (c + 0.3) * rate > len(x):
            continue
        loudest = max((sum(v * v for v in x[i:i + n]), i) for i in range(int((c - 0.5) * rate), int((c + 0.3) * rate), n))
        offsets.append((loudest[1] / rate - c, c))
    print("music: the loudest 5 ms around each scene change lies %+.0f to %+.0f ms from it (within 0 to +30 ms)"
          % (1000 * min(offsets)[0], 1000 * max(offsets)[0]))
    for off, c in offsets:
        if not -0.001 <= off <= 0.03:
            fail("around the scene change at %g s the music peaks %+.0f ms from it" % (c, 1000 * off))


def check_master(path):
    """Integrated loudness and true peak of the decoded soundtrack (ffmpeg's ebur128)."""
    err = subprocess.run(["ffmpeg", "-nostdin", "-nostats", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"],
                         check=True, stderr=subprocess.PIPE, text=True).stderr
    summary = err[err.rfind("Summary:"):]
    loudness = float(re.search(r"I:\s*(-?[\d.]+) LUFS", summary).group(1))
    peak = float(re.search(r"True peak:\s*Peak:\s*(-?[\d.]+|-inf) dBFS", summary).group(1))
    print("music: integrated %.1f LUFS (-15.5 to -12.5), true peak %.1f dBTP (at most -1)" % (loudness, peak))
    if not -15.5 <= loudness <= -12.5:
        fail("the soundtrack's integrated loudness is %.1f LUFS" % loudness)
    if peak > -1:
        fail("the soundtrack's true peak is %.1f dBTP" % peak)


def check_presence(path, report):
    presence = band_energy(path, "highpass=f=1000,highpass=f=1000,lowpass=f=4000,lowpass=f=4000", 16000)
    whole = band_energy(path, "anull", 16000)
    sections = report["sections"]
    ends = [s["start"] for s in sections[1:]] + [report["length"]]
    under = min((db(sum(presence[int(s["start"] / SIXTEENTH):int(e / SIXTEENTH)])) -
                 db(sum(whole[int(s["start"] / SIXTEENTH):int(e / SIXTEENTH)])), s["start"])
                for s, e in zip(sections, ends))
    print("music: 1-4 kHz at most %.1f dB under the whole in a section (from %g s), at most 12" % (-under[0], under[1]))
    if under[0] < -12:
        fail("1-4 kHz lies %.1f dB under the whole from %g s: dull" % (-under[0], under[1]))


def check_entries(path, changes):
    whole = band_energy(path, "anull", 8000)
    worst = min((mean_db(whole, c, c + 0.25) - mean_db(whole, c + 0.25, c + 2.25), c)
                for c in changes if c + 2.25 <= len(whole) * SIXTEENTH)
    print("music: the first 250 ms after a scene change at least %+.1f dB against the 2 s after (at %g s), "
          "at least -1" % worst)
    if worst[0] < -1:
        fail("the music at %g s comes in %.1f dB under what follows: late after the cut" % (worst[1], -worst[0]))


def check_tunnel_drive(rows, climax_end):
    def momentary(t0, t1):
        vals = [m for t, _, m in rows if t0 <= t < t1]
        return sum(vals) / max(1, len(vals))
    last, before = momentary(climax_end - 1.6, climax_end - 0.5), momentary(climax_end - 3.6, climax_end - 2.5)
    print("music: the climax's last bar %.1f LUFS, the bar before %.1f LUFS (momentary), at most 2 LU under"
          % (last, before))
    if last < before - 2:
        fail("the climax thins %.1f LU in its last bar while the tunnel races on" % (before - last))


def main():
    path, timing_json, report_json = sys.argv[1], sys.argv[2], sys.argv[3]
    if len(sys.argv) > 4:
        with open(report_json) as f:
            check_gapless(path, json.load(f), sys.argv[4])
    with open(timing_json) as f:
        changes = sorted(t for t in json.load(f)["sceneChangeTimes"] if t > 0)
    with open(report_json) as f:
        parts = part_spans(json.load(f))
    energies = [band_energy(path, chain, rate) for _, chain, rate in BANDS]
    rows = short_term(path)
    with open(report_json) as f:
        report = json.load(f)
    check_arc(path, report, rows, energies)
    check_punch(path, report)
    check_presence(path, report)
    check_master(path)
    check_downbeats(path, changes)
    check_entries(path, changes)
    check_tunnel_drive(rows, parts["climax"][1])

    # From part A, where the groove starts, to the outro, where the pad plays alone.
    body = (parts["partA"][0], parts["outro"][0])
    levels = [mean_db(e, *body) for e in energies]
    print("music: band levels over %g-%g s: " % body +
          ", ".join("%s %.1f dB" % (b[0], l) for b, l in zip(BANDS, levels)))
    if levels[0] - levels[1] > 8:
        fail("the sub-bass is %.1f dB over the 500-2500 Hz band (at most 8)" % (levels[0] - levels[1]))
    else:
        print("music: sub-bass %.1f dB over the 500-2500 Hz band (at most 8)" % (levels[0] - levels[1]))

    # The short-term window reaches 3 s back: each stretch is measured from 3 s after its start.
    (climax_from, climax_to), groove_from, groove_to = parts["climax"], parts["partA"][0], parts["partB"][1]
    climax, groove = mean_short(rows, climax_from + 3, climax_to), mean_short(rows, groove_from + 3, groove_to)
    print("music: short-term loudness climax %g-%g s %.1f LUFS, parts A and B %g-%g s %.1f LUFS: %+.1f LU "
          "(at least +2)" % (climax_from, climax_to, climax, groove_from, groove_to, groove, climax - groove))
    if climax - groove < 2:
        fail("the climax is only %+.1f LU against parts A and B" % (climax - groove))
    build_peak = max(m for t, _, m in rows if climax_from - 8 <= t < climax_from)
    climax_peak = max(m for t, _, m in rows if climax_from <= t < climax_to)
    print("music: loudest moment of the build %.1f LUFS, of the climax %.1f LUFS (momentary)" % (build_peak, climax_peak))
    if build_peak > climax_peak:
        fail("the build (%.1f LUFS) is louder than the climax (%.1f LUFS)" % (build_peak, climax_peak))

    for c in changes:
        if c + 4 > len(energies[0]) * SIXTEENTH:
            continue
        ds = at(rows, c + 3.0) - at(rows, c - 0.1)
        moved = [(b[0], mean_db(e, c, c + 4) - mean_db(e, c - 4, c)) for b, e in zip(BANDS, energies)]
        band, delta = max(moved, key=lambda m: abs(m[1]))
        ok = abs(ds) >= 1.5 or abs(delta) >= 3
        print("music: scene change at %6.1f s: short-term %+.1f LU, %s %+.1f dB%s"
              % (c, ds, band, delta, "" if ok else "  <- no audible change"))
        if not ok:
            fail("no audible change of the music at the scene change at %.1f s" % c)

    # Phrases: 4 bars = 64 sixteenths, three bands.
    phrase = 64
    count = len(energies[0]) // phrase
    prints = [[db(e[p * phrase + k]) for e in energies for k in range(phrase)] for p in range(count)]
    run, worst, worst_at = 1, 1, 0
    for p in range(1, count):
        diff = sum(abs(a - b) for a, b in zip(prints[p], prints[p - 1])) / len(prints[p])
        run = run + 1 if diff < 0.5 else 1
        if run > worst:
            worst, worst_at = run, (p - run + 1) * 8
    print("music: longest run of one 4-bar phrase unchanged: %d in a row (from %d s), at most 2" % (worst, worst_at))
    if worst > 2:
        fail("a 4-bar phrase plays %d times in a row unchanged from %d s" % (worst, worst_at))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
