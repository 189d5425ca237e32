"""Palette, SVG primitives and the symbol library every picture of the game is drawn from.

Symbols are drawn in a 100 x 100 box (SVG coordinates, y down) and placed into pictures
by the templates in templates.py, so one drawing serves icons, badges and particles alike.
"""
import math

PALETTE = {
    "text": "#692e20",        # the game's text colour (105, 46, 32)
    "brown": "#8a4b24", "brown_dark": "#5a2f17", "brown_light": "#c98a4b", "wood": "#b9773f",
    "cream": "#fff4dc", "cream_dark": "#f0dcb2", "paper": "#fffaf0",
    "green": "#3f9a3c", "green_dark": "#2b6b2b", "green_light": "#8acb4f", "leaf": "#5fb445",
    "red": "#d2334a", "red_dark": "#9b1c33", "pink": "#e8557a", "pink_dark": "#b02d55",
    "blue": "#4fb0e6", "blue_dark": "#2673ad", "blue_light": "#bfe6fa",
    "gold": "#f7c531", "gold_dark": "#c98d12", "gold_light": "#ffe68a",
    "orange": "#e8782c", "orange_dark": "#b8531a", "fur": "#e07b2e", "fur_light": "#f4a95e",
    "belly": "#ffe3b8", "grey": "#9a9a9a", "grey_dark": "#5e5e5e", "grey_light": "#d9d9d9",
    "white": "#ffffff", "black": "#2a1a12", "purple": "#8a5cc2", "purple_dark": "#5b3a8c",
    "night": "#1f2f5c", "night_dark": "#121b3a", "sky": "#9fd8f5", "teal": "#2fa59a",
}

FONT = "Quicksand"


def c(name):
    """A palette colour by name, or the value itself when it already is a colour."""
    return PALETTE.get(name, name)


def shade(colour, factor):
    """Darkens (factor < 1) or lightens (factor > 1) a #rrggbb colour."""
    colour = c(colour)
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    if factor <= 1:
        r, g, b = (int(v * factor) for v in (r, g, b))
    else:
        t = factor - 1
        r, g, b = (int(v + (255 - v) * t) for v in (r, g, b))
    return f"#{min(r, 255):02x}{min(g, 255):02x}{min(b, 255):02x}"


def document(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>{GREY_FILTER}{defs}</defs>\n{body}\n</svg>\n')


GREY_FILTER = ('<filter id="grey" color-interpolation-filters="sRGB">'
               '<feColorMatrix type="matrix" values="0.25 0.45 0.1 0 0.06  0.25 0.45 0.1 0 0.06  '
               '0.25 0.45 0.1 0 0.06  0 0 0 1 0"/></filter>')


def fit(fragment, w, h, pad=0.0, box=(0, 0, 100, 100), at=(0, 0)):
    """Places a fragment drawn in box (x, y, bw, bh) centred in the w x h area at `at`, uniformly scaled."""
    bx, by, bw, bh = box
    s = min((w * (1 - 2 * pad)) / bw, (h * (1 - 2 * pad)) / bh)
    tx = at[0] + (w - bw * s) / 2 - bx * s
    ty = at[1] + (h - bh * s) / 2 - by * s
    return f'<g transform="translate({tx:.2f},{ty:.2f}) scale({s:.4f})">{fragment}</g>'


def rrect(x, y, w, h, r, fill, stroke=None, sw=0, extra=""):
    st = f' stroke="{c(stroke)}" stroke-width="{sw}"' if stroke else ""
    return (f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="{r:.2f}" '
            f'fill="{c(fill)}"{st} {extra}/>')


def circle(cx, cy, r, fill, stroke=None, sw=0, extra=""):
    st = f' stroke="{c(stroke)}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="{r:.2f}" fill="{c(fill)}"{st} {extra}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=0, extra=""):
    st = f' stroke="{c(stroke)}" stroke-width="{sw}"' if stroke else ""
    return (f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}" '
            f'fill="{c(fill)}"{st} {extra}/>')


