#!/usr/bin/env python3
"""Synthesises the program's six short sounds into data/Sounds.

next.wav  page turn: a soft swish of filtered noise with a light tick
send.wav  a letter flies away: a quick rising three-note figure
get.wav   mail has arrived: a friendly two-tone "ding-dong"
drop.wav  a symbol lands on its place: a short soft "plop"
tick.wav  the scanning focus steps on: a very short, quiet wooden tick
bin.wav   a letter is thrown away: a paper rustle falling into a soft thump

Everything is computed here (no recordings), 22050 Hz, 16-bit mono PCM,
so the files play with any WAV player. The noise uses a fixed seed, so
running the script again gives the same bytes.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(t, length, attack, release):
    """Linear attack, exponential-ish release, zero at both ends."""
    if t < attack:
        return t / attack
    tail = length - t
    if tail < release:
        return max(0.0, tail / release) ** 2
    return 1.0


def tone(freq, length, attack=0.005, release=0.2, harmonics=(1.0, 0.35, 0.12)):
    """A bell-like tone: a few harmonics under a decaying envelope."""
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        decay = math.exp(-3.0 * t / length)
        s = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(s * decay * envelope(t, length, attack, release))
    return out


def mix(dest, src, start_seconds, gain=1.0):
    start = int(start_seconds * RATE)
    need = start + len(src)
    if len(dest) < need:
        dest.extend([0.0] * (need - len(dest)))
    for i, v in enumerate(src):
        dest[start + i] += v * gain


def normalise(samples, peak=0.6):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def page_turn():
    rng = random.Random(7)
    length = 0.32
    n = int(length * RATE)
    out = []
    low = 0.0
    band = 0.0
    for i in range(n):
        t = i / RATE
        # A band of noise whose centre sweeps upwards, like paper moving through air.
        cutoff = 0.05 + 0.35 * (t / length)
        x = rng.uniform(-1.0, 1.0)
        low += cutoff * (x - low)
        band += 0.5 * cutoff * (low - band)
        shape = math.sin(math.pi * t / length) ** 1.5
        out.append((low - band) * shape)
    # A light tick at the end, where the page settles.
    mix(out, tone(1800, 0.05, release=0.04, harmonics=(1.0,)), 0.24, gain=0.08)
    return normalise(out, 0.45)


def send():
    out = []
    # G5, C6, E6: a quick rising major figure.
    for k, f in enumerate((784.0, 1046.5, 1318.5)):
        mix(out, tone(f, 0.30, release=0.2), 0.09 * k, gain=1.0 - 0.15 * k)
    # A gentle whoosh under it.
    rng = random.Random(11)
    length = 0.45
    low = 0.0
    whoosh = []
    for i in range(int(length * RATE)):
        t = i / RATE
        low += 0.08 * (rng.uniform(-1, 1) - low)
        whoosh.append(low * math.sin(math.pi * t / length))
    mix(out, whoosh, 0.0, gain=0.9)
    return normalise(out, 0.6)


def get():
    out = []
    # E6 then C6: the classic "ding-dong", soft and round.
    mix(out, tone(1318.5, 0.55, release=0.4, harmonics=(1.0, 0.25, 0.05)), 0.0)
    mix(out, tone(1046.5, 0.70, release=0.5, harmonics=(1.0, 0.25, 0.05)), 0.22)
    return normalise(out, 0.6)


def drop():
    length = 0.13
    n = int(length * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        # Pitch falls quickly from 700 to 250 Hz: a water-drop "plop".
        freq = 250 + 450 * math.exp(-t / 0.025)
        phase += 2 * math.pi * freq / RATE
        out.append(math.sin(phase) * envelope(t, length, 0.003, 0.09))
    return normalise(out, 0.6)


def tick():
    # A few milliseconds of a high tone that dies at once: heard, but not in the way.
    length = 0.03
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        out.append(math.sin(2 * math.pi * 2200 * t) * math.exp(-t / 0.006) * envelope(t, length, 0.001, 0.01))
    return normalise(out, 0.35)


def throw_away():
    rng = random.Random(23)
    length = 0.42
    out = []
    low = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        # Crumpled paper: noise in short bursts, falling in brightness.
        low += (0.5 - 0.4 * t / length) * (rng.uniform(-1.0, 1.0) - low)
        burst = 0.5 + 0.5 * math.sin(2 * math.pi * 31 * t) ** 2
        out.append(low * burst * envelope(t, 0.3, 0.01, 0.12) if t < 0.3 else 0.0)
    # The letter lands at the bottom of the basket: a low, soft thump.
    thump = []
    phase = 0.0
    for i in range(int(0.12 * RATE)):
        t = i / RATE
        phase += 2 * math.pi * (90 + 60 * math.exp(-t / 0.02)) / RATE
        thump.append(math.sin(phase) * envelope(t, 0.12, 0.002, 0.1))
    mix(out, thump, 0.3, gain=1.2)
    return normalise(out, 0.55)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
    folder = root / "data" / "Sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("next", page_turn), ("send", send), ("get", get), ("drop", drop), ("tick", tick),
                       ("bin", throw_away)):
        write(folder / f"{name}.wav", make())
        print(folder / f"{name}.wav")


if __name__ == "__main__":
    main()
