"""The three ball themes.  draw_ball() works at any radius so the theme icons and
menu buttons reuse exactly the art of the in-game balls."""

import math

import cairo

from paint import (PI, TAU, alpha, circle, darken, ellipse, heart, hexc, lighten, linear, luminance,
                   polygon, radial, regular, rrect, set_src, star, WHITE)

COLOURS = 13

# Colour order is the same in every theme so colour n means the same thing
# whichever theme the player picked.
GLASS = [hexc(c) for c in (
    "#E8262E",  # 1 red
    "#FF8A1A",  # 2 orange
    "#FFD81F",  # 3 yellow
    "#9ADB2C",  # 4 lime
    "#17934A",  # 5 green
    "#17C2B8",  # 6 teal
    "#5CC8FF",  # 7 sky
    "#2348DC",  # 8 blue
    "#8A3CE0",  # 9 purple
    "#FF62B8",  # 10 pink
    "#8A5529",  # 11 brown
    "#F2F2F2",  # 12 white
    "#2E2E38",  # 13 black
)]

CANDY = [hexc(c) for c in (
    "#FF6B6B",  # 1 strawberry
    "#FFA94D",  # 2 apricot
    "#FFE066",  # 3 lemon
    "#C3EB78",  # 4 pistachio
    "#4FC47A",  # 5 mint
    "#63E6D8",  # 6 aqua
    "#9AD8FF",  # 7 baby blue
    "#6F86F2",  # 8 periwinkle
    "#B58CF6",  # 9 lavender
    "#FFA3D7",  # 10 bubblegum
    "#C0916A",  # 11 caramel
    "#F3EADA",  # 12 vanilla
    "#5D5568",  # 13 liquorice
)]

# Colour-blind theme: strong colours plus a symbol per colour.
SYMBOL_COLOURS = [hexc(c) for c in (
    "#E3262E", "#FF8A1A", "#FFD81F", "#9ADB2C", "#17934A", "#17C2B8", "#5CC8FF",
    "#2348DC", "#8A3CE0", "#FF62B8", "#8A5529", "#F2F2F2", "#2E2E38",
)]

SYMBOLS = ["circle", "triangle", "square", "star", "heart", "diamond", "cross", "ring",
           "hexagon", "moon", "bolt", "plus", "drop"]


def _glass(cr, c, cx, cy, r):
    # body: light enters top-left, glass darkens toward the rim
    circle(cr, cx, cy, r)
    set_src(cr, radial(cx - 0.3 * r, cy - 0.35 * r, 0.05 * r, cx, cy, r * 1.02,
                       [(0, lighten(c, 0.55)), (0.35, lighten(c, 0.12)), (0.78, c), (1, darken(c, 0.45))]))
    cr.fill()
    cr.save()
    circle(cr, cx, cy, r)
    cr.clip()
    # light focused through the glass glows on the far side
    set_src(cr, radial(cx + 0.22 * r, cy + 0.5 * r, 0, cx + 0.22 * r, cy + 0.5 * r, 0.62 * r,
                       [(0, alpha(lighten(c, 0.65), 0.75)), (1, alpha(lighten(c, 0.4), 0))]))
    cr.paint()
    # rim light along the lower right edge
    cr.set_line_width(0.09 * r)
    cr.new_path()
    cr.arc(cx, cy, 0.9 * r, PI * 0.05, PI * 0.45)
    set_src(cr, alpha(lighten(c, 0.7), 0.45))
    cr.stroke()
    cr.restore()
    # crisp rim
    circle(cr, cx, cy, r - 0.5)
    cr.set_line_width(1.2 if r > 20 else 0.8)
    set_src(cr, alpha(darken(c, 0.6), 0.55))
    cr.stroke()
    # window reflection
    ellipse(cr, cx - 0.33 * r, cy - 0.42 * r, 0.36 * r, 0.22 * r, -0.6)
    set_src(cr, linear(cx - 0.6 * r, cy - 0.7 * r, cx - 0.1 * r, cy - 0.2 * r,
                       [(0, alpha(WHITE, 0.95)), (1, alpha(WHITE, 0.1))]))
    cr.fill()
    circle(cr, cx + 0.42 * r, cy + 0.36 * r, 0.07 * r)
    set_src(cr, alpha(WHITE, 0.55))
    cr.fill()


