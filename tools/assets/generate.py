#!/usr/bin/python3
"""Draws every image of Marble Sort into assets/, writes the sparkle particle
file, and leaves two review sheets in tools/assets/out/.

    /usr/bin/python3 tools/assets/generate.py

Needs Debian's python3-cairo; nothing else beyond the standard library."""

import atexit
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
ASSETS = ROOT / "assets"
OUT = HERE / "out"
FONT_FILE = ASSETS / "MONTSERRAT-SEMIBOLD.TTF"


def _register_font():
    """Cairo's toy text API only finds fonts through fontconfig, so the bundled
    Montserrat is exposed to it through a private config (set before cairo
    first touches fontconfig)."""
    if not FONT_FILE.exists():
        return None
    tmp = tempfile.mkdtemp(prefix="marblesort-fonts-")
    atexit.register(shutil.rmtree, tmp, True)
    os.symlink(FONT_FILE, os.path.join(tmp, "Montserrat-SemiBold.ttf"))
    conf = os.path.join(tmp, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                f'  <dir>{tmp}</dir>\n  <cachedir>{tmp}/cache</cachedir>\n</fontconfig>\n')
    os.environ["FONTCONFIG_FILE"] = conf
    try:
        fam = subprocess.run(["fc-match", "-f", "%{family}", "Montserrat:bold"], capture_output=True,
                             text=True, check=False).stdout
    except FileNotFoundError:
        fam = ""
    return "Montserrat" if "Montserrat" in fam else None


_FONT = _register_font()

import cairo  # noqa: E402  (after the fontconfig set-up above)

sys.path.insert(0, str(HERE))
import paint as P  # noqa: E402
from balls import COLOURS, draw_ball  # noqa: E402
from paint import (BLUE, GOLD, GREEN, INK, ORANGE, PI, RED, TAU, VIOLET, WHITE, alpha, circle,  # noqa: E402
                   darken, gold_card, hexc, icon, lighten, linear, panel, pill_button, polygon, radial,
                   round_button, rrect, set_src, soft, star, surface, text)

if _FONT:
    P.FONT = _FONT

# Tube geometry shared by the tube image, the board preview and the particle file.
TUBE_W, TUBE_H = 70, 300
TUBE_SLOTS = [262, 199, 136, 73]   # ball centres, image rows from the top (bottom slot first)
BALL = 58


# ================================================================ balls

def ball_image(theme, idx):
    s, cr = surface(BALL, BALL)
    draw_ball(cr, theme, idx, BALL / 2, BALL / 2, BALL / 2 - 1)
    return s


# ================================================================ play screen

def tube_image():
    W, H = TUBE_W, TUBE_H
    s, cr = surface(W, H)
    L, R = 3.6, W - 3.6
    cx = W / 2
    rad = (R - L) / 2
    top = 15
    bc = TUBE_SLOTS[0]  # bottom arc shares the lowest ball's centre

    def body(c):
        c.new_path()
        c.move_to(L, top)
        c.line_to(L, bc)
        c.arc_negative(cx, bc, rad, PI, 0)
        c.line_to(R, top)
        c.close_path()

    # glass: clear in the middle, denser toward the edges (seen at a grazing angle)
    body(cr)
    set_src(cr, linear(L, 0, R, 0, [(0, alpha(hexc("#DDF3FF"), 0.30)), (0.18, alpha(hexc("#DDF3FF"), 0.10)),
                                    (0.5, alpha(hexc("#DDF3FF"), 0.04)), (0.82, alpha(hexc("#DDF3FF"), 0.10)),
                                    (1, alpha(hexc("#DDF3FF"), 0.30))]))
    cr.fill()
    # bottom of the glass is thicker and catches a bit more light
    cr.save()
    body(cr)
    cr.clip()
    set_src(cr, radial(cx, bc + rad, 2, cx, bc + rad, rad * 0.9,
                       [(0, alpha(hexc("#E8F7FF"), 0.35)), (1, alpha(hexc("#E8F7FF"), 0))]))
    cr.paint()
    cr.restore()

    def walls(c):
        c.new_path()
        c.move_to(L, top)
        c.line_to(L, bc)
        c.arc_negative(cx, bc, rad, PI, 0)
        c.line_to(R, top)

    walls(cr)
    cr.set_line_width(4.6)
    set_src(cr, alpha(hexc("#0E1838"), 0.28))
    cr.stroke()
    walls(cr)
    cr.set_line_width(2.4)
    set_src(cr, linear(0, top, 0, H, [(0, alpha(WHITE, 0.9)), (0.6, alpha(WHITE, 0.7)), (1, alpha(WHITE, 0.85))]))
    cr.stroke()

    # highlight streaks: a main one on the left, a thin one on the right
    rrect(cr, 8.5, 30, 5.5, 222, 2.75)
    set_src(cr, linear(0, 30, 0, 252, [(0, alpha(WHITE, 0.75)), (0.25, alpha(WHITE, 0.42)), (0.85, alpha(WHITE, 0.2)),
                                       (1, alpha(WHITE, 0))]))
    cr.fill()
    rrect(cr, 9.5, 34, 2.4, 46, 1.2)
    set_src(cr, alpha(WHITE, 0.7))
    cr.fill()
    rrect(cr, R - 7.5, 42, 2.2, 170, 1.1)
    set_src(cr, linear(0, 42, 0, 212, [(0, alpha(WHITE, 0.4)), (1, alpha(WHITE, 0))]))
    cr.fill()
    cr.new_path()
    cr.arc(cx, bc, rad - 5, PI * 0.58, PI * 0.86)
    cr.set_line_width(2.4)
    set_src(cr, alpha(WHITE, 0.45))
    cr.stroke()

    # lip
    soft(cr, lambda c: rrect(c, 0.5, 6, W - 1, 13, 6.5), 2.0, (0.05, 0.08, 0.2, 0.35), dy=1.5)
    rrect(cr, 0.5, 5, W - 1, 13, 6.5)
    set_src(cr, linear(0, 5, 0, 18, [(0, hexc("#FFFFFF", 0.97)), (0.5, hexc("#D9F0FF", 0.92)), (1, hexc("#A9CBEA", 0.95))]))
    cr.fill_preserve()
    cr.set_line_width(1.2)
    set_src(cr, hexc("#6F93BF", 0.9))
    cr.stroke()
    rrect(cr, 6, 7, W - 12, 3.2, 1.6)
    set_src(cr, alpha(WHITE, 0.9))
    cr.fill()
    return s


def _bokeh(cr, w, h, rng, n, cols, rmin, rmax, amin, amax):
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(rmin, rmax)
        c = rng.choice(cols)
        a = rng.uniform(amin, amax)
        circle(cr, x, y, r)
        set_src(cr, radial(x, y, r * 0.2, x, y, r, [(0, alpha(c, a)), (0.8, alpha(c, a * 0.8)), (1, alpha(c, 0))]))
        cr.fill()


