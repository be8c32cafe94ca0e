"""Drawing primitives shared by every image: colours, shapes, soft shadows, glossy
buttons, icon glyphs and outlined text.  Everything is plain cairo so the art is
reproducible from this code alone."""

import math

import cairo

PI = math.pi
TAU = 2 * math.pi

# Family name handed to cairo's toy text API; generate.py switches it to
# "Montserrat" once the bundled font is registered with fontconfig.
FONT = "sans-serif"


# ---------------------------------------------------------------- colours

def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


def rgba(c):
    return c if len(c) == 4 else (c[0], c[1], c[2], 1.0)


def mix(c1, c2, t):
    c1, c2 = rgba(c1), rgba(c2)
    return tuple(c1[i] * (1 - t) + c2[i] * t for i in range(3)) + (c1[3],)


def lighten(c, t):
    return mix(c, (1, 1, 1, 1), t)


def darken(c, t):
    return mix(c, (0, 0, 0, 1), t)


def alpha(c, a):
    c = rgba(c)
    return (c[0], c[1], c[2], a)


def luminance(c):
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]


WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)

# The game's palette: deep indigo backgrounds, warm orange action buttons,
# green for "go", red for "close / no", cream panels with a violet frame.
ORANGE = hexc("#FF9F1C")
GREEN = hexc("#3CC35A")
RED = hexc("#F0445A")
BLUE = hexc("#3F8CFF")
VIOLET = hexc("#6A48D7")
SLATE = hexc("#4A4D66")
GREY = hexc("#9A9DB0")
GOLD = hexc("#FFC93C")
CREAM = hexc("#FFF8EC")
PANEL_TOP = hexc("#FFFFFF")
PANEL_BOTTOM = hexc("#ECE6FF")
FRAME = hexc("#5B3FC4")
INK = hexc("#3B2A7A")


# ---------------------------------------------------------------- surfaces

def surface(w, h, opaque=False):
    fmt = cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32
    s = cairo.ImageSurface(fmt, w, h)
    cr = cairo.Context(s)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    return s, cr


def set_src(cr, c):
    if isinstance(c, cairo.Pattern):
        cr.set_source(c)
    else:
        cr.set_source_rgba(*rgba(c))


def linear(x0, y0, x1, y1, stops):
    p = cairo.LinearGradient(x0, y0, x1, y1)
    for off, c in stops:
        p.add_color_stop_rgba(off, *rgba(c))
    return p


def radial(cx0, cy0, r0, cx1, cy1, r1, stops):
    p = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for off, c in stops:
        p.add_color_stop_rgba(off, *rgba(c))
    return p


# ---------------------------------------------------------------- shapes

def rrect(cr, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -PI / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, PI / 2)
    cr.arc(x + r, y + h - r, r, PI / 2, PI)
    cr.arc(x + r, y + r, r, PI, 1.5 * PI)
    cr.close_path()


def circle(cr, cx, cy, r):
    cr.new_sub_path()
    cr.arc(cx, cy, r, 0, TAU)
    cr.close_path()


def ellipse(cr, cx, cy, rx, ry, angle=0.0):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(angle)
    cr.scale(rx, ry)
    cr.new_sub_path()
    cr.arc(0, 0, 1, 0, TAU)
    cr.close_path()
    cr.restore()


def polygon(cr, pts):
    cr.new_sub_path()
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()


def regular(cr, cx, cy, r, n, rot=-PI / 2):
    polygon(cr, [(cx + r * math.cos(rot + i * TAU / n), cy + r * math.sin(rot + i * TAU / n))
                 for i in range(n)])


def star(cr, cx, cy, ro, ri, n=5, rot=-PI / 2):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = rot + i * PI / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon(cr, pts)


def heart(cr, cx, cy, s):
    # s is the half-width; the point sits at cy + 0.95 s.
    cr.new_sub_path()
    cr.move_to(cx, cy + 0.95 * s)
    cr.curve_to(cx - 0.25 * s, cy + 0.62 * s, cx - 1.05 * s, cy + 0.2 * s, cx - 1.0 * s, cy - 0.35 * s)
    cr.curve_to(cx - 0.95 * s, cy - 0.95 * s, cx - 0.2 * s, cy - 1.05 * s, cx, cy - 0.5 * s)
    cr.curve_to(cx + 0.2 * s, cy - 1.05 * s, cx + 0.95 * s, cy - 0.95 * s, cx + 1.0 * s, cy - 0.35 * s)
    cr.curve_to(cx + 1.05 * s, cy + 0.2 * s, cx + 0.25 * s, cy + 0.62 * s, cx, cy + 0.95 * s)
    cr.close_path()