def path(d, fill, stroke=None, sw=0, extra=""):
    st = (f' stroke="{c(stroke)}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"'
          if stroke else "")
    return f'<path d="{d}" fill="{c(fill)}"{st} {extra}/>'


def line(x1, y1, x2, y2, stroke, sw, extra=""):
    return (f'<line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" stroke="{c(stroke)}" '
            f'stroke-width="{sw}" stroke-linecap="round" {extra}/>')


def text(x, y, s, size, fill, weight="bold", anchor="middle", extra=""):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x:.2f}" y="{y:.2f}" font-family="{FONT}" font-weight="{weight}" '
            f'font-size="{size:.2f}" fill="{c(fill)}" text-anchor="{anchor}" {extra}>{s}</text>')


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


def star_shape(cx, cy, r, fill, stroke=None, sw=0, inner=0.5):
    st = f' stroke="{c(stroke)}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{star_points(cx, cy, r, r * inner)}" fill="{c(fill)}"{st}/>'


def group(body, transform="", extra=""):
    t = f' transform="{transform}"' if transform else ""
    return f"<g{t} {extra}>{body}</g>"


# --- symbols (100 x 100) ------------------------------------------------------------------

def sym_coin(col="gold"):
    return (circle(50, 52, 44, shade(col, 0.7)) + circle(50, 48, 44, col, "gold_dark", 4)
            + circle(50, 48, 32, shade(col, 1.25), "gold_dark", 3)
            + text(50, 64, "M", 42, "gold_dark")
            + path("M24 30 Q34 16 50 14", "none", "white", 5, 'opacity="0.7"'))


def sym_coin_stack():
    out = ""
    for i, (x, y) in enumerate([(32, 62), (68, 62), (50, 40)]):
        out += group(sym_coin(), f"translate({x - 26},{y - 26}) scale(0.52)")
    return out


def sym_berry(col="red"):
    out = path("M50 30 Q36 10 20 16 Q30 30 50 30 Z", "leaf", "green_dark", 2.5)
    out += path("M50 30 Q66 8 82 18 Q70 32 50 30 Z", "green_light", "green_dark", 2.5)
    for cx, cy, r in ((34, 56, 22), (66, 56, 22), (50, 76, 22)):
        out += circle(cx, cy + 2, r, shade(col, 0.7)) + circle(cx, cy, r, col, "red_dark", 3)
        out += ellipse(cx - 7, cy - 8, 5, 7, "white", extra='opacity="0.6"')
        out += circle(cx + 4, cy + 6, 1.8, "gold_light")
    return out + line(50, 32, 50, 22, "brown", 4) + path("M50 32 L34 40 M50 32 L66 40", "none", "brown", 3)


def sym_nut(col="brown_light"):
    return (path("M50 30 C78 30 86 56 74 76 C66 90 34 90 26 76 C14 56 22 30 50 30 Z", col, "brown", 3.5)
            + path("M38 46 Q50 52 62 46 M34 62 Q50 70 66 62", "none", "brown", 3, 'opacity="0.6"')
            + path("M18 36 C18 16 82 16 82 36 C82 44 18 44 18 36 Z", "brown", "brown_dark", 3.5)
            + path("M30 28 C40 22 60 22 70 28", "none", "brown_light", 3)
            + line(50, 20, 54, 8, "brown_dark", 5)
            + ellipse(38, 60, 5, 9, "white", extra='opacity="0.4"'))


def sym_nut_outline():
    return (path("M50 30 C78 30 86 56 74 76 C66 90 34 90 26 76 C14 56 22 30 50 30 Z", "brown", extra='opacity="0.22"')
            + path("M18 36 C18 16 82 16 82 36 C82 44 18 44 18 36 Z", "brown", extra='opacity="0.32"')
            + line(50, 20, 54, 8, "brown", 5, 'opacity="0.32"'))


