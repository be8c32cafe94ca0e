#!/usr/bin/python3
"""Synthesises Marble Sort's sound effects and background music from scratch
(no recorded samples) and encodes them to MP3 with lame.

    /usr/bin/python3 tools/assets/sounds.py

Loudness: every effect is scaled so its loudest 50 ms window sits at the same
RMS (EFFECT_RMS_DB), capped by a peak ceiling, so no effect jumps out over
another.  The music is mastered loud (gain into a look-ahead peak
limiter) because the game plays it at volume 0.15 (-16.5 dB): it then
lands near -30 dBFS, under the effects but still heard.  Run with --measure
to print sox's figures for the files in assets/."""

import collections
import math
import random
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

HERE = Path(__file__).resolve().parent
ASSETS = HERE.parents[1] / "assets"
SR = 44100

EFFECT_RMS_DB = -16.0   # loudest 50 ms window of every effect
EFFECT_PEAK_DB = -3.0   # never above this
MUSIC_RMS_DB = -13.5    # whole-loop RMS of the music file; -30 dBFS at the game's volume of 0.15
MUSIC_PEAK_DB = -2.0    # limiter ceiling; the MP3 encoding adds a few tenths on top, staying under -1
MUSIC_ENCODE_LOSS_DB = 0.5  # RMS the music's encoding takes off (measured), added back before it
EFFECT_KBPS = 96
# The music has nothing above 4 kHz (what is there is 88 dB under the whole), so 32 kHz (16 kHz of band)
# loses nothing of it; at 40 kbps the coding noise stays 52 dB under the music, for 60 % of the download of
# 64 kbps at 44.1 kHz. 32 kHz rather than 22.05 or 24: those are MPEG-2 frames, whose encoder delay the
# desktop's decoder does not take off, so the loop would restart after 47 ms of silence.
MUSIC_KBPS = 40
MUSIC_KHZ = "32"

TAU = 2 * math.pi


# ---------------------------------------------------------------- building blocks

def buf(seconds):
    return [0.0] * int(round(seconds * SR))


def add_tone(out, start, dur, freq, amp, attack=0.005, decay=None, release=0.05, freq_end=None,
             partials=((1.0, 1.0, 1.0),), wrap=False):
    """Adds a tone. partials: (frequency ratio, relative amplitude, decay scale).
    decay: exponential time constant in seconds (None = sustained until release).
    freq_end: glide target (exponential sweep over the tone)."""
    n0 = int(start * SR)
    n = int(dur * SR)
    rel_n = max(1, int(release * SR))
    att_n = max(1, int(attack * SR))
    N = len(out)
    for ratio, pamp, dscale in partials:
        phase = 0.0
        k = 1.0 if freq_end is None else (freq_end / freq) ** (1.0 / max(1, n))
        f = freq * ratio
        d = None if decay is None else math.exp(-1.0 / (decay * dscale * SR))
        g = 1.0
        for i in range(n):
            e = i / att_n if i < att_n else 1.0
            if i > n - rel_n:
                e *= (n - i) / rel_n
            idx = n0 + i
            if wrap:
                idx %= N
            elif idx >= N:
                break
            out[idx] += amp * pamp * e * g * math.sin(phase)
            phase += TAU * f / SR
            f *= k
            if d is not None:
                g *= d


def add_noise(out, start, dur, amp, decay, cutoff, seed):
    rng = random.Random(seed)
    n0, n = int(start * SR), int(dur * SR)
    a = 1 - math.exp(-TAU * cutoff / SR)  # one-pole low-pass
    y, g, d = 0.0, 1.0, math.exp(-1.0 / (decay * SR))
    for i in range(n):
        y += a * (rng.uniform(-1, 1) - y)
        if n0 + i < len(out):
            out[n0 + i] += amp * g * y
        g *= d


def fade(out, fin, fout):
    a, b = int(fin * SR), int(fout * SR)
    for i in range(min(a, len(out))):
        out[i] *= i / a
    for i in range(min(b, len(out))):
        out[-1 - i] *= i / b


def rms_db(x):
    return 20 * math.log10(math.sqrt(sum(v * v for v in x) / len(x)) + 1e-12)