# ---------------------------------------------------------------- shadows & glows

def soft(cr, path_fn, blur, color, dx=0.0, dy=0.0):
    """Fake gaussian: the shape is stacked with ever thinner strokes so the
    opacity falls off smoothly over `blur` pixels outside its edge."""
    color = rgba(color)
    steps = max(2, int(blur * 1.5))
    a = 1 - (1 - color[3]) ** (1 / steps)
    cr.save()
    cr.translate(dx, dy)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    for i in range(steps, 0, -1):
        path_fn(cr)
        cr.set_source_rgba(color[0], color[1], color[2], a)
        cr.set_line_width(2 * blur * i / steps)
        cr.fill_preserve()
        cr.stroke()
    cr.restore()


def gloss(cr, x, y, w, h, strength=0.55):
    """White sheen over the top part of a shape (clip to the shape first)."""
    cr.save()
    ellipse(cr, x + w / 2, y + h * 0.22, w * 0.62, h * 0.42)
    set_src(cr, linear(0, y - h * 0.2, 0, y + h * 0.62,
                       [(0, alpha(WHITE, strength)), (0.7, alpha(WHITE, strength * 0.25)),
                        (1, alpha(WHITE, 0))]))
    cr.fill()
    cr.restore()


# ---------------------------------------------------------------- buttons

def round_button(cr, cx, cy, r, base, shadow=True):
    if shadow:
        soft(cr, lambda c: circle(c, cx, cy + r * 0.07, r), r * 0.12, (0.05, 0.02, 0.15, 0.45))
    # dark rim
    circle(cr, cx, cy, r)
    set_src(cr, linear(0, cy - r, 0, cy + r, [(0, darken(base, 0.18)), (1, darken(base, 0.55))]))
    cr.fill()
    # thin light bevel
    rb = r * 0.86
    circle(cr, cx, cy - r * 0.02, rb + max(1.0, r * 0.035))
    set_src(cr, linear(0, cy - r, 0, cy + r, [(0, lighten(base, 0.75)), (1, alpha(lighten(base, 0.2), 0.6))]))
    cr.fill()
    # body
    circle(cr, cx, cy - r * 0.02, rb)
    set_src(cr, radial(cx, cy - rb * 0.5, rb * 0.1, cx, cy, rb * 1.15,
                       [(0, lighten(base, 0.3)), (0.6, base), (1, darken(base, 0.22))]))
    cr.fill_preserve()
    cr.save()
    cr.clip()
    gloss(cr, cx - rb, cy - rb, 2 * rb, 2 * rb, 0.55)
    # faint bounce light at the bottom edge
    ellipse(cr, cx, cy + rb * 0.95, rb * 0.7, rb * 0.25)
    set_src(cr, alpha(lighten(base, 0.5), 0.35))
    cr.fill()
    cr.restore()


def pill_button(cr, x, y, w, h, base, r=None, shadow=True):
    if r is None:
        r = h / 2
    if shadow:
        soft(cr, lambda c: rrect(c, x, y + h * 0.06, w, h, r), h * 0.1, (0.05, 0.02, 0.15, 0.45))
    rrect(cr, x, y, w, h, r)
    set_src(cr, linear(0, y, 0, y + h, [(0, darken(base, 0.15)), (1, darken(base, 0.55))]))
    cr.fill()
    m = max(2.0, h * 0.07)
    rrect(cr, x + m - 1, y + m - 1.5, w - 2 * m + 2, h - 2 * m - 1 + 2, r - m + 1)
    set_src(cr, linear(0, y, 0, y + h, [(0, lighten(base, 0.75)), (1, alpha(lighten(base, 0.2), 0.5))]))
    cr.fill()
    bx, by, bw, bh = x + m, y + m - 0.5, w - 2 * m, h - 2 * m - 1
    rrect(cr, bx, by, bw, bh, r - m)
    set_src(cr, linear(0, by, 0, by + bh, [(0, lighten(base, 0.3)), (0.55, base), (1, darken(base, 0.18))]))
    cr.fill_preserve()
    cr.save()
    cr.clip()
    rrect(cr, bx + bh * 0.12, by + bh * 0.05, bw - bh * 0.24, bh * 0.48, min(bh * 0.24, (r - m) * 0.85))
    set_src(cr, linear(0, by, 0, by + bh * 0.53, [(0, alpha(WHITE, 0.55)), (0.6, alpha(WHITE, 0.18)),
                                                  (1, alpha(WHITE, 0.0))]))
    cr.fill()
    cr.restore()