def sym_star(col="gold"):
    return (star_shape(50, 54, 46, shade(col, 0.75), inner=0.5)
            + star_shape(50, 50, 46, col, "gold_dark", 4, inner=0.5)
            + path("M50 16 L56 36", "none", "white", 5, 'opacity="0.7"'))


def sym_clock(col="blue"):
    return (circle(50, 54, 40, shade(col, 0.7)) + circle(50, 52, 40, "white", col, 8)
            + rrect(42, 4, 16, 10, 3, col) + rrect(46, 10, 8, 6, 1, col)
            + line(50, 52, 50, 28, "text", 6) + line(50, 52, 66, 60, "red", 5)
            + circle(50, 52, 5, "text"))


def sym_hourglass():
    return (rrect(22, 8, 56, 10, 4, "brown") + rrect(22, 82, 56, 10, 4, "brown")
            + path("M30 18 L70 18 L70 26 Q70 40 54 50 Q70 60 70 74 L70 82 L30 82 L30 74 Q30 60 46 50 "
                   "Q30 40 30 26 Z", "blue_light", "blue_dark", 3)
            + path("M36 30 L64 30 Q60 42 50 48 Q40 42 36 30 Z", "gold")
            + path("M34 80 Q50 62 66 80 Z", "gold") + line(50, 50, 50, 74, "gold", 3))


def sym_lock(col="grey", open_=False):
    shackle = ("M32 46 L32 30 Q32 12 50 12 Q68 12 68 30 L68 34" if open_
               else "M32 46 L32 30 Q32 12 50 12 Q68 12 68 30 L68 46")
    return (path(shackle, "none", shade(col, 0.7), 10)
            + rrect(20, 42, 60, 48, 10, shade(col, 0.75)) + rrect(20, 40, 60, 46, 10, col, shade(col, 0.6), 3)
            + circle(50, 60, 7, shade(col, 0.5)) + rrect(47, 62, 6, 14, 3, shade(col, 0.5)))


def sym_check(col="green"):
    return (circle(50, 52, 44, shade(col, 0.7)) + circle(50, 50, 44, col, shade(col, 0.7), 3)
            + path("M28 52 L44 68 L74 34", "none", "white", 12))


def sym_cross(col="red"):
    return (circle(50, 52, 44, shade(col, 0.7)) + circle(50, 50, 44, col, shade(col, 0.7), 3)
            + path("M32 32 L68 68 M68 32 L32 68", "none", "white", 12))


def sym_plus(col="green"):
    return (circle(50, 52, 44, shade(col, 0.7)) + circle(50, 50, 44, col, shade(col, 0.7), 3)
            + path("M50 26 L50 74 M26 50 L74 50", "none", "white", 13))


def sym_play(col="white"):
    return path("M30 16 L84 50 L30 84 Z", col, shade(col, 0.8) if col != "white" else "cream_dark", 6)


def sym_gear(col="grey"):
    teeth = ""
    for i in range(8):
        teeth += rrect(42, 4, 16, 22, 4, col, extra=f'transform="rotate({i * 45} 50 50)"')
    return (teeth + circle(50, 50, 32, col, shade(col, 0.7), 3) + circle(50, 50, 13, "white", shade(col, 0.7), 3))


def sym_shirt(col="red"):
    return (path("M30 18 L14 30 L8 48 L24 54 L28 44 L28 88 L72 88 L72 44 L76 54 L92 48 L86 30 L70 18 "
                 "Q60 28 50 28 Q40 28 30 18 Z", col, shade(col, 0.65), 4)
            + path("M36 18 Q50 34 64 18", "none", shade(col, 0.65), 4))


def sym_bag(col="green"):
    return (path("M34 34 Q34 12 50 12 Q66 12 66 34", "none", "brown", 6)
            + path("M18 34 L82 34 L88 88 L12 88 Z", col, shade(col, 0.65), 4)
            + path("M18 34 L82 34 L84 46 L16 46 Z", shade(col, 0.8)) + sym_small_star(50, 66, 12))


def sym_small_star(x, y, r):
    return star_shape(x, y, r, "gold", "gold_dark", 2)


