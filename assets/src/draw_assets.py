#!/usr/bin/python3
"""Draws every picture of the log book's windows into assets/.

Run from the repository root: /usr/bin/python3 assets/src/draw_assets.py
The output depends only on this file, Pillow and the Noto CJK fonts: every
texture comes from a seeded generator, so two runs give the same bytes.
"""
import io
import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageMath, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)
K = 4  # everything is drawn at 4x and averaged down, which gives the anti-aliasing

NOTO = '/usr/share/fonts/opentype/noto/'
FACES = {
    'sans': (NOTO + 'NotoSansCJK-Regular.ttc', 2),   # index 2: the SC face, simplified glyph forms
    'sansb': (NOTO + 'NotoSansCJK-Bold.ttc', 2),
    'serifb': (NOTO + 'NotoSerifCJK-Bold.ttc', 2),
}
_font_cache = {}


def font(face, px):
    key = (face, int(round(px)))
    if key not in _font_cache:
        path, index = FACES[face]
        _font_cache[key] = ImageFont.truetype(path, key[1], index=index)
    return _font_cache[key]


# ---------------------------------------------------------------- basic tools

def blank(size, colour=(0, 0, 0, 0)):
    return Image.new('RGBA', size, colour)


def down(img, size):
    # premultiplied, so transparent neighbours don't leak dark fringes
    return img.convert('RGBa').resize(size, Image.Resampling.BOX).convert('RGBA')


def noise(w, h, seed, cell=1.0, blur=0.0):
    """Grey noise around 128 with full contrast; cell > 1 makes a coarser grain."""
    rng = random.Random(seed)
    nw, nh = max(1, int(round(w / cell))), max(1, int(round(h / cell)))
    img = Image.frombytes('L', (nw, nh), rng.randbytes(nw * nh))
    if (nw, nh) != (w, h):
        img = img.resize((w, h), Image.Resampling.BICUBIC)
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return ImageOps.autocontrast(img, cutoff=0.5)


def streak_noise(w, h, seed, stretch, blur):
    rng = random.Random(seed)
    nw = max(1, w // stretch)
    img = Image.frombytes('L', (nw, h), rng.randbytes(nw * h))
    img = img.resize((w, h), Image.Resampling.BICUBIC).filter(ImageFilter.GaussianBlur(blur))
    return ImageOps.autocontrast(img, cutoff=0.5)


def shifted(mask, dx, dy):
    out = Image.new(mask.mode, mask.size, 0)
    out.paste(mask, (int(round(dx)), int(round(dy))))
    return out


def scale_alpha(mask, f):
    if f >= 1:
        return mask
    return mask.point(lambda v: int(v * f + 0.5))


def leather(w, h, seed, dark, mid, light, grain):
    """Pebbled leather: a soft height map lit from the top left plus a fine grain."""
    height = noise(w, h, seed, cell=grain, blur=grain * 0.45)
    d = max(1, int(round(grain * 0.5)))
    relief = ImageChops.subtract(height, ImageChops.offset(height, d, d), scale=1.0, offset=128)
    fine = noise(w, h, seed + 1, cell=max(1.0, grain / 4), blur=0.5)
    lum = ImageMath.eval('convert(128 + (r - 128) * 0.55 + (hh - 128) * 0.12 + (f - 128) * 0.08, "L")',
                         r=relief.convert('F'), hh=height.convert('F'), f=fine.convert('F'))
    return ImageOps.colorize(lum, black=dark, mid=mid, white=light).convert('RGBA')


def brighten(img, f=1.16, add=12):
    r, g, b, a = img.split()
    lut = [min(255, int(v * f + add)) for v in range(256)]
    return Image.merge('RGBA', (r.point(lut), g.point(lut), b.point(lut), a))


def darken(img, f=0.78):
    r, g, b, a = img.split()
    lut = [int(v * f) for v in range(256)]
    return Image.merge('RGBA', (r.point(lut), g.point(lut), b.point(lut), a))


def nudge(img, dx=1, dy=1):
    out = blank(img.size)
    out.paste(img, (dx, dy))
    return out


def with_glow(img, colour=(255, 255, 255), radius=1.6, strength=0.35):
    a = img.getchannel('A').filter(ImageFilter.GaussianBlur(radius))
    halo = Image.new('RGBA', img.size, colour + (0,))
    halo.putalpha(scale_alpha(a, strength))
    halo.alpha_composite(img)
    return halo


def save(img, name, **kw):
    img.save(os.path.join(OUT, name), **kw)


def save_states(stem, normal, hover, pressed):
    save(normal, stem + '_normal.png')
    save(hover, stem + '_hover.png')
    save(pressed, stem + '_pressed.png')


def standard_states(normal, shift=1):
    return normal, brighten(normal), nudge(darken(normal), shift, shift)


class Canvas:
    """A 4x drawing surface addressed in final pixels, with an optional placement
    (scale s and offset ox, oy) so one drawing can be reused smaller inside another."""

    def __init__(self, w, h, k=K):
        self.w, self.h, self.k = w, h, k
        self.img = blank((w * k, h * k))
        self.s, self.ox, self.oy = 1.0, 0.0, 0.0

    def place(self, s=1.0, ox=0.0, oy=0.0):
        self.s, self.ox, self.oy = s, ox, oy

    # coordinates
    def P(self, x, y):
        return ((self.ox + x * self.s) * self.k, (self.oy + y * self.s) * self.k)

    def B(self, box):
        x0, y0 = self.P(box[0], box[1])
        x1, y1 = self.P(box[2], box[3])
        return [x0, y0, x1, y1]

    def L(self, v):
        return v * self.s * self.k

    def mask(self):
        return Image.new('L', self.img.size, 0)

    # shapes, returned as masks
    def rr(self, box, r):
        m = self.mask()
        ImageDraw.Draw(m).rounded_rectangle(self.B(box), radius=self.L(r), fill=255)
        return m

    def ell(self, box):
        m = self.mask()
        ImageDraw.Draw(m).ellipse(self.B(box), fill=255)
        return m

    def circle(self, cx, cy, r):
        return self.ell((cx - r, cy - r, cx + r, cy + r))

    def poly(self, pts):
        m = self.mask()
        ImageDraw.Draw(m).polygon([self.P(x, y) for x, y in pts], fill=255)
        return m

    def line(self, pts, width, absolute=False, caps=True):
        m = self.mask()
        d = ImageDraw.Draw(m)
        w = width * self.k if absolute else self.L(width)
        pp = [self.P(x, y) for x, y in pts]
        d.line(pp, fill=255, width=max(1, int(round(w))), joint='curve')
        if caps:
            for x, y in (pp[0], pp[-1]):
                d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=255)
        return m

    def text(self, x, y, s, face, px, anchor='mm', spacing=0.0):
        m = self.mask()
        d = ImageDraw.Draw(m)
        f = font(face, self.L(px))
        if not spacing:
            d.text(self.P(x, y), s, font=f, fill=255, anchor=anchor)
            return m
        # letter-spaced run, centred on x
        widths = [f.getlength(ch) for ch in s]
        total = sum(widths) + self.L(spacing) * (len(s) - 1)
        cx, cy = self.P(x, y)
        pos = cx - total / 2
        for ch, wdt in zip(s, widths):
            d.text((pos + wdt / 2, cy), ch, font=f, fill=255, anchor='mm')
            pos += wdt + self.L(spacing)
        return m

    # painting
    def vgrad(self, top, bottom, y0, y1):
        """Full-canvas vertical gradient between rows y0 and y1 (placed coordinates)."""
        W, H = self.img.size
        _, Y0 = self.P(0, y0)
        _, Y1 = self.P(0, y1)
        col = Image.new('RGBA', (1, H))
        top = tuple(top) + (255,) * (4 - len(top))
        bottom = tuple(bottom) + (255,) * (4 - len(bottom))
        span = max(1.0, Y1 - Y0)
        for Y in range(H):
            t = min(1.0, max(0.0, (Y + 0.5 - Y0) / span))
            col.putpixel((0, Y), tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)))
        return col.resize((W, H), Image.Resampling.NEAREST)

    def hgrad(self, left, right, x0, x1):
        W, H = self.img.size
        X0, _ = self.P(x0, 0)
        X1, _ = self.P(x1, 0)
        row = Image.new('RGBA', (W, 1))
        left = tuple(left) + (255,) * (4 - len(left))
        right = tuple(right) + (255,) * (4 - len(right))
        span = max(1.0, X1 - X0)
        for X in range(W):
            t = min(1.0, max(0.0, (X + 0.5 - X0) / span))
            row.putpixel((X, 0), tuple(int(round(a + (b - a) * t)) for a, b in zip(left, right)))
        return row.resize((W, H), Image.Resampling.NEAREST)

    def paint(self, mask, fill, opacity=1.0):
        if isinstance(fill, Image.Image):
            src = fill.copy()
            alpha = ImageChops.multiply(src.getchannel('A'), mask)
        else:
            fill = tuple(fill)
            src = Image.new('RGBA', self.img.size, fill[:3] + (255,))
            alpha = scale_alpha(mask, fill[3] / 255.0) if len(fill) == 4 else mask
        src.putalpha(scale_alpha(alpha, opacity))
        self.img.alpha_composite(src)

    def shadow(self, mask, dx, dy, blur, opacity, colour=(0, 0, 0)):
        m = shifted(mask, self.L(dx), self.L(dy))
        if blur:
            m = m.filter(ImageFilter.GaussianBlur(self.L(blur)))
        self.paint(m, colour + (255,), opacity)

    def bevel(self, mask, width, light=(255, 255, 255, 60), dark=(0, 0, 0, 90)):
        w = self.L(width)
        self.paint(ImageChops.subtract(mask, shifted(mask, w, w)), light)
        self.paint(ImageChops.subtract(mask, shifted(mask, -w, -w)), dark)

    def done(self):
        return down(self.img, (self.w, self.h))


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def cut(a, b):
    return ImageChops.subtract(a, b)


