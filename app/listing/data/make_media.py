#!/usr/bin/env python3
"""Draws the media files shipped with the themes (backgrounds, border, title and inline
images, sounds) and the tests' sample item picture. All of them are our own, made from
code; run it again to remake them:

    python3 app/listing/data/make_media.py app/listing/data app/listing/tests/fixtures/vase.png
"""
import math
import os
import random
import struct
import sys
import wave
import zlib


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def smooth(edge0, edge1, v):
    t = max(0.0, min(1.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def coverage(inside, x, y, n=4):
    """Share of an n x n grid of samples inside the shape (anti-aliasing)."""
    hits = 0
    for i in range(n):
        for j in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def star_inside(cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        if r > r_out:
            return False
        a = (math.atan2(dy, dx) - turn) % (2 * math.pi / points)
        half = math.pi / points
        # Radius of the star's edge at this angle (straight edges between tips and notches).
        t = abs(a - half) / half
        tip = (r_out, 0.0)
        notch = (r_in * math.cos(half), r_in * math.sin(half))
        # Intersect the ray at angle (half - |a-half|) with the edge tip->notch.
        ang = half * (1 - t)
        ex, ey = notch[0] - tip[0], notch[1] - tip[1]
        denom = math.cos(ang) * ey - math.sin(ang) * ex
        if abs(denom) < 1e-9:
            return r <= r_out
        s = (tip[0] * ey - tip[1] * ex) / denom
        return r <= s
    return inside


def backgrounds(folder):
    rnd = random.Random(7)
    noise = [[rnd.random() for _ in range(96)] for _ in range(96)]
    png(os.path.join(folder, "paper.png"), 96, 96,
        lambda x, y: mix((250, 244, 228), (238, 228, 204), noise[y][x] * 0.5) + (255,))

    png(os.path.join(folder, "sky.png"), 8, 640, lambda x, y: mix((120, 176, 226), (236, 245, 252), smooth(0, 560, y)) + (255,))

    rnd = random.Random(11)
    stars = [(rnd.uniform(0, 128), rnd.uniform(0, 128), rnd.uniform(0.4, 1.3)) for _ in range(26)]

    # A pale moonlit sky with small navy stars: the page around the dark table stays light
    # enough for the black text and blue links of the fixed trailer below it.
    def night(x, y):
        base = mix((200, 208, 232), (218, 224, 242), (math.sin(x * math.pi / 32) + math.sin(y * math.pi / 21.33)) * 0.25 + 0.5)
        glow = 0.0
        for sx, sy, r in stars:
            dx = min(abs(x + 0.5 - sx), 128 - abs(x + 0.5 - sx))
            dy = min(abs(y + 0.5 - sy), 128 - abs(y + 0.5 - sy))
            glow = max(glow, 1 - smooth(0, r + 0.8, math.hypot(dx, dy)))
        return mix(base, (48, 60, 120), glow) + (255,)
    png(os.path.join(folder, "stars.png"), 128, 128, night)

    rnd = random.Random(5)
    phase = [rnd.uniform(0, 6.28) for _ in range(4)]

    def wood(x, y):
        grain = math.sin(y * 0.42 + 2.2 * math.sin(x / 128 * 2 * math.pi + phase[0]) + phase[1])
        grain += 0.5 * math.sin(y * 1.3 + math.sin(x / 128 * 4 * math.pi + phase[2]) * 1.5)
        t = grain * 0.25 + 0.5
        # Light maple, so the trailer's black text and blue links read on it.
        return mix((216, 184, 142), (238, 212, 176), t) + (255,)
    png(os.path.join(folder, "wood.png"), 128, 128, wood)

    png(os.path.join(folder, "linen.png"), 8, 8,
        lambda x, y: ((232, 230, 222) if (x + y) % 4 == 0 or (x - y) % 4 == 0 else (244, 242, 236)) + (255,))

    png(os.path.join(folder, "meadow.png"), 64, 64,
        lambda x, y: mix((232, 244, 222), (214, 234, 200), smooth(-1, 1, math.sin((x + y) / 64 * 4 * math.pi))) + (255,))


def rule(folder, name, width, height, color, wave_amp=0.0, diamond=True):
    mid = height / 2

    def pixel(x, y):
        fade = smooth(0, width * 0.18, x) * smooth(0, width * 0.18, width - x)
        cy = mid + wave_amp * math.sin(x / width * 10 * math.pi)
        line = coverage(lambda px, py: abs(py - cy) <= 1.1, x, y)
        a = line * fade
        if diamond:
            d = coverage(lambda px, py: abs(px - width / 2) + abs(py - mid) * 1.6 <= height * 0.55, x, y)
            a = max(a, d)
        return color + (255 * a,)
    png(os.path.join(folder, name), width, height, pixel)


def images(folder):
    rule(folder, "rule-gold.png", 480, 14, (191, 144, 40))
    rule(folder, "rule-vine.png", 480, 16, (70, 130, 60), wave_amp=3.0, diamond=False)
    rule(folder, "rule-silver.png", 480, 14, (150, 160, 178))

    inside = star_inside(20, 21, 19, 8)

    def star(x, y):
        c = coverage(inside, x, y)
        shade = mix((255, 214, 64), (214, 150, 20), y / 40)
        return shade + (255 * c,)
    png(os.path.join(folder, "star-gold.png"), 40, 40, star)

    def sun(x, y):
        dx, dy = x + 0.5 - 24, y + 0.5 - 24
        r, a = math.hypot(dx, dy), math.atan2(dy, dx)
        disc = coverage(lambda px, py: math.hypot(px - 24, py - 24) <= 11, x, y)
        rays = 1 - smooth(18, 23, r) if 13 < r < 23 and math.cos(a * 12) > 0.35 else 0
        c = mix((255, 178, 40), (255, 220, 90), 1 - r / 24)
        return c + (255 * max(disc, rays),)
    png(os.path.join(folder, "sun.png"), 48, 48, sun)

    def leaf(x, y):
        def inside(px, py):
            u, v = (px - 6) / 32, (py - 20) / 12
            return 0 <= u <= 1 and abs(v) <= math.sin(u * math.pi) * 0.95
        c = coverage(inside, x, y)
        vein = abs(y + 0.5 - 20) < 0.7 and 7 < x < 36
        col = (196, 230, 170) if vein else mix((70, 150, 60), (40, 110, 40), x / 40)
        return col + (255 * c,)
    png(os.path.join(folder, "leaf.png"), 40, 40, leaf)

    def moon(x, y):
        c = coverage(lambda px, py: math.hypot(px - 20, py - 20) <= 16 and math.hypot(px - 27, py - 15) > 13, x, y)
        return (250, 236, 170) + (255 * c,)
    png(os.path.join(folder, "moon.png"), 40, 40, moon)

    def seal(x, y):
        dx, dy = x + 0.5 - 36, y + 0.5 - 36
        r, a = math.hypot(dx, dy), math.atan2(dy, dx)
        edge = 31 + 3 * math.cos(a * 16)
        body = coverage(lambda px, py: math.hypot(px - 36, py - 36) <= 31 + 3 * math.cos(math.atan2(py - 36, px - 36) * 16), x, y)
        ring = 1.0 if 22 <= r <= 24 else 0.0
        inner = star_inside(36, 37, 14, 6)
        s = coverage(inner, x, y)
        col = mix((178, 34, 52), (140, 20, 40), r / edge)
        col = mix(col, (250, 224, 120), max(ring, s))
        return col + (255 * body,)
    png(os.path.join(folder, "seal.png"), 72, 72, seal)


def sound(path, notes, seconds, rate=22050):
    frames = bytearray()
    total = int(seconds * rate)
    for i in range(total):
        t = i / rate
        v = 0.0
        for start, freq in notes:
            if t >= start:
                d = t - start
                env = math.exp(-d * 3.2) * min(1.0, d * 200)
                v += env * (math.sin(2 * math.pi * freq * d) + 0.3 * math.sin(4 * math.pi * freq * d))
        v *= 0.22 * min(1.0, (total - i) / (0.05 * rate))
        frames.extend(struct.pack("<h", int(max(-1, min(1, v)) * 32000)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def sounds(folder):
    sound(os.path.join(folder, "chime.wav"), [(0.0, 659.25), (0.18, 783.99), (0.36, 1046.5)], 1.4)
    sound(os.path.join(folder, "bells.wav"), [(0.0, 523.25), (0.25, 659.25), (0.5, 783.99), (0.75, 1046.5)], 1.8)


def sample_item(path):
    """A product picture for the tests' sample listing: a blue vase on a soft backdrop."""
    w, h = 220, 260

    def profile(v):  # half width of the vase at height v (0 top .. 1 bottom)
        return 34 + 46 * math.sin(math.pi * min(1.0, max(0.0, (v - 0.08) / 0.92))) ** 1.4 - 16 * math.exp(-((v - 0.12) / 0.07) ** 2)

    def pixel(x, y):
        bg = mix((238, 234, 226), (214, 208, 198), y / h)
        shadow = math.exp(-(((x - 110) / 70) ** 2 + ((y - 236) / 9) ** 2))
        bg = mix(bg, (170, 164, 156), 0.6 * shadow)

        def inside(px, py):
            v = (py - 30) / 200
            return 0 <= v <= 1 and abs(px - 110) <= profile(v)
        c = coverage(inside, x, y, 3)
        if c == 0:
            return bg + (255,)
        v = (y - 30) / 200
        u = (x - 110) / max(1.0, profile(max(0.0, min(1.0, v))))
        light = 0.55 + 0.45 * math.cos((u + 0.35) * 1.4)
        body = mix((20, 50, 110), (90, 150, 220), max(0.0, min(1.0, light)))
        if abs(math.sin(v * 18)) < 0.12 and 0.3 < v < 0.8:
            body = mix(body, (240, 236, 220), 0.8)
        return mix(bg, body, c) + (255,)
    png(path, w, h, pixel)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for sub, make in (("Backgr", backgrounds), ("Images", images), ("Sounds", sounds)):
        folder = os.path.join(root, sub)
        os.makedirs(folder, exist_ok=True)
        make(folder)
    if len(sys.argv) > 2:
        sample_item(sys.argv[2])


if __name__ == "__main__":
    main()
