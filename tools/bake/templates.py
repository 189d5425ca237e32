"""Picture templates: each takes the target size and the manifest's parameters and returns an SVG.

Nine-slice pictures keep their corners inside the cap insets the game uses, so every template
that draws a frame takes its corner radius from the manifest.
"""
from art import (c, circle, document, ellipse, fit, group, path, rrect, shade, star_shape, symbol,
                 text)
import items
import scenes


def _f(params, key, default):
    return float(params.get(key, default))


def panel(w, h, p):
    """Rounded frame: border, fill, a darker lip at the bottom and a soft highlight at the top."""
    fill, border = p.get("fill", "cream"), p.get("border", "brown")
    r, bw, lip = _f(p, "r", min(w, h) / 4), _f(p, "bw", 4), _f(p, "lip", 0)
    inner = p.get("inner")
    body = rrect(0, 0, w, h, r, border)
    body += rrect(bw, bw, w - 2 * bw, h - 2 * bw, max(r - bw, 1), shade(fill, 0.85) if lip else fill)
    if lip:
        body += rrect(bw, bw, w - 2 * bw, h - 2 * bw - lip, max(r - bw, 1), fill)
    if p.get("shine", "1") == "1":
        hh = min(r, (h - 2 * bw) * 0.35)
        body += rrect(bw + r * 0.35, bw + 2, w - 2 * bw - r * 0.7, hh, hh / 2, "white", extra='opacity="0.28"')
    if inner:
        ib = bw + _f(p, "inset", 6)
        body += rrect(ib, ib, w - 2 * ib, h - 2 * ib - lip, max(r - ib, 1), "none", inner, 2.5, 'opacity="0.7"')
    if "sym" in p:
        s = min(w, h)
        body += fit(symbol(p["sym"]), w, h, pad=_f(p, "pad", 0.2))
    return document(w, h, body)


def bubble(w, h, p):
    """Speech bubble with a small tail in the bottom-left corner (inside the corner cap)."""
    bw, r = 4, 26
    bottom = h - 16
    body = path(f"M14 {bottom - 6} L10 {h - 2} L34 {bottom - 2} Z", "brown", "brown", bw)
    body += rrect(2, 2, w - 4, bottom - 2, r, "paper", "brown", bw)
    body += path(f"M17 {bottom - 8} L14 {h - 8} L31 {bottom - 1} Z", "paper")
    body += rrect(r * 0.6, 8, w - r * 1.2, 10, 5, "white", extra='opacity="0.6"')
    return document(w, h, body)


def icon(w, h, p):
    """A symbol, optionally on a round badge, optionally greyed out (disabled look)."""
    body = ""
    if "badge" in p:
        col = p["badge"]
        body += circle(w / 2, h / 2 + h * 0.02, min(w, h) * 0.47, shade(col, 0.7))
        body += circle(w / 2, h / 2, min(w, h) * 0.47, col, "white", min(w, h) * 0.035)
    col = p.get("col")
    if "tier" in p:
        col = TIER_COLOURS[int(p["tier"])]
    body += fit(symbol(p["sym"], col), w, h, pad=_f(p, "pad", 0.02 if "badge" not in p else 0.2))
    if p.get("tier") == "4":
        body += fit(symbol("glow"), w, h) + fit(symbol("star", "gold_light"), w * 0.4, h * 0.4, at=(w * 0.6, 0))
    if p.get("grey") == "1":
        body = group(body, extra='filter="url(#grey)" opacity="0.85"')
    return document(w, h, body)


TIER_COLOURS = ["grey_light", "#d08a4a", "#c9d3dc", "gold", "gold"]


CATEGORY_LOOK = {
    0: ("blue", "question"), 1: ("purple", "mask"), 2: ("green", "ball"), 3: ("brown_light", "column"),
    4: ("red", "apple"), 5: ("leaf", "leaf"), 6: ("grey", "gear"), 7: ("teal", "globe"),
}