def grow(mask, px):
    """Dilates a mask by about px (pixels of the mask itself)."""
    if px <= 0:
        return mask
    return mask.filter(ImageFilter.GaussianBlur(px / 2)).point(lambda v: 255 if v > 8 else v * 32)


def rrect_path(box, r, per_arc=10):
    x0, y0, x1, y1 = box
    pts = []
    corners = [((x1 - r, y0 + r), -90), ((x1 - r, y1 - r), 0), ((x0 + r, y1 - r), 90), ((x0 + r, y0 + r), 180)]
    for (cx, cy), a0 in corners:
        for i in range(per_arc + 1):
            a = math.radians(a0 + 90 * i / per_arc)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pts.append(pts[0])
    return pts


def dashes(pts, dash, gap, phase=0.0):
    """Cuts a polyline into dash polylines of length dash separated by gap."""
    cum = [0.0]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        cum.append(cum[-1] + math.hypot(xb - xa, yb - ya))
    total = cum[-1]

    def at(d):
        for i in range(1, len(cum)):
            if cum[i] >= d and cum[i] > cum[i - 1]:
                t = (d - cum[i - 1]) / (cum[i] - cum[i - 1])
                (xa, ya), (xb, yb) = pts[i - 1], pts[i]
                return (xa + (xb - xa) * t, ya + (yb - ya) * t)
        return pts[-1]

    out = []
    start = phase
    while start < total:
        end = min(total, start + dash)
        line = [at(start)] + [pts[i] for i in range(len(pts)) if start < cum[i] < end] + [at(end)]
        out.append(line)
        start += dash + gap
    return out


def stitch(c, pts, dash, gap, width, colour=(214, 196, 160), opacity=0.9):
    m = c.mask()
    for d in dashes(pts, dash, gap):
        m = ImageChops.lighter(m, c.line(d, width))
    c.shadow(m, 0.5, 0.7, 0.5, 0.55)
    c.paint(m, colour, opacity)


# Leather shared by the book board, the strap, the tab and the title patch.
BOARD = dict(dark=(22, 13, 9), mid=(70, 42, 29), light=(128, 84, 58))
STRAP = dict(dark=(30, 17, 11), mid=(92, 56, 37), light=(158, 108, 76))


# ---------------------------------------------------------------- desk

DESK_W, DESK_H = 950, 700


def make_desk():
    W, H = DESK_W, DESK_H
    # broad light falloff: the lamp is above the book
    sw, sh = 60, 44
    light = Image.new('F', (sw, sh))
    for y in range(sh):
        for x in range(sw):
            u, v = (x + 0.5) / sw, (y + 0.5) / sh
            d2 = ((u - 0.42) * 1.05) ** 2 + (v - 0.42) ** 2
            light.putpixel((x, y), 58.5 - 19.0 * d2)
    light = light.resize((W, H), Image.Resampling.BICUBIC)
    grain = noise(W, H, 101, blur=0.55).convert('F')
    streaks = streak_noise(W, H, 102, 14, 0.8).convert('F')
    mottle = noise(W, H, 103, cell=38, blur=8).convert('F')
    lum = ImageMath.eval('convert(l + (g - 128) * 0.028 + (s - 128) * 0.022 + (m - 128) * 0.03 + 0.5, "L")',
                         l=light, g=grain, s=streaks, m=mottle)
    desk = Image.merge('RGB', (lum, lum, lum.point(lambda v: v + 1))).convert('RGBA')

    # the right-hand part is drawn on its own 4x canvas and laid on top
    X0 = 620
    c = Canvas(W - X0, H)
    c.place(1.0, -X0, 0)

    # title strip behind the name label and the window buttons
    strip = c.rr((676, 4, 946, 32), 6)
    c.shadow(strip, 0, 1.5, 2.5, 0.55)
    c.paint(strip, c.vgrad((74, 77, 81), (18, 19, 21), 4, 32))
    c.paint(c.rr((677, 5, 945, 31), 5), c.vgrad((38, 40, 43), (27, 28, 30), 5, 31))

    # tool tray, sunk into the desk
    tray = c.rr((637, 82, 683, 334), 9)
    c.paint(c.rr((637, 82, 683, 335.2), 9), (92, 92, 92, 120))
    c.paint(tray, c.vgrad((22, 22, 23), (36, 36, 37), 82, 334))
    c.paint(c.rr((638.2, 83.4, 681.8, 333), 8), c.vgrad((31, 31, 32), (41, 41, 42), 84, 334))
    inner = c.rr((638.2, 83.4, 681.8, 333), 8)
    top_shade = cut(inner, shifted(inner, 0, c.L(5))).filter(ImageFilter.GaussianBlur(c.L(2.5)))
    c.paint(ImageChops.multiply(top_shade, inner), (0, 0, 0, 150))

    # the framed panel behind the status area, tree and recipient box
    outer = c.rr((686, 34, 884, 622), 9)
    c.shadow(outer, 0, 4, 7, 0.65)
    c.paint(outer, c.vgrad((96, 100, 105), (34, 36, 39), 34, 622))
    c.paint(c.rr((687, 35, 883, 621), 8), c.vgrad((66, 69, 73), (40, 42, 45), 35, 621))
    c.paint(c.rr((690, 38, 880, 618), 6), (12, 13, 14))
    plate = c.rr((691, 39, 879, 617), 5)
    brushed = streak_noise(*c.img.size, 104, 40, 1.2)
    plate_fill = ImageOps.colorize(brushed, black=(20, 22, 24), white=(32, 34, 37)).convert('RGBA')
    c.paint(plate, plate_fill)
    c.paint(plate, c.vgrad((255, 255, 255, 10), (0, 0, 0, 40), 39, 617))
    pshade = cut(plate, shifted(plate, c.L(3), c.L(4))).filter(ImageFilter.GaussianBlur(c.L(2)))
    c.paint(ImageChops.multiply(pshade, plate), (0, 0, 0, 120))

    def well(x0, y0, x1, y1):
        c.paint(c.rr((x0 - 1, y0 - 1, x1 + 1, y1 + 1), 2.5), (70, 74, 78, 200))
        c.paint(c.rr((x0 - 1, y0 - 1, x1, y1), 2.5), (6, 7, 8))
        c.paint(c.rr((x0, y0, x1, y1), 2), (14, 16, 18))

    well(694, 77, 878, 138)      # status log and clock
    well(694, 167, 874, 577)     # record tree
    well(731, 587, 853, 609)     # recipient box

    # vent slots in the empty head of the panel
    for i in range(4):
        y = 47 + i * 6
        c.paint(c.rr((822, y + 0.8, 869, y + 3.2), 1.2), (70, 74, 78, 150))
        c.paint(c.rr((822, y, 869, y + 2.4), 1.2), (5, 6, 7))

    # rivets on the plate's corners
    for x, y in ((697, 45), (873, 45), (697, 612), (873, 612)):
        head = c.circle(x, y, 2.3)
        c.shadow(head, 0.4, 0.7, 0.6, 0.8)
        c.paint(head, c.vgrad((190, 194, 200), (70, 74, 80), y - 2.3, y + 2.3))
        c.paint(c.circle(x - 0.6, y - 0.7, 0.8), (255, 255, 255, 160))

    desk.alpha_composite(c.done(), (X0, 0))
    return desk