def _vignette(cr, w, h, strength):
    set_src(cr, radial(w / 2, h * 0.45, min(w, h) * 0.45, w / 2, h * 0.45, max(w, h) * 0.8,
                       [(0, (0, 0, 0, 0)), (1, (0.02, 0.0, 0.08, strength))]))
    cr.paint()


def play_bg():
    W, H = 768, 1024
    s, cr = surface(W, H, opaque=True)
    set_src(cr, linear(0, 0, 0, H, [(0, hexc("#24408E")), (0.5, hexc("#1F2A72")), (1, hexc("#151447"))]))
    cr.paint()
    # soft light behind the board
    set_src(cr, radial(W / 2, H * 0.5, 20, W / 2, H * 0.5, 470,
                       [(0, hexc("#4C74D6", 0.45)), (0.6, hexc("#3B5BC0", 0.15)), (1, hexc("#3B5BC0", 0))]))
    cr.paint()
    # faint dotted lattice, offset every other row
    for j in range(0, 36):
        for i in range(0, 22):
            x = i * 36 + (18 if j % 2 else 0)
            y = j * 31
            circle(cr, x, y, 2.2)
    set_src(cr, alpha(WHITE, 0.045))
    cr.fill()
    rng = random.Random(7)
    _bokeh(cr, W, H, rng, 26, [hexc("#8FB4FF"), hexc("#C9A8FF"), hexc("#7FE0FF")], 14, 60, 0.03, 0.08)
    _vignette(cr, W, H, 0.55)
    return s


# Boxes (x0, y0, x1, y1 in image pixels, y down) of what the home screen draws over its background: the
# blinking title, the tagline and the pulsing play button. A marble under one of them would show through
# when the title fades out or the button shrinks.
HOME_KEEP_CLEAR = [(81, 180, 681, 308), (124, 364, 644, 452), (249, 566, 535, 662)]


def menu_bg():
    W, H = 768, 1024
    s, cr = surface(W, H, opaque=True)
    set_src(cr, linear(0, 0, 0, H, [(0, hexc("#21196A")), (0.5, hexc("#4A2E9E")), (1, hexc("#7A3CA6"))]))
    cr.paint()
    # sun rays from behind the title
    cx, cy = W / 2, 250
    for k in range(18):
        a0 = k * TAU / 18
        cr.move_to(cx, cy)
        cr.arc(cx, cy, 1400, a0, a0 + TAU / 36)
        cr.close_path()
    set_src(cr, radial(cx, cy, 40, cx, cy, 900, [(0, alpha(WHITE, 0.065)), (1, alpha(WHITE, 0.0))]))
    cr.fill()
    set_src(cr, radial(cx, cy, 10, cx, cy, 420, [(0, hexc("#B9A2FF", 0.45)), (1, hexc("#B9A2FF", 0))]))
    cr.paint()
    rng = random.Random(11)
    _bokeh(cr, W, H, rng, 36, [hexc("#FFD36B"), hexc("#FF8DC7"), hexc("#8FD3FF"), hexc("#B6F28C")], 8, 50, 0.04, 0.12)
    # marbles drifting around the edges, kept clear of the menu buttons
    spots = [(70, 120, 30, 7), (700, 90, 22, 3), (40, 520, 20, 6), (735, 470, 34, 1), (110, 880, 44, 9),
             (660, 930, 52, 2), (250, 985, 26, 4), (520, 990, 30, 10), (700, 700, 18, 5), (60, 730, 26, 8),
             (380, 940, 18, 12), (625, 585, 14, 13)]
    for x, y, r, c in spots:
        for x0, y0, x1, y1 in HOME_KEEP_CLEAR:
            assert x + r < x0 or x - r > x1 or y + r < y0 or y - r > y1, f"marble at {x},{y} under a home control"
        soft(cr, lambda k: circle(k, x, y + r * 0.25, r), r * 0.35, (0.05, 0.0, 0.12, 0.35))
        cr.push_group()
        draw_ball(cr, 1, c, x, y, r)
        cr.pop_group_to_source()
        cr.paint_with_alpha(0.85)
    _vignette(cr, W, H, 0.5)
    return s


def icon_button(glyph, size=84, base=ORANGE, glyph_scale=0.72):
    s, cr = surface(size, size)
    r = size * 0.43
    cx, cy = size / 2, size * 0.475
    round_button(cr, cx, cy, r, base)
    icon(cr, glyph, cx, cy - r * 0.02, r * 2 * glyph_scale * 0.86)
    return s, cr, cx, cy, r


def back_button():
    return icon_button(P.g_arrow_left)[0]


def replay_button():
    return icon_button(P.g_replay)[0]


def undo_button():
    # wider than the others: the right part is the badge the game prints the undo count on
    s, cr = surface(100, 84)
    cx, cy, r = 42, 40, 36
    round_button(cr, cx, cy, r, ORANGE)
    icon(cr, P.g_undo, cx, cy - 1, r * 2 * 0.62)
    bx, by, br = 70, 53, 17  # the count label is centred 70 right of and 31 above the lower-left corner
    soft(cr, lambda c: circle(c, bx, by + 1.5, br), 2.5, (0.1, 0.03, 0.0, 0.4))
    circle(cr, bx, by, br)
    set_src(cr, darken(ORANGE, 0.45))
    cr.fill()
    circle(cr, bx, by, br - 2)
    set_src(cr, linear(0, by - br, 0, by + br, [(0, WHITE), (1, hexc("#FFE9C7"))]))
    cr.fill()
    return s


def video_badge(cr, x, y, w, h):
    soft(cr, lambda c: rrect(c, x, y + 1.5, w, h, h * 0.3), 2.0, (0.1, 0.0, 0.05, 0.45))
    rrect(cr, x, y, w, h, h * 0.3)
    set_src(cr, WHITE)
    cr.fill()
    m = max(1.8, h * 0.1)
    rrect(cr, x + m, y + m, w - 2 * m, h - 2 * m, h * 0.3 - m)
    set_src(cr, linear(0, y, 0, y + h, [(0, hexc("#FF5A6E")), (1, hexc("#D61F3C"))]))
    cr.fill()
    icon(cr, P.g_play, x + w / 2 + w * 0.03, y + h / 2, h * 0.62, shadow=None)


def skip_button():
    s, cr, cx, cy, r = icon_button(P.g_skip, glyph_scale=0.66)
    video_badge(cr, 54, 2, 28, 20)
    return s


def caption_panel():
    W, H = 260, 72
    s, cr = surface(W, H)
    x, y, w, h = 4, 4, W - 8, 60
    gold_card(cr, x, y, w, h, h / 2, 4, h / 2 - 4, ("#5E43C9", "#2E1F7A"), (3, 4, (0.02, 0.0, 0.1, 0.5)),
              gold_bottom="#E79A1E")
    cr.save()
    cr.clip()
    rrect(cr, x + 18, y + 6, w - 36, h * 0.36, h * 0.18)
    set_src(cr, linear(0, y + 6, 0, y + 6 + h * 0.36, [(0, alpha(WHITE, 0.28)), (1, alpha(WHITE, 0.03))]))
    cr.fill()
    cr.restore()
    for sx in (x + 22, x + w - 22):
        star(cr, sx, y + h / 2, 7, 3)
        set_src(cr, alpha(hexc("#FFD36B"), 0.9))
        cr.fill()
    return s


