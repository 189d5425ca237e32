"""The squirrel and everything it wears, drawn in skeleton space.

Skeleton space here uses SVG orientation: x to the right, y DOWN, origin between the feet,
so the squirrel stands on y = 0 and reaches up to about y = -height. skeletons.py turns
these drawings into atlas regions and Spine attachments (which use y up).

Every clothing item is one drawing function; the shop picture of an item and its skeleton
attachment both call it, so the squirrel wears exactly what the shop shows.
"""
from art import circle, ellipse, group, line, path, rrect, shade, star_shape, text

STAGES = {
    # height, head centre y, head radii, torso centre y, torso radii, shoulder x/y, arm length, arm width,
    # ear x/y, ear size, tail scale, fur, eye size
    "baby": dict(height=384, head_y=-240, head_rx=104, head_ry=92, body_y=-92, body_rx=64, body_ry=66,
                 sh_x=50, sh_y=-128, arm_len=64, arm_w=38, ear_x=60, ear_y=-318, ear=46, tail=0.72,
                 fur="#f08d3c", fur_light="#fbb56e", eye=27, feet=34),
    "teen": dict(height=448, head_y=-300, head_rx=98, head_ry=86, body_y=-132, body_rx=70, body_ry=82,
                 sh_x=58, sh_y=-190, arm_len=90, arm_w=40, ear_x=58, ear_y=-372, ear=52, tail=0.86,
                 fur="#e07b2e", fur_light="#f4a95e", eye=24, feet=38),
    "adult": dict(height=512, head_y=-350, head_rx=94, head_ry=84, body_y=-162, body_rx=80, body_ry=106,
                  sh_x=68, sh_y=-240, arm_len=118, arm_w=44, ear_x=58, ear_y=-418, ear=58, tail=1.0,
                  fur="#d26a28", fur_light="#ef9d55", eye=22, feet=42),
}

OUTLINE = "#5a2f17"
BELLY = "#ffe3b8"
SW = 4


def geo(stage):
    g = dict(STAGES[stage])
    g["stage"] = stage
    return g


# --- bare squirrel ---------------------------------------------------------------------

def tail(g):
    s = g["tail"]
    x0, y0 = g["body_rx"] * 0.45, -40 * s

    def p(x, y):
        return f"{x0 + x * s:.1f} {y0 + y * s:.1f}"

    outer = (f"M{p(-20, 10)} C{p(70, 20)} {p(140, -40)} {p(130, -150)} C{p(122, -230)} {p(60, -250)} {p(64, -330)} "
             f"C{p(68, -400)} {p(150, -430)} {p(185, -380)} C{p(225, -320)} {p(228, -250)} {p(212, -170)} "
             f"C{p(195, -60)} {p(120, 40)} {p(-10, 40)} Z")
    inner = (f"M{p(10, 10)} C{p(80, 10)} {p(122, -50)} {p(112, -150)} C{p(104, -220)} {p(80, -260)} {p(90, -320)} "
             f"C{p(100, -370)} {p(150, -380)} {p(172, -350)} C{p(198, -300)} {p(200, -240)} {p(186, -170)} "
             f"C{p(170, -80)} {p(110, 20)} {p(10, 24)} Z")
    # a few fur notches on the outer edge and a light stripe make it read as a bushy tail
    notches = [((150, -418), (140, -396)), ((196, -372), (180, -360)), ((224, -300), (204, -296)),
               ((224, -220), (204, -224)), ((205, -130), (186, -140)), ((168, -60), (152, -74)),
               ((112, 12), (104, -8)), ((66, -360), (84, -352))]
    out = path(outer, g["fur"], OUTLINE, SW)
    out += path(inner, g["fur_light"])
    out += "".join(line(x0 + (a[0] * 0.7 + b[0] * 0.3) * s, y0 + (a[1] * 0.7 + b[1] * 0.3) * s, x0 + b[0] * s, y0 + b[1] * s,
                        OUTLINE, 3.5) for a, b in notches)
    out += path(f"M{p(150, -370)} Q{p(190, -320)} {p(180, -250)}", "none", "white", 6 * s, 'opacity="0.35"')
    return out


def legs(g):
    f = g["feet"]
    out = ""
    for sx in (-1, 1):
        out += ellipse(sx * g["body_rx"] * 0.5, -f * 0.55, f * 0.75, f * 0.7, shade(g["fur"], 0.9), OUTLINE, SW)
        out += ellipse(sx * (g["body_rx"] * 0.5 + f * 0.35), -f * 0.18, f * 0.75, f * 0.32, g["fur_light"], OUTLINE, SW)
    return out


def torso(g):
    x, y, rx, ry = 0, g["body_y"], g["body_rx"], g["body_ry"]
    out = ellipse(x, y, rx, ry, g["fur"], OUTLINE, SW) + ellipse(x, y + ry * 0.12, rx * 0.66, ry * 0.76, BELLY)
    if g["stage"] == "adult":  # the grown-up's fluffy chest
        t = y - ry * 0.62
        out += path(f"M{-rx * 0.5:.1f} {t:.1f} L{-rx * 0.3:.1f} {t + ry * 0.22:.1f} L{-rx * 0.15:.1f} {t + ry * 0.08:.1f} "
                    f"L0 {t + ry * 0.28:.1f} L{rx * 0.15:.1f} {t + ry * 0.08:.1f} L{rx * 0.3:.1f} {t + ry * 0.22:.1f} "
                    f"L{rx * 0.5:.1f} {t:.1f} Z", "#fff4dc")
    return out


def ears(g):
    out = ""
    e = g["ear"]
    for sx in (-1, 1):
        ex, ey = sx * g["ear_x"], g["ear_y"]
        out += path(f"M{ex - sx * e * 0.55:.1f} {ey + e * 0.7:.1f} Q{ex - sx * e * 0.5:.1f} {ey - e * 0.6:.1f} "
                    f"{ex + sx * e * 0.15:.1f} {ey - e * 1.05:.1f} Q{ex + sx * e * 0.55:.1f} {ey - e * 0.2:.1f} "
                    f"{ex + sx * e * 0.6:.1f} {ey + e * 0.7:.1f} Z", g["fur"], OUTLINE, SW)
        out += path(f"M{ex - sx * e * 0.3:.1f} {ey + e * 0.5:.1f} Q{ex - sx * e * 0.25:.1f} {ey - e * 0.3:.1f} "
                    f"{ex + sx * e * 0.12:.1f} {ey - e * 0.65:.1f} Q{ex + sx * e * 0.35:.1f} {ey - e * 0.1:.1f} "
                    f"{ex + sx * e * 0.35:.1f} {ey + e * 0.5:.1f} Z", "#f7b9a0")
        # the tuft that makes it a squirrel
        tx, ty = ex + sx * e * 0.15, ey - e * 1.0
        out += path(f"M{tx - e * 0.2:.1f} {ty + e * 0.1:.1f} Q{tx - sx * e * 0.1:.1f} {ty - e * 0.6:.1f} "
                    f"{tx + sx * e * 0.3:.1f} {ty - e * 0.5:.1f} Q{tx + sx * e * 0.05:.1f} {ty - e * 0.2:.1f} "
                    f"{tx + e * 0.2:.1f} {ty + e * 0.15:.1f} Z", shade(g["fur"], 0.8), OUTLINE, 3)
    return out