# ---------------------------------------------------------------- book

BOOK_W, BOOK_H = 548, 688
BOOK_AT = (22, 8)   # where the book rests on the desk after sliding in
PAGE_BOX = (60, 12, 513, 666)
RINGS = 29


def ring_ys():
    return [30 + i * (650 - 30) / (RINGS - 1) for i in range(RINGS)]


def make_book(desk, grey):
    c = Canvas(BOOK_W, BOOK_H)
    board_box = (3, 1, 545, 684)
    board = c.rr(board_box, 12)
    c.shadow(board, 4, 6, 7, 0.7)
    c.shadow(board, 1, 2, 1.5, 0.5)
    c.paint(board, leather(*c.img.size, 201, grain=4 * K, **BOARD))
    c.bevel(board, 1.4, light=(255, 236, 210, 50), dark=(0, 0, 0, 110))
    stitch(c, rrect_path((9, 7, 539, 678), 8, 8), 7, 4, 1.3)

    # the binding strip under the rings
    spine = c.rr((3, 1, 47, 684), 12)
    c.paint(cut(spine, c.rr((47, 0, 60, 688), 0)), (0, 0, 0, 60))
    c.paint(c.rr((46.5, 2, 47.5, 683), 0), (0, 0, 0, 90))

    # page stack fanning out to the right and bottom
    if grey:
        top_col, deep_col, edge_col = (88, 88, 88), (64, 64, 64), (40, 40, 40)
        top_box = (44, 11, 513, 668)  # the cover frame on top is one pixel taller at each end
    else:
        top_col, deep_col, edge_col = (255, 255, 255), (226, 222, 212), (176, 170, 158)
        top_box = (44, 12, 513, 666)
    sheets = 7
    for i in range(sheets, 0, -1):
        dx, dy = i * 1.6, i * 1.35
        t = i / sheets
        col = tuple(int(round(a + (b - a) * t)) for a, b in zip(top_col, deep_col))
        box = (top_box[0], top_box[1] + dy * 0.3, top_box[2] + dx, top_box[3] + dy)
        c.paint(c.rr(box, 1.5), edge_col)
        c.paint(c.rr((box[0], box[1], box[2] - 0.7, box[3] - 0.7), 1.5), col)
    top = c.rr(top_box, 1)
    c.shadow(top, 0.8, 0.8, 1.2, 0.35)
    c.paint(top, top_col)
    # the paper curves down into the binding
    c.paint(ImageChops.multiply(top, c.rr((44, 0, 60, 688), 0)), c.hgrad((0, 0, 0, 70), (0, 0, 0, 0), 44, 60))

    ys = ring_ys()
    tilt = 1.6
    holes = c.mask()
    for y in ys:
        holes = union(holes, c.rr((51.2, y + tilt - 2.7, 57.6, y + tilt + 2.7), 2.3),
                      c.rr((11, y - tilt - 2.4, 17, y - tilt + 2.4), 2.2))
    c.paint(holes, (18, 11, 8))
    c.paint(cut(shifted(holes, 0, c.L(0.9)), holes), (255, 255, 255, 50))

    # the wire: the front half of each loop, from the board's hole to the page's hole
    wire = c.mask()
    hi = c.mask()
    for y in ys:
        pts, hpts = [], []
        for j in range(25):
            a = math.pi + math.pi * j / 24
            x = 34.2 + 20.0 * math.cos(a)
            yy = y + 6.5 * math.sin(a) + tilt * math.cos(a)
            pts.append((x, yy))
            hpts.append((x, yy - 0.9))
        wire = union(wire, c.line(pts, 3.6))
        hi = union(hi, c.line(hpts[4:21], 1.0))
    c.shadow(wire, 1.8, 3.2, 1.6, 0.6)
    c.paint(grow(wire, c.L(0.8)), (24, 24, 26))
    c.paint(wire, c.vgrad((170, 174, 180), (110, 114, 120), 0, 688))
    c.paint(ImageChops.multiply(hi, wire), (245, 247, 250, 230))
    # both ends dip into their holes
    c.paint(wire, c.hgrad((0, 0, 0, 170), (0, 0, 0, 0), 13, 19))
    c.paint(wire, c.hgrad((0, 0, 0, 0), (0, 0, 0, 170), 49, 55.5))

    book = down(c.img, (BOOK_W, BOOK_H))
    base = desk.crop((BOOK_AT[0], BOOK_AT[1], BOOK_AT[0] + BOOK_W, BOOK_AT[1] + BOOK_H))
    base.alpha_composite(book)
    # the page itself is drawn by the white page unit; the picture under it is plain
    return base


# ---------------------------------------------------------------- small pictures

def make_stamp():
    c = Canvas(67, 31)
    red = (204, 32, 36)
    ink = union(
        cut(c.rr((2.5, 2.5, 64.5, 28.5), 3.5), c.rr((4.6, 4.6, 62.4, 26.4), 2)),
        c.text(33.5, 15.4, '已电邮', 'serifb', 17, spacing=1.0))
    # worn rubber: flecks and a thinner patch where the stamp was pressed lightly
    flecks = noise(*c.img.size, 301, cell=5, blur=2).point(lambda v: 0 if v > 212 else 255)
    patch = noise(*c.img.size, 302, cell=60, blur=30).point(lambda v: int(150 + v * 0.41))
    ink = ImageChops.multiply(ImageChops.multiply(ink, flecks), patch)
    c.paint(ink, red + (235,))
    img = c.img.rotate(-3.0, resample=Image.Resampling.BICUBIC)
    return down(img, (67, 31))


def make_tab(word, state):
    c = Canvas(74, 39)
    shape = c.rr((4, -14, 70, 33), 9)
    c.shadow(shape, 0, 2, 2.2, 0.75)
    c.paint(shape, leather(*c.img.size, 401, grain=3 * K, **STRAP))
    c.bevel(shape, 1.0, light=(255, 230, 200, 50), dark=(0, 0, 0, 120))
    stitch(c, rrect_path((7.8, -14, 66.2, 29.4), 6, 6), 3.2, 2.2, 0.9, opacity=0.85)
    t = c.text(37, 14.5, word, 'serifb', 15)
    c.shadow(t, 0, 1, 0.4, 0.8)
    c.paint(t, (244, 232, 208))
    img = c.done()
    if state == 'hover':
        img = brighten(img, 1.2, 10)
    elif state == 'pressed':
        img = nudge(darken(img, 0.8), 0, 1)
    return img


