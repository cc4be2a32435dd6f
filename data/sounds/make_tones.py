#!/usr/bin/env python3
"""Writes the reading cues: short 16-bit mono tones at 22,050 Hz."""
import math
import struct
import wave

RATE = 22050


def tone(name, parts):
    frames = bytearray()
    for freq, seconds in parts:
        n = int(RATE * seconds)
        for i in range(n):
            # A short fade at both ends keeps the tone from clicking.
            fade = min(1.0, i / 200, (n - i) / 200)
            value = int(12000 * fade * math.sin(2 * math.pi * freq * i / RATE)) if freq else 0
            frames += struct.pack('<h', value)
    with wave.open(name, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


tone('blip.wav', [(1760, 0.08)])
tone('deek.wav', [(330, 0.12), (0, 0.04), (262, 0.18)])
tone('boing.wav', [(196, 0.06), (247, 0.06), (196, 0.12)])
tone('siren.wav', [(880, 0.2), (660, 0.2), (880, 0.2), (660, 0.2)])
