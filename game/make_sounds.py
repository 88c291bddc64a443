#!/usr/bin/env python3
"""Writes the sample game's sounds: the sound effects under sound/ and the voice
lines of Aya and Ruri under voice/, as small WAV files (11025 Hz, 16-bit, mono).

Run it from anywhere; it rewrites the files beside it. Everything is synthesised
here from sines, square waves and noise (the voices from a pulse train through
three vowel resonances), so the output is the same on every run."""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 11025


# ---- building blocks -------------------------------------------------------------------------


def samples(seconds):
    return [0.0] * int(round(seconds * RATE))


class Noise:
    """White noise from a 32-bit xorshift, so that every run writes the same bytes."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def envelope(n, attack, release, hold=0.0):
    """Linear rise over `attack` seconds, flat for `hold`, exponential-ish fall to
    silence over `release`."""
    a, h, r = int(attack * RATE), int(hold * RATE), max(1, int(release * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / max(1, a))
        elif i < a + h:
            out.append(1.0)
        else:
            k = min(1.0, (i - a - h) / r)
            out.append((1.0 - k) ** 2)
    return out


def tone(seconds, freq, shape="sine", attack=0.003, release=None, start=0.0):
    """One note; `freq` is a number or a function of the time in seconds."""
    n = int(round(seconds * RATE))
    env = envelope(n, attack, seconds - attack if release is None else release)
    out, phase = [], start
    for i in range(n):
        f = freq(i / RATE) if callable(freq) else freq
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":  # soft: the first three odd harmonics
            w = 2 * math.pi * p
            v = math.sin(w) + math.sin(3 * w) / 3 + math.sin(5 * w) / 5
        else:  # triangle
            v = 4 * abs(p - 0.5) - 1
        out.append(v * env[i])
    return out


def biquad_bandpass(signal, centre, q):
    """Band-pass (constant peak gain); `centre` may be a function of the sample index."""
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for i, x in enumerate(signal):
        f = centre(i) if callable(centre) else centre
        w = 2 * math.pi * min(f, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def lowpass(signal, cutoff):
    k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for x in signal:
        y += k * (x - y)
        out.append(y)
    return out


def mix(*parts):
    """Sums (offset seconds, samples, gain) parts into one signal."""
    length = max(int(round(o * RATE)) + len(s) for o, s, _ in parts)
    out = [0.0] * length
    for offset, signal, gain in parts:
        start = int(round(offset * RATE))
        for i, v in enumerate(signal):
            out[start + i] += v * gain
    return out


def normalised(signal, peak):
    top = max(abs(v) for v in signal) or 1.0
    return [v * peak / top for v in signal]


def noise_burst(seconds, seed, attack=0.002, release=None):
    n = int(round(seconds * RATE))
    noise = Noise(seed)
    env = envelope(n, attack, seconds - attack if release is None else release)
    return [noise.next() * env[i] for i in range(n)]


# ---- the voices ------------------------------------------------------------------------------

# Vowel resonances (F1, F2, F3 in Hz) of a light voice.
VOWELS = {"a": (850, 1500, 2700), "o": (550, 950, 2600), "e": (500, 2100, 2800), "i": (330, 2500, 3000),
          "u": (380, 1100, 2500)}


def voice(seconds, pitch, vowels, seed, breath=0.0, attack=0.02, release=None):
    """A sung-spoken syllable: a pulse train at `pitch(t)` (Hz) through the three
    resonances of `vowels(t)` (a vowel name, or a pair of names and a blend 0..1),
    with `breath` parts of noise for an aspirated onset."""
    n = int(round(seconds * RATE))
    noise = Noise(seed)
    env = envelope(n, attack, seconds - attack if release is None else release)
    source, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += pitch(t) / RATE
        p = phase % 1.0
        # A glottal-like pulse: a quick rise and a slower close, then rest.
        g = math.sin(math.pi * p / 0.6) ** 2 if p < 0.6 else 0.0
        onset = max(0.0, 1.0 - t / 0.06)
        source.append((g - 0.3) * env[i] + noise.next() * breath * onset)

    def formant(k):
        def centre(i):
            v = vowels(i / RATE)
            if isinstance(v, str):
                return VOWELS[v][k]
            (a, b), blend = v
            return VOWELS[a][k] * (1 - blend) + VOWELS[b][k] * blend
        return centre

    bands = [biquad_bandpass(source, formant(k), q) for k, q in ((0, 5.0), (1, 8.0), (2, 10.0))]
    return [bands[0][i] + 0.6 * bands[1][i] + 0.25 * bands[2][i] for i in range(n)]


def glide(start, end, seconds):
    return lambda t: start + (end - start) * min(1.0, t / seconds)


def ya_i(t):
    """The vowels of "ya-i": from i into a, held, then back toward i."""
    if t < 0.06:
        return ("i", "a"), t / 0.06
    if t < 0.2:
        return "a"
    return ("a", "i"), min(1.0, (t - 0.2) / 0.12)


def voice_set(base, seed):
    """The four lines of one speaker whose voice sits at `base` Hz."""
    return {
        # A short battle cry: "ha!"
        "attack": voice(0.22, glide(base * 1.25, base * 1.05, 0.22), lambda t: "a", seed, breath=0.9,
                        attack=0.015, release=0.12),
        # Hurt: "ah" falling sharply.
        "hurt": voice(0.28, glide(base * 1.5, base * 0.9, 0.28), lambda t: (("e", "a"), min(1.0, t / 0.08)),
                      seed + 1, breath=0.4, attack=0.005, release=0.2),
        # Cheer: "ya-i", rising.
        "win": voice(0.36, glide(base, base * 1.4, 0.3), ya_i, seed + 2, attack=0.03, release=0.14),
        # Falling down: a long sinking "oh".
        "down": voice(0.5, glide(base * 1.1, base * 0.6, 0.5), lambda t: (("o", "u"), min(1.0, t / 0.5)),
                      seed + 3, breath=0.2, attack=0.03, release=0.35),
    }


def spoken_line(base, vowels, seed):
    """A murmured scenario line: one syllable a vowel, the pitch drifting down over
    the phrase and rising a little on each syllable."""
    out = []
    for k, v in enumerate(vowels):
        start = base * (1.15 - 0.2 * k / max(1, len(vowels) - 1))
        out += voice(0.16, glide(start, start * 1.08, 0.16), lambda t, v=v: v, seed + k, breath=0.1,
                     attack=0.02, release=0.08)
        out += samples(0.03)
    return out


# The opening scene's voiced lines, named by speaker class: "La" (Aya, LADIES) and
# "Mi" (Ruri, SELVIE).
SCENE_LINES = {
    "La_0001": ("aya", "oaueaoai"),
    "La_0002": ("aya", "uioaeo"),
    "Mi_0001": ("ruri", "aiueoa"),
}


# ---- the sound effects -----------------------------------------------------------------------


def effects():
    return {
        # Accept: a quick rising pair of notes.
        "se001": mix((0, tone(0.05, 1320, "square", release=0.04), 0.5),
                     (0.045, tone(0.07, 1760, "square", release=0.06), 0.5)),
        # Cancel: the same pair falling.
        "se002": mix((0, tone(0.05, 1320, "square", release=0.04), 0.5),
                     (0.045, tone(0.07, 880, "square", release=0.06), 0.5)),
        # Refused: two low buzzes.
        "se003": mix((0, tone(0.07, 196, "square", attack=0.002, release=0.02), 0.6),
                     (0.1, tone(0.07, 185, "square", attack=0.002, release=0.02), 0.6)),
        # Pointing at a choice (the title's buttons): one soft tick.
        "se004": tone(0.03, 2093, "sine", attack=0.002, release=0.025),
        # Screenshot: a shutter's two clicks.
        "se005": mix((0, biquad_bandpass(noise_burst(0.02, 5), 3000, 1.5), 1.0),
                     (0.07, biquad_bandpass(noise_burst(0.03, 6), 2200, 1.5), 0.8)),
        # Level up: a bright rising arpeggio.
        "se076": mix(*[(0.07 * i, tone(0.09 if i < 3 else 0.3, f, "triangle", release=0.08 if i < 3 else 0.28), 0.5)
                       for i, f in enumerate((1047, 1319, 1568, 2093))]),
        # Picking up (or putting down) an item: a short rising blip and a ping.
        "sb050": mix((0, tone(0.08, glide(600, 1400, 0.08), "sine", release=0.06), 0.7),
                     (0.07, tone(0.1, 1865, "sine", release=0.09), 0.4)),
        # A weapon's swing: a whoosh of noise sweeping up.
        "sb001": normalised(biquad_bandpass(noise_burst(0.18, 11, attack=0.08, release=0.1),
                                            lambda i: 500 + 1800 * i / (0.18 * RATE), 2.0), 0.6),
        # A blow that lands: a short thud.
        "sb003": mix((0, lowpass(noise_burst(0.08, 13, release=0.07), 1800), 1.2),
                     (0, tone(0.12, glide(160, 70, 0.12), "sine", attack=0.001), 0.8)),
        # A heavy blow of the party: a crack over a deep thump.
        "sb022": mix((0, biquad_bandpass(noise_burst(0.06, 17), 2500, 1.0), 1.4),
                     (0, lowpass(noise_burst(0.16, 19, release=0.15), 1500), 1.0),
                     (0, tone(0.22, glide(120, 50, 0.22), "sine", attack=0.001), 1.0)),
        # A heavy blow of an enemy: darker and lower.
        "ef073": mix((0, lowpass(noise_burst(0.18, 23, release=0.17), 900), 1.3),
                     (0, tone(0.25, glide(95, 40, 0.25), "sine", attack=0.001), 1.0)),
        # Enemies sighted: two sharp pings.
        "sc701": mix((0, tone(0.06, 1760, "sine", release=0.05), 0.6),
                     (0.08, tone(0.12, 2349, "sine", release=0.11), 0.6)),
        # TP running low (beside the speaker's line): a falling warning pair.
        "sc025": mix((0, tone(0.1, 988, "triangle", release=0.08), 0.5),
                     (0.11, tone(0.16, 740, "triangle", release=0.15), 0.5)),
        # MP raised at the start of a floor: a soft rising shimmer.
        "sc299": mix(*[(0.05 * i, tone(0.25, f, "sine", attack=0.01, release=0.23), 0.35)
                       for i, f in enumerate((784, 1175, 1568))]),
        # A trap springs: a snap and a hiss.
        "sb030": mix((0, biquad_bandpass(noise_burst(0.015, 29), 1800, 2.0), 1.5),
                     (0.02, biquad_bandpass(noise_burst(0.45, 31, attack=0.05, release=0.35), 3200, 0.8), 0.5)),
        # A sword's cut: a thin, fast swish.
        "ef909": normalised(biquad_bandpass(noise_burst(0.12, 37, attack=0.02, release=0.09),
                                            lambda i: 2500 + 3500 * i / (0.12 * RATE), 3.0), 0.6),
        # The cut landing: a bright crack, then a ringing body.
        "ef060": mix((0, biquad_bandpass(noise_burst(0.04, 41), 3500, 1.2), 1.3),
                     (0, tone(0.1, glide(220, 110, 0.1), "sine", attack=0.001), 0.6)),
        "ef061": mix((0, tone(0.25, 1480, "triangle", attack=0.002, release=0.24), 0.35),
                     (0, tone(0.25, 2220, "sine", attack=0.002, release=0.24), 0.2)),
        # Healing: a soft rising chime while the crosses climb ...
        "ef071": mix(*[(0.09 * i, tone(0.3, f, "sine", attack=0.02, release=0.27), 0.35)
                       for i, f in enumerate((659, 880, 1109, 1319))]),
        # ... and their burst at the top, plain or with the sparkle.
        "ef108": mix((0, tone(0.35, 1760, "sine", attack=0.005, release=0.33), 0.4),
                     (0, biquad_bandpass(noise_burst(0.2, 43, release=0.18), 5000, 1.0), 0.3)),
        "ef112": mix((0, tone(0.45, 1760, "sine", attack=0.005, release=0.43), 0.4),
                     (0.06, tone(0.4, 2637, "sine", attack=0.005, release=0.38), 0.3)),
        # A bad status lifted: a quick shimmer climbing with the fountain of crosses.
        "ef109": mix(*[(0.04 * i, tone(0.22, f, "sine", attack=0.004, release=0.2), 0.3)
                       for i, f in enumerate((1319, 1568, 1976, 2637))],
                     (0, biquad_bandpass(noise_burst(0.3, 61, release=0.28), 6000, 1.2), 0.2)),
        # Fire catching: a low roar and a crackle.
        "ef063": normalised(lowpass(noise_burst(0.5, 47, attack=0.04, release=0.4), 700), 0.7),
        "ef064": normalised(biquad_bandpass(noise_burst(0.35, 53, attack=0.005, release=0.3), 2400, 0.7), 0.5),
        # A thrust driving through: a fast rising zip over a thin crack.
        "ef704": mix((0, biquad_bandpass(noise_burst(0.14, 67, attack=0.01, release=0.1),
                                         lambda i: 1200 + 4000 * i / (0.14 * RATE), 2.5), 0.8),
                     (0.1, biquad_bandpass(noise_burst(0.03, 71), 3000, 1.5), 0.9)),
        # A character cutting in over the screen: a bright rising sweep with a chime on top.
        "ef720": mix((0, biquad_bandpass(noise_burst(0.3, 109, attack=0.02, release=0.2),
                                         lambda i: 800 + 3200 * i / (0.3 * RATE), 2.0), 0.6),
                     (0.18, tone(0.35, 1760, "sine", attack=0.003, release=0.3), 0.35)),
        # A heavy impact: a deep boom with a rumble after it.
        "ef933": mix((0, tone(0.35, glide(80, 35, 0.35), "sine", attack=0.001), 1.1),
                     (0, lowpass(noise_burst(0.4, 73, release=0.38), 500), 0.9)),
        # The rings of a thrust spreading: a short glassy shimmer.
        "ef806": mix(*[(0.03 * i, tone(0.2, f, "sine", attack=0.003, release=0.18), 0.3)
                       for i, f in enumerate((1568, 2093, 2637))]),
        # Poison seeping out: a wet bubbling hiss ...
        "ef072": mix(*[(0.07 * i, tone(0.1, glide(300 + 90 * i, 600 + 90 * i, 0.1), "sine", attack=0.01,
                                       release=0.08), 0.35) for i in range(5)],
                     (0, biquad_bandpass(noise_burst(0.45, 79, attack=0.05, release=0.35), 1800, 0.9), 0.4)),
        # ... and a bad status taking hold: a sour falling pair.
        "ef098": mix((0, tone(0.2, 622, "triangle", attack=0.005, release=0.18), 0.4),
                     (0.12, tone(0.3, 440, "triangle", attack=0.005, release=0.28), 0.4)),
        # Wind whirling up: a swelling whoosh.
        "ef810": normalised(biquad_bandpass(noise_burst(0.5, 83, attack=0.2, release=0.28),
                                            lambda i: 600 + 1400 * i / (0.5 * RATE), 1.5), 0.6),
        # An explosion: a blast, its roar and the debris falling after it.
        "ef929b": mix((0, lowpass(noise_burst(0.7, 89, attack=0.002, release=0.68), 600), 1.4),
                      (0, tone(0.5, glide(70, 28, 0.5), "sine", attack=0.001), 1.2)),
        "ef078b": normalised(biquad_bandpass(noise_burst(0.4, 97, attack=0.01, release=0.38), 1200, 0.8), 0.6),
        "ef079": mix(*[(0.08 * i, biquad_bandpass(noise_burst(0.05, 101 + i), 2500, 1.5), 0.4) for i in range(6)]),
        # A fire storm rising: a long roar climbing, and its gust.
        "ef077": normalised(biquad_bandpass(noise_burst(0.9, 103, attack=0.15, release=0.6),
                                            lambda i: 300 + 900 * i / (0.9 * RATE), 1.0), 0.7),
        "ef803": mix((0, lowpass(noise_burst(0.6, 107, attack=0.1, release=0.45), 400), 1.0),
                     (0, tone(0.6, glide(55, 45, 0.6), "sine", attack=0.05), 0.6)),
        # Life drawn away: a hollow whistle falling (one a trail) and its soft close.
        "ef048": tone(0.3, glide(1400, 700, 0.3), "sine", attack=0.02, release=0.2),
        "ef104": mix((0, tone(0.4, glide(520, 260, 0.4), "triangle", attack=0.01, release=0.35), 0.5),
                     (0.1, tone(0.4, 196, "sine", attack=0.05, release=0.3), 0.4)),
        # Power welling up: a bright sweep rising.
        "ef802": mix((0, tone(0.45, glide(330, 990, 0.45), "triangle", attack=0.03, release=0.2), 0.5),
                     (0, biquad_bandpass(noise_burst(0.45, 109, attack=0.2, release=0.2), 2400, 1.0), 0.3)),
        # A knife cut: a thin, quick hiss.
        "ef908": normalised(biquad_bandpass(noise_burst(0.1, 113, attack=0.01, release=0.08), 4200, 2.5), 0.5),
        # A card or spear let fly: a quick rising whoosh ...
        "ef075b": normalised(biquad_bandpass(noise_burst(0.3, 127, attack=0.05, release=0.2),
                                             lambda i: 900 + 1800 * i / (0.3 * RATE), 1.2), 0.6),
        # ... the spear's ringing shaft ...
        "ef109b": mix((0, tone(0.5, 1320, "sine", attack=0.005, release=0.45), 0.35),
                      (0, tone(0.5, 1980, "sine", attack=0.005, release=0.3), 0.2)),
        # ... and the launch rings flaring as it is hurled.
        "ef044": mix((0, tone(0.35, glide(880, 1760, 0.35), "triangle", attack=0.01, release=0.25), 0.4),
                     (0, biquad_bandpass(noise_burst(0.2, 131, attack=0.01, release=0.15), 3000, 1.2), 0.3)),
        # A bow's string let go.
        "ef037": mix((0, tone(0.18, glide(330, 300, 0.18), "triangle", attack=0.002, release=0.17), 0.5),
                     (0, biquad_bandpass(noise_burst(0.03, 59), 1500, 1.5), 0.6)),
        # Darkness gathering: a low hum swelling under a falling whistle.
        "ef075": mix((0, tone(0.9, glide(90, 60, 0.9), "triangle", attack=0.5, release=0.3), 0.8),
                     (0.2, tone(0.6, glide(1200, 400, 0.6), "sine", attack=0.1, release=0.4), 0.25)),
        # A thunderclap: a sharp crack and its rumble.
        "ef153": mix((0, biquad_bandpass(noise_burst(0.05, 127), 3200, 1.0), 1.4),
                     (0.02, lowpass(noise_burst(0.6, 131, attack=0.01, release=0.55), 500), 1.1)),
        # Thunder rolling away, and its long low echo.
        "ef931": normalised(lowpass(noise_burst(0.9, 137, attack=0.05, release=0.8), 300), 0.8),
        "ef930b": mix(*[(0.15 * i, lowpass(noise_burst(0.4, 139 + i, attack=0.03, release=0.35), 250), 0.6)
                        for i in range(4)]),
        # Ice rising out of the floor: a slow grinding rumble ...
        "ef077b": mix((0, lowpass(noise_burst(1.2, 149, attack=0.3, release=0.6), 350), 0.9),
                      (0, tone(1.2, glide(60, 90, 1.2), "triangle", attack=0.3, release=0.5), 0.5)),
        # ... and shattering: glassy cracks scattering over a crash.
        "ef376": mix((0, biquad_bandpass(noise_burst(0.4, 151, attack=0.002, release=0.38), 3500, 0.9), 0.9),
                     *[(0.04 * i, tone(0.15, f, "sine", attack=0.002, release=0.14), 0.25)
                       for i, f in enumerate((2349, 3136, 2637, 3520, 2093))]),
        # A blade of wind thrown: a rushing whoosh that rises and flies off.
        "ef907": mix((0, biquad_bandpass(noise_burst(0.45, 151, attack=0.08, release=0.3), 1400, 0.8), 1.0),
                     (0.05, biquad_bandpass(noise_burst(0.3, 157, attack=0.05, release=0.2), 2800, 1.5), 0.5)),
        # A sharp blow landing: a crack and a short thud.
        "sb020": mix((0, biquad_bandpass(noise_burst(0.04, 163), 2500, 1.2), 1.0),
                     (0, tone(0.15, glide(160, 80, 0.15), "sine", attack=0.002, release=0.12), 0.8)),
        # Fire roaring up as it catches.
        "ef703": mix((0, lowpass(noise_burst(0.7, 167, attack=0.06, release=0.5), 900), 1.0),
                     (0, biquad_bandpass(noise_burst(0.5, 173, attack=0.02, release=0.4), 2200, 1.0), 0.3)),
    }


# Aya speaks higher than Ruri.
SPEAKERS = {"aya": 330, "ruri": 262}


def write_wav(relative, signal, peak):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    signal = normalised(signal, peak)
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in signal)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data)


def main():
    for name, signal in effects().items():
        write_wav("sound/%s.wav" % name, signal, 0.7)
    for index, (speaker, base) in enumerate(SPEAKERS.items()):
        for line, signal in voice_set(base, 100 * (index + 1)).items():
            write_wav("voice/%s_%s.wav" % (speaker, line), signal, 0.8)
    for index, (name, (speaker, vowels)) in enumerate(SCENE_LINES.items()):
        write_wav("voice/%s.wav" % name, spoken_line(SPEAKERS[speaker], vowels, 500 + 10 * index), 0.7)


if __name__ == "__main__":
    main()