def make_clasp(state):
    c = Canvas(113, 50)
    strap = c.rr((14, 10, 140, 40), 15)
    c.shadow(strap, 0.5, 3, 2.2, 0.7)
    c.paint(strap, leather(*c.img.size, 501, grain=3 * K, **STRAP))
    c.bevel(strap, 1.1, light=(255, 230, 200, 55), dark=(0, 0, 0, 120))
    stitch(c, rrect_path((18.5, 14.2, 136, 35.8), 10.8, 10), 3.6, 2.4, 1.0)
    # the strap bends round the board's edge
    c.paint(strap, c.hgrad((0, 0, 0, 0), (0, 0, 0, 140), 98, 113))

    cx, cy = 31, 25
    ring = c.circle(cx, cy, 11.5)
    c.shadow(ring, 0.6, 1.6, 1.2, 0.8)
    c.paint(grow(ring, c.L(0.7)), (62, 44, 16))
    c.paint(ring, c.vgrad((250, 224, 140), (150, 108, 38), cy - 11.5, cy + 11.5))
    c.paint(c.circle(cx, cy, 8), c.vgrad((160, 116, 44), (236, 204, 120), cy - 8, cy + 8))
    c.paint(c.circle(cx, cy, 4.2), (98, 70, 26))
    c.paint(c.circle(cx, cy, 3.4), c.vgrad((255, 236, 170), (190, 146, 62), cy - 3.4, cy + 3.4))
    glint = cut(c.circle(cx - 1.2, cy - 1.8, 10.2), c.circle(cx + 0.4, cy + 0.2, 10.2))
    c.paint(ImageChops.multiply(glint, ring), (255, 255, 235, 150))
    img = c.done()
    if state == 'hover':
        img = brighten(img, 1.18, 10)
    elif state == 'pressed':
        img = nudge(darken(img, 0.8), 1, 1)
    return img


PALE_CYAN = ((214, 246, 250), (150, 212, 224), (48, 98, 110))
DARK_CYAN = ((130, 186, 196), (78, 132, 146), (24, 58, 68))
BRIGHT_CYAN = ((150, 248, 255), (0, 196, 232), (0, 78, 104))
GREY = ((196, 196, 196), (124, 124, 124), (52, 52, 52))


def make_padlock(closed, colours, drop_shadow=False):
    c = Canvas(16, 16)
    top, bottom, edge = colours
    if closed:
        body = (2.5, 7.2, 13.5, 15.2)
        shackle = [(4.8, 7.6)] + [(8 - 3.2 * math.cos(math.pi * j / 16), 5.2 - 3.4 * math.sin(math.pi * j / 16))
                                  for j in range(17)] + [(11.2, 7.6)]
    else:
        body = (5.0, 7.6, 15.2, 15.2)
        shackle = [(1.8, 5.6)] + [(5.2 - 3.4 * math.cos(math.pi * j / 16), 4.4 - 3.3 * math.sin(math.pi * j / 16))
                                  for j in range(17)] + [(8.6, 8.0)]
    ring = c.line(shackle, 1.5)
    box = c.rr(body, 1.8)
    whole = union(grow(ring, c.L(0.9)), grow(box, c.L(0.9)))
    if drop_shadow:
        c.shadow(whole, 1.0, 1.1, 0.6, 0.95)
    c.paint(grow(ring, c.L(0.9)), edge)
    c.paint(ring, c.vgrad(top, bottom, 1, 9))
    c.paint(grow(box, c.L(0.9)), edge)
    c.paint(box, c.vgrad(top, bottom, body[1], body[3]))
    c.paint(c.rr((body[0] + 0.8, body[1] + 0.6, body[2] - 0.8, body[1] + 1.5), 0.5), (255, 255, 255, 110))
    kx = (body[0] + body[2]) / 2
    ky = body[1] + 3.1
    c.paint(union(c.circle(kx, ky, 1.15), c.rr((kx - 0.55, ky, kx + 0.55, ky + 2.6), 0.3)), edge)
    return c.done()


def make_window_button(kind, state):
    c = Canvas(16, 16)
    if kind == 'minimize':
        glyph = c.line([(4.2, 10.2), (11.8, 10.2)], 1.8)
        bg_hover, bg_pressed = (255, 255, 255, 40), (0, 0, 0, 90)
    else:
        glyph = union(c.line([(4.6, 4.6), (11.4, 11.4)], 1.8), c.line([(11.4, 4.6), (4.6, 11.4)], 1.8))
        bg_hover, bg_pressed = (200, 60, 48, 235), (140, 38, 30, 240)
    plate = c.rr((0.5, 0.5, 15.5, 15.5), 3)
    if state == 'normal':
        c.shadow(glyph, 0.4, 0.7, 0.5, 0.8)
        c.paint(glyph, (206, 208, 210))
        return c.done()
    if state == 'hover':
        c.paint(plate, bg_hover)
        c.shadow(glyph, 0.3, 0.5, 0.4, 0.5)
        c.paint(glyph, (255, 255, 255))
        return c.done()
    c.paint(plate, bg_pressed)
    c.paint(glyph, (178, 180, 182))
    return nudge(c.done())


def make_font_button(plus, state, size):
    c = Canvas(size, size)
    u = size / 16.0
    c.place(u, 0, 0)
    disc = c.circle(8, 8, 7.1)
    c.shadow(disc, 0.3, 0.8, 0.6, 0.75)
    c.paint(grow(disc, c.L(0.7)), (16, 17, 18))
    fills = {'normal': ((110, 115, 122), (62, 65, 70)),
             'hover': ((148, 154, 162), (86, 90, 96)),
             'pressed': ((54, 57, 61), (80, 84, 89))}[state]
    c.paint(disc, c.vgrad(fills[0], fills[1], 1, 15))
    c.paint(cut(disc, shifted(disc, 0, c.L(0.8))), (255, 255, 255, 70))
    glyph = c.line([(4.6, 8), (11.4, 8)], 1.9)
    if plus:
        glyph = union(glyph, c.line([(8, 4.6), (8, 11.4)], 1.9))
    c.shadow(glyph, 0, 0.5, 0.3, 0.6)
    c.paint(glyph, (250, 251, 252) if state == 'hover' else (232, 235, 238))
    img = c.done()
    if state == 'pressed':
        img = nudge(img, int(round(u)), int(round(u)))
    return img


def make_folder():
    c = Canvas(28, 39)
    sheet = c.poly([(4.5, 4), (18, 4), (24, 10), (24, 35.5), (4.5, 35.5)])
    c.shadow(sheet, 1, 1.6, 1.4, 0.7)
    c.paint(grow(sheet, c.L(0.8)), (64, 70, 78))
    c.paint(sheet, c.vgrad((252, 252, 249), (214, 218, 222), 4, 35))
    fold = c.poly([(18, 4), (18, 10), (24, 10)])
    c.shadow(fold, -0.6, 0.8, 0.6, 0.4)
    c.paint(grow(fold, c.L(0.6)), (64, 70, 78))
    c.paint(fold, c.vgrad((236, 238, 240), (178, 184, 192), 4, 10))
    # a small picture on the sheet: the folder holds pictures of pages
    frame = c.rr((7.5, 12.5, 21, 23.5), 0.8)
    c.paint(grow(frame, c.L(0.6)), (110, 118, 128))
    c.paint(frame, c.vgrad((132, 190, 238), (190, 222, 246), 12.5, 23.5))
    hills = ImageChops.multiply(c.poly([(7.5, 23.5), (11.5, 17.5), (14.5, 20.5), (17, 16.5), (21, 23.5)]), frame)
    c.paint(hills, c.vgrad((96, 170, 92), (56, 122, 60), 16, 23.5))
    c.paint(c.circle(10.4, 15.4, 1.3), (255, 210, 70))
    for y in (26.5, 29.2, 31.9):
        c.paint(c.line([(7.5, y), (21, y) if y < 31 else (16.5, y)], 0.9), (140, 150, 162))
    return c.done()