def category_glyph(kind):
    if kind == "question":
        return text(50, 72, "?", 70, "white")
    if kind == "mask":
        return (path("M20 24 Q50 16 80 24 Q82 62 50 82 Q18 62 20 24 Z", "white", "purple_dark", 3)
                + ellipse(36, 42, 7, 5, "purple_dark") + ellipse(64, 42, 7, 5, "purple_dark")
                + path("M34 58 Q50 72 66 58", "none", "purple_dark", 5))
    if kind == "ball":
        return (circle(50, 50, 32, "white", "black", 3)
                + path("M50 34 L64 44 L59 61 L41 61 L36 44 Z", "black")
                + path("M50 34 L50 18 M64 44 L80 38 M59 61 L68 76 M41 61 L32 76 M36 44 L20 38", "none", "black", 3))
    if kind == "column":
        return (rrect(22, 18, 56, 10, 3, "white") + rrect(26, 72, 48, 10, 3, "white")
                + rrect(30, 28, 10, 44, 2, "white") + rrect(45, 28, 10, 44, 2, "white") + rrect(60, 28, 10, 44, 2, "white")
                + path("M18 18 L50 6 L82 18 Z", "white"))
    if kind == "apple":
        return (path("M50 32 C30 18 12 36 20 60 C26 80 42 86 50 80 C58 86 74 80 80 60 C88 36 70 18 50 32 Z",
                     "white") + path("M50 32 Q52 18 60 12", "none", "brown", 4)
                + path("M52 22 Q66 10 76 20 Q64 30 52 22 Z", "green_light"))
    if kind == "leaf":
        return (path("M22 80 Q16 30 76 18 Q86 70 30 80 Z", "white")
                + path("M24 78 Q44 52 70 26", "none", "green_dark", 4)
                + path("M40 60 L36 44 M52 46 L50 32 M44 56 L60 54", "none", "green_dark", 3))
    if kind == "gear":
        out = ""
        for i in range(8):
            out += rrect(43, 12, 14, 18, 3, "white", extra=f'transform="rotate({i * 45} 50 50)"')
        return out + circle(50, 50, 26, "white") + circle(50, 50, 10, "grey")
    if kind == "globe":
        return (circle(50, 50, 32, "blue_light", "white", 4)
                + path("M30 34 Q40 28 46 36 Q44 46 34 48 Q26 44 30 34 Z M54 52 Q66 46 72 56 Q68 70 56 72 Q50 62 54 52 Z",
                       "green") + path("M18 50 L82 50 M50 18 Q32 50 50 82 Q68 50 50 18", "none", "white", 2))
    raise KeyError(kind)


def category(w, h, p):
    col, kind = CATEGORY_LOOK[int(p["id"])]
    body = (circle(50, 53, 46, shade(col, 0.65)) + circle(50, 50, 46, col, "white", 5)
            + ellipse(50, 26, 30, 12, "white", extra='opacity="0.22"') + category_glyph(kind))
    return document(w, h, fit(body, w, h, pad=0.01))