def peak_db(x):
    return 20 * math.log10(max(abs(v) for v in x) + 1e-12)


def window_rms_db(x, win=0.05):
    w = int(win * SR)
    if len(x) <= w:
        return rms_db(x)
    best, acc = 0.0, sum(v * v for v in x[:w])
    best = acc
    for i in range(w, len(x)):
        acc += x[i] * x[i] - x[i - w] * x[i - w]
        best = max(best, acc)
    return 10 * math.log10(best / w + 1e-24)


def gain_to(x, rms_target, peak_ceiling, measure=window_rms_db):
    g = 10 ** ((rms_target - measure(x)) / 20)
    g = min(g, 10 ** ((peak_ceiling - peak_db(x)) / 20))
    return [v * g for v in x]


def reverb(x, tail, mix=0.25, wrap=False):
    """Small Schroeder reverb. With wrap=True the tail that runs past the end is
    folded back onto the start, so a loop keeps its reverb across the seam."""
    n = len(x)
    total = n + int(tail * SR)
    src = x + [0.0] * (total - n)
    wet = [0.0] * total
    for delay, fb in ((1557, 0.80), (1617, 0.79), (1491, 0.81), (1422, 0.80)):
        line = [0.0] * delay
        j = 0
        lp = 0.0
        for i in range(total):
            o = line[j]
            lp = o * 0.7 + lp * 0.3  # damping: highs die first
            line[j] = src[i] + lp * fb
            wet[i] += o
            j += 1
            if j == delay:
                j = 0
    for delay, g in ((225, 0.5), (556, 0.5)):
        line = [0.0] * delay
        j = 0
        for i in range(total):
            b = line[j]
            y = -g * wet[i] + b
            line[j] = wet[i] + g * y
            wet[i] = y
            j += 1
            if j == delay:
                j = 0
    out = [src[i] + mix * 0.25 * wet[i] for i in range(total)]
    if wrap:
        for i in range(n, total):
            out[i - n] += out[i]
        return out[:n]
    return out


# ---------------------------------------------------------------- mastering (music)

def sliding_min(g, half):
    """min(g[i - half .. i + half]) for every i, in one pass (monotonic deque)."""
    n = len(g)
    out = [0.0] * n
    q = collections.deque()
    for j in range(n + half):
        if j < n:
            while q and g[q[-1]] >= g[j]:
                q.pop()
            q.append(j)
        i = j - half
        if i >= 0:
            while q[0] < i - half:
                q.popleft()
            out[i] = g[q[0]]
    return out


def limit(x, ceiling_db, lookahead=0.005, release=0.08):
    """Look-ahead brick-wall limiter, worked out on the whole signal at once: the
    needed gain is spread over +-lookahead by a min then a box average of the same
    width (so every sample stays under the ceiling) and recovers over `release`."""
    ceil = 10 ** (ceiling_db / 20)
    need = [min(1.0, ceil / abs(v)) if v else 1.0 for v in x]
    half = max(1, int(lookahead * SR))
    g = sliding_min(need, half)
    r = math.exp(-1.0 / (release * SR))
    prev = 1.0
    for i, v in enumerate(g):  # instant down, slow back up
        prev = v if v < prev else v + (prev - v) * r
        g[i] = prev
    width = 2 * half + 1
    acc = sum(g[:width])
    out = list(x)
    for i in range(half, len(x) - half):
        out[i] = x[i] * acc / width
        if i + half + 1 < len(x):
            acc += g[i + half + 1] - g[i - half]
    for i in list(range(half)) + list(range(len(x) - half, len(x))):
        out[i] = x[i] * g[i]
    return out


def master(x, rms_target, ceiling_db):
    """Gain, then limiting, repeated until the loop's RMS is on target: the
    limiter takes a little level off each time the gain goes up."""
    y = x
    gain_db = rms_target - rms_db(x)
    for _ in range(4):
        y = limit([v * 10 ** (gain_db / 20) for v in x], ceiling_db)
        miss = rms_target - rms_db(y)
        if abs(miss) < 0.05:
            break
        gain_db += miss
    return y


# ---------------------------------------------------------------- the sounds