def black_band():
    s, cr = surface(768, 1024)
    cr.rectangle(0, 0, 768, 120)
    set_src(cr, (0, 0, 0, 1))
    cr.fill()
    return s


# ================================================================ home & level select

def title_main():
    W, H = 600, 160
    s, cr = surface(W, H)
    word = "Marble Sort"
    size = 96
    cr.select_font_face(P.FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    # lay the word out letter by letter: the "o" becomes a marble
    adv = [cr.text_extents(ch).x_advance for ch in word]
    track = 2.0
    total = sum(adv) + track * (len(word) - 1)
    scale = min(1.0, 556 / total)
    size *= scale
    cr.set_font_size(size)
    adv = [cr.text_extents(ch).x_advance for ch in word]
    track *= scale
    total = sum(adv) + track * (len(word) - 1)
    xh = cr.text_extents("x").height
    capext = cr.text_extents("M")
    base = H / 2 + capext.height / 2 + 2
    x0 = (W - total) / 2

    def glyphs(c, dy=0.0):
        c.select_font_face(P.FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        c.set_font_size(size)
        x = x0
        for ch, a in zip(word, adv):
            if ch not in " o":
                c.move_to(x, base + dy)
                c.text_path(ch)
            x += a + track

    ox = x0 + sum(adv[:word.index("o")]) + track * word.index("o") + adv[word.index("o")] / 2
    oy = base - xh / 2
    orad = xh * 0.56

    # shadow, thick outline, fill, then a thin gloss band on the upper half
    cr.save()
    glyphs(cr, 6)
    cr.set_line_width(18)
    set_src(cr, (0.08, 0.02, 0.2, 0.45))
    cr.stroke_preserve()
    cr.fill()
    circle(cr, ox, oy + 6, orad + 9)
    cr.fill()
    glyphs(cr)
    cr.set_line_width(16)
    set_src(cr, WHITE)
    cr.stroke()
    circle(cr, ox, oy, orad + 8)
    cr.fill()
    glyphs(cr)
    cr.set_line_width(10)
    set_src(cr, hexc("#4A1F9A"))
    cr.stroke()
    circle(cr, ox, oy, orad + 5)
    cr.fill()
    glyphs(cr)
    top = base - capext.height
    set_src(cr, linear(0, top, 0, base, [(0, hexc("#FFF3B0")), (0.45, hexc("#FFC533")), (1, hexc("#FF7A1A"))]))
    cr.fill()
    glyphs(cr)
    cr.clip()
    cr.rectangle(0, top - 4, W, capext.height * 0.42)
    set_src(cr, alpha(WHITE, 0.35))
    cr.fill()
    cr.restore()
    draw_ball(cr, 1, 8, ox, oy, orad)
    # sparkles
    for sx, sy, r in ((x0 + 4, top - 6, 11), (W - x0 - 8, base - 10, 9), (ox + orad * 0.7, oy - orad * 0.9, 7)):
        star(cr, sx, sy, r, r * 0.28, 4)
        set_src(cr, alpha(WHITE, 0.95))
        cr.fill()
    return s


def ribbon(cr, x, y, w, h, base, tail=34, fold=12):
    """Banner with folded, notched tails; the face spans x..x+w."""
    dark = darken(base, 0.35)
    for side in (-1, 1):
        ex = x if side < 0 else x + w
        ty = y + fold
        out = ex + side * tail
        inner = ex - side * 2
        pts = [(inner, ty), (out + side * tail * 0.25, ty), (out - side * tail * 0.2, ty + h / 2),
               (out + side * tail * 0.25, ty + h), (inner, ty + h)]
        polygon(cr, pts)
        set_src(cr, linear(0, ty, 0, ty + h, [(0, darken(base, 0.12)), (1, darken(base, 0.4))]))
        cr.fill()
        polygon(cr, [(ex, y + h), (ex + side * tail * 0.75, ty + h), (ex, ty + h)])
        set_src(cr, darken(dark, 0.35))
        cr.fill()
    soft(cr, lambda c: rrect(c, x, y + 3, w, h, 8), 4, (0.1, 0.0, 0.1, 0.35))
    rrect(cr, x, y, w, h, 8)
    set_src(cr, linear(0, y, 0, y + h, [(0, lighten(base, 0.25)), (0.5, base), (1, darken(base, 0.15))]))
    cr.fill()
    rrect(cr, x + 6, y + 5, w - 12, h - 10, 6)
    cr.set_line_width(1.6)
    cr.set_dash([5, 4])
    set_src(cr, alpha(WHITE, 0.45))
    cr.stroke()
    cr.set_dash([])
    rrect(cr, x + 4, y + 3, w - 8, h * 0.35, 6)
    set_src(cr, alpha(WHITE, 0.18))
    cr.fill()


def title_tagline():
    W, H = 520, 110
    s, cr = surface(W, H)
    ribbon(cr, 70, 14, W - 140, 64, hexc("#FF5E7E"), tail=52, fold=16)
    text(cr, "Sort the marbles!", 34, W / 2, 14 + 32, fill=WHITE, outline=hexc("#9C1F45"), ow=3.2,
         shadow=(0.3, 0.0, 0.1, 0.45), sdy=3, max_w=W - 170)
    return s


def sound_button(kind, on):
    size = 60
    s, cr = surface(size, size)
    cx, cy, r = 30, 28.5, 26
    round_button(cr, cx, cy, r, ORANGE if on else hexc("#8A8CA3"))
    glyph = (P.g_speaker_on if on else P.g_speaker) if kind == "sound" else P.g_note
    gcol = WHITE if on else hexc("#D5D6E2")
    gx = cx + (4 if kind == "sound" and not on else 0)
    icon(cr, glyph, gx, cy, r * 1.3, color=gcol)
    if not on:
        # a bold red strike so "off" reads at a glance
        for col, wdt in ((WHITE, 9.0), (hexc("#E8344C"), 5.5)):
            cr.new_path()
            cr.move_to(cx - r * 0.52, cy - r * 0.52)
            cr.line_to(cx + r * 0.52, cy + r * 0.52)
            cr.set_line_width(wdt)
            set_src(cr, col)
            cr.stroke()
    return s


def play_button():
    W, H = 260, 110
    s, cr = surface(W, H)
    pill_button(cr, 6, 5, W - 12, 92, GREEN)
    # play badge at the left
    bx, by, br = 54, 49, 29
    circle(cr, bx, by, br)
    set_src(cr, alpha(WHITE, 0.95))
    cr.fill()
    icon(cr, P.g_play, bx + 2, by, br * 1.3, color=darken(GREEN, 0.25), shadow=None)
    text(cr, "PLAY", 44, 164, 49, fill=WHITE, outline=darken(GREEN, 0.5), ow=3, shadow=(0, 0.15, 0, 0.4), sdy=3,
         spacing=2)
    return s


def level_button(locked):
    W = H = 125
    s, cr = surface(W, H)
    base = hexc("#464A63") if locked else BLUE
    pill_button(cr, 7, 6, 111, 108, base, r=26)
    if locked:
        # padlock badge tucked in the top-right corner; the centre stays free for the number
        px, py = 100, 24
        soft(cr, lambda c: circle(c, px, py + 1.5, 16), 2.5, (0, 0, 0, 0.4))
        circle(cr, px, py, 16)
        set_src(cr, linear(0, py - 16, 0, py + 16, [(0, hexc("#FFE08A")), (1, hexc("#E8982A"))]))
        cr.fill()
        circle(cr, px, py, 16)
        cr.set_line_width(2)
        set_src(cr, hexc("#9A5A12"))
        cr.stroke()
        icon(cr, P.g_padlock, px, py + 1, 22, color=hexc("#6B3D0C"), shadow=None)
    return s


def ball_picker_button():
    size = 70
    s, cr = surface(size, size)
    cx, cy, r = 35, 33.5, 31
    round_button(cr, cx, cy, r, hexc("#19B6C9"))
    circle(cr, cx, cy, r * 0.7)
    set_src(cr, alpha(hexc("#0B5E6E"), 0.35))
    cr.fill()
    br = r * 0.27
    for (dx, dy), c in zip(((0, -0.33), (-0.3, 0.2), (0.3, 0.2)), (1, 8, 3)):
        draw_ball(cr, 1, c, cx + dx * r, cy + dy * r, br)
    return s


# The game's icon: the ball picker's look, a rounded purple tile with three marbles. Drawn once, on a
# 256-unit square, and scaled: the desktop's icons at every size and the scalable SVG, the window's, and
# the web app's. A maskable one (for a phone's launcher) fills its square and keeps the marbles inside the
# middle circle a phone's mask always shows (four fifths of the width).
ICON_DESIGN = 256
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)   # the hicolor theme's sizes, up to 512
WINDOW_ICON = 64                                      # what the window hands the window manager


def draw_app_icon(cr, size, maskable=False):
    cr.save()
    cr.scale(size / ICON_DESIGN, size / ICON_DESIGN)
    d = ICON_DESIGN
    if maskable:
        cr.rectangle(0, 0, d, d)
    else:
        rrect(cr, 8, 8, d - 16, d - 16, 56)
    cr.set_source(linear(0, 8, 0, d - 8, [(0, hexc("#7A4DE0")), (1, hexc("#3A1F8F"))]))
    cr.fill()
    if maskable:
        cr.translate(128, 128)
        cr.scale(0.78, 0.78)
        cr.translate(-128, -128)
    for (cx, cy), c in zip(((128, 86), (84, 166), (172, 166)), (1, 8, 3)):
        draw_ball(cr, 1, c, cx, cy, 46)
    cr.restore()


def app_icon(size=ICON_DESIGN, maskable=False):
    s, cr = surface(size, size)
    draw_app_icon(cr, size, maskable)
    return s


# The web app's icons: the page's favicon and the installed app's.
WEB_ICONS = {
    "favicon-32.png": (32, False),
    "icon-192.png": (192, False),
    "icon-512.png": (512, False),
    "icon-maskable-512.png": (512, True),
}


def write_desktop_icons(folder):
    """hicolor/NxN/apps/marblesort.png at each size and hicolor/scalable/apps/marblesort.svg."""
    for size in ICON_SIZES:
        out = folder / "hicolor" / f"{size}x{size}" / "apps"
        out.mkdir(parents=True, exist_ok=True)
        app_icon(size).write_to_png(str(out / "marblesort.png"))
    out = folder / "hicolor" / "scalable" / "apps"
    out.mkdir(parents=True, exist_ok=True)
    svg = cairo.SVGSurface(str(out / "marblesort.svg"), ICON_DESIGN, ICON_DESIGN)
    svg.set_document_unit(cairo.SVGUnit.PX)
    cr = cairo.Context(svg)
    draw_app_icon(cr, ICON_DESIGN)
    svg.finish()


# ================================================================ theme picker

THEME_CARDS = {
    1: ("GLASS", (hexc("#3A3F9E"), hexc("#1F2063")), (1, 8, 3), WHITE),
    2: ("CANDY", (hexc("#FFE4F0"), hexc("#FFC2DD")), (10, 6, 3), hexc("#B33A76")),
    3: ("SYMBOLS", (hexc("#E9F1FF"), hexc("#BCD0F2")), (4, 5, 2), hexc("#2B3F7A")),
}


def theme_card(cr, theme):
    label, (top, bottom), cols, ink = THEME_CARDS[theme]
    x, y, w, h, r = 10, 10, 140, 140, 28
    soft(cr, lambda c: rrect(c, x, y + 3, w, h, r), 4, (0.05, 0.0, 0.15, 0.45))
    rrect(cr, x, y, w, h, r)
    set_src(cr, WHITE)
    cr.fill()
    rrect(cr, x + 3, y + 3, w - 6, h - 6, r - 3)
    set_src(cr, linear(0, y, 0, y + h, [(0, top), (1, bottom)]))
    cr.fill()
    br = 23
    for (bx, by), c in zip(((80, 47), (55, 90), (105, 90)), cols):
        soft(cr, lambda k: circle(k, bx, by + 3, br), 3, (0, 0, 0, 0.3))
        draw_ball(cr, theme, c, bx, by, br)
    text(cr, label, 17, 80, 132, fill=ink, spacing=1.5)


def theme_icon(theme, selected):
    s, cr = surface(160, 160)
    if selected:
        soft(cr, lambda c: rrect(c, 10, 10, 140, 140, 28), 9, alpha(GOLD, 0.85))
    theme_card(cr, theme)
    if selected:
        rrect(cr, 8.5, 8.5, 143, 143, 29.5)
        cr.set_line_width(5)
        set_src(cr, linear(0, 8, 0, 152, [(0, hexc("#FFF1A8")), (1, hexc("#FFB020"))]))
        cr.stroke()
        bx, by = 136, 24
        soft(cr, lambda c: circle(c, bx, by + 2, 17), 3, (0, 0, 0, 0.35))
        circle(cr, bx, by, 17)
        set_src(cr, WHITE)
        cr.fill()
        circle(cr, bx, by, 14.5)
        set_src(cr, linear(0, by - 15, 0, by + 15, [(0, lighten(GREEN, 0.2)), (1, darken(GREEN, 0.2))]))
        cr.fill()
        icon(cr, P.g_check, bx, by + 0.5, 24, shadow=None)
    return s


def theme_video_icon():
    s, cr = surface(160, 160)
    rrect(cr, 10, 10, 140, 140, 28)
    set_src(cr, (0.06, 0.03, 0.16, 0.6))
    cr.fill()
    # the band hides the theme's own label when this is laid over a locked icon
    cr.save()
    rrect(cr, 10, 10, 140, 140, 28)
    cr.clip()
    cr.rectangle(10, 115, 140, 35)
    set_src(cr, (0.06, 0.03, 0.16, 0.92))
    cr.fill()
    cr.restore()
    rrect(cr, 11.5, 11.5, 137, 137, 26.5)
    cr.set_line_width(2.5)
    cr.set_dash([8, 6])
    set_src(cr, alpha(WHITE, 0.55))
    cr.stroke()
    cr.set_dash([])
    video_badge(cr, 44, 40, 72, 52)
    text(cr, "WATCH", 17, 80, 131, fill=WHITE, spacing=1.5)
    return s


def theme_popup():
    # The picker puts this image's centre at x 390 but its icons at 195, 400 and 605 and the close button
    # at 712: the body is drawn 10 px right of the image centre, so the row of icons stands in its middle
    # and the close button on its top-right corner. The icons' centre line is 57 below the image centre.
    W, H = 660, 460
    cx = W / 2 + 10
    bw, bh = 624, 400
    s, cr = surface(W, H)
    panel(cr, cx - bw / 2, 44, bw, bh, 40)
    icons_y = H / 2 + 57
    tx, ty, tw, th = cx - 295, icons_y - 121, 590, 242
    rrect(cr, tx, ty, tw, th, 26)
    set_src(cr, alpha(VIOLET, 0.1))
    cr.fill()
    cr.save()
    rrect(cr, tx, ty, tw, th, 26)
    cr.clip()
    set_src(cr, linear(0, ty, 0, ty + 16, [(0, alpha(darken(VIOLET, 0.3), 0.2)), (1, alpha(VIOLET, 0))]))
    cr.paint()
    cr.restore()
    ribbon(cr, cx - 150, 16, 300, 62, hexc("#7A5AF0"), tail=40, fold=14)
    text(cr, "Choose Theme", 32, cx, 16 + 31, fill=WHITE, outline=darken(VIOLET, 0.45), ow=3,
         shadow=(0.1, 0.0, 0.2, 0.4), sdy=3, max_w=270)
    text(cr, "Pick how your marbles look", 21, cx, 124, fill=alpha(INK, 0.75))
    return s


def close_button():
    s, cr = surface(64, 64)
    round_button(cr, 32, 30.5, 27.5, RED)
    icon(cr, P.g_cross, 32, 30, 34)
    return s


# ================================================================ focus ring and hint

# The ring is drawn by the game from these three tiles (shell/focus_ring.h): a corner, mirrored for the four
# corners, and the top and left edges, stretched. The stroke's middle runs FOCUS_STROKE px in from the outer
# side of every tile, so the pieces meet.
FOCUS_TILE, FOCUS_STROKE = 32, 14


def _focus_stroke(cr, path_fn):
    """The ring's cross-section: a soft warm glow, a dark rim, the gold band and its light edge."""
    for width, a in ((20, 0.07), (16, 0.12), (12, 0.2)):
        path_fn(cr)
        set_src(cr, alpha(lighten(GOLD, 0.4), a))
        cr.set_line_width(width)
        cr.stroke()
    path_fn(cr)
    set_src(cr, alpha(darken(ORANGE, 0.55), 0.9))
    cr.set_line_width(8.5)
    cr.stroke()
    path_fn(cr)
    set_src(cr, hexc("#FFD75A"))
    cr.set_line_width(5.5)
    cr.stroke()
    path_fn(cr)
    set_src(cr, alpha(WHITE, 0.85))
    cr.set_line_width(1.6)
    cr.stroke()


def focus_corner():
    t, m = FOCUS_TILE, FOCUS_STROKE
    s, cr = surface(t, t)
    r = t - m  # the arc ends where the edges' straight stroke starts

    def path(c):
        c.move_to(m, t + 8)
        c.line_to(m, t)
        c.arc(t, t, r, PI, 1.5 * PI)
        c.line_to(t + 8, m)
    _focus_stroke(cr, path)
    return s


def focus_edge(across):
    t, m, n = FOCUS_TILE, FOCUS_STROKE, 8
    s, cr = surface(n, t) if across else surface(t, n)

    def path(c):
        if across:
            c.move_to(-8, m)
            c.line_to(n + 8, m)
        else:
            c.move_to(m, -8)
            c.line_to(m, n + 8)
    _focus_stroke(cr, path)
    return s


def hint_arrow():
    """A fat orange arrow pointing down, in the buttons' colours; the game turns it up for the tube to take
    the ball from."""
    w, h = 64, 76
    s, cr = surface(w, h)
    pts = [(22, 8), (42, 8), (42, 36), (57, 36), (32, 66), (7, 36), (22, 36)]
    soft(cr, lambda c: polygon(c, [(x, y + 3) for x, y in pts]), 4, (0.05, 0.02, 0.15, 0.5))
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    polygon(cr, pts)
    set_src(cr, darken(ORANGE, 0.5))
    cr.set_line_width(7)
    cr.stroke_preserve()
    set_src(cr, linear(0, 8, 0, 66, [(0, hexc("#FFE08A")), (0.45, ORANGE), (1, darken(ORANGE, 0.25))]))
    cr.fill_preserve()
    set_src(cr, alpha(WHITE, 0.8))
    cr.set_line_width(1.6)
    cr.stroke()
    return s


# ================================================================ level complete & exit

def black_bg():
    # Drawn at twice its size inside popup layers squeezed to 0.8 of the height: 660 still covers 1024.
    s, cr = surface(400, 660, opaque=True)
    set_src(cr, (0, 0, 0, 1))
    cr.paint()
    return s


def complete_box():
    W, H = 520, 300
    s, cr = surface(W, H)
    cx = W / 2
    # card
    x, y, w, h = 44, 62, W - 88, 226
    gold_card(cr, x, y, w, h, 36, 7, 30, ("#7D5CF5", "#3A258F"), (6, 9, (0.05, 0.0, 0.15, 0.5)))
    cr.save()
    cr.clip()
    for k in range(16):  # sunburst behind the stars
        a0 = k * TAU / 16
        cr.move_to(cx, 70)
        cr.arc(cx, 70, 400, a0, a0 + TAU / 32)
        cr.close_path()
    set_src(cr, radial(cx, 70, 20, cx, 70, 260, [(0, alpha(WHITE, 0.22)), (1, alpha(WHITE, 0))]))
    cr.fill()
    rng = random.Random(5)
    confetti = [hexc("#FFD84D"), hexc("#FF6B8B"), hexc("#6BE3FF"), hexc("#9BF27A"), WHITE]
    for _ in range(34):
        px, py = rng.uniform(x + 14, x + w - 14), rng.uniform(205, y + h - 14)
        cr.save()
        cr.translate(px, py)
        cr.rotate(rng.uniform(0, PI))
        rrect(cr, -5, -2, 10, 4, 1.5)
        cr.restore()
        set_src(cr, alpha(rng.choice(confetti), 0.85))
        cr.fill()
    cr.restore()
    # ribbon across the middle: the title text sits on it
    ribbon(cr, 22, 118, W - 44, 84, hexc("#FF4F73"), tail=20, fold=18)
    # stars
    for sx, sy, r, rot in ((cx - 98, 66, 36, -0.25), (cx + 98, 66, 36, 0.25), (cx, 48, 46, 0.0)):
        cr.save()
        cr.translate(sx, sy)
        cr.rotate(rot)
        soft(cr, lambda c: star(c, 0, 3, r, r * 0.5), 4, (0.25, 0.1, 0.0, 0.45))
        star(cr, 0, 0, r + 4, r * 0.5 + 3)
        set_src(cr, hexc("#B8600F"))
        cr.fill()
        star(cr, 0, 0, r, r * 0.5)
        set_src(cr, radial(-r * 0.2, -r * 0.3, 2, 0, 0, r, [(0, hexc("#FFF6B8")), (0.5, hexc("#FFD233")),
                                                             (1, hexc("#FF9B14"))]))
        cr.fill()
        star(cr, -r * 0.05, -r * 0.12, r * 0.45, r * 0.2)
        set_src(cr, alpha(WHITE, 0.45))
        cr.fill()
        cr.restore()
    return s


def complete_panel():
    """The body of the level complete popup, behind the level label and the Next button. The popup puts
    it at (384, 485) at the same (1, 0.8) scale as the header card, whose lower half covers its top edge;
    the label (y 535) lands on the plate 62 px above the image centre, Next (y 300) 231 px below it."""
    W, H = 620, 700
    s, cr = surface(W, H)
    cx, cy = W / 2, H / 2
    x, y, w, h = 10, 8, W - 20, 664
    gold_card(cr, x, y, w, h, 40, 6, 34, ("#30247F", "#1A1350"), (8, 10, (0.05, 0.0, 0.15, 0.55)))
    py = cy - (535 - 485) / 0.8
    cr.save()
    cr.clip()
    set_src(cr, radial(cx, py, 20, cx, py, 340, [(0, hexc("#7D5CF5", 0.35)), (1, hexc("#7D5CF5", 0))]))
    cr.paint()
    rng = random.Random(8)  # a few faint sparkles in the space under the header card
    for _ in range(14):
        sx, sy = rng.uniform(x + 30, x + w - 30), rng.uniform(90, py - 70)
        star(cr, sx, sy, rng.uniform(4, 9), 1.6, 4)
        set_src(cr, alpha(WHITE, rng.uniform(0.15, 0.4)))
        cr.fill()
    cr.restore()
    # the plate under "Level N Completed" (the longest, level 335, is about 530 px wide)
    rrect(cr, x + 16, py - 54, w - 32, 108, 28)
    set_src(cr, (0.04, 0.01, 0.14, 0.55))
    cr.fill_preserve()
    cr.set_line_width(2)
    set_src(cr, hexc("#FFD36B", 0.45))
    cr.stroke()
    return s


def complete_text():
    W, H = 440, 90
    s, cr = surface(W, H)
    text(cr, "Well done!", 62, W / 2, H / 2 - 2,
         fill=linear(0, 18, 0, 70, [(0, WHITE), (0.55, hexc("#FFF3B0")), (1, hexc("#FFC533"))]),
         outline=hexc("#8E1538"), ow=5, shadow=(0.2, 0.0, 0.05, 0.5), sdy=4, max_w=W - 30)
    return s


def text_button(label, w, h, base, size, arrow=False):
    s, cr = surface(w, h)
    m = max(3, round(h * 0.07))
    pill_button(cr, m, m - 1, w - 2 * m, h - 2 * m - 1, base)
    cx = w / 2 - (h * 0.16 if arrow else 0)
    text(cr, label, size, cx, h / 2 - 1.5, fill=WHITE, outline=darken(base, 0.5), ow=max(1.5, size * 0.07),
         shadow=alpha(darken(base, 0.6), 0.45), sdy=max(1.5, size * 0.06), spacing=size * 0.04)
    if arrow:
        tw = P.text_extents(cr, label, size).width
        icon(cr, P.g_play, cx + tw / 2 + h * 0.28, h / 2 - 1.5, h * 0.42, shadow=alpha(darken(base, 0.6), 0.45))
    return s


def exit_popup():
    W, H = 520, 360
    s, cr = surface(W, H)
    ix, iy, iw, ih = panel(cr, 8, 8, W - 16, H - 20, 40)
    # soft divider between the question and the buttons
    cr.new_path()
    cr.move_to(70, 200)
    cr.line_to(W - 70, 200)
    cr.set_line_width(2)
    set_src(cr, linear(70, 0, W - 70, 0, [(0, alpha(VIOLET, 0)), (0.5, alpha(VIOLET, 0.35)), (1, alpha(VIOLET, 0))]))
    cr.stroke()
    for sx in (W / 2 - 14, W / 2, W / 2 + 14):
        circle(cr, sx, 200, 3 if sx == W / 2 else 2)
        set_src(cr, alpha(VIOLET, 0.5))
        cr.fill()
    # a few marbles resting in the lower corners, clear of the Yes / No buttons
    for bx, by, r, c in ((50, 302, 15, 1), (76, 310, 10, 8), (470, 302, 15, 3), (444, 310, 10, 5)):
        soft(cr, lambda k: circle(k, bx, by + 3, r), 3, (0.1, 0.0, 0.2, 0.3))
        draw_ball(cr, 1, c, bx, by, r)
    return s


def spark():
    s, cr = surface(32, 32)
    set_src(cr, radial(16, 16, 0, 16, 16, 16, [(0, alpha(WHITE, 1)), (0.2, alpha(WHITE, 0.85)),
                                               (0.5, alpha(WHITE, 0.3)), (1, alpha(WHITE, 0))]))
    cr.paint()
    star(cr, 16, 16, 15, 2.2, 4, 0)
    set_src(cr, radial(16, 16, 0, 16, 16, 15, [(0, alpha(WHITE, 0.9)), (1, alpha(WHITE, 0))]))
    cr.fill()
    return s


# ================================================================ particle file

PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<!-- Sparkle burst that rises inside a tube once it is sorted. Written by tools/assets/generate.py. -->
<particles version="1">
  <texture>particle_spark.png</texture>
  <maxParticles>60</maxParticles>
  <duration>0.5</duration>
  <emissionRate>110</emissionRate>
  <life value="0.7" variance="0.15"/>
  <speed value="180" variance="35"/>
  <angle value="90" variance="7"/>
  <gravity x="0" y="-70"/>
  <sourceVariance x="16" y="14"/>
  <startSize value="22" variance="6"/>
  <endSize value="6" variance="3"/>
  <startSpin value="0" variance="45"/>
  <endSpin value="180" variance="90"/>
  <startColor r="1" g="1" b="0.85" a="1"/>
  <startColorVariance r="0" g="0.1" b="0.15" a="0"/>
  <endColor r="1" g="0.75" b="0.35" a="0"/>
  <endColorVariance r="0" g="0.1" b="0.1" a="0"/>
  <blend>additive</blend>
</particles>
"""


# ================================================================ catalogue

def catalogue():
    items = []
    for t in (1, 2, 3):
        for c in range(1, COLOURS + 1):
            items.append((f"PA_Ball_{t}_{c}.png", (lambda t=t, c=c: ball_image(t, c))))
    items += [
        ("PA_TestTube.png", tube_image),
        ("PA_BG.png", play_bg),
        ("MS_BG.png", menu_bg),
        ("PA_Back.png", back_button),
        ("PA_Replay.png", replay_button),
        ("PA_Undo.png", undo_button),
        ("PA_SkipLevel.png", skip_button),
        ("PA_BackPanel.png", caption_panel),
        ("Ad_BlackBand_120.png", black_band),
        ("MS_Title_Android_1.png", title_main),
        ("MS_Title_Android_2.png", title_tagline),
        ("MS_Sound_On.png", lambda: sound_button("sound", True)),
        ("MS_SoundOff.png", lambda: sound_button("sound", False)),
        ("MS_MusicOn.png", lambda: sound_button("music", True)),
        ("MS_MusicOff.png", lambda: sound_button("music", False)),
        ("MS_Play.png", play_button),
        ("LS_Level_Open.png", lambda: level_button(False)),
        ("LS_LockButton.png", lambda: level_button(True)),
        ("LS_Ball_Btn.png", ball_picker_button),
        ("TS_Popup.png", theme_popup),
    ]
    for t in (1, 2, 3):
        items.append((f"TS_Icon_{t}.png", (lambda t=t: theme_icon(t, False))))
        items.append((f"TS_Icon_Selected_{t}.png", (lambda t=t: theme_icon(t, True))))
    items += [
        ("TS_Icon_Video.png", theme_video_icon),
        ("TS_Close.png", close_button),
        ("BlackBG.png", black_bg),
        ("LCS_Box.png", complete_box),
        ("LCS_Text.png", complete_text),
        ("LCS_Panel.png", complete_panel),
        ("LCS_Next.png", lambda: text_button("NEXT", 120, 50, GREEN, 22, arrow=True)),
        ("Exit_Popup.png", exit_popup),
        ("Exit_Yes.png", lambda: text_button("YES", 150, 70, GREEN, 32)),
        ("Exit_No.png", lambda: text_button("NO", 150, 70, RED, 32)),
        ("particle_spark.png", spark),
        ("Focus_Corner.png", focus_corner),
        ("Focus_EdgeH.png", lambda: focus_edge(True)),
        ("Focus_EdgeV.png", lambda: focus_edge(False)),
        ("Hint_Arrow.png", hint_arrow),
        ("App_Icon.png", lambda: app_icon(WINDOW_ICON)),
    ]
    return items


# ================================================================ review sheets

def checker(cr, x, y, w, h, cell=8):
    cr.save()
    cr.rectangle(x, y, w, h)
    cr.clip()
    set_src(cr, hexc("#CFCFD6"))
    cr.paint()
    set_src(cr, hexc("#F4F4F7"))
    for j in range(int(h // cell) + 1):
        for i in range(int(w // cell) + 1):
            if (i + j) % 2 == 0:
                cr.rectangle(x + i * cell, y + j * cell, cell, cell)
    cr.fill()
    cr.restore()


def contact_sheet(rendered):
    cols, cw, ch, box = 8, 230, 250, 200
    rows = math.ceil(len(rendered) / cols)
    s, cr = surface(cols * cw + 20, rows * ch + 20, opaque=True)
    set_src(cr, hexc("#2A2A33"))
    cr.paint()
    for i, (name, img) in enumerate(rendered):
        gx, gy = 10 + (i % cols) * cw, 10 + (i // cols) * ch
        w, h = img.get_width(), img.get_height()
        k = min(1.0, box / w, box / h)
        dw, dh = w * k, h * k
        ox, oy = gx + (cw - dw) / 2, gy + 6 + (box - dh) / 2
        checker(cr, ox, oy, dw, dh)
        cr.save()
        cr.translate(ox, oy)
        cr.scale(k, k)
        cr.set_source_surface(img, 0, 0)
        cr.get_source().set_filter(cairo.FILTER_GOOD)
        cr.paint()
        cr.restore()
        cr.select_font_face("sans-serif", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        cr.set_font_size(12)
        for line, dy in ((name, 222), (f"{w} x {h}" + ("" if k == 1 else f"  (shown at {k:.2f})"), 238)):
            e = cr.text_extents(line)
            cr.move_to(gx + (cw - e.x_advance) / 2, gy + dy)
            set_src(cr, hexc("#E8E8F0"))
            cr.show_text(line)
    return s


def ball_sheet():
    gap = 6
    s, cr = surface(13 * (BALL + gap) + gap, 3 * (BALL + gap) + gap, opaque=True)
    set_src(cr, linear(0, 0, 0, s.get_height(), [(0, hexc("#24408E")), (1, hexc("#1F2A72"))]))
    cr.paint()
    for t in (1, 2, 3):
        for c in range(1, COLOURS + 1):
            draw_ball(cr, t, c, gap + (c - 1) * (BALL + gap) + BALL / 2, gap + (t - 1) * (BALL + gap) + BALL / 2,
                      BALL / 2 - 1)
    return s


def board_preview(images):
    """A play screen mock-up (board layer at 1.2 x 0.96) to judge how the glass
    reads over the balls."""
    W, H = 768, 1024
    s, cr = surface(W, H, opaque=True)
    cr.set_source_surface(images["PA_BG.png"], 0, 0)
    cr.paint()
    tube = images["PA_TestTube.png"]
    rng = random.Random(3)
    rows = [(1, 5, 640), (2, 5, 300)]
    for theme, n, cy in rows:
        for i in range(n):
            cx = W / 2 + (i - (n - 1) / 2) * 120
            cr.save()
            cr.translate(cx, cy)
            cr.scale(1.2, 0.96)
            cr.translate(-TUBE_W / 2, -TUBE_H / 2)
            for k in range(rng.randint(1, 4)):
                cr.set_source_surface(images[f"PA_Ball_{theme}_{rng.randint(1, 13)}.png"],
                                      TUBE_W / 2 - BALL / 2, TUBE_SLOTS[k] - BALL / 2)
                cr.paint()
            cr.set_source_surface(tube, 0, 0)
            cr.paint()
            cr.restore()
    # a row of the small (0.7) tubes used on crowded boards, with the symbol theme
    for i in range(11):
        cx = W / 2 + (i - 5) * 62
        cy = 900
        cr.save()
        cr.translate(cx, cy)
        cr.scale(1.2, 0.96)
        cr.scale(0.7, 0.7)
        cr.translate(-TUBE_W / 2, -TUBE_H / 2)
        for k in range(4):
            cr.set_source_surface(images[f"PA_Ball_3_{(i * 4 + k) % 13 + 1}.png"], TUBE_W / 2 - BALL / 2,
                                  TUBE_SLOTS[k] - BALL / 2)
            cr.paint()
        cr.set_source_surface(tube, 0, 0)
        cr.paint()
        cr.restore()
    # the caption panel and the buttons where the game puts them, for scale
    cr.set_source_surface(images["PA_BackPanel.png"], W / 2 - 130, 40)
    cr.paint()
    P.text(cr, "L-12", 40, W / 2, 76, fill=hexc("#F4F0FF"))
    for k, name in enumerate(("PA_Back.png", "PA_Replay.png", "PA_Undo.png", "PA_SkipLevel.png")):
        cr.set_source_surface(images[name], 20 + k * 100, 130)
        cr.paint()
    cr.select_font_face(P.FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(30)
    asc = cr.font_extents()[0]
    # undo count: top-left at (70, 31) from the button's lower-left corner
    cr.move_to(220 + 70, 130 + 84 - 31 + asc)
    set_src(cr, (0, 0, 0, 1))
    cr.show_text("5")
    cr.set_source_surface(images["Ad_BlackBand_120.png"], 0, 0)
    cr.save()
    cr.translate(W, H)
    cr.rotate(PI)
    cr.set_source_surface(images["Ad_BlackBand_120.png"], 0, 0)
    cr.paint()
    cr.restore()
    return s


def screens_preview(images):
    """Home, level select, theme picker, level complete and exit popups composed
    where the game places them (design frame 768 x 1024, y measured from the
    bottom, the 0.8 squeeze of most sprites and the popups' content scales
    included), to judge the art in context."""
    W, H = 768, 1024
    S = 0.8
    shots = []

    def put(cr, name, x, y, k=1.0, opacity=1.0, ky=None):
        img = images[name]
        cr.save()
        cr.translate(x, H - y)
        cr.scale(k, k if ky is None else ky)
        cr.translate(-img.get_width() / 2, -img.get_height() / 2)
        cr.set_source_surface(img, 0, 0)
        cr.paint_with_alpha(opacity)
        cr.restore()

    def label(cr, s, size, x, y, col):
        P.text(cr, s, size, x, H - y, fill=col)

    def screen(bg):
        s, cr = surface(W, H, opaque=True)
        put(cr, bg, W / 2, H / 2)
        return s, cr

    def content(cr, sx, sy):
        """A popup's content layer, scaled about the frame's centre."""
        cr.translate(W / 2, H / 2)
        cr.scale(sx, sy)
        cr.translate(-W / 2, -H / 2)

    def dim(cr):
        put(cr, "BlackBG.png", W / 2, H / 2, 2.0, 225 / 255)

    s, cr = screen("MS_BG.png")
    put(cr, "MS_Title_Android_1.png", 381, 780, ky=S)
    put(cr, "MS_Title_Android_2.png", W / 2, 616, ky=S)
    put(cr, "MS_Play.png", 392, 410, 1.1, ky=1.1 * S)
    put(cr, "MS_Sound_On.png", 644, 978, 1.1, ky=1.1 * S)
    put(cr, "MS_MusicOff.png", 714, 978, 1.1, ky=1.1 * S)
    shots.append(s)

    s, cr = screen("MS_BG.png")
    for i in range(20):
        x, y = 134 + (i % 4) * 167, 850 - (i // 4) * 160
        locked = i >= 13
        put(cr, "LS_LockButton.png" if locked else "LS_Level_Open.png", x, y)
        label(cr, str(i + 1), 40, x, y, hexc("#B1B1B1") if locked else WHITE)
    put(cr, "LS_Ball_Btn.png", 700, 960)
    put(cr, "PA_Back.png", 60, 960)
    shots.append(s)

    s, cr = screen("MS_BG.png")
    content(cr, 1.0, S)
    dim(cr)
    put(cr, "TS_Popup.png", 390, 533)
    for x, name in zip((195, 400, 605), ("TS_Icon_Selected_1.png", "TS_Icon_2.png", "TS_Icon_3.png")):
        put(cr, name, x, 476)
    put(cr, "TS_Icon_Video.png", 400, 476)
    put(cr, "TS_Close.png", 712, 728)
    shots.append(s)

    s, cr = screen("PA_BG.png")
    content(cr, 1.2, 1.2 * S)
    dim(cr)
    put(cr, "LCS_Panel.png", W / 2, 485, ky=S)
    put(cr, "LCS_Box.png", W / 2, 828, ky=S)
    put(cr, "LCS_Text.png", W / 2, 830, ky=S)
    label(cr, "Level 335 Completed", 50, W / 2, 535, WHITE)
    put(cr, "LCS_Next.png", 388, 300, 2.0)
    shots.append(s)

    s, cr = screen("PA_BG.png")
    dim(cr)
    put(cr, "Exit_Popup.png", W / 2, H / 2)
    P.text(cr, "Do you want to exit", 36, W / 2, H / 2 - 88 - 24, fill=BLACK_INK)
    P.text(cr, "the Game?", 36, W / 2, H / 2 - 88 + 24, fill=BLACK_INK)
    put(cr, "Exit_Yes.png", W / 2 - 90, H / 2 - 76)
    put(cr, "Exit_No.png", W / 2 + 90, H / 2 - 76)
    shots.append(s)

    k = 0.5
    sheet, cr = surface(int(len(shots) * (W * k + 10) + 10), int(H * k + 20), opaque=True)
    set_src(cr, hexc("#2A2A33"))
    cr.paint()
    for i, shot in enumerate(shots):
        cr.save()
        cr.translate(10 + i * (W * k + 10), 10)
        cr.scale(k, k)
        cr.set_source_surface(shot, 0, 0)
        cr.get_source().set_filter(cairo.FILTER_GOOD)
        cr.paint()
        cr.restore()
    return sheet


BLACK_INK = (0, 0, 0, 1)


def main():
    ASSETS.mkdir(exist_ok=True)
    OUT.mkdir(exist_ok=True)
    if _FONT is None:
        print("warning: Montserrat not registered, lettering falls back to sans-serif", file=sys.stderr)
    rendered = []
    for name, fn in catalogue():
        img = fn()
        img.write_to_png(str(ASSETS / name))
        rendered.append((name, img))
    (ASSETS / "particle_texture4.plist").write_text(PLIST)
    write_desktop_icons(ROOT / "packaging" / "icons")
    web = ROOT / "program" / "marblesort" / "web" / "icons"
    web.mkdir(exist_ok=True)
    for name, (size, maskable) in WEB_ICONS.items():
        app_icon(size, maskable).write_to_png(str(web / name))
    images = dict(rendered)
    contact_sheet(rendered).write_to_png(str(OUT / "contact_sheet.png"))
    ball_sheet().write_to_png(str(OUT / "balls.png"))
    board_preview(images).write_to_png(str(OUT / "board_preview.png"))
    screens_preview(images).write_to_png(str(OUT / "screens_preview.png"))
    print(f"wrote {len(rendered)} images and particle_texture4.plist to {ASSETS}; review sheets in {OUT}")


if __name__ == "__main__":
    main()