def hbar(w, h, p):
    """Horizontal strips: bars of the top and bottom navigation, banners and fills."""
    kind = p.get("kind", "plain")
    fill, border = p.get("fill", "green"), p.get("border", shade(p.get("fill", "green"), 0.65))
    r = _f(p, "r", 0)
    body = ""
    if kind == "wood":
        body += rrect(0, 0, w, h, r, border) + rrect(0, 4, w, h - 10, r, fill)
        for i in range(6):
            y = 12 + i * (h - 24) / 5
            body += path(f"M0 {y:.1f} Q{w * 0.3:.1f} {y - 4:.1f} {w * 0.6:.1f} {y + 2:.1f} T{w} {y:.1f}", "none",
                         shade(fill, 0.85), 2)
        body += rrect(0, 4, w, 6, 0, "white", extra='opacity="0.25"')
    elif kind == "grass":
        body += rrect(0, 0, w, h, r, shade(fill, 0.8))
        body += rrect(0, 14, w, h - 14, r, fill)
        tufts = "".join(f"M{x} 16 Q{x + 8} -2 {x + 16} 16" for x in range(-8, w + 8, 22))
        body += path(tufts, fill) + rrect(0, h - 10, w, 10, 0, shade(fill, 0.75))
    elif kind == "fill" and p.get("tile") == "1":
        # Tiles seamlessly side by side (the full experience bar scrolls two copies):
        # square ends, a highlight from edge to edge and stripes whose period divides the width.
        body += rrect(0, 0, w, h, 0, fill) + rrect(0, h * 0.12, w, h * 0.3, 0, "white", extra='opacity="0.45"')
        step = w / max(1, round(w / h))
        for i in range(-1, int(round(w / step)) + 1):
            x = i * step
            body += path(f"M{x:.1f} {h} L{x + h * 0.5:.1f} 0 L{x + h * 0.8:.1f} 0 L{x + h * 0.3:.1f} {h} Z", "white",
                         extra='opacity="0.12"')
    elif kind == "fill":
        body += rrect(0, 0, w, h, h / 2, fill) + rrect(h * 0.3, h * 0.12, w - h * 0.6, h * 0.3, h * 0.15, "white",
                                                        extra='opacity="0.45"')
        for x in range(0, int(w), int(h)):
            body += path(f"M{x} {h} L{x + h * 0.5:.1f} 0 L{x + h * 0.8:.1f} 0 L{x + h * 0.3:.1f} {h} Z", "white",
                         extra='opacity="0.12"')
    elif kind == "track":
        body += rrect(0, 0, w, h, h / 2, border) + rrect(4, 4, w - 8, h - 8, (h - 8) / 2, fill)
        body += rrect(8, h * 0.55, w - 16, h * 0.3, h * 0.15, "black", extra='opacity="0.08"')
    else:
        body += rrect(0, 0, w, h, r, border) + rrect(0, 5, w, h - 12, r, fill)
        body += rrect(0, 5, w, (h - 12) * 0.35, 0, "white", extra='opacity="0.18"')
        if "dots" in p:
            body += "".join(circle(x, h / 2, 3, "white", extra='opacity="0.2"') for x in range(16, w, 32))
    return document(w, h, body)


def button(w, h, p):
    """Wide pill button for labels ("Spielen", "Weiter")."""
    fill = p.get("fill", "green")
    r = h / 2
    body = (rrect(0, 6, w, h - 6, r, shade(fill, 0.55)) + rrect(0, 0, w, h - 8, r, shade(fill, 0.75))
            + rrect(5, 5, w - 10, h - 20, r - 5, fill) + rrect(r * 0.6, 10, w - r * 1.2, (h - 20) * 0.32, h * 0.12,
                                                               "white", extra='opacity="0.35"'))
    if "sym" in p:
        body += fit(symbol(p["sym"]), w, h - 8, pad=0.2)
    return document(w, h, body)


def nutbar(w, h, p):
    """The five-slot answer bar. solved=1 draws the filled look revealed left to right."""
    solved = p.get("solved") == "1"
    slot_w, slot_h, gap = _f(p, "slot_w", 132), _f(p, "slot_h", 146), _f(p, "gap", 89)
    rows = int(p.get("rows", 1))
    offset = _f(p, "offset", 0)
    body = ""
    row_h = h / rows
    for row in range(rows):
        y0 = row * row_h
        track_col = ("gold" if row == 0 else "blue") if solved else "brown"
        body += rrect(offset, y0 + row_h * 0.32, w - offset, row_h * 0.36, row_h * 0.18, shade(track_col, 0.8))
        body += rrect(offset + 4, y0 + row_h * 0.36, w - offset - 8, row_h * 0.24, row_h * 0.12,
                      track_col if solved else "brown_light")
        if offset > 0:  # the seat of the player's picture at the start of each row
            r = min(row_h * 0.44, offset * 0.42)
            cx, cy = offset * 0.45, y0 + row_h / 2
            ring = "gold" if row == 0 else "blue"
            body += circle(cx, cy, r, "white", shade(ring, 0.75), 8)
        for i in range(5):
            x = offset + i * (slot_w + gap)
            sy = y0 + (row_h - slot_h) / 2
            if solved:
                body += rrect(x, sy, slot_w, slot_h, slot_w * 0.3, shade(track_col, 0.7))
                body += rrect(x + 6, sy + 6, slot_w - 12, slot_h - 16, slot_w * 0.26, shade(track_col, 1.35))
            else:
                body += rrect(x, sy, slot_w, slot_h, slot_w * 0.3, "brown")
                body += rrect(x + 6, sy + 6, slot_w - 12, slot_h - 16, slot_w * 0.26, "cream")
                body += fit(symbol("nut_outline"), slot_w, slot_h - 10, pad=0.14, at=(x, sy))
    return document(w, h, body)


