#!/usr/bin/env python3
"""Makes an audio-CD image (a cue sheet and its .bin) from PCM WAV files, one track each.

    scripts/make_cd_image.py out.cue track1.wav track2.wav ...

Each file (8- or 16-bit PCM, mono or stereo, any rate) becomes a track of 44100 Hz
16-bit stereo, padded with silence to whole sectors of 1/75 second. Point
QUENLOW_CD_DEVICE at the cue sheet and set "MusicDevice" to 2: music number n plays
track n.
"""
import os
import struct
import sys
import wave

RATE = 44100
SECTOR_FRAMES = 588


def read_track(path):
    with wave.open(path, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        raw = w.readframes(w.getnframes())
    if width == 1:
        samples = [(b - 128) << 8 for b in raw]
    elif width == 2:
        samples = list(struct.unpack("<%dh" % (len(raw) // 2), raw))
    else:
        sys.exit("%s: only 8- and 16-bit PCM" % path)
    frames = [(samples[i], samples[i + channels - 1]) for i in range(0, len(samples) - channels + 1, channels)]
    if not frames:
        return []
    # Linear interpolation to the disc's rate.
    count = len(frames) * RATE // rate
    out = []
    for i in range(count):
        pos = i * rate / RATE
        k = int(pos)
        f = pos - k
        a = frames[k]
        b = frames[min(k + 1, len(frames) - 1)]
        out.append((round(a[0] + (b[0] - a[0]) * f), round(a[1] + (b[1] - a[1]) * f)))
    out += [(0, 0)] * (-len(out) % SECTOR_FRAMES)
    return out


def main():
    if len(sys.argv) < 3 or not sys.argv[1].lower().endswith(".cue"):
        sys.exit(__doc__)
    cue_path = sys.argv[1]
    bin_path = os.path.splitext(cue_path)[0] + ".bin"
    lines = ['FILE "%s" BINARY' % os.path.basename(bin_path)]
    sectors = 0
    with open(bin_path, "wb") as out:
        for number, path in enumerate(sys.argv[2:], start=1):
            frames = read_track(path)
            lines += ["  TRACK %02d AUDIO" % number,
                      "    INDEX 01 %02d:%02d:%02d" % (sectors // 4500, sectors // 75 % 60, sectors % 75)]
            out.write(b"".join(struct.pack("<hh", l, r) for l, r in frames))
            sectors += len(frames) // SECTOR_FRAMES
    with open(cue_path, "w", newline="\r\n") as cue:
        cue.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