def sym_house(col="red"):
    return (path("M10 48 L50 12 L90 48 Z", col, shade(col, 0.65), 4)
            + rrect(20, 46, 60, 42, 4, "cream", "brown", 4) + rrect(42, 60, 16, 28, 3, "brown")
            + rrect(60, 54, 12, 12, 2, "blue_light", "brown", 2))


def sym_note(col="purple", double=False):
    if double:
        return (path("M36 70 L36 24 L80 14 L80 60", "none", col, 7)
                + ellipse(28, 72, 12, 9, col, extra='transform="rotate(-20 28 72)"')
                + ellipse(72, 62, 12, 9, col, extra='transform="rotate(-20 72 62)"')
                + path("M36 24 L80 14 L80 28 L36 38 Z", col))
    return (path("M56 74 L56 12 Q72 24 82 36", "none", col, 7)
            + ellipse(44, 76, 16, 12, col, extra='transform="rotate(-20 44 76)"'))


def sym_speaker(col="blue", off=False):
    body = (path("M14 38 L32 38 L54 18 L54 82 L32 62 L14 62 Z", col, shade(col, 0.65), 4))
    if off:
        return body + path("M64 36 L88 64 M88 36 L64 64", "none", "red", 8)
    return body + path("M64 36 Q74 50 64 64 M72 26 Q90 50 72 74", "none", col, 6)


def sym_music(off=False):
    body = sym_note("purple", double=True)
    if off:
        body += path("M16 16 L84 84", "none", "red", 9)
    return body


def sym_share(col="blue"):
    return (line(30, 50, 70, 26, col, 8) + line(30, 50, 70, 74, col, 8)
            + circle(30, 50, 14, col, shade(col, 0.7), 3) + circle(70, 26, 14, col, shade(col, 0.7), 3)
            + circle(70, 74, 14, col, shade(col, 0.7), 3))


def sym_cloud(col="white"):
    return (path("M24 76 Q6 76 8 60 Q10 46 26 48 Q26 26 48 26 Q66 26 70 42 Q90 40 92 58 Q92 76 74 76 Z",
                 col, "blue_light", 4))


def sym_trophy(col="gold"):
    return (path("M28 14 L72 14 L70 46 Q66 64 50 64 Q34 64 30 46 Z", col, "gold_dark", 4)
            + path("M28 22 Q10 22 14 38 Q18 48 30 48 M72 22 Q90 22 86 38 Q82 48 70 48", "none", "gold_dark", 5)
            + rrect(44, 62, 12, 14, 2, "gold_dark") + rrect(28, 76, 44, 12, 4, "brown", "brown_dark", 3)
            + sym_small_star(50, 36, 11))


def sym_badge(col="red"):
    return (path("M34 56 L22 92 L36 84 L44 96 L52 62 Z", "blue", "blue_dark", 3)
            + path("M66 56 L78 92 L64 84 L56 96 L48 62 Z", "blue", "blue_dark", 3)
            + circle(50, 42, 32, "gold", "gold_dark", 4) + circle(50, 42, 22, col, shade(col, 0.7), 3)
            + sym_small_star(50, 42, 13))


def sym_lightball():
    return (circle(50, 50, 46, "gold_light", extra='opacity="0.45"') + circle(50, 50, 34, "gold_light", extra='opacity="0.6"')
            + path("M50 16 Q74 16 74 42 Q74 56 62 64 L62 74 L38 74 L38 64 Q26 56 26 42 Q26 16 50 16 Z", "gold",
                   "gold_dark", 3.5)
            + rrect(38, 74, 24, 8, 3, "grey") + rrect(40, 82, 20, 7, 3, "grey_dark")
            + path("M42 56 L46 40 L50 52 L54 40 L58 56", "none", "gold_dark", 3)
            + path("M36 34 Q40 24 50 22", "none", "white", 4, 'opacity="0.8"'))