def head(g):
    hy, rx, ry = g["head_y"], g["head_rx"], g["head_ry"]
    out = ellipse(0, hy, rx, ry, g["fur"], OUTLINE, SW)
    out += ellipse(0, hy - ry * 0.55, rx * 0.5, ry * 0.22, g["fur_light"], extra='opacity="0.6"')
    out += ellipse(0, hy + ry * 0.42, rx * 0.58, ry * 0.42, BELLY)
    for sx in (-1, 1):
        out += ellipse(sx * rx * 0.62, hy + ry * 0.3, rx * 0.16, ry * 0.11, "#f28b8b", extra='opacity="0.55"')
    out += ellipse(0, hy + ry * 0.18, rx * 0.12, ry * 0.08, OUTLINE)
    out += ellipse(-rx * 0.03, hy + ry * 0.15, rx * 0.04, ry * 0.025, "white", extra='opacity="0.7"')
    for sx in (-1, 1):
        for k in range(3):
            out += circle(sx * rx * (0.22 + k * 0.09), hy + ry * (0.36 + 0.05 * (k % 2)), 2.5, shade(g["fur"], 0.6))
    return out


def eye_centres(g):
    return [(sx * g["head_rx"] * 0.38, g["head_y"] - g["head_ry"] * 0.05) for sx in (-1, 1)]


def eyes(g, state):
    e = g["eye"]
    out = ""
    for ex, ey in eye_centres(g):
        if state == "open":
            out += ellipse(ex, ey, e * 0.95, e * 1.15, "#2a1a12")
            out += circle(ex + e * 0.3, ey - e * 0.4, e * 0.36, "white") + circle(ex - e * 0.35, ey + e * 0.4, e * 0.16, "white")
        elif state == "closed":
            out += path(f"M{ex - e:.1f} {ey:.1f} Q{ex:.1f} {ey + e * 0.8:.1f} {ex + e:.1f} {ey:.1f}", "none", "#2a1a12", 5)
        elif state == "happy":
            out += path(f"M{ex - e:.1f} {ey + e * 0.3:.1f} Q{ex:.1f} {ey - e * 1.1:.1f} {ex + e:.1f} {ey + e * 0.3:.1f}",
                        "none", "#2a1a12", 6)
        elif state == "grumpy":
            out += ellipse(ex, ey + e * 0.2, e * 0.9, e * 0.8, "#2a1a12")
            out += circle(ex + e * 0.3, ey, e * 0.25, "white")
            sx = 1 if ex > 0 else -1
            out += path(f"M{ex - e * 1.2:.1f} {ey - e * 0.9 - sx * e * 0.3:.1f} L{ex + e * 1.2:.1f} {ey - e * 0.9 + sx * e * 0.3:.1f} "
                        f"L{ex + e * 1.2:.1f} {ey - e * 1.6:.1f} L{ex - e * 1.2:.1f} {ey - e * 1.6:.1f} Z", shade(g["fur"], 0.9))
            out += line(ex - e * 1.1, ey - e * 0.9 - sx * e * 0.3, ex + e * 1.1, ey - e * 0.9 + sx * e * 0.3, OUTLINE, 5)
        elif state == "sleepy":
            out += ellipse(ex, ey + e * 0.35, e * 0.9, e * 0.6, "#2a1a12")
            out += path(f"M{ex - e * 1.1:.1f} {ey + e * 0.1:.1f} L{ex + e * 1.1:.1f} {ey + e * 0.1:.1f} L{ex + e * 1.1:.1f} "
                        f"{ey - e * 1.2:.1f} L{ex - e * 1.1:.1f} {ey - e * 1.2:.1f} Z", g["fur"])
            out += line(ex - e * 1.0, ey + e * 0.1, ex + e * 1.0, ey + e * 0.1, OUTLINE, 4)
    return out


def mouth(g, state):
    hy, rx, ry = g["head_y"], g["head_rx"], g["head_ry"]
    y = hy + ry * 0.42
    w = rx * 0.2
    if state == "smile":
        return path(f"M{-w:.1f} {y - 4:.1f} Q{-w / 2:.1f} {y + 8:.1f} 0 {y - 2:.1f} Q{w / 2:.1f} {y + 8:.1f} {w:.1f} {y - 4:.1f}",
                    "none", OUTLINE, 4)
    if state == "open":
        return (path(f"M{-w * 1.2:.1f} {y - 6:.1f} Q0 {y - 2:.1f} {w * 1.2:.1f} {y - 6:.1f} Q{w:.1f} {y + 24:.1f} 0 {y + 24:.1f} "
                     f"Q{-w:.1f} {y + 24:.1f} {-w * 1.2:.1f} {y - 6:.1f} Z", "#8c2a2a", OUTLINE, 3.5)
                + ellipse(0, y + 16, w * 0.6, 6, "#f06a7a") + rrect(-7, y - 5, 14, 9, 2, "white"))
    if state == "frown":
        return path(f"M{-w:.1f} {y + 8:.1f} Q0 {y - 6:.1f} {w:.1f} {y + 8:.1f}", "none", OUTLINE, 4.5)
    if state == "yawn":
        return ellipse(0, y + 8, w * 0.7, 16, "#8c2a2a", OUTLINE, 3.5) + ellipse(0, y + 16, w * 0.45, 6, "#f06a7a")
    return line(-w * 0.6, y + 2, w * 0.6, y + 2, OUTLINE, 4)


def arm_box(g, side):
    """Shoulder point and the arm's rectangle; side -1 = the squirrel's right (viewer's left)."""
    x, y = side * g["sh_x"], g["sh_y"]
    return x, y


