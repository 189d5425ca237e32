"""The clothing catalogue's 43 items: how each one is drawn, on the squirrel and in the shop.

SLOT_ITEMS maps every skeleton slot to the item attachments it can show; skeletons.py turns
them into atlas regions and item_picture draws the shop picture from the same functions.
"""
from art import fit, group, rrect
import scenes
import squirrel as sq

# body items: attachment suffix -> (shirt kind, colour, sleeve colour or None, text)
BODY_LOOKS = {
    "red": ("tshirt", "#d2334a", "#d2334a", None), "walter": ("checked", "#3f9a3c", "#3f9a3c", None),
    "cat": ("cat", "#9fd8f5", "#9fd8f5", None), "blue": ("sweater", "#2f7fb8", "#2f7fb8", None),
    "hose": ("hose", "#3f6fb0", None, None), "pullunder": ("pullunder", "#3f9a3c", "#ffffff", None),
    "professor": ("jacket", "#8a6a4a", "#8a6a4a", None), "doctor": ("coat", "#fafafa", "#fafafa", None),
    "frack": ("frack", "#2a2a3a", "#2a2a3a", None),
}
JERSEY_COLOURS = {"10": "#b8733a", "50": "#8a9aa8", "100": "#e0a91f", "150": "#3f9a3c", "200": "#2f7fb8",
                  "300": "#8a5cc2", "400": "#d2334a", "500": "#2fa59a", "1000": "#2a2a3a"}
for number, colour in JERSEY_COLOURS.items():
    BODY_LOOKS[number] = ("jersey", colour, colour, number)

HATS = {"capadult": "cap", "hatwalter": "fedora", "hairnerd": "nerdhair", "hatindie": "indie", "hairprofessor": "profhair",
        "hatdoctor": "mortarboard", "cylinder": "tophat", "krone": "crown"}
FACES = {"glassesadult": "round", "glassesnerd": "nerd", "glasseswalter": "aviator", "monocle": "monocle",
         "sommembrille": "sun", "eyebrowprofessor": "brows"}
HELD = {"tablet": "tablet", "lupe": "lupe", "flaskprofessor": "flask", "Abakus": "abakus", "blumenstrauss": "bouquet",
        "fernglas": "fernglas", "books": "books", "globus": "globus"}

# how far each hat reaches from the top of the head (head radii: left, right, up, down), for its shop picture
HAT_FRAMES = {"cap": (0.95, 1.4, 0.45, 0.65), "fedora": (1.3, 1.3, 0.65, 0.45), "nerdhair": (0.95, 0.95, 0.75, 0.55),
              "indie": (1.45, 1.45, 0.6, 0.6), "mortarboard": (1.2, 1.2, 0.7, 0.5), "tophat": (1.1, 1.1, 1.0, 0.4),
              "crown": (0.9, 0.9, 0.85, 0.3)}

# id -> (category, [(slot, attachment), ...]) as the game's catalogue lists them
CATALOGUE = {
    0: ("hat", [("Allheadaccessoires", "capadult")]), 1: ("hat", [("Allheadaccessoires", "hatwalter")]),
    2: ("hat", [("Allheadaccessoires", "hairnerd")]), 3: ("hat", [("Allheadaccessoires", "hatindie")]),
    4: ("hat", [("Allheadaccessoires", "hairprofessor"), ("AllEyes", "eyebrowprofessor")]),
    5: ("hat", [("Allheadaccessoires", "hatdoctor")]), 6: ("hat", [("Allheadaccessoires", "cylinder")]),
    7: ("face", [("AllEyes", "glassesadult")]), 8: ("face", [("AllEyes", "glassesnerd")]),
    9: ("face", [("AllEyes", "glasseswalter")]), 10: ("face", [("AllEyes", "monocle")]),
    19: ("other", [("AllAccessoires", "tablet")]), 20: ("other", [("Neckaccessoires", "fernglas")]),
    21: ("other", [("AllAccessoires", "lupe")]), 22: ("other", [("Allaccessoires", "books")]),
    23: ("other", [("mustache", "mustache")]), 24: ("other", [("AllAccessoires", "flaskprofessor")]),
    25: ("other", [("AllAccessoires", "Abakus")]), 26: ("other", [("Allaccessoires", "globus")]),
    36: ("hat", [("Allheadaccessoires", "krone")]), 37: ("other", [("AllAccessoires", "blumenstrauss")]),
    38: ("face", [("AllEyes", "sommembrille")]), 39: ("background", []), 41: ("background", []), 42: ("companion", []),
}
for item_id, suffix in zip(range(11, 19), ("red", "walter", "cat", "blue", "hose", "pullunder", "professor", "doctor")):
    pairs = [("AllBody", "body" + suffix)]
    if suffix != "hose":
        pairs += [("AllArmR", "armr" + suffix), ("AllarmL", "arml" + suffix)]
    CATALOGUE[item_id] = ("body", pairs)