def sym_movie():
    return (rrect(8, 26, 70, 56, 8, "grey_dark", "black", 3) + path("M78 44 L94 32 L94 76 L78 64 Z", "grey_dark", "black", 3)
            + circle(26, 18, 12, "grey", "black", 3) + circle(56, 18, 12, "grey", "black", 3)
            + path("M36 40 L58 54 L36 68 Z", "white"))


def sym_retry(col="green"):
    return (path("M76 50 A26 26 0 1 1 64 28", "none", col, 11)
            + path("M54 14 L78 22 L66 42 Z", col))


def sym_arrow(col="green"):
    return path("M8 38 L56 38 L56 16 L94 50 L56 84 L56 62 L8 62 Z", col, shade(col, 0.65), 4)


def sym_heart(col="red"):
    return path("M50 86 C12 60 8 38 20 24 C32 10 48 18 50 30 C52 18 68 10 80 24 C92 38 88 60 50 86 Z",
                col, shade(col, 0.7), 4) + ellipse(32, 34, 6, 9, "white", extra='opacity="0.6"')


def sym_flower(col="pink"):
    out = ""
    for i in range(6):
        out += ellipse(50, 28, 13, 20, col, shade(col, 0.75), 2.5, f'transform="rotate({i * 60} 50 50)"')
    return out + circle(50, 50, 14, "gold", "gold_dark", 3)


def sym_mail(col="white"):
    return (rrect(8, 22, 84, 58, 8, col, "red", 5) + path("M10 26 L50 56 L90 26", "none", "red", 5))


def sym_question(col="blue"):
    return (circle(50, 52, 44, shade(col, 0.7)) + circle(50, 50, 44, col, shade(col, 0.7), 3)
            + text(50, 70, "?", 58, "white"))


def sym_squirrel_head(col="fur"):
    return (path("M22 40 L18 8 L42 28 Z", col, "brown", 3) + path("M78 40 L82 8 L58 28 Z", col, "brown", 3)
            + path("M24 34 L22 16 L36 30 Z", "fur_light") + path("M76 34 L78 16 L64 30 Z", "fur_light")
            + ellipse(50, 56, 38, 34, col, "brown", 3.5) + ellipse(50, 70, 24, 17, "belly")
            + circle(36, 52, 9, "black") + circle(64, 52, 9, "black") + circle(39, 49, 3.5, "white")
            + circle(67, 49, 3.5, "white") + ellipse(50, 64, 6, 4.5, "brown_dark")
            + path("M42 72 Q50 78 58 72", "none", "brown_dark", 3) + circle(26, 66, 6, "pink", extra='opacity="0.45"')
            + circle(74, 66, 6, "pink", extra='opacity="0.45"'))


def sym_multiplayer():
    return (group(sym_squirrel_head("fur"), "translate(2,22) scale(0.6)")
            + group(sym_squirrel_head("brown_light"), "translate(38,22) scale(0.6)")
            + path("M52 2 L40 22 L50 22 L44 38 L62 16 L52 16 Z", "gold", "gold_dark", 2))


def sym_person(col="blue"):
    return circle(50, 34, 20, col, shade(col, 0.7), 3) + path("M14 92 Q14 58 50 58 Q86 58 86 92 Z", col, shade(col, 0.7), 3)


def sym_achievements():
    return sym_trophy()


def sym_cat_face(col="grey"):
    return (path("M20 40 L22 10 L42 28 Z", col, shade(col, 0.6), 3) + path("M80 40 L78 10 L58 28 Z", col, shade(col, 0.6), 3)
            + ellipse(50, 54, 36, 32, col, shade(col, 0.6), 3) + ellipse(38, 50, 5, 8, "green_dark")
            + ellipse(62, 50, 5, 8, "green_dark") + path("M46 62 L54 62 L50 66 Z", "pink")
            + path("M30 64 L12 60 M30 68 L12 70 M70 64 L88 60 M70 68 L88 70", "none", shade(col, 0.5), 2))