def arm(g, side, sleeve=None, cuff=None):
    x, y = arm_box(g, side)
    L, W = g["arm_len"], g["arm_w"]
    hand_x, hand_y = x + side * W * 0.35, y + L
    out = line(x, y + W * 0.3, hand_x, hand_y - W * 0.3, OUTLINE, W + 2 * SW)
    out += line(x, y + W * 0.3, hand_x, hand_y - W * 0.3, g["fur"], W)
    if sleeve:
        ex, ey = x + (hand_x - x) * 0.55, y + (hand_y - y) * 0.55
        out += line(x, y + W * 0.25, ex, ey, OUTLINE, W + 6 + 2 * 3.5)
        out += line(x, y + W * 0.25, ex, ey, sleeve, W + 6)
        if cuff:
            out += line(ex - W * 0.45, ey, ex + W * 0.45, ey, cuff, 7)
    out += ellipse(hand_x, hand_y, W * 0.55, W * 0.45, g["fur_light"], OUTLINE, SW)
    return out


def hand(g, side):
    x, y = arm_box(g, side)
    return x + side * g["arm_w"] * 0.35, y + g["arm_len"]


# --- clothing ------------------------------------------------------------------------------

def shirt_shape(g, top=0.78, bottom=0.92, widen=1.06):
    y, rx, ry = g["body_y"], g["body_rx"], g["body_ry"]
    t, b = y - ry * top, y + ry * bottom
    return (f"M{-rx * 0.55:.1f} {t:.1f} Q{-rx * widen:.1f} {t + ry * 0.25:.1f} {-rx * widen:.1f} {y:.1f} "
            f"Q{-rx * widen:.1f} {b:.1f} 0 {b:.1f} Q{rx * widen:.1f} {b:.1f} {rx * widen:.1f} {y:.1f} "
            f"Q{rx * widen:.1f} {t + ry * 0.25:.1f} {rx * 0.55:.1f} {t:.1f} Q0 {t + ry * 0.3:.1f} {-rx * 0.55:.1f} {t:.1f} Z")