def gold_card(cr, x, y, w, h, r, inset, inner_r, face, shadow, gold_bottom="#E8962A"):
    """Card with a gold rim over a drop shadow (dy, blur, rgba) and a face filled top to bottom with the
    two colours of `face`; the face's path is left current, for a clip."""
    dy, blur, colour = shadow
    soft(cr, lambda c: rrect(c, x, y + dy, w, h, r), blur, colour)
    rrect(cr, x, y, w, h, r)
    set_src(cr, linear(0, y, 0, y + h, [(0, hexc("#FFE08A")), (1, hexc(gold_bottom))]))
    cr.fill()
    rrect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, inner_r)
    set_src(cr, linear(0, y, 0, y + h, [(0, hexc(face[0])), (1, hexc(face[1]))]))
    cr.fill_preserve()


def panel(cr, x, y, w, h, r, frame=FRAME, top=PANEL_TOP, bottom=PANEL_BOTTOM, border=None):
    """Cream card with a coloured frame and a drop shadow."""
    if border is None:
        border = max(6.0, min(w, h) * 0.028)
    soft(cr, lambda c: rrect(c, x, y + 6, w, h, r), 10, (0.05, 0.02, 0.15, 0.5))
    rrect(cr, x, y, w, h, r)
    set_src(cr, linear(0, y, 0, y + h, [(0, lighten(frame, 0.12)), (1, darken(frame, 0.3))]))
    cr.fill()
    rrect(cr, x + border * 0.45, y + border * 0.35, w - border * 0.9, h - border * 0.9, r - border * 0.4)
    cr.set_line_width(1.5)
    set_src(cr, alpha(lighten(frame, 0.5), 0.8))
    cr.stroke()
    ix, iy, iw, ih = x + border, y + border, w - 2 * border, h - 2 * border
    rrect(cr, ix, iy, iw, ih, r - border)
    set_src(cr, linear(0, iy, 0, iy + ih, [(0, top), (1, bottom)]))
    cr.fill()
    # inner shadow under the frame's top edge
    cr.save()
    rrect(cr, ix, iy, iw, ih, r - border)
    cr.clip()
    set_src(cr, linear(0, iy, 0, iy + 14, [(0, alpha(darken(frame, 0.3), 0.22)), (1, alpha(frame, 0))]))
    cr.paint()
    cr.restore()
    return ix, iy, iw, ih


# ---------------------------------------------------------------- text

def text_extents(cr, s, size):
    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    return cr.text_extents(s)


def text(cr, s, size, cx, cy, fill=WHITE, outline=None, ow=0.0, shadow=None, sdy=3.0,
         spacing=0.0, max_w=None):
    """Centred single-line text; ink box centred on (cx, cy)."""
    ext = text_extents(cr, s, size)
    width = ext.width + spacing * (len(s) - 1)
    if max_w and width > max_w:
        size *= max_w / width
        ext = text_extents(cr, s, size)
        spacing *= max_w / width
        width = ext.width + spacing * (len(s) - 1)
    x = cx - width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing

    def path(c):
        c.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        c.set_font_size(size)
        if spacing == 0:
            c.move_to(x, y)
            c.text_path(s)
        else:
            px = x
            for ch in s:
                c.move_to(px, y)
                c.text_path(ch)
                px += c.text_extents(ch).x_advance + spacing

    cr.save()
    if shadow is not None:
        cr.save()
        cr.translate(0, sdy)
        path(cr)
        set_src(cr, shadow)
        if outline is not None:
            cr.set_line_width(ow * 2)
            cr.stroke_preserve()
        cr.fill()
        cr.restore()
    if outline is not None:
        path(cr)
        set_src(cr, outline)
        cr.set_line_width(ow * 2)
        cr.stroke()
    path(cr)
    set_src(cr, fill)
    cr.fill()
    cr.restore()
    return size


# ---------------------------------------------------------------- glyphs
# Each glyph draws centred on (0, 0) in a box of size 1 with the current source;
# `icon` scales it and adds a drop shadow.

def icon(cr, fn, cx, cy, s, color=WHITE, shadow=(0.1, 0.03, 0.0, 0.35), sdy=None):
    if sdy is None:
        sdy = max(1.0, s * 0.05)
    for col, dy in ((shadow, sdy), (color, 0)):
        if col is None:
            continue
        cr.save()
        cr.translate(cx, cy + dy)
        cr.scale(s, s)
        set_src(cr, col)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        fn(cr)
        cr.restore()


