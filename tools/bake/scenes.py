"""Full-screen pictures: the forest backgrounds, the splash, the share cards, the logo and ad banners.

Each returns (body, defs) for art.document. Layouts are fractions of the picture size so
the same scene works at any size; randomness is seeded per scene so the bake is repeatable.
"""
import random

from art import c, circle, ellipse, fit, group, path, rrect, shade, star_shape, symbol, text

LOOKS = {
    # sky top, sky bottom, far hills, near hills, tree crowns, trunks, ground, extras
    "day": ("#8fd3f4", "#e6f7ff", "#9fcf7a", "#6db552", ["#4f9e3f", "#5fb445", "#3f8a36"], "#8a5a34", "#7cc04b", "sun"),
    "dawn": ("#ffd29a", "#fff1d6", "#b9d58a", "#7dbb59", ["#5aa446", "#6cb84f", "#4a9140"], "#8a5a34", "#86c453", "sun"),
    "autumn": ("#ffc98b", "#fff0d9", "#e0a35a", "#c9803f", ["#e0782c", "#f2a33a", "#c9492f", "#e8b13a"], "#7a4a2a",
               "#c99a4a", "leaves"),
    "night": ("#121b3a", "#34508a", "#2f4f5f", "#25414a", ["#2b5a46", "#24503f", "#1f4436"], "#4a3322", "#2f5a3a",
              "moon"),
}


def _sky(w, h, look, defs_id="sky"):
    top, bottom = c(look[0]), c(look[1])
    defs = (f'<linearGradient id="{defs_id}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    return rrect(0, 0, w, h, 0, f"url(#{defs_id})"), defs


def _tree(x, base, size, crown, trunk, rnd):
    t = rrect(x - size * 0.09, base - size * 1.1, size * 0.18, size * 1.1, size * 0.05, trunk)
    t += path(f"M{x - size * 0.09:.1f} {base - size * 0.2:.1f} Q{x - size * 0.25:.1f} {base:.1f} {x - size * 0.3:.1f} {base:.1f} "
              f"L{x + size * 0.3:.1f} {base:.1f} Q{x + size * 0.2:.1f} {base:.1f} {x + size * 0.09:.1f} {base - size * 0.2:.1f} Z",
              trunk)
    cy = base - size * 1.25
    blobs = [(0, 0, 0.55), (-0.35, 0.18, 0.4), (0.35, 0.18, 0.42), (0, -0.35, 0.42), (-0.2, 0.3, 0.35), (0.22, 0.32, 0.36)]
    t += "".join(circle(x + dx * size, cy + dy * size, r * size, shade(crown, 0.82)) for dx, dy, r in blobs)
    t += "".join(circle(x + dx * size - size * 0.03, cy + dy * size - size * 0.05, r * size * 0.9, crown)
                 for dx, dy, r in blobs)
    t += circle(x - size * 0.2, cy - size * 0.25, size * 0.12, "white", extra='opacity="0.18"')
    return t


def _hill(w, h, y, amp, col, rnd):
    pts = [f"M0 {h}", f"L0 {y}"]
    n = 5
    for i in range(n):
        x1 = w * (i + 0.5) / n
        x2 = w * (i + 1) / n
        pts.append(f"Q{x1:.1f} {y - amp * rnd.uniform(0.5, 1.2):.1f} {x2:.1f} {y + amp * rnd.uniform(-0.2, 0.3):.1f}")
    pts.append(f"L{w} {h} Z")
    return path(" ".join(pts), col)


def forest(w, h, kind, seed=7):
    look = LOOKS[kind]
    rnd = random.Random(seed)
    body, defs = _sky(w, h, look)
    extra = look[7]
    if extra == "sun":
        body += circle(w * 0.8, h * 0.12, w * 0.11, "#fff3b0", extra='opacity="0.8"') + circle(w * 0.8, h * 0.12, w * 0.08, "#ffe066")
        for i in range(3):
            cx, cy = rnd.uniform(0.1, 0.6) * w, rnd.uniform(0.06, 0.22) * h
            body += group(fit(symbol("cloud"), w * 0.3, w * 0.18), f"translate({cx - w * 0.15:.1f},{cy - w * 0.09:.1f})",
                          'opacity="0.9"')
    elif extra == "moon":
        body += circle(w * 0.78, h * 0.1, w * 0.09, "#fff7d1") + circle(w * 0.74, h * 0.09, w * 0.08, look[0])
        for i in range(60):
            body += star_shape(rnd.uniform(0, w), rnd.uniform(0, h * 0.45), rnd.uniform(2, 6), "#fff7d1", inner=0.45)
    body += _hill(w, h, h * 0.42, h * 0.06, look[2], rnd)
    for i in range(7):
        x = w * (i + 0.5) / 7 + rnd.uniform(-20, 20)
        body += _tree(x, h * 0.5, w * 0.16, shade(rnd.choice(look[4]), 0.85), shade(look[5], 0.9), rnd)
    body += _hill(w, h, h * 0.55, h * 0.05, look[3], rnd)
    # near trees frame the clearing on both sides
    body += _tree(w * 0.02, h * 0.74, w * 0.38, look[4][0], look[5], rnd)
    body += _tree(w * 0.98, h * 0.76, w * 0.4, look[4][-1], look[5], rnd)
    ground = look[6]
    body += path(f"M0 {h * 0.66:.1f} Q{w * 0.5:.1f} {h * 0.6:.1f} {w} {h * 0.66:.1f} L{w} {h} L0 {h} Z", ground)
    body += path(f"M0 {h * 0.78:.1f} Q{w * 0.5:.1f} {h * 0.72:.1f} {w} {h * 0.78:.1f} L{w} {h} L0 {h} Z", shade(ground, 0.9))
    # a path of stones, flowers and mushrooms on the clearing
    for i in range(9):
        x, y = rnd.uniform(0.05, 0.95) * w, rnd.uniform(0.68, 0.97) * h
        body += ellipse(x, y, w * 0.035, w * 0.015, shade(ground, 0.8))
    for i in range(14):
        x, y = rnd.uniform(0.03, 0.97) * w, rnd.uniform(0.67, 0.98) * h
        col = rnd.choice(["#ffffff", "#ffd84a", "#e8557a", "#bfe6fa"]) if kind != "night" else "#fff7a0"
        s = w * rnd.uniform(0.012, 0.02)
        if kind == "night":
            body += circle(x, y - h * 0.1, s * 1.6, "#fff7a0", extra='opacity="0.25"') + circle(x, y - h * 0.1, s * 0.6, "#fffbd0")
        else:
            body += "".join(circle(x + s * dx, y + s * dy, s * 0.7, col) for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)))
            body += circle(x, y, s * 0.6, "#f7c531")
    for x, y, s in ((0.16, 0.9, 1.0), (0.86, 0.86, 0.8), (0.72, 0.95, 0.6)):
        x, y, s = x * w, y * h, s * w * 0.06
        body += rrect(x - s * 0.3, y - s * 0.8, s * 0.6, s * 0.9, s * 0.2, "#fff4dc")
        body += path(f"M{x - s:.1f} {y - s * 0.7:.1f} Q{x:.1f} {y - s * 1.9:.1f} {x + s:.1f} {y - s * 0.7:.1f} Z",
                     "#d2334a" if kind != "night" else "#8a5cc2")
        body += circle(x - s * 0.4, y - s * 1.0, s * 0.14, "white") + circle(x + s * 0.3, y - s * 1.2, s * 0.12, "white")
    if extra == "sun":
        for i in range(3):
            x, y = rnd.uniform(0.2, 0.8) * w, rnd.uniform(0.5, 0.62) * h
            col = rnd.choice(["#e8557a", "#f7c531", "#4fb0e6"])
            body += group(ellipse(-9, -6, 10, 7, col) + ellipse(9, -6, 10, 7, col) + ellipse(-7, 6, 7, 5, col)
                          + ellipse(7, 6, 7, 5, col) + ellipse(0, 0, 2.5, 9, "#5a2f17"), f"translate({x:.1f},{y:.1f}) rotate({rnd.uniform(-20, 20):.0f})")
    if extra == "leaves":
        for i in range(26):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.9)
            col = rnd.choice(look[4])
            body += ellipse(x, y, w * 0.018, w * 0.009, col, extra=f'transform="rotate({rnd.uniform(0, 180):.0f} {x:.1f} {y:.1f})"')
    if kind == "night":
        body += rrect(0, 0, w, h, 0, "#1a2550", extra='opacity="0.18"')
    return body, defs