def shirt(g, kind, col, extra=None):
    """The clothing layer of a body item (no fur), in skeleton space."""
    y, rx, ry = g["body_y"], g["body_rx"], g["body_ry"]
    out = ""
    if kind == "hose":  # dungarees: bib and straps over the fur
        out += path(f"M{-rx * 0.5:.1f} {y - ry * 0.2:.1f} L{rx * 0.5:.1f} {y - ry * 0.2:.1f} L{rx * 0.7:.1f} {y + ry * 0.5:.1f} "
                    f"Q{rx * 0.8:.1f} {y + ry * 0.95:.1f} 0 {y + ry * 0.95:.1f} Q{-rx * 0.8:.1f} {y + ry * 0.95:.1f} {-rx * 0.7:.1f} "
                    f"{y + ry * 0.5:.1f} Z", col, OUTLINE, 3.5)
        out += line(-rx * 0.45, y - ry * 0.2, -rx * 0.5, y - ry * 0.8, col, 12) + line(rx * 0.45, y - ry * 0.2, rx * 0.5, y - ry * 0.8, col, 12)
        out += circle(-rx * 0.42, y - ry * 0.15, 6, "#f7c531", OUTLINE, 2) + circle(rx * 0.42, y - ry * 0.15, 6, "#f7c531", OUTLINE, 2)
        out += rrect(-rx * 0.25, y + ry * 0.05, rx * 0.5, ry * 0.3, 8, shade(col, 0.85), OUTLINE, 2.5)
        return out
    body = shirt_shape(g)
    out += path(body, col, OUTLINE, 3.5)
    if kind == "checked":
        pattern = "".join(line(x, y - ry, x, y + ry, shade(col, 0.7), 6, 'opacity="0.5"') for x in range(-int(rx), int(rx), 22))
        pattern += "".join(line(-rx, yy, rx, yy, shade(col, 0.7), 6, 'opacity="0.5"') for yy in range(int(y - ry), int(y + ry), 22))
        out += f'<clipPath id="ck{g["stage"]}"><path d="{body}"/></clipPath>' + group(pattern, extra=f'clip-path="url(#ck{g["stage"]})"')
        out += path(f"M{-rx * 0.3:.1f} {y - ry * 0.62:.1f} L0 {y - ry * 0.35:.1f} L{rx * 0.3:.1f} {y - ry * 0.62:.1f}", "white", OUTLINE, 3)
    elif kind == "cat":
        out += group(_cat_print(0, y + ry * 0.1, rx * 0.5))
    elif kind == "sweater":
        out += "".join(line(x, y + ry * 0.75, x, y + ry * 0.9, shade(col, 0.75), 4) for x in range(-int(rx * 0.8), int(rx * 0.8), 10))
        out += path(f"M{-rx * 0.4:.1f} {y - ry * 0.7:.1f} Q0 {y - ry * 0.35:.1f} {rx * 0.4:.1f} {y - ry * 0.7:.1f}", "none", shade(col, 0.7), 8)
        out += "".join(star_shape(x, y + ry * 0.1, 10, "white") for x in (-rx * 0.45, 0, rx * 0.45))
    elif kind == "pullunder":
        out = path(body, "#ffffff", OUTLINE, 3.5)
        out += path(f"M{-rx * 0.85:.1f} {y - ry * 0.4:.1f} L{-rx * 0.3:.1f} {y - ry * 0.55:.1f} L0 {y:.1f} L{rx * 0.3:.1f} {y - ry * 0.55:.1f} "
                    f"L{rx * 0.85:.1f} {y - ry * 0.4:.1f} Q{rx * 1.05:.1f} {y + ry * 0.9:.1f} 0 {y + ry * 0.92:.1f} "
                    f"Q{-rx * 1.05:.1f} {y + ry * 0.9:.1f} {-rx * 0.85:.1f} {y - ry * 0.4:.1f} Z", col, OUTLINE, 3.5)
        out += "".join(path(f"M{x - 12:.1f} {y + ry * 0.3:.1f} L{x:.1f} {y + ry * 0.15:.1f} L{x + 12:.1f} {y + ry * 0.3:.1f} "
                            f"L{x:.1f} {y + ry * 0.45:.1f} Z", shade(col, 0.75)) for x in (-rx * 0.45, 0, rx * 0.45))
        out += path(f"M{-rx * 0.15:.1f} {y - ry * 0.55:.1f} L0 {y - ry * 0.1:.1f} L{rx * 0.15:.1f} {y - ry * 0.55:.1f}", "#d2334a", OUTLINE, 2)
    elif kind == "jacket":
        out += path(f"M{-rx * 0.45:.1f} {y - ry * 0.7:.1f} L0 {y + ry * 0.2:.1f} L{rx * 0.45:.1f} {y - ry * 0.7:.1f} Z", "#fffaf0", OUTLINE, 3)
        out += path(f"M{-rx * 0.12:.1f} {y - ry * 0.45:.1f} L0 {y + ry * 0.1:.1f} L{rx * 0.12:.1f} {y - ry * 0.45:.1f} Z", "#2f7fb8")
        out += path(f"M{-rx * 0.5:.1f} {y - ry * 0.7:.1f} L{-rx * 0.25:.1f} {y - ry * 0.1:.1f} L{-rx * 0.05:.1f} {y + ry * 0.3:.1f}", "none", OUTLINE, 4)
        out += path(f"M{rx * 0.5:.1f} {y - ry * 0.7:.1f} L{rx * 0.25:.1f} {y - ry * 0.1:.1f} L{rx * 0.05:.1f} {y + ry * 0.3:.1f}", "none", OUTLINE, 4)
        out += rrect(-rx * 0.75, y + ry * 0.3, rx * 0.35, ry * 0.2, 4, shade(col, 0.8), OUTLINE, 2)
        out += rrect(rx * 0.4, y - ry * 0.35, rx * 0.3, ry * 0.18, 4, shade(col, 0.8), OUTLINE, 2)
        out += circle(0, y + ry * 0.45, 5, OUTLINE) + circle(0, y + ry * 0.68, 5, OUTLINE)
    elif kind == "coat":
        out += line(0, y - ry * 0.5, 0, y + ry * 0.92, shade(col, 0.8), 3)
        out += path(f"M{-rx * 0.45:.1f} {y - ry * 0.72:.1f} L{-rx * 0.1:.1f} {y - ry * 0.2:.1f} L{-rx * 0.55:.1f} {y - ry * 0.1:.1f} Z", shade(col, 0.9), OUTLINE, 2.5)
        out += path(f"M{rx * 0.45:.1f} {y - ry * 0.72:.1f} L{rx * 0.1:.1f} {y - ry * 0.2:.1f} L{rx * 0.55:.1f} {y - ry * 0.1:.1f} Z", shade(col, 0.9), OUTLINE, 2.5)
        out += rrect(rx * 0.25, y + ry * 0.1, rx * 0.4, ry * 0.28, 5, shade(col, 0.92), OUTLINE, 2.5)
        out += line(rx * 0.35, y + ry * 0.1, rx * 0.35, y - ry * 0.05, "#d2334a", 4) + line(rx * 0.5, y + ry * 0.1, rx * 0.5, y - ry * 0.03, "#2f7fb8", 4)
        out += path(f"M{-rx * 0.3:.1f} {y - ry * 0.5:.1f} Q{-rx * 0.55:.1f} {y + ry * 0.2:.1f} {-rx * 0.2:.1f} {y + ry * 0.35:.1f}", "none", "#5e5e5e", 4)
        out += circle(-rx * 0.18, y + ry * 0.38, 8, "#9a9a9a", "#5e5e5e", 3)
    elif kind == "jersey":
        out += path(f"M{-rx * 0.35:.1f} {y - ry * 0.68:.1f} Q0 {y - ry * 0.25:.1f} {rx * 0.35:.1f} {y - ry * 0.68:.1f}", "none", "#ffffff", 8)
        out += line(-rx * 1.0, y + ry * 0.2, rx * 1.0, y + ry * 0.2, "#ffffff", 8, 'opacity="0.6"')
        out += text(0, y + ry * 0.35, extra, ry * (0.7 if len(extra) < 4 else 0.52), "#ffffff",
                    extra=f'stroke="{OUTLINE}" stroke-width="4" paint-order="stroke"')
    elif kind == "frack":
        out = path(f"M{-rx * 0.6:.1f} {y + ry * 0.6:.1f} L{-rx * 0.75:.1f} {y + ry * 1.35:.1f} L{-rx * 0.2:.1f} {y + ry * 0.9:.1f} Z"
                   f"M{rx * 0.6:.1f} {y + ry * 0.6:.1f} L{rx * 0.75:.1f} {y + ry * 1.35:.1f} L{rx * 0.2:.1f} {y + ry * 0.9:.1f} Z",
                   col, OUTLINE, 3) + path(body, col, OUTLINE, 3.5)
        out += path(f"M{-rx * 0.4:.1f} {y - ry * 0.72:.1f} L0 {y + ry * 0.5:.1f} L{rx * 0.4:.1f} {y - ry * 0.72:.1f} Z", "#ffffff", OUTLINE, 3)
        out += path(f"M{-rx * 0.3:.1f} {y - ry * 0.62:.1f} L{-rx * 0.02:.1f} {y - ry * 0.5:.1f} L{-rx * 0.3:.1f} {y - ry * 0.38:.1f} Z"
                    f"M{rx * 0.3:.1f} {y - ry * 0.62:.1f} L{rx * 0.02:.1f} {y - ry * 0.5:.1f} L{rx * 0.3:.1f} {y - ry * 0.38:.1f} Z", "#d2334a", OUTLINE, 2.5)
        out += circle(0, y - ry * 0.5, 6, "#9b1c33") + circle(0, y - ry * 0.1, 4, OUTLINE) + circle(0, y + ry * 0.15, 4, OUTLINE)
    else:  # plain t-shirt with a small pocket
        out += path(f"M{-rx * 0.35:.1f} {y - ry * 0.68:.1f} Q0 {y - ry * 0.25:.1f} {rx * 0.35:.1f} {y - ry * 0.68:.1f}", "none", shade(col, 0.75), 7)
        out += rrect(rx * 0.2, y - ry * 0.3, rx * 0.4, ry * 0.3, 6, shade(col, 0.85), OUTLINE, 2.5)
        out += star_shape(-rx * 0.35, y + ry * 0.15, 16, "#f7c531", OUTLINE, 2)
    return out


def _cat_print(x, y, r):
    return (path(f"M{x - r * 0.8:.1f} {y - r * 0.2:.1f} L{x - r * 0.75:.1f} {y - r * 1.0:.1f} L{x - r * 0.25:.1f} {y - r * 0.6:.1f} Z"
                 f"M{x + r * 0.8:.1f} {y - r * 0.2:.1f} L{x + r * 0.75:.1f} {y - r * 1.0:.1f} L{x + r * 0.25:.1f} {y - r * 0.6:.1f} Z",
                 "#5e5e5e", OUTLINE, 2.5)
            + ellipse(x, y, r * 0.85, r * 0.7, "#5e5e5e", OUTLINE, 2.5)
            + ellipse(x - r * 0.32, y - r * 0.1, r * 0.12, r * 0.18, "#8acb4f") + ellipse(x + r * 0.32, y - r * 0.1, r * 0.12, r * 0.18, "#8acb4f")
            + path(f"M{x - r * 0.1:.1f} {y + r * 0.18:.1f} L{x + r * 0.1:.1f} {y + r * 0.18:.1f} L{x:.1f} {y + r * 0.3:.1f} Z", "#e8557a"))