for item_id, number in zip(range(27, 36), ("10", "50", "100", "150", "200", "300", "400", "500", "1000")):
    CATALOGUE[item_id] = ("body", [("AllarmL", number + "_R"), ("AllArmR", number + "_L"), ("AllBody", number + "_T")])
CATALOGUE[40] = ("body", [("AllarmL", "armlfrack"), ("AllArmR", "armrfrack"), ("AllBody", "frack")])

# bare attachments of the adult, shown when nothing is worn
ADULT_DEFAULTS = {"AllArmR": "armadultr", "AllarmL": "armadultl", "AllBody": "bodyadult", "AllEyes": "empty1",
                  "Allheadaccessoires": "empty2", "Neckaccessoires": "empty3", "AllAccessoires": "empty4",
                  "Allaccessoires": "empty5", "brows": "empty6", "mustache": "empty1"}


def body_look(attachment):
    for prefix in ("body", "armr", "arml"):
        if attachment.startswith(prefix) and attachment[len(prefix):] in BODY_LOOKS:
            return BODY_LOOKS[attachment[len(prefix):]]
    if attachment == "frack":
        return BODY_LOOKS["frack"]
    if "_" in attachment:
        return BODY_LOOKS[attachment.split("_")[0]]
    raise KeyError(attachment)


# --- boxes of the regions in skeleton space (x0, y0, x1, y1), SVG orientation -------------------

def hat_box(g):
    top = sq.head_top(g)
    return (-1.5 * g["head_rx"], top - 1.05 * g["head_ry"], 1.5 * g["head_rx"], g["head_y"] + 0.25 * g["head_ry"])


def face_box(g):
    return (-1.08 * g["head_rx"], g["head_y"] - 0.8 * g["head_ry"], 1.08 * g["head_rx"], g["head_y"] + 1.8 * g["head_ry"])


def brow_box(g):
    return (-1.08 * g["head_rx"], g["head_y"] - 0.9 * g["head_ry"], 1.08 * g["head_rx"], g["head_y"] + 0.2 * g["head_ry"])


def mustache_box(g):
    return (-0.72 * g["head_rx"], g["head_y"] + 0.1 * g["head_ry"], 0.72 * g["head_rx"], g["head_y"] + 0.62 * g["head_ry"])


def body_box(g):
    rx, ry, y = g["body_rx"], g["body_ry"], g["body_y"]
    return (-1.12 * rx, y - 1.02 * ry, 1.12 * rx, y + 1.4 * ry)


def arm_region(g, side):
    x, y = sq.arm_box(g, side)
    w = g["arm_w"]
    return (x - 1.3 * w, y - 10, x + 1.4 * w, y + g["arm_len"] + 0.6 * w)


def hand_box(g, side):
    x, y = sq.hand(g, side)
    return (x - 62, y - 128, x + 72, y + 18)


def neck_box(g):
    return (-75, g["body_y"] - 0.85 * g["body_ry"], 75, g["body_y"] + 0.2 * g["body_ry"] + 40)