def card(w, h, kind):
    """Share card: the forest in a wooden frame with a band for the headline."""
    inner, defs = forest(w - 60, h - 60, kind, seed=11)
    # The near trees reach past the forest's edges: the frame's window clips them.
    defs += f'<clipPath id="cardWindow"><rect x="0" y="0" width="{w - 60}" height="{h - 60}" rx="12"/></clipPath>'
    body = rrect(0, 0, w, h, 36, "#5a2f17") + rrect(8, 8, w - 16, h - 16, 30, "#b9773f")
    body += group(group(inner, extra='clip-path="url(#cardWindow)"'), "translate(30,30)")
    body += rrect(30, 30, w - 60, h - 60, 12, "none", "#fff4dc", 6)
    band = h * 0.11
    body += rrect(50, 44, w - 100, band, band / 2, "#fff4dc", "#8a4b24", 4, 'opacity="0.94"')
    # No band for the title at the bottom: the game lays its own plate under a title, when there is one.
    for x, y in ((22, 22), (w - 22, 22), (22, h - 22), (w - 22, h - 22)):
        body += circle(x, y, 9, "#f7c531", "#c98d12", 3)
    return body, defs


def squirrel_standing(stage="adult", mood="smile", eyes="open"):
    """The bare squirrel in its setup pose, for pictures that show it outside a skeleton."""
    import squirrel as sq
    g = sq.geo(stage)
    return (sq.tail(g) + sq.legs(g) + sq.torso(g) + sq.ears(g) + sq.head(g) + sq.eyes(g, eyes) + sq.mouth(g, mood)
            + sq.arm(g, -1) + sq.arm(g, 1)), g


