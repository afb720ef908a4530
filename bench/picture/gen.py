#!/usr/bin/env python3
"""Generates the picture benchmark's drawing: an A4 page at 300 dots an inch
with 10,000 vectors and 2,000 texts, as an intermediate picture file for W5
and as PostScript of the same lines (the texts expanded into the strokes of
W5's stroke font) for the reference renderer.

Usage: gen.py INT|PS FACTOR PAGES [VECTORS TEXTS] > FILE
FACTOR scales picture units (300ths of an inch) to printer dots: 1.0 for 300
dots an inch, 0.6 for 180."""
import random
import re
import sys
from pathlib import Path

W, H = 2480, 3500   # the drawing's extent in picture units


def font():
    """The stroke words of W5's font, read from its source."""
    src = (Path(__file__).resolve().parents[2] / "picture" / "font.cpp").read_text()
    body = src[src.index("STROKES[] = {"):src.index("};", src.index("STROKES[] = {"))]
    words = [0x400 if w == "END" else int(w, 16)
             for w in re.findall(r"\b(END|0x[0-9A-Fa-f]+)\b", re.sub(r"//.*", "", body))]
    index, pos = [], 0
    for _ in range(128):
        index.append(pos)
        while words[pos] != 0x400:
            pos += 1
        pos += 1
    return words, index


def drawing(vectors, texts):
    rnd = random.Random(83)
    vs, ts = [], []
    while len(vs) < vectors:
        if rnd.random() < 0.4:   # a box of four vectors
            x, y = rnd.randrange(0, W - 300), rnd.randrange(0, H - 200)
            w, h = rnd.randrange(60, 300), rnd.randrange(40, 200)
            vs += [(x, y, x + w, y), (x + w, y, x + w, y + h), (x + w, y + h, x, y + h), (x, y + h, x, y)]
        else:                    # a connecting line
            x, y = rnd.randrange(0, W), rnd.randrange(0, H)
            vs.append((x, y, min(W - 1, max(0, x + rnd.randrange(-400, 400))),
                       min(H - 1, max(0, y + rnd.randrange(-400, 400)))))
    vs = vs[:vectors]
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "
    for _ in range(texts):
        h = rnd.randrange(20, 60)
        w = h * 3 // 4
        t = "".join(rnd.choice(letters) for _ in range(rnd.randrange(4, 13)))
        ts.append((rnd.randrange(0, W - w * len(t)), rnd.randrange(h // 4, H - h), w, h, t))
    return vs, ts


def stroke_segments(x, y, w, h, text, words, index):
    sx, sy = w * 1024 // 11, h * 1024 // 16
    for i, ch in enumerate(text):
        c = ord(ch)
        if c > 127:
            continue
        ox, oy = x + i * w, y
        pen = (ox, oy)
        k = 0
        while True:
            word = words[index[c] + k]
            if word & 0x400:
                break
            gx, gy = (word & 0x1E0) >> 5, word & 0x1F
            pt = (ox + ((gx * sx) >> 10), oy + (((gy - 4) * sy) >> 10))
            if word & 0x200:
                yield pen + pt
            pen = pt
            k += 1


def main():
    kind, factor, pages = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    vectors = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    texts = int(sys.argv[5]) if len(sys.argv) > 5 else 2000
    vs, ts = drawing(vectors, texts)
    out = sys.stdout
    if kind == "INT":
        out.write(f"T,{factor},{factor},0,{pages},BENCH,Benchmark,Benchmark drawing\r\n")
        for p in range(1, pages + 1):
            out.write(f"P,1,{p},{p}\r\n")
            for v in vs:
                out.write("V,%d,%d,%d,%d\r\n" % v)
            for x, y, w, h, t in ts:
                out.write(f"C,{x},{y},{w},{h},{len(t)},{t}\r\n")
        return
    words, index = font()
    segs = list(vs)
    for t in ts:
        segs += stroke_segments(*t, words, index)
    dpi = 300 * factor
    out.write("%!PS-Adobe-3.0\n")
    out.write(f"<< /PageSize [{W * factor * 72 / dpi:.2f} {H * factor * 72 / dpi:.2f}] >> setpagedevice\n")
    out.write("/L { moveto lineto stroke } bind def\n")
    for _ in range(pages):
        out.write(f"gsave 72 300 div dup scale 0 setlinewidth\n")
        for x1, y1, x2, y2 in segs:
            out.write(f"{x2} {y2} {x1} {y1} L\n")
        out.write("grestore showpage\n")


main()