def make_scissors():
    c = Canvas(28, 39)
    px, py = 14, 18

    def blade(tip, handle):
        ang = math.atan2(tip[1] - py, tip[0] - px)
        n = (-math.sin(ang), math.cos(ang))
        back = (px - math.cos(ang) * 3.5, py - math.sin(ang) * 3.5)
        pts = [(back[0] + n[0] * 1.9, back[1] + n[1] * 1.9), (tip[0] + n[0] * 0.4, tip[1] + n[1] * 0.4),
               (tip[0] - n[0] * 0.2, tip[1] - n[1] * 0.2), (back[0] - n[0] * 1.5, back[1] - n[1] * 1.5)]
        steel = c.poly(pts)
        shank = c.line([(px, py), handle], 2.6)
        return steel, shank

    pieces = [blade((9.2, 2.4), (19.3, 26.5)), blade((18.8, 2.4), (8.7, 26.5))]
    rings = [(19.6, 30.6), (8.4, 30.6)]
    allm = c.mask()
    for (steel, shank), (rx, ry) in zip(pieces, rings):
        allm = union(allm, steel, shank, c.ell((rx - 4.8, ry - 5.2, rx + 4.8, ry + 5.2)))
    c.shadow(allm, 1, 1.5, 1.3, 0.75)
    for (steel, shank), (rx, ry) in zip(pieces[::-1], rings[::-1]):
        c.paint(grow(steel, c.L(0.7)), (40, 44, 50))
        c.paint(steel, c.hgrad((236, 240, 244), (150, 158, 168), 8, 20))
        handle = union(cut(c.ell((rx - 4.8, ry - 5.2, rx + 4.8, ry + 5.2)),
                           c.ell((rx - 2.5, ry - 2.9, rx + 2.5, ry + 2.9))), shank)
        c.paint(grow(handle, c.L(0.7)), (70, 16, 12))
        c.paint(handle, c.vgrad((236, 84, 66), (168, 34, 26), ry - 8, ry + 5))
        c.paint(cut(handle, shifted(handle, c.L(0.6), c.L(0.9))), (255, 190, 170, 120))
    screw = c.circle(px, py, 1.6)
    c.paint(grow(screw, c.L(0.5)), (40, 44, 50))
    c.paint(screw, c.vgrad((220, 224, 230), (120, 126, 134), py - 1.6, py + 1.6))
    return c.done()


def make_backup():
    c = Canvas(28, 28)
    bars = [((4.5, 15, 9.5, 24), (96, 220, 206), (26, 150, 140)),
            ((11.5, 9.5, 16.5, 24), (255, 206, 96), (214, 140, 24)),
            ((18.5, 4, 23.5, 24), (150, 224, 110), (70, 160, 50))]
    allm = c.mask()
    for box, _, _ in bars:
        allm = union(allm, c.rr(box, 1))
    base = c.line([(2.6, 24.8), (25.4, 24.8)], 1.5)
    c.shadow(union(allm, base), 0.8, 1.2, 1.0, 0.75)
    for box, a, b in bars:
        m = c.rr(box, 1)
        c.paint(grow(m, c.L(0.6)), (20, 24, 26))
        c.paint(m, c.hgrad(a, b, box[0], box[2]))
        c.paint(c.rr((box[0] + 0.6, box[1] + 0.5, box[2] - 0.6, box[1] + 1.4), 0.4), (255, 255, 255, 120))
    c.paint(base, (214, 218, 222))
    return c.done()


def make_word():
    c = Canvas(28, 28)
    tile = c.rr((2.5, 2.5, 25.5, 25.5), 5)
    c.shadow(tile, 0.8, 1.2, 1.2, 0.75)
    c.paint(grow(tile, c.L(0.7)), (14, 40, 92))
    c.paint(tile, c.vgrad((86, 146, 228), (30, 82, 168), 2.5, 25.5))
    c.paint(cut(tile, shifted(tile, 0, c.L(1))), (255, 255, 255, 90))
    w = c.text(14, 14.6, 'W', 'sansb', 17.5)
    c.shadow(w, 0, 0.8, 0.5, 0.6)
    c.paint(w, (255, 255, 255))
    return c.done()


# plate buttons along the bottom of the desk

def gear(c, cx, cy, r):
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        rad = r if (i % 4) in (0, 1) else r * 0.74
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    body = cut(c.poly(pts), c.circle(cx, cy, r * 0.34))
    c.shadow(body, 0.6, 1.0, 0.8, 0.7)
    c.paint(grow(body, c.L(0.7)), (28, 30, 33))
    c.paint(body, c.vgrad((236, 239, 242), (148, 154, 162), cy - r, cy + r))
    ring = cut(c.circle(cx, cy, r * 0.58), c.circle(cx, cy, r * 0.46))
    c.paint(ring, (110, 116, 124, 200))


def envelope(c, cx, cy):
    box = (cx - 11.5, cy - 8, cx + 11.5, cy + 8)
    body = c.rr(box, 1.5)
    c.shadow(body, 0.6, 1.0, 0.8, 0.7)
    c.paint(grow(body, c.L(0.7)), (70, 58, 42))
    c.paint(body, c.vgrad((252, 248, 236), (214, 206, 188), box[1], box[3]))
    flap = c.line([(box[0] + 0.8, box[1] + 0.8), (cx, cy + 1.5), (box[2] - 0.8, box[1] + 0.8)], 0.9)
    c.paint(ImageChops.multiply(flap, body), (130, 116, 92))
    low = c.line([(box[0] + 0.8, box[3] - 0.8), (cx - 3.5, cy - 0.8)], 0.7)
    low = union(low, c.line([(box[2] - 0.8, box[3] - 0.8), (cx + 3.5, cy - 0.8)], 0.7))
    c.paint(ImageChops.multiply(low, body), (170, 156, 130))
    seal = c.circle(cx, cy + 1.6, 2.6)
    c.paint(seal, c.vgrad((236, 80, 64), (170, 30, 24), cy - 1, cy + 4.2))


def flower(c, cx, cy):
    petals = c.mask()
    for i in range(5):
        a = 2 * math.pi * i / 5 - math.pi / 2
        petals = union(petals, c.circle(cx + 5.6 * math.cos(a), cy + 5.6 * math.sin(a), 4.9))
    stem = c.line([(cx + 1, cy + 6), (cx + 3.5, cy + 14)], 1.6)
    leaf = c.ell((cx + 3, cy + 8.5, cx + 9.5, cy + 12))
    green = union(stem, leaf)
    c.shadow(union(petals, green), 0.6, 1.0, 0.8, 0.7)
    c.paint(grow(green, c.L(0.6)), (20, 50, 20))
    c.paint(green, c.vgrad((130, 210, 100), (60, 140, 50), cy + 6, cy + 14))
    c.paint(grow(petals, c.L(0.7)), (96, 20, 44))
    c.paint(petals, c.vgrad((255, 160, 186), (218, 64, 108), cy - 10, cy + 10))
    core = c.circle(cx, cy, 3.5)
    c.paint(grow(core, c.L(0.6)), (150, 90, 10))
    c.paint(core, c.vgrad((255, 236, 120), (242, 170, 30), cy - 3.5, cy + 3.5))


def floppy(c, cx, cy):
    box = (cx - 10, cy - 10, cx + 10, cy + 10)
    body = c.rr(box, 2)
    c.shadow(body, 0.6, 1.0, 0.8, 0.7)
    c.paint(grow(body, c.L(0.7)), (18, 40, 70))
    c.paint(body, c.vgrad((70, 130, 210), (36, 84, 160), box[1], box[3]))
    shutter = c.rr((cx - 5.5, box[1] + 1.2, cx + 5.5, cy - 3), 0.8)
    c.paint(shutter, c.vgrad((236, 240, 246), (186, 194, 206), box[1], cy - 3))
    c.paint(c.rr((cx + 1.5, box[1] + 2.2, cx + 3.8, cy - 4.2), 0.4), (60, 70, 90))
    label = c.rr((cx - 7, cy + 1, cx + 7, box[3] - 1.5), 1)
    c.paint(label, (248, 248, 244))
    for dy in (3.2, 5.6):
        c.paint(c.line([(cx - 5, cy + dy), (cx + 5, cy + dy)], 0.5), (150, 160, 176))