def splash(w, h):
    body, defs = forest(w, h, "dawn", seed=3)
    drawing, g = squirrel_standing("adult", "open", "happy")
    size = h * 0.42
    s = size / g["height"]
    body += ellipse(w / 2, h * 0.86, w * 0.3, h * 0.025, "#000000", extra='opacity="0.12"')
    body += group(drawing, f"translate({w / 2 - 20 * s:.1f},{h * 0.86:.1f}) scale({s:.3f})")
    for x, y, r in ((0.2, 0.88, -20), (0.78, 0.9, 25), (0.66, 0.94, 0)):
        body += group(fit(symbol("nut"), w * 0.09, w * 0.09), f"translate({x * w:.1f},{y * h:.1f}) rotate({r})")
    sign, _ = logo(w * 0.92, w * 0.52)
    body += group(sign, f"translate({w * 0.04:.1f},{h * 0.1:.1f})")
    return body, defs


def scene(kind, w, h):
    if kind in LOOKS:
        return forest(w, h, kind)
    if kind.startswith("card_"):
        return card(w, h, kind[5:])
    if kind == "splash":
        return splash(w, h)
    if kind == "tutorial":
        body, defs = forest(w, h, "night", seed=5)
        return body, defs
    raise KeyError(f"unknown scene {kind!r}")


def logo(w, h):
    """The game's title on a wooden sign with an acorn and leaves."""
    cx = w / 2
    sw, sh = w * 0.9, h * 0.52
    x0, y0 = cx - sw / 2, h * 0.3
    body = path(f"M{x0 + sw * 0.2:.1f} {y0:.1f} Q{cx:.1f} {y0 - h * 0.2:.1f} {x0 + sw * 0.8:.1f} {y0:.1f}", "none", "#5a2f17", 10)
    body += rrect(x0 + 6, y0 + 10, sw, sh, sh * 0.3, "#5a2f17", extra='opacity="0.35"')
    body += rrect(x0, y0, sw, sh, sh * 0.3, "#8a4b24") + rrect(x0 + 10, y0 + 10, sw - 20, sh - 26, sh * 0.25, "#c98a4b")
    body += path(f"M{x0 + 30:.1f} {y0 + sh * 0.35:.1f} Q{cx:.1f} {y0 + sh * 0.28:.1f} {x0 + sw - 30:.1f} {y0 + sh * 0.38:.1f}",
                 "none", "#b9773f", 4)
    size = sh * 0.46
    title = text(cx, y0 + sh * 0.62, "VarnokQuiz", size, "#fff4dc", extra='stroke="#5a2f17" stroke-width="10" '
                 'paint-order="stroke" letter-spacing="1"')
    body += text(cx + 3, y0 + sh * 0.62 + 5, "VarnokQuiz", size, "#5a2f17", extra='opacity="0.5"') + title
    body += text(cx, y0 + sh + h * 0.13, "Das Rätselspiel im Wald", h * 0.085, "#fff4dc",
                 extra='stroke="#5a2f17" stroke-width="7" paint-order="stroke"')
    body += group(fit(symbol("nut"), h * 0.34, h * 0.34), f"translate({x0 - h * 0.05:.1f},{y0 - h * 0.2:.1f}) rotate(-15)")
    for dx, rot, col in ((0.78, 20, "#5fb445"), (0.86, 50, "#3f9a3c")):
        x, y = x0 + sw * dx, y0 - h * 0.02
        body += path(f"M{x:.1f} {y:.1f} q20 -50 70 -40 q-20 45 -70 40 Z", col, "#2b6b2b", 3,
                     f'transform="rotate({rot} {x:.1f} {y:.1f})"')
    return body, ""


BANNER_THEMES = [
    ("#4fb0e6", "Neue Fragen!", "question"), ("#3f9a3c", "Sammle Nüsse!", "nut"), ("#d2334a", "Beeren-Bonus!", "berry"),
    ("#8a5cc2", "Pfoten-Duell!", "multiplayer"), ("#e8782c", "Neue Kleider!", "shirt"), ("#c98d12", "Münzen satt!", "coins"),
]


def banner(i, w, h):
    col, title, sym = BANNER_THEMES[i % len(BANNER_THEMES)]
    body = rrect(0, 0, w, h, 0, col)
    rnd = random.Random(i)
    for k in range(12):
        body += circle(rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(20, 90), "white", extra='opacity="0.08"')
    body += group(fit(symbol(sym), h * 0.45, h * 0.45), f"translate({w * 0.5 - h * 0.225:.1f},{h * 0.12:.1f})")
    body += text(w / 2, h * 0.72, title, h * 0.1, "#ffffff", extra='stroke="#5a2f17" stroke-width="6" paint-order="stroke"')
    body += text(w / 2, h * 0.84, "Jetzt in VarnokQuiz", h * 0.05, "#fff4dc")
    return body, ""
