#!/usr/bin/env python3
"""Writes the sample game's music: the opening's theme as an intro and a loop,
music/bgm01a.wav (played once) and music/bgm01b.wav (repeated after it), WAV files
of 11025 Hz, 16-bit mono; and the ending's tune, music/bgm02a.wav, played once under
the credits (27 seconds: the credits roll in time with it and end as its last chord rings out). The game plays music number N as music\\bgmNNa and goes on
with the file whose last letter is the next one.

Run it from anywhere; it rewrites the files beside it. The tune is synthesised here
from soft plucked notes over a slow pad, so the output is the same on every run, and
the loop joins its end to its start (the last notes ring on into the first)."""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 11025
BEAT = 0.5  # seconds


def note_hz(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


def add_pluck(out, start, seconds, hz, gain):
    """A plucked note: a few harmonics under a fast rise and an exponential fall; a
    tail past the end rings on at the start (the loop goes on there)."""
    first = int(start * RATE)
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = min(1.0, t / 0.01) * math.exp(-t * 3.2)
        v = (math.sin(2 * math.pi * hz * t) + 0.35 * math.sin(4 * math.pi * hz * t) +
             0.12 * math.sin(6 * math.pi * hz * t))
        out[(first + i) % len(out)] += gain * env * v


def add_pad(out, start, seconds, hzs, gain):
    """A chord that swells and fades within its span."""
    first, n = int(start * RATE), int(seconds * RATE)
    for i in range(n):
        if first + i >= len(out):
            break
        t = i / RATE
        env = math.sin(math.pi * i / n) ** 2
        out[first + i] += gain * env * sum(math.sin(2 * math.pi * hz * t) for hz in hzs) / len(hzs)


# A minor, F, C, G: one chord a bar of four beats; the melody in A minor.
CHORDS = [(-12, -9, -5), (-16, -12, -9), (-21, -17, -14), (-14, -10, -7)]
MELODY = [0, 3, 7, 3, -4, 0, 5, 0, -9, -5, 3, -5, -2, 2, 5, 2]


def bars(count, melody):
    out = [0.0] * int(count * 4 * BEAT * RATE)
    for bar in range(count):
        chord = CHORDS[bar % len(CHORDS)]
        add_pad(out, bar * 4 * BEAT, 4 * BEAT, [note_hz(s) for s in chord], 0.18)
        for beat in range(4):
            if melody:
                add_pluck(out, (bar * 4 + beat) * BEAT, 1.4, note_hz(MELODY[(bar * 4 + beat) % 16]), 0.3)
    return out


def write(name, data):
    path = os.path.join(HERE, "music", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    peak = max(1e-9, max(abs(v) for v in data))
    scale = 0.7 * 32767 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(v * scale))) for v in data))


# The ending: C, A minor, F, G, slower, the melody rising to close on the tonic.
ENDING_CHORDS = [(-21, -17, -14), (-24, -21, -17), (-28, -24, -21), (-26, -22, -19)]
ENDING_MELODY = [3, 7, 10, 7, 0, 3, 7, 3, -4, 0, 5, 8, 2, 5, 10, 15]


def ending():
    beat = 0.75
    count = 8
    out = [0.0] * int((count * 4 + 4) * beat * RATE)
    for bar in range(count):
        chord = ENDING_CHORDS[bar % len(ENDING_CHORDS)]
        add_pad(out, bar * 4 * beat, 4 * beat, [note_hz(s) for s in chord], 0.2)
        for b in range(4):
            n = (bar * 4 + b) % 16
            add_pluck(out, (bar * 4 + b) * beat, 1.6, note_hz(ENDING_MELODY[n] - 12 * (bar // 4)), 0.28)
    # The last chord rings out alone.
    add_pad(out, count * 4 * beat, 4 * beat, [note_hz(s) for s in ENDING_CHORDS[0]], 0.25)
    return out


if __name__ == "__main__":
    write("bgm01a.wav", bars(1, False))
    write("bgm01b.wav", bars(4, True))
    write("bgm02a.wav", ending())
