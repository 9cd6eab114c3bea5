#!/usr/bin/env python3
"""Writes new-mail.wav, the new-mail chime: three soft bell tones rising through a
major chord (G5, C6, E6), each left ringing under the next, slightly spread from left
to right, fading to silence over the last 60 ms.

The format is fixed by the resource that plays it: RIFF WAVE, PCM, 2 channels,
22,050 frames per second, 16 bits, 29,823 frames (119,292 bytes of samples).
Deterministic: the same file on every run. Standard library only.
"""

import math
import os
import struct
import wave

RATE = 22050
FRAMES = 29823
PEAK = 0.70  # of full scale, so that the mix never clips
ATTACK_S = 0.004  # long enough to avoid a click, short enough to sound struck
FADE_S = 0.060

# (onset in seconds, fundamental in Hz, pan from -1 left to +1 right)
NOTES = [
    (0.00, 783.99, -0.45),
    (0.16, 1046.50, 0.0),
    (0.32, 1318.51, 0.45),
]

# A soft bell: near-harmonic partials, the higher ones quieter and shorter-lived.
# (frequency ratio, amplitude, decay time constant in seconds)
PARTIALS = [
    (1.000, 1.00, 0.48),
    (2.000, 0.28, 0.22),
    (3.010, 0.10, 0.14),
    (4.160, 0.05, 0.09),
]


def tone(freq, t):
    if t < 0.0:
        return 0.0
    value = 0.0
    for ratio, amp, tau in PARTIALS:
        value += amp * math.exp(-t / tau) * math.sin(2.0 * math.pi * freq * ratio * t)
    if t < ATTACK_S:
        value *= 0.5 - 0.5 * math.cos(math.pi * t / ATTACK_S)
    return value


def render():
    left = [0.0] * FRAMES
    right = [0.0] * FRAMES
    for onset, freq, pan in NOTES:
        # Constant-power pan.
        angle = (pan + 1.0) * math.pi / 4.0
        gain_l, gain_r = math.cos(angle), math.sin(angle)
        for i in range(int(onset * RATE), FRAMES):
            v = tone(freq, i / RATE - onset)
            left[i] += gain_l * v
            right[i] += gain_r * v
    fade = int(FADE_S * RATE)
    for k in range(fade):
        # Raised cosine from 1 down to exactly 0 at the last frame.
        g = 0.5 + 0.5 * math.cos(math.pi * (k + 1) / fade)
        i = FRAMES - fade + k
        left[i] *= g
        right[i] *= g
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = PEAK * 32767.0 / peak
    data = bytearray()
    for l, r in zip(left, right):
        data += struct.pack("<hh", round(l * scale), round(r * scale))
    return bytes(data)


def main():
    data = render()
    assert len(data) == FRAMES * 4
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "new-mail.wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data)


if __name__ == "__main__":
    main()