def make_plate_button(w, h, icon, zh, en, state, text_x, clear_rows=0):
    """clear_rows bottom rows stay fully transparent in every state, for a button whose
    edge lies over another unit: the plate, its shadow and the pressed nudge keep above them."""
    c = Canvas(w, h)
    box = (2, 2, w - 2, h - 2 - clear_rows)
    mid = (box[1] + box[3]) / 2
    outer = c.rr(box, 7)
    c.shadow(outer, 0, 1.6, 1.8, 0.7)
    fills = {'normal': ((76, 79, 84), (47, 49, 53)),
             'hover': ((96, 100, 106), (60, 63, 68)),
             'pressed': ((42, 44, 47), (56, 58, 62))}[state]
    c.paint(outer, c.vgrad((110, 114, 120), (20, 21, 23), box[1], box[3]))
    c.paint(c.rr((box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1), 6), c.vgrad(fills[0], fills[1], box[1], box[3]))
    icon(c)
    zh_m = c.text(text_x, mid - 6.5, zh, 'sansb', 13.5, anchor='lm')
    en_m = c.text(text_x + 0.3, mid + 7.5, en, 'sans', 10.5, anchor='lm')
    c.shadow(union(zh_m, en_m), 0, 0.9, 0.4, 0.8)
    bright = state == 'hover'
    c.paint(zh_m, (255, 255, 255) if bright else (238, 238, 238))
    c.paint(en_m, (170, 236, 240) if bright else (140, 206, 212))
    img = c.done()
    if state == 'pressed':
        img = nudge(img)
    if clear_rows:
        # the soft shadow's tail would reach them; cut it rather than let it darken what lies below
        img.paste((0, 0, 0, 0), (0, h - clear_rows, w, h))
    return img


# ---------------------------------------------------------------- weather

SUN_RAY = (255, 200, 52)


def sun(c, cx, cy, r, rim=0.8):
    rays = c.mask()
    for i in range(8):
        a = math.pi * i / 4 + math.pi / 8
        rays = union(rays, c.line([(cx + (r + 1.6) * math.cos(a), cy + (r + 1.6) * math.sin(a)),
                                   (cx + (r + 4.4) * math.cos(a), cy + (r + 4.4) * math.sin(a))], 1.7))
    disc = c.circle(cx, cy, r)
    c.paint(grow(rays, c.k * rim), (150, 80, 10))
    c.paint(rays, SUN_RAY)
    c.paint(grow(disc, c.k * rim), (168, 84, 8))
    c.paint(disc, c.vgrad((255, 240, 130), (250, 158, 18), cy - r, cy + r))
    c.paint(ImageChops.multiply(c.circle(cx - r * 0.3, cy - r * 0.35, r * 0.45), disc), (255, 255, 230, 110))


def cloud(c, cx, cy, s, top, bottom, rim_col, rim=0.9):
    parts = [((-6.5, 3.0), 5.2), ((0.0, -2.2), 7.2), ((6.8, 2.0), 5.6)]
    m = c.rr((cx - 11.8 * s, cy + 1.0 * s, cx + 12.2 * s, cy + 8.4 * s), 3.6 * s)
    for (dx, dy), r in parts:
        m = union(m, c.circle(cx + dx * s, cy + dy * s, r * s))
    c.paint(grow(m, c.k * rim), rim_col)
    c.paint(m, c.vgrad(top, bottom, cy - 9.4 * s, cy + 8.4 * s))
    c.paint(cut(m, shifted(m, 0, c.L(1.3))), (255, 255, 255, 120))
    c.paint(cut(m, shifted(m, 0, -c.L(1.6))), (0, 0, 0, 40))
    return m


def drops(c, spots, length, width, colour, rim=0.7):
    m = c.mask()
    for x, y in spots:
        m = union(m, c.line([(x, y), (x - length * 0.38, y + length)], width))
    c.paint(grow(m, c.k * rim), (16, 44, 96))
    c.paint(m, colour)


LIGHT_CLOUD = ((255, 255, 255), (212, 220, 232), (62, 72, 88))
RAIN_CLOUD = ((226, 230, 236), (170, 178, 190), (52, 58, 70))
GREY_CLOUD = ((206, 210, 216), (146, 152, 162), (48, 52, 60))
BACK_CLOUD = ((160, 166, 176), (110, 116, 126), (44, 48, 54))
DARK_CLOUD = ((168, 174, 186), (88, 94, 108), (30, 33, 40))


def w_sunny(c, rim=0.8):
    sun(c, 16, 16, 7.2, rim)


def w_cloudy(c, rim=0.9):
    sun(c, 11.5, 11.2, 5.6, rim)
    cloud(c, 18.4, 19.6, 0.8, *LIGHT_CLOUD, rim=rim)


def w_overcast(c, rim=0.9):
    cloud(c, 12.6, 12.8, 0.72, *BACK_CLOUD, rim=rim)
    cloud(c, 18.6, 19.4, 0.86, *GREY_CLOUD, rim=rim)


def w_lightrain(c, rim=0.9):
    cloud(c, 16.3, 12.6, 0.88, *RAIN_CLOUD, rim=rim)
    drops(c, [(11.5, 23.2), (18.0, 24.6), (24.4, 23.2)], 3.6, 1.6, (120, 200, 255), rim * 0.8)


def w_rain(c, rim=0.9):
    cloud(c, 16.3, 11.8, 0.88, *GREY_CLOUD, rim=rim)
    drops(c, [(9.8, 22.4), (14.8, 24.2), (19.8, 22.4), (24.8, 24.2)], 5.4, 1.7, (100, 184, 255), rim * 0.8)


def w_heavyrain(c, rim=0.9):
    cloud(c, 16.3, 11.2, 0.9, *DARK_CLOUD, rim=rim)
    drops(c, [(8.6, 21.6), (13.0, 23.0), (17.4, 21.6), (21.8, 23.0), (26.2, 21.6)], 6.6, 2.0,
          (80, 160, 255), rim * 0.8)


def transition(first, second):
    def draw(c, rim=0.9):
        c.place(0.64, -0.8, -0.8)
        first(c, rim=0.75)
        c.place(0.66, 11.6, 11.0)
        second(c, rim=0.75)
        c.place(1.0, 0, 0)
        arrow = union(c.line([(2.8, 27.2), (9.6, 27.2)], 1.5),
                      c.line([(7.2, 24.8), (9.8, 27.2), (7.2, 29.6)], 1.5))
        c.paint(grow(arrow, c.k * 0.7), (20, 22, 26))
        c.paint(arrow, (236, 240, 244))
    return draw


WEATHER = [
    ('sunny', w_sunny),                                      # 晴
    ('cloudy', w_cloudy),                                    # 多云
    ('overcast', w_overcast),                                # 阴
    ('lightrain', w_lightrain),                              # 小雨
    ('rain', w_rain),                                        # 中雨
    ('heavyrain', w_heavyrain),                              # 大雨
    ('rain_to_sunny', transition(w_lightrain, w_sunny)),     # 雨转晴
    ('rain_to_overcast', transition(w_lightrain, w_overcast)),  # 雨转阴
    ('overcast_to_rain', transition(w_overcast, w_rain)),    # 阴转雨
    ('sunny_to_rain', transition(w_sunny, w_rain)),          # 晴转雨
]


def make_weather(draw):
    c = Canvas(32, 32)
    draw(c)
    body = c.done()
    # a faint dark halo keeps the light clouds apart from the desk
    halo = blank(body.size)
    a = body.getchannel('A').filter(ImageFilter.GaussianBlur(1.0))
    halo.paste((0, 0, 0, 255), (0, 0), scale_alpha(a, 0.45))
    normal = halo.copy()
    normal.alpha_composite(body)
    hover = with_glow(brighten(body, 1.1, 14), (255, 250, 220), 1.8, 0.55)
    pressed = nudge(darken(normal, 0.78))
    return normal, hover, pressed