# --- head wear, face wear, held things ----------------------------------------------------------

def head_top(g):
    return g["head_y"] - g["head_ry"]


def hat(g, kind):
    hy, rx, ry = g["head_y"], g["head_rx"], g["head_ry"]
    top = head_top(g)
    if kind in ("cap", "tcap"):
        col = "#d2334a" if kind == "cap" else "#2f7fb8"
        return (path(f"M{-rx * 0.85:.1f} {top + ry * 0.45:.1f} Q{-rx * 0.9:.1f} {top - ry * 0.35:.1f} 0 {top - ry * 0.38:.1f} "
                     f"Q{rx * 0.9:.1f} {top - ry * 0.35:.1f} {rx * 0.85:.1f} {top + ry * 0.45:.1f} Z", col, OUTLINE, SW)
                + path(f"M{rx * 0.4:.1f} {top + ry * 0.35:.1f} Q{rx * 1.3:.1f} {top + ry * 0.25:.1f} {rx * 1.35:.1f} {top + ry * 0.55:.1f} "
                       f"Q{rx * 0.9:.1f} {top + ry * 0.62:.1f} {rx * 0.4:.1f} {top + ry * 0.5:.1f} Z", shade(col, 0.75), OUTLINE, SW)
                + circle(0, top - ry * 0.38, 8, shade(col, 0.75), OUTLINE, 2.5)
                + path(f"M{-rx * 0.3:.1f} {top + ry * 0.1:.1f} Q0 {top - ry * 0.2:.1f} {rx * 0.3:.1f} {top + ry * 0.1:.1f}", "none", "white", 5))
    if kind == "fedora":
        col = "#5c6f8a"
        return (ellipse(0, top + ry * 0.2, rx * 1.25, ry * 0.2, shade(col, 0.8), OUTLINE, SW)
                + path(f"M{-rx * 0.7:.1f} {top + ry * 0.2:.1f} Q{-rx * 0.75:.1f} {top - ry * 0.6:.1f} {-rx * 0.2:.1f} {top - ry * 0.55:.1f} "
                       f"Q0 {top - ry * 0.35:.1f} {rx * 0.2:.1f} {top - ry * 0.55:.1f} Q{rx * 0.75:.1f} {top - ry * 0.6:.1f} {rx * 0.7:.1f} "
                       f"{top + ry * 0.2:.1f} Z", col, OUTLINE, SW)
                + rrect(-rx * 0.7, top - ry * 0.05, rx * 1.4, ry * 0.2, 4, "#2a1a12")
                + path(f"M{rx * 0.3:.1f} {top:.1f} l18 -30 l8 32 Z", "#d2334a", OUTLINE, 2))
    if kind == "nerdhair":
        return (path(f"M{-rx * 0.85:.1f} {top + ry * 0.5:.1f} Q{-rx * 0.95:.1f} {top - ry * 0.25:.1f} {-rx * 0.1:.1f} {top - ry * 0.28:.1f} "
                     f"Q{rx * 0.9:.1f} {top - ry * 0.3:.1f} {rx * 0.88:.1f} {top + ry * 0.45:.1f} Q{rx * 0.5:.1f} {top + ry * 0.05:.1f} "
                     f"{-rx * 0.2:.1f} {top + ry * 0.25:.1f} Q{-rx * 0.6:.1f} {top + ry * 0.2:.1f} {-rx * 0.85:.1f} {top + ry * 0.5:.1f} Z",
                     "#3a2416", OUTLINE, SW)
                + path(f"M{-rx * 0.2:.1f} {top - ry * 0.26:.1f} Q{-rx * 0.1:.1f} {top - ry * 0.7:.1f} {rx * 0.25:.1f} {top - ry * 0.6:.1f} "
                       f"Q{rx * 0.05:.1f} {top - ry * 0.45:.1f} {rx * 0.1:.1f} {top - ry * 0.28:.1f} Z", "#3a2416", OUTLINE, 3)
                + path(f"M{-rx * 0.4:.1f} {top - ry * 0.05:.1f} Q{rx * 0.1:.1f} {top - ry * 0.2:.1f} {rx * 0.5:.1f} {top:.1f}", "none", "#6b4a33", 4))
    if kind == "indie":
        col = "#9a6a3a"
        return (path(f"M{-rx * 1.4:.1f} {top + ry * 0.3:.1f} Q0 {top - ry * 0.05:.1f} {rx * 1.4:.1f} {top + ry * 0.3:.1f} "
                     f"Q0 {top + ry * 0.55:.1f} {-rx * 1.4:.1f} {top + ry * 0.3:.1f} Z", shade(col, 0.85), OUTLINE, SW)
                + path(f"M{-rx * 0.68:.1f} {top + ry * 0.22:.1f} Q{-rx * 0.7:.1f} {top - ry * 0.55:.1f} 0 {top - ry * 0.5:.1f} "
                       f"Q{rx * 0.7:.1f} {top - ry * 0.55:.1f} {rx * 0.68:.1f} {top + ry * 0.22:.1f} Z", col, OUTLINE, SW)
                + rrect(-rx * 0.68, top - ry * 0.02, rx * 1.36, ry * 0.18, 3, "#5a2f17")
                + path(f"M{-rx * 0.2:.1f} {top - ry * 0.48:.1f} Q0 {top - ry * 0.3:.1f} {rx * 0.2:.1f} {top - ry * 0.48:.1f}", "none", shade(col, 0.7), 3))
    if kind == "profhair":
        out = ""
        for sx in (-1, 1):
            out += path(f"M{sx * rx * 0.78:.1f} {hy - ry * 0.5:.1f} Q{sx * rx * 1.2:.1f} {hy - ry * 0.75:.1f} {sx * rx * 1.28:.1f} {hy - ry * 0.35:.1f} "
                        f"Q{sx * rx * 1.5:.1f} {hy - ry * 0.2:.1f} {sx * rx * 1.32:.1f} {hy + ry * 0.02:.1f} "
                        f"Q{sx * rx * 1.45:.1f} {hy + ry * 0.2:.1f} {sx * rx * 1.12:.1f} {hy + ry * 0.25:.1f} "
                        f"Q{sx * rx * 0.95:.1f} {hy + ry * 0.1:.1f} {sx * rx * 0.9:.1f} {hy - ry * 0.1:.1f} Z", "#f2f2f2", "#8a8a8a", 3)
        out += path(f"M{-rx * 0.4:.1f} {top + 8:.1f} Q{-rx * 0.3:.1f} {top - ry * 0.35:.1f} {-rx * 0.05:.1f} {top - 4:.1f} "
                    f"Q{rx * 0.1:.1f} {top - ry * 0.4:.1f} {rx * 0.3:.1f} {top + 6:.1f}", "#f2f2f2", "#8a8a8a", 3)
        return out
    if kind == "mortarboard":
        return (path(f"M{-rx * 0.62:.1f} {top + ry * 0.25:.1f} Q0 {top + ry * 0.4:.1f} {rx * 0.62:.1f} {top + ry * 0.25:.1f} "
                     f"L{rx * 0.6:.1f} {top - ry * 0.15:.1f} L{-rx * 0.6:.1f} {top - ry * 0.15:.1f} Z", "#2a2a3a", OUTLINE, SW)
                + path(f"M{-rx * 1.15:.1f} {top - ry * 0.2:.1f} L0 {top - ry * 0.62:.1f} L{rx * 1.15:.1f} {top - ry * 0.2:.1f} "
                       f"L0 {top + ry * 0.18:.1f} Z", "#2a2a3a", OUTLINE, SW)
                + circle(0, top - ry * 0.2, 7, "#f7c531") + path(f"M0 {top - ry * 0.2:.1f} Q{rx * 0.7:.1f} {top - ry * 0.1:.1f} {rx * 0.8:.1f} {top + ry * 0.35:.1f}",
                                                               "none", "#f7c531", 5)
                + rrect(rx * 0.72, top + ry * 0.3, 16, 26, 5, "#f7c531", "#c98d12", 2))
    if kind == "tophat":
        return (ellipse(0, top + ry * 0.18, rx * 1.05, ry * 0.18, "#2a2a3a", OUTLINE, SW)
                + rrect(-rx * 0.6, top - ry * 0.95, rx * 1.2, ry * 1.12, 10, "#2a2a3a", OUTLINE, SW)
                + rrect(-rx * 0.6, top - ry * 0.05, rx * 1.2, ry * 0.2, 3, "#d2334a")
                + rrect(-rx * 0.45, top - ry * 0.85, rx * 0.2, ry * 0.7, 6, "white", extra='opacity="0.15"'))
    if kind == "crown":
        return (path(f"M{-rx * 0.7:.1f} {top + ry * 0.25:.1f} L{-rx * 0.8:.1f} {top - ry * 0.55:.1f} L{-rx * 0.38:.1f} {top - ry * 0.15:.1f} "
                     f"L0 {top - ry * 0.75:.1f} L{rx * 0.38:.1f} {top - ry * 0.15:.1f} L{rx * 0.8:.1f} {top - ry * 0.55:.1f} "
                     f"L{rx * 0.7:.1f} {top + ry * 0.25:.1f} Z", "#f7c531", "#c98d12", SW)
                + rrect(-rx * 0.72, top + ry * 0.05, rx * 1.44, ry * 0.22, 5, "#e0a91f", "#c98d12", 3)
                + circle(0, top + ry * 0.16, 9, "#d2334a", "white", 2) + circle(-rx * 0.42, top + ry * 0.16, 7, "#4fb0e6", "white", 2)
                + circle(rx * 0.42, top + ry * 0.16, 7, "#3f9a3c", "white", 2)
                + "".join(circle(x, y, 7, "#fff4dc", "#c98d12", 2) for x, y in
                          ((-rx * 0.8, top - ry * 0.55), (0, top - ry * 0.75), (rx * 0.8, top - ry * 0.55))))
    raise KeyError(kind)