def sym_fifty():
    return (circle(50, 52, 44, shade("purple", 0.7)) + circle(50, 50, 44, "purple", "purple_dark", 3)
            + text(50, 62, "50:50", 30, "white"))


def sym_combo():
    return (star_shape(50, 54, 46, "orange_dark") + star_shape(50, 50, 46, "orange", "orange_dark", 4)
            + text(50, 62, "x5", 30, "white"))


def sym_glow(col="gold_light"):
    rays = ""
    for i in range(12):
        rays += path("M50 50 L46 0 L54 0 Z", col, extra=f'transform="rotate({i * 30} 50 50)" opacity="0.55"')
    return rays


def sym_new(col="gold"):
    return (star_shape(50, 50, 48, col, shade(col, 0.7), 3, inner=0.78)
            + text(50, 60, "NEU", 28, "red_dark"))


def sym_waiting():
    out = ""
    for i in range(10):
        out += circle(50 + 38 * math.cos(math.radians(i * 36)), 50 + 38 * math.sin(math.radians(i * 36)),
                      3 + i * 0.8, "white", "blue", 2, f'opacity="{0.3 + i * 0.07:.2f}"')
    return out


def sym_mystery():
    return (rrect(10, 10, 80, 80, 18, "purple", "purple_dark", 4)
            + path("M22 24 L32 24 M22 24 L22 34", "none", "white", 4, 'opacity="0.6"'))


def sym_gplus():
    return (circle(50, 52, 44, shade("red", 0.7)) + circle(50, 50, 44, "red", "red_dark", 3)
            + group(sym_trophy("white"), "translate(22,20) scale(0.56)"))


def sym_highscore():
    return (rrect(10, 56, 24, 34, 4, "blue", "blue_dark", 3) + rrect(38, 30, 24, 60, 4, "gold", "gold_dark", 3)
            + rrect(66, 44, 24, 46, 4, "red", "red_dark", 3) + sym_small_star(50, 16, 12))


def sym_cloudshare():
    return sym_cloud("white") + path("M50 70 L50 42 M38 52 L50 40 L62 52", "none", "blue_dark", 7)


def sym_status_active():
    return circle(50, 50, 40, "green", "white", 10)


def sym_continue():
    return (circle(50, 52, 44, shade("green", 0.7)) + circle(50, 50, 44, "green", "green_dark", 3)
            + path("M38 28 L62 50 L38 72", "none", "white", 12))


def sym_time_bonus():
    return group(sym_clock("green"), "translate(0,6) scale(0.88)") + group(sym_plus("orange"), "translate(56,0) scale(0.44)")


def sym_cloth_bonus():
    return group(sym_shirt("red"), "translate(4,8) scale(0.84)") + group(sym_plus("green"), "translate(56,0) scale(0.44)")


def sym_berry_bonus():
    return group(sym_berry(), "translate(2,8) scale(0.86)") + group(sym_plus("green"), "translate(56,0) scale(0.44)")


def sym_berrygame():
    return (group(sym_berry("red"), "translate(0,20) scale(0.6)") + group(sym_berry("pink"), "translate(40,20) scale(0.6)")
            + group(sym_berry("red_dark"), "translate(20,0) scale(0.6)") + sym_small_star(82, 18, 12))


def sym_unlock():
    return sym_lock("gold", open_=True)


def sym_energy():
    return sym_berry("red")


def sym_quizcoin():
    return sym_coin()


def sym_apptype(kind):
    if kind == 0:  # top answers: a podium with a crown of answers
        return (rrect(6, 30, 88, 50, 14, "blue", "blue_dark", 4) + rrect(16, 40, 30, 30, 6, "white")
                + rrect(54, 40, 30, 30, 6, "gold") + text(31, 63, "1", 22, "blue_dark") + text(69, 63, "2", 22, "gold_dark"))
    return (rrect(8, 10, 40, 38, 8, "red", "red_dark", 3) + rrect(52, 10, 40, 38, 8, "blue", "blue_dark", 3)
            + rrect(8, 52, 40, 38, 8, "green", "green_dark", 3) + rrect(52, 52, 40, 38, 8, "gold", "gold_dark", 3)
            + text(28, 38, "A", 24, "white") + text(72, 38, "B", 24, "white") + text(28, 80, "C", 24, "white")
            + text(72, 80, "D", 24, "white"))