def tap_button():
    out = buf(0.09)
    add_noise(out, 0, 0.012, 0.5, 0.003, 6000, seed=1)
    add_tone(out, 0, 0.08, 1400, 0.8, attack=0.001, decay=0.014, freq_end=900, release=0.01)
    add_tone(out, 0, 0.06, 2800, 0.2, attack=0.001, decay=0.007, release=0.01)
    fade(out, 0.0005, 0.01)
    return out


def ball_up():
    out = buf(0.17)
    add_tone(out, 0, 0.16, 520, 0.7, attack=0.006, decay=0.07, freq_end=1100, release=0.03,
             partials=((1.0, 1.0, 1.0), (2.0, 0.18, 0.6)))
    fade(out, 0.001, 0.02)
    return out


def ball_down():
    out = buf(0.3)
    glass = ((1.0, 1.0, 1.0), (1.604, 0.5, 0.7), (2.49, 0.25, 0.45), (3.3, 0.1, 0.3))
    add_tone(out, 0, 0.28, 2100, 0.55, attack=0.0008, decay=0.06, release=0.04, partials=glass)
    add_tone(out, 0, 0.06, 420, 0.5, attack=0.001, decay=0.012, release=0.02)  # the knock of the landing
    add_noise(out, 0, 0.006, 0.25, 0.0015, 8000, seed=2)
    fade(out, 0.0005, 0.03)
    return out


def chime():
    out = buf(1.5)
    bell = ((1.0, 1.0, 1.0), (2.0, 0.35, 0.6), (3.01, 0.14, 0.4), (4.16, 0.07, 0.3))
    notes = (1046.5, 1318.5, 1568.0, 2093.0)
    for k, f in enumerate(notes):
        add_tone(out, k * 0.07, 1.4 - k * 0.07, f, 0.45, attack=0.002, decay=0.32 + 0.05 * k, release=0.2,
                 partials=bell)
    # soft sparkle on top
    rng = random.Random(4)
    for k in range(6):
        add_tone(out, 0.25 + k * 0.06, 0.25, rng.choice((3136.0, 3520.0, 4186.0)), 0.06, attack=0.002,
                 decay=0.06, release=0.05)
    out = reverb(out, 0.6, mix=0.3)
    fade(out, 0.0005, 0.25)
    return out


# ---- music: a calm 40 s loop at 75 BPM

BEAT = 0.8
NOTE = {n: 440.0 * 2 ** ((i - 9) / 12) for i, n in enumerate(
    ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"))}


def hz(name):
    return NOTE[name[:-1]] * 2 ** (int(name[-1]) - 4)


CHORDS = [  # one bar each: Cmaj7, Am7, Fmaj7, G6sus
    ("C2", ("C4", "E4", "G4", "B4"), ("E5", "G5", "B5", "C6")),
    ("A1", ("A3", "C4", "E4", "G4"), ("C5", "E5", "G5", "A5")),
    ("F1", ("A3", "C4", "E4", "F4"), ("A4", "C5", "E5", "F5")),
    ("G1", ("G3", "C4", "D4", "E4"), ("G4", "C5", "D5", "E5")),
]

MELODY = [  # (beat within the 16-beat phrase, note, beats); pentatonic, gentle
    (0, "E5", 2), (2, "G5", 1.5), (4, "A5", 2), (6, "G5", 2), (8, "E5", 1.5), (10, "D5", 2),
    (12, "C5", 2), (14, "D5", 1.5),
]


def music():
    phrases = 3
    beats = 16 * phrases
    length = beats * BEAT + 2.0  # two beats of breath at the end before the loop starts again
    out = buf(length)
    pad = ((1.0, 1.0, 1.0), (1.003, 0.6, 1.0), (2.0, 0.12, 1.0))  # slight detune = slow chorus
    pluck = ((1.0, 1.0, 1.0), (2.0, 0.25, 0.5), (3.0, 0.08, 0.3))
    rng = random.Random(9)
    for p in range(phrases):
        for bar, (root, pad_notes, arp) in enumerate(CHORDS):
            t0 = (p * 16 + bar * 4) * BEAT
            for f in pad_notes:
                add_tone(out, t0, 4 * BEAT + 0.9, hz(f), 0.06, attack=0.9, release=1.2, partials=pad)
            add_tone(out, t0, 4 * BEAT, hz(root), 0.22, attack=0.02, decay=1.6, release=0.4,
                     partials=((1.0, 1.0, 1.0), (2.0, 0.3, 0.5)))
            # eighth-note arpeggio, a little softer on the off-beats
            order = (0, 1, 2, 3, 2, 1, 2, 3) if p != 1 else (0, 2, 1, 3, 0, 2, 3, 1)
            for k, idx in enumerate(order):
                vel = 0.075 if k % 2 == 0 else 0.05
                vel *= 0.9 + 0.2 * rng.random()
                add_tone(out, t0 + k * BEAT / 2, 1.2, hz(arp[idx]), vel, attack=0.004, decay=0.35, release=0.3,
                         partials=pluck)
        if p > 0:  # the melody enters on the second pass
            for beat, f, nb in MELODY:
                if p == 2 and beat >= 12:
                    f = {"C5": "E5", "D5": "C5"}.get(f, f)
                add_tone(out, (p * 16 + beat) * BEAT, nb * BEAT + 0.3, hz(f), 0.09, attack=0.03, decay=0.9,
                         release=0.35, partials=((1.0, 1.0, 1.0), (2.0, 0.15, 0.6), (3.0, 0.05, 0.4)))
    out = reverb(out, 3.0, mix=0.55, wrap=True)
    # the dry signal ends on silence; these fades only guard the seam against encoder padding
    fade(out, 0.03, 0.03)
    return out


# ---------------------------------------------------------------- output

def write_wav(path, x):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x))