def face(g, kind):
    e = g["eye"]
    (lx, ly), (rx_, ry_) = eye_centres(g)
    r = e * 1.65
    if kind in ("round", "tround"):
        return (circle(lx, ly, r, "#bfe6fa", "#8a4b24", 6, 'fill-opacity="0.25"') + circle(rx_, ry_, r, "#bfe6fa", "#8a4b24", 6, 'fill-opacity="0.25"')
                + path(f"M{lx + r:.1f} {ly:.1f} Q0 {ly - r * 0.5:.1f} {rx_ - r:.1f} {ry_:.1f}", "none", "#8a4b24", 5))
    if kind == "nerd":
        return (rrect(lx - r * 1.1, ly - r * 0.85, r * 2.2, r * 1.7, 10, "#bfe6fa", "#2a1a12", 9, 'fill-opacity="0.2"')
                + rrect(rx_ - r * 1.1, ry_ - r * 0.85, r * 2.2, r * 1.7, 10, "#bfe6fa", "#2a1a12", 9, 'fill-opacity="0.2"')
                + line(lx + r * 1.1, ly - r * 0.2, rx_ - r * 1.1, ry_ - r * 0.2, "#2a1a12", 8)
                + rrect(-8, ly - r * 0.4, 16, 14, 3, "white", "#9a9a9a", 2))
    if kind == "aviator":
        return (path(f"M{lx - r * 1.1:.1f} {ly - r * 0.7:.1f} L{lx + r * 1.1:.1f} {ly - r * 0.7:.1f} Q{lx + r:.1f} {ly + r:.1f} {lx:.1f} {ly + r:.1f} "
                     f"Q{lx - r * 1.1:.1f} {ly + r:.1f} {lx - r * 1.1:.1f} {ly - r * 0.7:.1f} Z", "#8a5cc2", "#c98d12", 5, 'fill-opacity="0.55"')
                + path(f"M{rx_ - r * 1.1:.1f} {ry_ - r * 0.7:.1f} L{rx_ + r * 1.1:.1f} {ry_ - r * 0.7:.1f} Q{rx_ + r * 1.1:.1f} {ry_ + r:.1f} {rx_:.1f} {ry_ + r:.1f} "
                       f"Q{rx_ - r:.1f} {ry_ + r:.1f} {rx_ - r * 1.1:.1f} {ry_ - r * 0.7:.1f} Z", "#8a5cc2", "#c98d12", 5, 'fill-opacity="0.55"')
                + line(lx + r * 1.1, ly - r * 0.6, rx_ - r * 1.1, ry_ - r * 0.6, "#c98d12", 5))
    if kind == "monocle":
        return (circle(rx_, ry_, r * 1.05, "#bfe6fa", "#c98d12", 7, 'fill-opacity="0.25"')
                + path(f"M{rx_ + r * 0.6:.1f} {ry_ + r * 0.9:.1f} Q{rx_ + r * 1.3:.1f} {ry_ + r * 3:.1f} {rx_ + r * 0.2:.1f} {ry_ + r * 4.2:.1f}",
                       "none", "#c98d12", 3, 'stroke-dasharray="4 3"')
                + circle(rx_ - r * 0.4, ry_ - r * 0.45, r * 0.25, "white", extra='opacity="0.7"'))
    if kind == "sun":
        return (path(f"M{lx - r * 1.2:.1f} {ly - r * 0.6:.1f} L{lx + r * 1.1:.1f} {ly - r * 0.6:.1f} Q{lx + r:.1f} {ly + r * 0.9:.1f} {lx:.1f} {ly + r * 0.9:.1f} "
                     f"Q{lx - r * 1.2:.1f} {ly + r * 0.9:.1f} {lx - r * 1.2:.1f} {ly - r * 0.6:.1f} Z", "#2a1a12", "#d2334a", 6)
                + path(f"M{rx_ - r * 1.1:.1f} {ry_ - r * 0.6:.1f} L{rx_ + r * 1.2:.1f} {ry_ - r * 0.6:.1f} Q{rx_ + r * 1.2:.1f} {ry_ + r * 0.9:.1f} {rx_:.1f} {ry_ + r * 0.9:.1f} "
                       f"Q{rx_ - r:.1f} {ry_ + r * 0.9:.1f} {rx_ - r * 1.1:.1f} {ry_ - r * 0.6:.1f} Z", "#2a1a12", "#d2334a", 6)
                + line(lx + r * 1.1, ly - r * 0.5, rx_ - r * 1.1, ry_ - r * 0.5, "#d2334a", 6)
                + path(f"M{lx - r * 0.6:.1f} {ly - r * 0.3:.1f} L{lx - r * 0.1:.1f} {ly - r * 0.3:.1f}", "none", "white", 4, 'opacity="0.7"')
                + path(f"M{rx_ - r * 0.5:.1f} {ry_ - r * 0.3:.1f} L{rx_:.1f} {ry_ - r * 0.3:.1f}", "none", "white", 4, 'opacity="0.7"'))
    if kind == "brows":
        out = ""
        for ex, ey in ((lx, ly), (rx_, ry_)):
            sx = 1 if ex > 0 else -1
            inner_x, outer_x = ex - sx * e * 1.1, ex + sx * e * 1.5
            out += path(f"M{inner_x:.1f} {ey - e * 1.35:.1f} Q{ex:.1f} {ey - e * 2.5:.1f} {outer_x:.1f} {ey - e * 2.0:.1f} "
                        f"L{outer_x + sx * e * 0.4:.1f} {ey - e * 2.3:.1f} L{outer_x:.1f} {ey - e * 1.6:.1f} "
                        f"Q{ex:.1f} {ey - e * 1.9:.1f} {inner_x:.1f} {ey - e * 1.35:.1f} Z", "#f2f2f2", "#8a8a8a", 3)
        return out
    if kind == "mustache":
        y = g["head_y"] + g["head_ry"] * 0.32
        w = g["head_rx"] * 0.55
        return path(f"M0 {y - 6:.1f} Q{-w * 0.4:.1f} {y - 16:.1f} {-w * 0.8:.1f} {y - 2:.1f} Q{-w * 1.05:.1f} {y + 4:.1f} {-w * 1.1:.1f} {y - 12:.1f} "
                    f"Q{-w * 1.1:.1f} {y + 22:.1f} {-w * 0.5:.1f} {y + 16:.1f} Q{-w * 0.2:.1f} {y + 12:.1f} 0 {y + 4:.1f} "
                    f"Q{w * 0.2:.1f} {y + 12:.1f} {w * 0.5:.1f} {y + 16:.1f} Q{w * 1.1:.1f} {y + 22:.1f} {w * 1.1:.1f} {y - 12:.1f} "
                    f"Q{w * 1.05:.1f} {y + 4:.1f} {w * 0.8:.1f} {y - 2:.1f} Q{w * 0.4:.1f} {y - 16:.1f} 0 {y - 6:.1f} Z", "#4a2a18", OUTLINE, 3)
    raise KeyError(kind)