def _candy(cr, c, cx, cy, r):
    shade = darken(c, 0.2) if luminance(c) < 0.9 else hexc("#E6DCCB")
    circle(cr, cx, cy, r)
    set_src(cr, shade)
    cr.fill()
    cr.save()
    circle(cr, cx, cy, r)
    cr.clip()
    circle(cr, cx - 0.1 * r, cy - 0.12 * r, 0.93 * r)
    set_src(cr, c)
    cr.fill()
    cr.restore()
    # flat candy shine: a bean and a dot
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(0.17 * r)
    cr.new_path()
    cr.arc(cx - 0.08 * r, cy - 0.08 * r, 0.6 * r, PI * 1.08, PI * 1.42)
    set_src(cr, alpha(WHITE, 0.92))
    cr.stroke()
    circle(cr, cx - 0.08 * r + 0.6 * r * math.cos(PI * 1.58), cy - 0.08 * r + 0.6 * r * math.sin(PI * 1.58),
           0.085 * r)
    cr.fill()
    circle(cr, cx, cy, r - 0.75)
    cr.set_line_width(1.5 if r > 20 else 1.0)
    set_src(cr, alpha(darken(c, 0.45), 0.7))
    cr.stroke()


def symbol_path(cr, name, cx, cy, s):
    """Symbol path centred on (cx, cy), fitting a circle of radius s."""
    if name == "circle":
        circle(cr, cx, cy, 0.58 * s)
    elif name == "triangle":
        polygon(cr, [(cx, cy - 0.82 * s), (cx + 0.86 * s, cy + 0.62 * s), (cx - 0.86 * s, cy + 0.62 * s)])
    elif name == "square":
        rrect(cr, cx - 0.64 * s, cy - 0.64 * s, 1.28 * s, 1.28 * s, 0.12 * s)
    elif name == "star":
        star(cr, cx, cy + 0.06 * s, 0.95 * s, 0.4 * s)
    elif name == "heart":
        heart(cr, cx, cy + 0.02 * s, 0.86 * s)
    elif name == "diamond":
        polygon(cr, [(cx, cy - 0.92 * s), (cx + 0.66 * s, cy), (cx, cy + 0.92 * s), (cx - 0.66 * s, cy)])
    elif name == "cross":
        w, L = 0.2 * s, 0.82 * s
        pts = []
        for k in range(4):
            a = PI / 4 + k * PI / 2
            ux, uy = math.cos(a), math.sin(a)
            vx, vy = -uy, ux
            pts += [(cx + ux * L - vx * w, cy + uy * L - vy * w), (cx + ux * L + vx * w, cy + uy * L + vy * w)]
            b = a + PI / 4
            pts.append((cx + math.cos(b) * w * 1.414, cy + math.sin(b) * w * 1.414))
        polygon(cr, pts)
    elif name == "ring":
        circle(cr, cx, cy, 0.78 * s)
        cr.new_sub_path()
        cr.arc_negative(cx, cy, 0.42 * s, TAU, 0)
        cr.close_path()
    elif name == "hexagon":
        regular(cr, cx, cy, 0.82 * s, 6, 0)
    elif name == "moon":
        cr.new_sub_path()
        # outer arc of a disc, inner arc of an offset disc: a crescent
        R, r2, off = 0.82 * s, 0.66 * s, 0.42 * s
        ox = cx + off
        # intersection angles
        d = off
        xint = (R * R - r2 * r2 + d * d) / (2 * d)
        yint = math.sqrt(max(0.0, R * R - xint * xint))
        a1 = math.atan2(yint, xint)
        b1 = math.atan2(yint, xint - d)
        cr.arc(cx, cy, R, a1, TAU - a1)
        cr.arc_negative(ox, cy, r2, -b1, b1)
        cr.close_path()
    elif name == "bolt":
        polygon(cr, [(cx + 0.28 * s, cy - 0.98 * s), (cx - 0.62 * s, cy + 0.16 * s), (cx - 0.06 * s, cy + 0.16 * s),
                     (cx - 0.28 * s, cy + 0.98 * s), (cx + 0.64 * s, cy - 0.2 * s), (cx + 0.1 * s, cy - 0.2 * s)])
    elif name == "plus":
        w, L = 0.24 * s, 0.8 * s
        polygon(cr, [(cx - w, cy - L), (cx + w, cy - L), (cx + w, cy - w), (cx + L, cy - w), (cx + L, cy + w),
                     (cx + w, cy + w), (cx + w, cy + L), (cx - w, cy + L), (cx - w, cy + w), (cx - L, cy + w),
                     (cx - L, cy - w), (cx - w, cy - w)])
    elif name == "drop":
        cr.new_sub_path()
        cr.move_to(cx, cy - 0.95 * s)
        cr.curve_to(cx + 0.3 * s, cy - 0.45 * s, cx + 0.62 * s, cy - 0.05 * s, cx + 0.62 * s, cy + 0.3 * s)
        cr.arc(cx, cy + 0.3 * s, 0.62 * s, 0, PI)
        cr.curve_to(cx - 0.62 * s, cy - 0.05 * s, cx - 0.3 * s, cy - 0.45 * s, cx, cy - 0.95 * s)
        cr.close_path()
    else:
        raise ValueError(name)