# ---------------------------------------------------------------- indicators

def make_signal(lit):
    c = Canvas(16, 16)
    bars = [(1.5, 10.5, 4.8, 14.8), (6.4, 6.8, 9.7, 14.8), (11.3, 2.6, 14.6, 14.8)]
    for i, box in enumerate(bars):
        m = c.rr(box, 0.9)
        c.paint(grow(m, c.L(0.7)), (12, 14, 16))
        if i < lit:
            c.paint(m, c.vgrad((150, 255, 236), (24, 196, 176), box[1], box[3]))
        else:
            c.paint(m, c.vgrad((92, 98, 104), (60, 64, 70), box[1], box[3]))
    return c.done()


def make_tree_icon(kind):
    c = Canvas(16, 15)
    if kind == 0:   # a month: a closed book
        cover = c.rr((3, 1, 13.5, 13.8), 1.2)
        c.paint(c.rr((4.2, 2.2, 14.3, 14.4), 1), (238, 232, 214))
        c.paint(grow(cover, c.L(0.6)), (60, 30, 10))
        c.paint(cover, c.vgrad((232, 152, 64), (176, 92, 28), 1, 14))
        c.paint(c.rr((3, 1, 5.2, 13.8), 0.6), (120, 58, 18, 200))
        c.paint(c.rr((7, 4, 11.8, 6.6), 0.5), (252, 240, 210))
    elif kind == 1:  # a day: a page
        page = c.poly([(3.5, 1), (10, 1), (13, 4), (13, 14), (3.5, 14)])
        c.paint(grow(page, c.L(0.6)), (50, 56, 66))
        c.paint(page, c.vgrad((255, 255, 255), (214, 222, 232), 1, 14))
        c.paint(c.poly([(10, 1), (10, 4), (13, 4)]), (170, 180, 194))
        for y in (6.5, 8.7, 10.9):
            c.paint(c.line([(5.5, y), (11, y)], 0.8), (90, 140, 210))
    else:           # a note
        note = c.poly([(2.5, 2), (13.5, 2), (13.5, 10), (10, 13.5), (2.5, 13.5)])
        c.paint(grow(note, c.L(0.6)), (90, 70, 10))
        c.paint(note, c.vgrad((255, 238, 130), (240, 200, 60), 2, 13.5))
        c.paint(c.poly([(13.5, 10), (10, 10), (10, 13.5)]), (206, 160, 40))
        for y in (5.5, 8):
            c.paint(c.line([(4.5, y), (11.5, y)], 0.8), (160, 120, 30))
    return c.done()


def make_cover_leather():
    W, H = 829, 244
    c = Canvas(W, H, k=2)
    patch = c.rr((2, 2, W - 2, H - 2), 26)
    c.paint(patch, leather(*c.img.size, 601, grain=9, dark=(16, 10, 7), mid=(58, 36, 25), light=(118, 78, 54)))
    # darker towards the edges, as worn leather is
    edge = cut(patch, c.rr((40, 34, W - 40, H - 34), 30)).filter(ImageFilter.GaussianBlur(c.L(16)))
    c.paint(ImageChops.multiply(edge, patch), (0, 0, 0, 140))
    c.bevel(patch, 3, light=(255, 230, 200, 60), dark=(0, 0, 0, 140))
    # a pressed groove inside the stitching
    groove = cut(c.rr((40, 40, W - 40, H - 40), 14), c.rr((43, 43, W - 43, H - 43), 12))
    c.paint(groove, (0, 0, 0, 110))
    c.paint(shifted(groove, c.L(1.5), c.L(1.5)), (255, 230, 200, 30))
    m = c.mask()
    for d in dashes(rrect_path((22, 22, W - 22, H - 22), 16, 12), 26, 14):
        m = ImageChops.lighter(m, c.line(d, 6))
    c.shadow(m, 1.5, 2.2, 1.8, 0.75)
    c.paint(m, c.vgrad((250, 248, 242), (214, 208, 196), 0, H))
    return c.done()


# ---------------------------------------------------------------- animations