def held(g, kind):
    """Things held in a hand or worn around the neck."""
    hx, hy = hand(g, -1)   # the squirrel's right hand (viewer's left)
    ox, oy = hand(g, 1)    # the other hand
    if kind == "tablet":
        return (rrect(hx - 44, hy - 70, 88, 62, 10, "#2a2a3a", OUTLINE, 3) + rrect(hx - 36, hy - 63, 72, 48, 5, "#4fb0e6")
                + path(f"M{hx - 28:.1f} {hy - 25:.1f} L{hx - 10:.1f} {hy - 45:.1f} L{hx + 5:.1f} {hy - 32:.1f} L{hx + 28:.1f} {hy - 55:.1f}", "none", "#fff4dc", 4)
                + circle(hx + 38, hy - 39, 3, "#9a9a9a"))
    if kind == "fernglas":
        y = g["body_y"] - g["body_ry"] * 0.2
        return (path(f"M{-g['body_rx'] * 0.45:.1f} {g['body_y'] - g['body_ry'] * 0.75:.1f} L-26 {y - 12:.1f} M{g['body_rx'] * 0.45:.1f} "
                     f"{g['body_y'] - g['body_ry'] * 0.75:.1f} L26 {y - 12:.1f}", "none", "#5a2f17", 5)
                + rrect(-40, y - 20, 34, 48, 10, "#2a2a3a", OUTLINE, 3) + rrect(6, y - 20, 34, 48, 10, "#2a2a3a", OUTLINE, 3)
                + rrect(-8, y - 10, 16, 22, 4, "#5e5e5e") + circle(-23, y + 22, 11, "#4fb0e6", "#5e5e5e", 3) + circle(23, y + 22, 11, "#4fb0e6", "#5e5e5e", 3))
    if kind == "lupe":
        return (line(hx, hy + 8, hx + 16, hy - 40, "#8a4b24", 12) + circle(hx + 26, hy - 72, 34, "#bfe6fa", "#c98d12", 9, 'fill-opacity="0.5"')
                + path(f"M{hx + 8:.1f} {hy - 86:.1f} Q{hx + 16:.1f} {hy - 98:.1f} {hx + 30:.1f} {hy - 98:.1f}", "none", "white", 5))
    if kind == "books":
        out = ""
        for i, (col, w_) in enumerate((("#d2334a", 90), ("#2f7fb8", 80), ("#3f9a3c", 86))):
            y = oy - 4 - i * 20
            out += rrect(ox - w_ / 2 + (i % 2) * 6, y - 18, w_, 20, 4, col, OUTLINE, 3)
            out += rrect(ox - w_ / 2 + (i % 2) * 6 + 8, y - 14, w_ - 16, 5, 2, "#fff4dc", extra='opacity="0.8"')
        return out
    if kind == "flask":
        return (path(f"M{hx - 10:.1f} {hy - 86:.1f} L{hx - 10:.1f} {hy - 56:.1f} L{hx - 38:.1f} {hy:.1f} L{hx + 38:.1f} {hy:.1f} "
                     f"L{hx + 10:.1f} {hy - 56:.1f} L{hx + 10:.1f} {hy - 86:.1f} Z", "#dff4fb", OUTLINE, 3.5)
                + path(f"M{hx - 24:.1f} {hy - 26:.1f} L{hx + 24:.1f} {hy - 26:.1f} L{hx + 34:.1f} {hy - 4:.1f} L{hx - 34:.1f} {hy - 4:.1f} Z", "#5fb445")
                + circle(hx - 6, hy - 40, 5, "#8acb4f") + circle(hx + 6, hy - 54, 4, "#8acb4f") + circle(hx, hy - 70, 3, "#8acb4f")
                + rrect(hx - 14, hy - 94, 28, 10, 3, "#8a4b24"))
    if kind == "abakus":
        out = rrect(hx - 50, hy - 100, 100, 96, 8, "none", "#8a4b24", 9)
        for r_ in range(4):
            y = hy - 80 + r_ * 22
            out += line(hx - 46, y, hx + 46, y, "#5a2f17", 3)
            for k in range(5):
                x = hx - 36 + k * 11 + (20 if k >= 5 - r_ % 3 else 0)
                out += circle(x, y, 7, ["#d2334a", "#f7c531", "#3f9a3c", "#4fb0e6"][r_], OUTLINE, 1.5)
        return out
    if kind == "globus":
        return (rrect(ox - 30, oy - 6, 60, 12, 5, "#8a4b24", OUTLINE, 3) + line(ox, oy - 6, ox, oy - 30, "#8a4b24", 8)
                + path(f"M{ox - 46:.1f} {oy - 74:.1f} A50 50 0 0 0 {ox + 36:.1f} {oy - 28:.1f}", "none", "#c98d12", 6)
                + circle(ox, oy - 78, 42, "#4fb0e6", OUTLINE, 3.5)
                + path(f"M{ox - 26:.1f} {oy - 100:.1f} Q{ox - 6:.1f} {oy - 110:.1f} {ox + 4:.1f} {oy - 92:.1f} Q{ox - 6:.1f} {oy - 76:.1f} {ox - 24:.1f} {oy - 80:.1f} Z"
                       f"M{ox + 8:.1f} {oy - 70:.1f} Q{ox + 30:.1f} {oy - 78:.1f} {ox + 30:.1f} {oy - 56:.1f} Q{ox + 16:.1f} {oy - 44:.1f} {ox + 6:.1f} {oy - 54:.1f} Z",
                       "#5fb445"))
    if kind == "bouquet":
        out = path(f"M{hx - 14:.1f} {hy + 6:.1f} L{hx - 30:.1f} {hy - 56:.1f} L{hx + 30:.1f} {hy - 56:.1f} L{hx + 14:.1f} {hy + 6:.1f} Z", "#fff4dc", OUTLINE, 3)
        for k, (dx, dy, col) in enumerate(((-24, -70, "#e8557a"), (0, -86, "#f7c531"), (24, -72, "#d2334a"), (-10, -60, "#8a5cc2"),
                                           (14, -58, "#4fb0e6"))):
            out += "".join(circle(hx + dx + 8 * a, hy + dy + 8 * b, 8, col, OUTLINE, 1.5) for a, b in ((0, -1), (1, 0), (0, 1), (-1, 0)))
            out += circle(hx + dx, hy + dy, 5, "#fff4dc")
        out += path(f"M{hx - 34:.1f} {hy - 50:.1f} q-10 -20 8 -24 q4 14 -8 24 Z M{hx + 34:.1f} {hy - 50:.1f} q10 -20 -8 -24 q-4 14 8 24 Z", "#5fb445", "#2b6b2b", 2)
        return out
    raise KeyError(kind)