def g_arrow_left(cr):
    polygon(cr, [(-0.42, 0), (-0.02, -0.36), (-0.02, -0.15), (0.4, -0.15),
                 (0.4, 0.15), (-0.02, 0.15), (-0.02, 0.36)])
    cr.set_line_width(0.09)
    cr.fill_preserve()
    cr.stroke()


def g_replay(cr):
    # circular arrow: most of a circle, the head near the top points into the gap
    cr.set_line_width(0.13)
    cr.new_path()
    start, end = -PI * 0.2, PI * 1.4
    R, cy = 0.31, 0.04
    cr.arc(0, cy, R, start, end)
    cr.stroke()
    ex, ey = R * math.cos(end), cy + R * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)  # direction of travel (clockwise on screen)
    nx, ny = math.cos(end), math.sin(end)
    polygon(cr, [(ex + tx * 0.25, ey + ty * 0.25), (ex + nx * 0.19 - tx * 0.03, ey + ny * 0.19 - ty * 0.03),
                 (ex - nx * 0.19 - tx * 0.03, ey - ny * 0.19 - ty * 0.03)])
    cr.set_line_width(0.04)
    cr.fill_preserve()
    cr.stroke()


def g_undo(cr):
    cr.set_line_width(0.15)
    cr.new_path()
    cr.move_to(-0.14, -0.17)
    cr.line_to(0.08, -0.17)
    cr.arc(0.08, 0.06, 0.23, -PI / 2, PI / 2)
    cr.line_to(-0.22, 0.29)
    cr.stroke()
    polygon(cr, [(-0.42, -0.17), (-0.1, -0.4), (-0.1, 0.06)])
    cr.set_line_width(0.05)
    cr.fill_preserve()
    cr.stroke()


def g_skip(cr):
    cr.set_line_width(0.06)
    for dx in (-0.34, -0.02):
        polygon(cr, [(dx, -0.28), (dx + 0.3, 0), (dx, 0.28)])
        cr.fill_preserve()
        cr.stroke()
    rrect(cr, 0.3, -0.28, 0.11, 0.56, 0.04)
    cr.fill()


def g_play(cr):
    polygon(cr, [(-0.26, -0.36), (0.38, 0), (-0.26, 0.36)])
    cr.set_line_width(0.12)
    cr.fill_preserve()
    cr.stroke()


def g_check(cr):
    cr.set_line_width(0.2)
    cr.new_path()
    cr.move_to(-0.33, 0.02)
    cr.line_to(-0.1, 0.26)
    cr.line_to(0.36, -0.24)
    cr.stroke()


def g_cross(cr):
    cr.set_line_width(0.19)
    cr.new_path()
    cr.move_to(-0.27, -0.27)
    cr.line_to(0.27, 0.27)
    cr.move_to(0.27, -0.27)
    cr.line_to(-0.27, 0.27)
    cr.stroke()


def g_speaker(cr):
    cr.set_line_width(0.06)
    polygon(cr, [(-0.4, -0.13), (-0.22, -0.13), (0.0, -0.33), (0.0, 0.33), (-0.22, 0.13), (-0.4, 0.13)])
    cr.fill_preserve()
    cr.stroke()


def g_speaker_on(cr):
    g_speaker(cr)
    cr.set_line_width(0.08)
    for r in (0.18, 0.33):
        cr.new_path()
        cr.arc(0.02, 0, r, -PI * 0.3, PI * 0.3)
        cr.stroke()


def g_note(cr):
    cr.set_line_width(0.075)
    # beam
    polygon(cr, [(-0.14, -0.36), (0.34, -0.44), (0.34, -0.28), (-0.14, -0.2)])
    cr.fill_preserve()
    cr.stroke()
    cr.new_path()
    cr.move_to(-0.14, -0.3)
    cr.line_to(-0.14, 0.2)
    cr.move_to(0.34, -0.38)
    cr.line_to(0.34, 0.12)
    cr.stroke()
    ellipse(cr, -0.24, 0.24, 0.14, 0.1, -0.4)
    cr.fill()
    ellipse(cr, 0.24, 0.16, 0.14, 0.1, -0.4)
    cr.fill()


def g_padlock(cr):
    cr.set_line_width(0.12)
    cr.new_path()
    cr.arc(0, -0.12, 0.2, PI, 0)
    cr.line_to(0.2, 0.0)
    cr.move_to(-0.2, 0.0)
    cr.line_to(-0.2, -0.12)
    cr.stroke()
    rrect(cr, -0.34, -0.04, 0.68, 0.46, 0.08)
    cr.fill()