def sym_bad_answer():
    return sym_cross("red")


def sym_checkbox(checked=False):
    if checked:
        return path("M20 52 L42 74 L86 18", "none", "green", 14)
    return rrect(10, 10, 80, 80, 14, "white", "brown", 6)


def sym_tipp(locked=True):
    bulb = sym_lightball()
    if locked:
        return group(bulb, extra='filter="url(#grey)"') + group(sym_lock("grey_dark"), "translate(46,46) scale(0.5)")
    return bulb


def sym_cross_close():
    return (circle(50, 52, 44, shade("red", 0.7)) + circle(50, 50, 44, "red", "white", 6)
            + path("M34 34 L66 66 M66 34 L34 66", "none", "white", 11))


def sym_hanger():
    return (path("M50 20 Q50 8 58 8 Q66 8 64 16", "none", "grey_dark", 4)
            + path("M50 20 L14 40 L86 40 Z", "none", "grey_dark", 4)
            + group(sym_shirt("blue"), "translate(12,30) scale(0.76)"))


def sym_worn():
    return group(sym_shirt("green"), "translate(0,4) scale(0.9)") + group(sym_check("gold"), "translate(54,52) scale(0.46)")


SYMBOLS = {
    "coin": sym_coin, "coins": sym_coin_stack, "berry": sym_berry, "nut": sym_nut, "nut_outline": sym_nut_outline,
    "star": sym_star, "clock": sym_clock, "hourglass": sym_hourglass, "lock": sym_lock, "unlock": sym_unlock,
    "check": sym_check, "cross": sym_cross, "plus": sym_plus, "play": sym_play, "gear": sym_gear, "shirt": sym_shirt,
    "bag": sym_bag, "house": sym_house, "note": sym_note, "note2": lambda: sym_note("blue", double=True),
    "note3": lambda: sym_note("purple"), "sound": sym_speaker, "sound_off": lambda: sym_speaker(off=True),
    "music": sym_music, "music_off": lambda: sym_music(off=True), "share": sym_share, "cloud": sym_cloud,
    "trophy": sym_trophy, "badge": sym_badge, "lightball": sym_lightball, "movie": sym_movie, "retry": sym_retry,
    "arrow": sym_arrow, "heart": sym_heart, "flower": sym_flower, "mail": sym_mail, "question": sym_question,
    "squirrel": sym_squirrel_head, "multiplayer": sym_multiplayer, "person": sym_person, "person_dark": lambda: sym_person("brown"),
    "fifty": sym_fifty, "combo": sym_combo, "glow": sym_glow, "new": sym_new, "waiting": sym_waiting,
    "mystery": sym_mystery, "gplus": sym_gplus, "highscore": sym_highscore, "cloudshare": sym_cloudshare,
    "status_active": sym_status_active, "continue": sym_continue, "time_bonus": sym_time_bonus,
    "cloth_bonus": sym_cloth_bonus, "berry_bonus": sym_berry_bonus, "berrygame": sym_berrygame,
    "apptype0": lambda: sym_apptype(0), "apptype1": lambda: sym_apptype(1), "bad_answer": sym_bad_answer,
    "checkbox": sym_checkbox, "checkbox_checked": lambda: sym_checkbox(True), "tipp_locked": sym_tipp,
    "tipp_unlocked": lambda: sym_tipp(False), "close": sym_cross_close, "cat_face": sym_cat_face,
    "shirt_stored": lambda: sym_hanger(), "shirt_weared": lambda: sym_worn(),
}


def symbol(name, col=None):
    if name not in SYMBOLS:
        raise KeyError(f"unknown symbol {name!r}")
    return SYMBOLS[name](col) if col else SYMBOLS[name]()