def _symbol(cr, c, idx, cx, cy, r):
    circle(cr, cx, cy, r)
    set_src(cr, radial(cx - 0.25 * r, cy - 0.3 * r, 0.1 * r, cx, cy, r,
                       [(0, lighten(c, 0.3)), (0.7, c), (1, darken(c, 0.3))]))
    cr.fill()
    circle(cr, cx, cy, r - 0.9)
    cr.set_line_width(1.8 if r > 20 else 1.1)
    set_src(cr, alpha(darken(c, 0.65), 0.8))
    cr.stroke()
    # soft highlight kept at the rim so it never crosses the symbol
    cr.save()
    circle(cr, cx, cy, r - 1.5)
    cr.clip()
    cr.set_line_width(0.13 * r)
    cr.new_path()
    cr.arc(cx, cy, 0.84 * r, PI * 1.05, PI * 1.45)
    set_src(cr, alpha(WHITE, 0.6))
    cr.stroke()
    cr.restore()
    light = luminance(c) > 0.55
    fg = hexc("#23212C") if light else WHITE
    edge = alpha(WHITE, 0.75) if light else alpha(darken(c, 0.7), 0.9)
    s = 0.54 * r
    name = SYMBOLS[idx - 1]
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    symbol_path(cr, name, cx, cy, s)
    cr.set_line_width(max(1.2, 0.09 * r))
    set_src(cr, edge)
    cr.stroke_preserve()
    set_src(cr, fg)
    cr.fill()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)


def draw_ball(cr, theme, idx, cx, cy, r):
    cr.save()
    if theme == 1:
        _glass(cr, GLASS[idx - 1], cx, cy, r)
    elif theme == 2:
        _candy(cr, CANDY[idx - 1], cx, cy, r)
    elif theme == 3:
        _symbol(cr, SYMBOL_COLOURS[idx - 1], idx, cx, cy, r)
    else:
        raise ValueError(theme)
    cr.restore()


def ball_colour(theme, idx):
    return (GLASS, CANDY, SYMBOL_COLOURS)[theme - 1][idx - 1]