def union(*boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


# --- drawings -------------------------------------------------------------------------------

def sleeve_layer(g, side, colour):
    """Only the cloth of one sleeve (for the shop picture)."""
    x, y = sq.arm_box(g, side)
    L, W = g["arm_len"], g["arm_w"]
    hx, hy = x + side * W * 0.35, y + L
    ex, ey = x + (hx - x) * 0.55, y + (hy - y) * 0.55
    return sq.line(x, y + W * 0.25, ex, ey, sq.OUTLINE, W + 13) + sq.line(x, y + W * 0.25, ex, ey, colour, W + 6)


def attachment_drawing(g, slot, name):
    """(drawing, box) of an adult attachment; None for empty ones."""
    if name.startswith("empty"):
        return None
    if slot == "AllBody":
        if name == "bodyadult":
            return sq.torso(g), body_box(g)
        kind, col, _, label = body_look(name)
        return sq.torso(g) + sq.shirt(g, kind, col, label), body_box(g)
    if slot in ("AllArmR", "AllarmL"):
        side = -1 if slot == "AllArmR" else 1
        if name in ("armadultr", "armadultl"):
            return sq.arm(g, side), arm_region(g, side)
        _, _, sleeve, _ = body_look(name)
        cuff = "#ffffff" if name.endswith("frack") else None
        return sq.arm(g, side, sleeve, cuff), arm_region(g, side)
    if slot == "Allheadaccessoires":
        return sq.hat(g, HATS[name]), hat_box(g)
    if slot == "AllEyes":
        return sq.face(g, FACES[name]), (brow_box(g) if name == "eyebrowprofessor" else face_box(g))
    if slot == "mustache":
        return sq.face(g, "mustache"), mustache_box(g)
    if slot == "Neckaccessoires":
        return sq.held(g, "fernglas"), neck_box(g)
    if slot == "AllAccessoires":
        return sq.held(g, HELD[name]), hand_box(g, -1)
    if slot == "Allaccessoires":
        return sq.held(g, HELD[name]), hand_box(g, 1)
    raise KeyError((slot, name))


def slot_attachments():
    """slot -> ordered attachment names of the adult skeleton (defaults first)."""
    slots = {slot: [name] for slot, name in ADULT_DEFAULTS.items()}
    for item_id in sorted(CATALOGUE):
        for slot, name in CATALOGUE[item_id][1]:
            if name not in slots[slot]:
                slots[slot].append(name)
    return slots


def item_layers(item_id):
    """The shop picture's drawing and its box in adult skeleton space."""
    g = sq.geo("adult")
    category, pairs = CATALOGUE[item_id]
    if category == "body":
        names = dict(pairs)
        kind, col, sleeve, label = body_look(names["AllBody"])
        body = ""
        boxes = [body_box(g)]
        if sleeve:
            body += sleeve_layer(g, -1, sleeve) + sleeve_layer(g, 1, sleeve)
            boxes += [arm_region(g, -1), arm_region(g, 1)]
        body += sq.shirt(g, kind, col, label)
        x0, y0, x1, y1 = union(*boxes)
        return body, (x0, y0, x1, y1 - 0.45 * g["arm_w"] - (0.28 * g["body_ry"] if kind != "frack" else 0))
    drawings = [attachment_drawing(g, slot, name) for slot, name in pairs]
    body = "".join(d for d, _ in drawings)
    if category == "hat":
        top, rx, ry = sq.head_top(g), g["head_rx"], g["head_ry"]
        if item_id == 4:
            return body, (-1.55 * rx, top - 0.5 * ry, 1.55 * rx, g["head_y"] + 0.3 * ry)
        left, right, up, down = HAT_FRAMES[HATS[pairs[0][1]]]
        return body, (-left * rx, top - up * ry, right * rx, top + down * ry)
    if category == "face":
        if item_id == 10:
            return body, (0, g["head_y"] - 0.6 * g["head_ry"], 1.0 * g["head_rx"], g["head_y"] + 1.8 * g["head_ry"])
        return body, (-1.0 * g["head_rx"], g["head_y"] - 0.6 * g["head_ry"], 1.0 * g["head_rx"], g["head_y"] + 0.5 * g["head_ry"])
    return body, drawings[0][1]


def item_picture(item_id, w, h):
    category, _ = CATALOGUE[item_id]
    if category == "background":
        inner, defs = scenes.forest(400, 300, "autumn" if item_id == 39 else "night", seed=item_id)
        frame = (rrect(0, 0, w, h, w * 0.1, "#5a2f17") + rrect(w * 0.04, h * 0.04, w * 0.92, h * 0.92, w * 0.08, "#b9773f")
                 + f'<clipPath id="bgclip"><rect x="{w * 0.08:.1f}" y="{h * 0.08:.1f}" width="{w * 0.84:.1f}" height="{h * 0.84:.1f}" rx="{w * 0.05:.1f}"/></clipPath>'
                 + group(fit(inner, w * 0.84, h * 0.84, box=(0, 40, 400, 220)), f"translate({w * 0.08:.1f},{h * 0.08:.1f})",
                         'clip-path="url(#bgclip)"'))
        return defs + frame
    if category == "companion":
        parts = sq.owl_parts()
        drawing = parts["wingL"] + parts["wingR"] + parts["feet"] + parts["body"] + parts["head"] + parts["eyes_open"]
        return fit(drawing, w, h, pad=0.04, box=(-80, -170, 160, 175))
    drawing, (x0, y0, x1, y1) = item_layers(item_id)
    return fit(drawing, w, h, pad=0.04, box=(x0, y0, x1 - x0, y1 - y0))