def nutslot(w, h, p):
    i = int(p["i"])
    if p["kind"] == "outline":
        body = circle(w / 2, h / 2, w * 0.46, "cream", "brown_light", w * 0.04, 'opacity="0.9"')
        body += group(fit(symbol("nut_outline"), w, h, pad=0.18), extra='opacity="0.8"')
    else:
        ring = ["gold", "gold", "gold", "orange", "red"][i]
        body = circle(w / 2, h / 2, w * 0.46, shade(ring, 1.4), ring, w * 0.05)
        body += fit(symbol("nut"), w, h, pad=0.16)
    return document(w, h, body)


def ring(w, h, p):
    """Round plate behind a category symbol; with arc=1 the track of the progress arc."""
    col = p.get("fill", "green")
    s = min(w, h)
    if p.get("arc") == "1":
        body = circle(w / 2, h / 2, s * 0.44, "none", "brown", s * 0.1, 'opacity="0.35"')
        body += circle(w / 2, h / 2, s * 0.44, "none", "cream", s * 0.06)
    elif p.get("edge"):
        # A plain face for a number: one colour, a strong rim, nothing inside.
        body = circle(w / 2, h / 2 + s * 0.02, s * 0.47, shade(p["edge"], 0.6))
        body += circle(w / 2, h / 2, s * 0.44, col, p["edge"], s * 0.07)
    else:
        body = circle(w / 2, h / 2 + s * 0.02, s * 0.47, shade(col, 0.6))
        body += circle(w / 2, h / 2, s * 0.47, col, "white", s * 0.04)
        body += circle(w / 2, h / 2, s * 0.36, shade(col, 1.3))
    return document(w, h, body)


def glow(w, h, p):
    col = c(p.get("fill", "gold_light"))
    defs = (f'<radialGradient id="g"><stop offset="0" stop-color="{col}" stop-opacity="1"/>'
            f'<stop offset="0.45" stop-color="{col}" stop-opacity="0.55"/>'
            f'<stop offset="1" stop-color="{col}" stop-opacity="0"/></radialGradient>')
    body = ellipse(w / 2, h / 2, w / 2, h / 2, "url(#g)")
    if p.get("rays") == "1":
        body = fit(symbol("glow"), w, h) + body
    return document(w, h, body, defs)


def rating_star(w, h, p):
    col = "gold" if p.get("active", "1") == "1" else "grey_light"
    border = "gold_dark" if col == "gold" else "grey"
    body = (star_shape(50, 54, 47, shade(col, 0.7), inner=0.52) + star_shape(50, 50, 47, col, border, 4, inner=0.52))
    if col == "gold":
        body += path("M50 14 L56 34", "none", "white", 5, 'opacity="0.7"') + circle(40, 48, 4, "white", extra='opacity="0.5"')
    return document(w, h, fit(body, w, h, pad=0.02))


def item(w, h, p):
    return document(w, h, items.item_picture(int(p["id"]), w, h))


def scene(w, h, p):
    return document(w, h, *scenes.scene(p["kind"], w, h))


def logo(w, h, p):
    return document(w, h, *scenes.logo(w, h))


def banner(w, h, p):
    return document(w, h, *scenes.banner(int(p["i"]), w, h))


TEMPLATES = {
    "panel": panel, "bubble": bubble, "icon": icon, "category": category, "hbar": hbar, "button": button,
    "nutbar": nutbar, "nutslot": nutslot, "ring": ring, "glow": glow, "star": rating_star, "item": item,
    "scene": scene, "logo": logo, "banner": banner,
}