def shared_palette(frames, colours):
    strip = Image.new('RGB', (frames[0].width * len(frames), frames[0].height))
    for i, f in enumerate(frames):
        strip.paste(f.convert('RGB'), (i * f.width, 0))
    pal = strip.quantize(colors=colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return [f.convert('RGB').quantize(palette=pal, dither=Image.Dither.NONE) for f in frames]


def make_anim_tall():
    W, H = 33, 470
    frames = []
    n = 16
    segs = 38
    y0, pitch, seg_h = 8, 12, 8
    for f in range(n):
        c = Canvas(W, H, k=2)
        c.paint(c.rr((0, 0, W, H), 0), (29, 33, 37))
        body = c.rr((1.5, 1.5, W - 1.5, H - 1.5), 6)
        c.paint(body, c.vgrad((72, 78, 84), (30, 33, 36), 0, H))
        c.paint(c.rr((2.5, 2.5, W - 2.5, H - 2.5), 5), (10, 18, 20))
        head = (f / n) * (segs + 10) - 5
        for i in range(segs):
            d = head - i
            glow = max(0.0, 1.0 - d / 6.0) if d >= 0 else max(0.0, 1.0 + d * 1.2)
            glow = glow ** 1.5
            off, on = (20, 44, 46), (90, 250, 226)
            col = tuple(int(a + (b - a) * glow) for a, b in zip(off, on))
            y = y0 + i * pitch
            c.paint(c.rr((8, y, W - 8, y + seg_h), 2), col)
            if glow > 0.3:
                c.paint(c.rr((9, y + 0.8, W - 9, y + 2.2), 1), (255, 255, 255, int(120 * glow)))
        frames.append(c.done())
    pal = shared_palette(frames, 96)
    buf = os.path.join(OUT, 'anim_tall.gif')
    pal[0].save(buf, save_all=True, append_images=pal[1:], duration=70, loop=0, optimize=False, disposal=1)


def make_anim_small():
    W, H = 45, 34
    n = 12
    frames = []
    for f in range(n):
        c = Canvas(W, H)
        c.paint(c.rr((0, 0, W, H), 0), (0, 25, 29))
        cx, cy, r = 22.5, 17, 10
        for i in range(n):
            a = 2 * math.pi * i / n - math.pi / 2
            age = (f - i) % n
            t = max(0.0, 1.0 - age / 7.0)
            col = tuple(int(a0 + (a1 - a0) * t) for a0, a1 in zip((12, 60, 62), (150, 255, 236)))
            rad = 1.7 + 1.0 * t
            c.paint(c.circle(cx + r * math.cos(a), cy + r * math.sin(a), rad), col)
        frames.append(c.done())
    pal = shared_palette(frames, 64)
    pal[0].save(os.path.join(OUT, 'anim_small.gif'), save_all=True, append_images=pal[1:],
                duration=80, loop=0, optimize=False, disposal=1)


# ---------------------------------------------------------------- program icon

def make_app_icon(size):
    c = Canvas(size, size)
    c.place(size / 256.0, 0, 0)
    small = size <= 16
    mid = size <= 32
    edge = max(0.9 * 256 / size, 3.0)   # keeps outlines about a pixel wide at every size
    pages = c.rr((60, 26, 226, 238), 12)
    cover = c.rr((44, 16, 214, 230), 16)
    c.shadow(union(pages, cover), 4, 8, 8, 0.6)
    c.paint(grow(pages, c.L(edge)), (90, 80, 64))
    c.paint(pages, c.vgrad((248, 244, 232), (214, 206, 188), 26, 238))
    if not mid:
        for i in range(1, 4):
            c.paint(c.rr((214, 30 + i * 8, 226 - 0.5, 232 - i * 2), 0), (170, 160, 140, 90))
    c.paint(grow(cover, c.L(edge)), (40, 20, 10))
    c.paint(cover, leather(*c.img.size, 701, grain=max(2, size // 16) * K // 2, **STRAP) if not mid else
            c.vgrad((150, 90, 56), (96, 54, 32), 16, 230))
    c.paint(cover, c.vgrad((255, 255, 255, 30), (0, 0, 0, 40), 16, 230))
    c.bevel(cover, max(3.0, 256 / size), light=(255, 230, 200, 70), dark=(0, 0, 0, 110))
    # hazard band: a building-site log
    band = ImageChops.multiply(c.rr((44, 168, 214, 202), 0), cover)
    c.paint(band, (250, 196, 36))
    if not small:
        stripes = c.mask()
        for i in range(-2, 10):
            x = 44 + i * 24
            stripes = union(stripes, c.poly([(x, 202), (x + 12, 202), (x + 46, 168), (x + 34, 168)]))
        c.paint(ImageChops.multiply(stripes, band), (34, 30, 26))
    c.paint(ImageChops.multiply(cut(grow(band, c.L(edge)), band), cover), (40, 30, 10, 160))
    # title label
    label = c.rr((88, 48, 192, 120), 8)
    c.paint(grow(label, c.L(edge)), (60, 40, 20))
    c.paint(label, c.vgrad((255, 250, 236), (228, 218, 196), 48, 120))
    if not small:
        for y in ((70, 88, 104) if not mid else (74, 96)):
            c.paint(c.line([(102, y), (178, y) if y < 100 else (150, y)], 7 if not mid else 10), (110, 92, 72))
    # rings
    n = 7 if size >= 48 else (5 if size >= 32 else 4)
    wire_w = max(9.0, 1.5 * 256 / size)
    for i in range(n):
        y = 38 + i * (178 / (n - 1))
        pts = [(52 + 26 * math.cos(a), y - 12 * math.sin(a))
               for a in [math.pi - math.pi * j / 16 for j in range(17)]]
        hole = c.circle(66, y, max(6.0, 256 / size * 0.9))
        c.paint(hole, (20, 10, 6))
        wire = c.line(pts, wire_w)
        c.paint(grow(wire, c.L(edge * 0.8)), (30, 30, 34))
        c.paint(wire, c.vgrad((236, 238, 242), (132, 136, 144), y - 14, y + 4))
    return c.done()


def dib_entry(img, bpp):
    """One icon image as a Windows DIB: colour bitmap and AND mask, bottom-up."""
    w, h = img.size
    alpha = img.getchannel('A')
    opaque = alpha.point(lambda v: 255 if v >= 128 else 0)
    mask_row = ((w + 31) // 32) * 4
    andmask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(w):
            if not opaque.getpixel((x, y)):
                row[x // 8] |= 0x80 >> (x % 8)
        andmask += row
    palette = b''
    if bpp == 32:
        px = img.load()
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = px[x, y]
                xor += bytes((b, g, r, a))
        colours = 0
    else:
        colours = 1 << bpp
        q, pal = palette_image(img, colours)
        palette = b''.join(bytes((pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 0)) for i in range(colours))
        row_len = ((w * bpp + 31) // 32) * 4
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(row_len)
            for x in range(w):
                idx = q.getpixel((x, y))
                if bpp == 8:
                    row[x] = idx
                else:
                    row[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            xor += row
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, bpp, 0, len(xor) + len(andmask), 0, 0, colours, 0)
    return header + palette + bytes(xor) + bytes(andmask)


def palette_image(img, colours):
    """Quantises the opaque pixels into colours-1 entries; the last entry is black for
    the transparent pixels, so an XOR with the screen leaves the screen unchanged."""
    w, h = img.size
    opaque = img.getchannel('A').point(lambda v: 255 if v >= 128 else 0)
    flat = Image.new('RGB', (w, h), (0, 0, 0))
    flat.paste(img.convert('RGB'), (0, 0), opaque)
    q = flat.quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = (q.getpalette() or [])[:3 * (colours - 1)]
    pal += [0] * (3 * (colours - 1) - len(pal))
    pal += [0, 0, 0]
    out = Image.new('P', (w, h), colours - 1)
    out.putpalette(pal + [0] * (768 - len(pal)))
    out.paste(q, (0, 0), opaque)
    return out, pal


def png_entry(img, bpp):
    buf = io.BytesIO()
    if bpp == 32:
        img.save(buf, format='PNG')
    else:
        colours = 1 << bpp
        q, _ = palette_image(img, colours)
        q.save(buf, format='PNG', transparency=colours - 1, bits=bpp)
    return buf.getvalue()


def write_ico(images):
    entries = []
    for img in images:
        for bpp in (32, 8, 4):
            data = png_entry(img, bpp) if img.width >= 256 else dib_entry(img, bpp)
            entries.append((img.width, img.height, bpp, data))
    out = bytearray(struct.pack('<HHH', 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, bpp, data in entries:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 16 if bpp == 4 else 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for _, _, _, data in entries:
        out += data
    with open(os.path.join(OUT, 'app_icon.ico'), 'wb') as f:
        f.write(out)


# ---------------------------------------------------------------- main

def main():
    desk = make_desk()
    save(desk, 'desk.png')
    save(make_book(desk, grey=True), 'book_cover.png')
    save(make_book(desk, grey=False), 'book_pages.png')
    save(make_stamp(), 'stamp_mailed.png')

    for word, stem in (('Open', 'open'), ('Close', 'close')):
        save_states(stem, *(make_tab(word, s) for s in ('normal', 'hover', 'pressed')))
    save_states('clasp', *(make_clasp(s) for s in ('normal', 'hover', 'pressed')))

    unlocked = make_padlock(False, PALE_CYAN)
    locked = make_padlock(True, PALE_CYAN, drop_shadow=True)
    assert unlocked.tobytes() != locked.tobytes()
    grey_closed = make_padlock(True, GREY)
    save_states('padlock_unlocked', unlocked, grey_closed, make_padlock(False, DARK_CYAN))
    save_states('padlock_locked', locked, grey_closed, make_padlock(True, BRIGHT_CYAN))

    for kind, stem in (('minimize', 'minimize'), ('close', 'close_x')):
        save_states(stem, *(make_window_button(kind, s) for s in ('normal', 'hover', 'pressed')))
    for plus, stem in ((False, 'font_smaller'), (True, 'font_larger')):
        save_states(stem, make_font_button(plus, 'normal', 16), make_font_button(plus, 'hover', 32),
                    make_font_button(plus, 'pressed', 32))

    save_states('folder', *standard_states(make_folder()))
    save_states('scissors', *standard_states(make_scissors()))
    save_states('backup', *standard_states(make_backup()))
    save_states('word', *standard_states(make_word()))

    def settings_icon(c):
        gear(c, 19.5, 22, 11.2)

    def email_icon(c):
        envelope(c, 19.5, 22)

    def create_icon(c):
        flower(c, 21, 19.5)

    # the settings panel puts the save button's bottom two rows over the mail help text
    save_clear = 2

    def save_icon(c):
        floppy(c, 36, 20.5 - save_clear / 2)

    states = ('normal', 'hover', 'pressed')
    save_states('save', *(make_plate_button(119, 41, save_icon, '保存', 'Save', s, 58, save_clear) for s in states))
    save_states('settings', *(make_plate_button(72, 44, settings_icon, '设置', 'Set', s, 37) for s in states))
    save_states('email', *(make_plate_button(72, 44, email_icon, '邮件', 'Email', s, 37) for s in states))
    save_states('create', *(make_plate_button(90, 43, create_icon, '创建', 'New', s, 44) for s in states))

    for name, draw in WEATHER:
        save_states('weather_' + name, *make_weather(draw))

    for lit in (1, 2, 3):
        save(make_signal(lit), 'signal_%d.png' % lit)
    for kind in (0, 1, 2):
        save(make_tree_icon(kind), 'tree_%d.png' % kind)

    save(make_cover_leather(), 'cover_leather.png')
    make_anim_tall()
    make_anim_small()

    icons = [make_app_icon(s) for s in (256, 48, 32, 16)]
    for img in icons:
        save(img, 'app_icon_%d.png' % img.width)
    write_ico(icons)


if __name__ == '__main__':
    main()