def encode(x, name, bitrate, resample=None):
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "in.wav"
        write_wav(wav, x)
        rate = ["--resample", resample] if resample else []
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), "--cbr", *rate,
                        str(wav), str(ASSETS / name)], check=True)


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        raw = w.readframes(w.getnframes())
    return [v / 32768 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]


def measure(names):
    """Decodes each MP3 back (lame strips its own encoder delay) and prints sox's
    peak and RMS next to the loudest-50-ms RMS used to match the effects."""
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            wav = Path(tmp) / "out.wav"
            subprocess.run(["lame", "--quiet", "--decode", str(ASSETS / name), str(wav)], check=True)
            res = subprocess.run(["sox", str(wav), "-n", "stat"], capture_output=True, text=True, check=True)
            stats = {}
            for line in res.stderr.splitlines():
                if ":" in line:
                    k, v = line.split(":", 1)
                    stats[" ".join(k.split())] = v.strip()
            pk = max(abs(float(stats["Maximum amplitude"])), abs(float(stats["Minimum amplitude"])))
            rms = float(stats["RMS amplitude"])
            x = read_wav(wav)
            print(f"{name:22s} {float(stats['Length (seconds)']):6.2f} s  peak {20 * math.log10(pk):6.1f} dBFS  "
                  f"RMS {20 * math.log10(rms):6.1f} dBFS  loudest 50 ms {window_rms_db(x):6.1f} dBFS  "
                  f"{(ASSETS / name).stat().st_size} B")


EFFECTS = [("tap button.mp3", tap_button), ("Ball_Up_Sound.mp3", ball_up), ("Ball_Down_Sound.mp3", ball_down),
           ("particle (7).mp3", chime)]
MUSIC = "BGMusic.mp3"


def main():
    names = [n for n, _ in EFFECTS] + [MUSIC]
    if "--measure" not in sys.argv:
        ASSETS.mkdir(exist_ok=True)
        for name, fn in EFFECTS:
            x = gain_to(fn(), EFFECT_RMS_DB, EFFECT_PEAK_DB)
            print(f"{name:22s} window RMS {window_rms_db(x):6.1f} dBFS  peak {peak_db(x):6.1f} dBFS (before encoding)")
            encode(x, name, EFFECT_KBPS)
        x = master(music(), MUSIC_RMS_DB + MUSIC_ENCODE_LOSS_DB, MUSIC_PEAK_DB)
        print(f"{MUSIC:22s} RMS {rms_db(x):6.1f} dBFS  peak {peak_db(x):6.1f} dBFS (before encoding)")
        encode(x, MUSIC, MUSIC_KBPS, MUSIC_KHZ)
    measure(names)


if __name__ == "__main__":
    main()