# --- the companion ----------------------------------------------------------------------------

def owl_parts():
    """The companion: a small owl. Parts in its own space (origin between its feet)."""
    body = (ellipse(0, -62, 50, 58, "#8a5cc2", OUTLINE, SW) + ellipse(0, -50, 32, 38, "#d9c6f0")
            + "".join(path(f"M{x - 6} {y} q6 8 12 0", "none", "#8a5cc2", 3) for x, y in ((-12, -60), (8, -52), (-4, -40), (12, -34))))
    head_ = (path("M-44 -126 L-40 -160 L-20 -140 Z M44 -126 L40 -160 L20 -140 Z", "#6a40a0", OUTLINE, 3)
             + ellipse(0, -124, 48, 38, "#8a5cc2", OUTLINE, SW) + path("M-6 -118 L6 -118 L0 -106 Z", "#f7c531", OUTLINE, 2))
    eyes_open = (circle(-20, -128, 15, "white", OUTLINE, 3) + circle(20, -128, 15, "white", OUTLINE, 3)
                 + circle(-18, -127, 8, "#2a1a12") + circle(18, -127, 8, "#2a1a12") + circle(-15, -131, 3, "white") + circle(21, -131, 3, "white"))
    eyes_closed = (circle(-20, -128, 15, "#8a5cc2", OUTLINE, 3) + circle(20, -128, 15, "#8a5cc2", OUTLINE, 3)
                   + path("M-30 -127 Q-20 -120 -10 -127 M10 -127 Q20 -120 30 -127", "none", OUTLINE, 4))
    wing_l = path("M-46 -90 Q-74 -60 -54 -24 Q-40 -40 -40 -80 Z", "#6a40a0", OUTLINE, 3)
    wing_r = path("M46 -90 Q74 -60 54 -24 Q40 -40 40 -80 Z", "#6a40a0", OUTLINE, 3)
    feet = path("M-22 -6 l-8 6 M-22 -6 l0 6 M-22 -6 l8 6 M22 -6 l-8 6 M22 -6 l0 6 M22 -6 l8 6", "none", "#f7c531", 5) \
        + ellipse(0, -4, 40, 5, "#000000", extra='opacity="0.12"')
    return {"feet": feet, "body": body, "wingL": wing_l, "wingR": wing_r, "head": head_,
            "eyes_open": eyes_open, "eyes_closed": eyes_closed}
