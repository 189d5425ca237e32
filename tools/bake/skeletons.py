#!/usr/bin/env python3
"""Builds the skeletons (Spine-style JSON + libgdx atlas + one page picture each).

  skeletons.py list                  prints "skeleton-path page-width page-height" per skeleton
  skeletons.py write PACKDIR SRCDIR  writes PACKDIR/<path>.json and .atlas, SRCDIR/<path>.svg (the
                                     page, rasterised by the build) and SRCDIR/<path>.preview.svg
                                     (the setup pose, for the contact sheet); unchanged files stay untouched

Drawings come in SVG orientation (y down) from squirrel.py; here they become regions, and
their boxes become attachment offsets in Spine orientation (y up, degrees counter-clockwise).
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art  # noqa: E402
from art import ellipse, group, path, text  # noqa: E402
import items  # noqa: E402
import squirrel as sq  # noqa: E402

PADDING = 2


class Skeleton:
    def __init__(self, path_, width, height):
        self.path = path_
        self.width, self.height = width, height
        self.bones = []          # (name, parent, world x, world y) in Spine orientation
        self.slots = []          # (name, bone, default attachment or None)
        self.attachments = {}    # slot -> [(name, drawing or None, box)]
        self.animations = {}

    def bone(self, name, parent, x, y):
        self.bones.append((name, parent, x, y))

    def slot(self, name, bone, default):
        self.slots.append((name, bone, default))
        self.attachments.setdefault(name, [])

    def attach(self, slot, name, drawing, box):
        self.attachments[slot].append((name, drawing, box))

    def bone_world(self, name):
        for b in self.bones:
            if b[0] == name:
                return b[2], b[3]
        raise KeyError(name)


# --- layout of the regions -------------------------------------------------------------------

def regions_of(skel):
    """Unique regions by attachment name: name -> (drawing, box, w, h)."""
    regions = {}
    for slot, entries in skel.attachments.items():
        for name, drawing, box in entries:
            if drawing is None:
                box = (0, 0, 2, 2)
            w = max(2, math.ceil(box[2] - box[0]))
            h = max(2, math.ceil(box[3] - box[1]))
            if name in regions and (regions[name][0] != drawing):
                raise ValueError(f"{skel.path}: attachment {name!r} differs between slots")
            regions[name] = (drawing, box, w, h)
    return regions


def pack(regions):
    """Shelf packing, tallest first; returns name -> (x, y) and the page size."""
    order = sorted(regions, key=lambda n: (-regions[n][3], n))
    area = sum((r[2] + PADDING) * (r[3] + PADDING) for r in regions.values())
    page_width = 512
    while page_width < 2048 and page_width * page_width < area * 1.6:
        page_width *= 2
    x = y = PADDING
    shelf_h = 0
    places = {}
    for name in order:
        w, h = regions[name][2], regions[name][3]
        if x + w + PADDING > page_width:
            x = PADDING
            y += shelf_h + PADDING
            shelf_h = 0
        places[name] = (x, y)
        x += w + PADDING
        shelf_h = max(shelf_h, h)
    height = y + shelf_h + PADDING
    height = (height + 3) // 4 * 4
    return places, (page_width, height)


def page_svg(regions, places, size):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{size[0]}" height="{size[1]}" '
             f'viewBox="0 0 {size[0]} {size[1]}"><defs>']
    for i, name in enumerate(sorted(regions)):
        x, y = places[name]
        parts.append(f'<clipPath id="r{i}"><rect x="{x}" y="{y}" width="{regions[name][2]}" height="{regions[name][3]}"/></clipPath>')
    parts.append("</defs>")
    for i, name in enumerate(sorted(regions)):
        drawing, box, w, h = regions[name]
        if drawing is None:
            continue
        x, y = places[name]
        parts.append(f'<g clip-path="url(#r{i})"><g transform="translate({x - box[0]:.2f},{y - box[1]:.2f})">{drawing}</g></g>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def atlas_text(page_name, regions, places, size):
    lines = ["", page_name, f"size: {size[0]},{size[1]}", "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name in sorted(regions):
        _, _, w, h = regions[name]
        x, y = places[name]
        lines += [name, "  rotate: false", f"  xy: {x}, {y}", f"  size: {w}, {h}", f"  orig: {w}, {h}",
                  "  offset: 0, 0", "  index: -1"]
    return "\n".join(lines) + "\n"


def skeleton_json(skel, regions):
    bones = []
    world = {}
    for name, parent, x, y in skel.bones:
        world[name] = (x, y)
        if parent is None:
            bones.append({"name": name})
        else:
            px, py = world[parent]
            bones.append({"name": name, "parent": parent, "x": round(x - px, 2), "y": round(y - py, 2),
                          "rotation": 0, "scaleX": 1, "scaleY": 1})
    slots = []
    for name, bone, default in skel.slots:
        entry = {"name": name, "bone": bone}
        if default is not None:
            entry["attachment"] = default
        slots.append(entry)
    skin = {}
    for slot, bone, _ in skel.slots:
        bx, by = skel.bone_world(bone)
        for name, drawing, box in skel.attachments[slot]:
            _, rbox, w, h = regions[name]
            if drawing is None:
                cx, cy = bx, by
            else:
                cx = (rbox[0] + rbox[2]) / 2
                cy = -(rbox[1] + rbox[3]) / 2
            skin.setdefault(slot, {})[name] = {"x": round(cx - bx, 2), "y": round(cy - by, 2), "rotation": 0,
                                              "width": w, "height": h}
    return {"skeleton": {"width": skel.width, "height": skel.height}, "bones": bones, "slots": slots,
            "skins": [{"name": "default", "attachments": skin}], "animations": skel.animations}


def preview_svg(skel, regions):
    """The setup pose with the default attachments, framed around what it shows."""
    parts, boxes = [], []
    for slot, bone, default in skel.slots:
        for name, drawing, box in skel.attachments[slot]:
            if name == default and drawing is not None:
                parts.append(drawing)
                boxes.append(box)
    x0, y0 = min(b[0] for b in boxes) - 8, min(b[1] for b in boxes) - 8
    x1, y1 = max(b[2] for b in boxes) + 8, max(b[3] for b in boxes) + 8
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{x1 - x0:.0f}" height="{y1 - y0:.0f}" '
            f'viewBox="{x0:.1f} {y0:.1f} {x1 - x0:.1f} {y1 - y0:.1f}">' + "".join(parts) + "</svg>\n")


# --- animations ------------------------------------------------------------------------------

class Anim:
    """Collects keys; every animated bone and mood slot is keyed at 0 so animations never leak
    into each other whatever the runtime does with the setup pose."""

    def __init__(self, skel, duration, moods):
        self.skel, self.duration, self.moods = skel, duration, moods
        self.bones = {}
        self.slots = {}

    def key(self, bone, channel, t, **values):
        self.bones.setdefault(bone, {}).setdefault(channel, []).append(dict(time=round(t, 3), **values))
        return self

    def rot(self, bone, *keys):
        for t, a in keys:
            self.key(bone, "rotate", t, angle=a)
        return self

    def move(self, bone, *keys):
        for t, x, y in keys:
            self.key(bone, "translate", t, x=x, y=y)
        return self

    def scale(self, bone, *keys):
        for t, x, y in keys:
            self.key(bone, "scale", t, x=x, y=y)
        return self

    def show(self, slot, *keys):
        self.slots.setdefault(slot, {"attachment": []})["attachment"] += [{"time": round(t, 3), "name": n} for t, n in keys]
        return self

    def done(self, name):
        identities = (("rotate", {"angle": 0}), ("translate", {"x": 0, "y": 0}), ("scale", {"x": 1, "y": 1}))
        bones = {}
        for bone in sorted(b[0] for b in self.skel.bones):
            channels = self.bones.get(bone, {})
            out = {}
            for channel, identity in identities:
                keys = sorted(channels.get(channel, []), key=lambda k: k["time"])
                if not keys:
                    keys = [dict(time=0, **identity)]
                elif keys[0]["time"] > 0:
                    keys.insert(0, dict(keys[0], time=0))
                out[channel] = keys
            bones[bone] = out
        slots = {}
        for slot, default in self.moods.items():
            keys = sorted(self.slots.get(slot, {"attachment": []})["attachment"], key=lambda k: k["time"])
            if not keys or keys[0]["time"] > 0:
                keys.insert(0, {"time": 0, "name": default})
            slots[slot] = {"attachment": keys}
        self.skel.animations[name] = {"bones": bones, "slots": slots}


def wave(period, amp, duration, phase=0.0, steps=8, base=0.0):
    """Keys of a smooth sine over the duration (a whole number of periods loops seamlessly)."""
    n = max(2, int(round(duration / period * steps)))
    return [(duration * i / n, base + amp * math.sin(2 * math.pi * (duration * i / n / period + phase))) for i in range(n + 1)]


def blink(anim, times, slot="eyes", open_="eyes_open", closed="eyes_closed", length=0.12):
    keys = [(0, open_)]
    for t in times:
        keys += [(t, closed), (t + length, open_)]
    anim.show(slot, *keys)


def mood_set(anim, eyes=None, mouth=None, zzz=None):
    if eyes:
        anim.show("eyes", (0, eyes))
    if mouth:
        anim.show("mouth", (0, mouth))
    if zzz is not None:
        anim.show("zzz", (0, zzz))


def anim_idle(skel, moods, name, duration=4.0, blinks=(1.6,), double=False, happy=False):
    a = Anim(skel, duration, moods)
    breath = duration / 2  # whole breaths per loop, so the loop has no seam
    a.scale("torso", *[(t, 1 + v * 0.2, 1 + v) for t, v in wave(breath, 0.025, duration)])
    a.move("head", *[(t, 0, v) for t, v in wave(breath, 3.0, duration, 0.1)])
    a.rot("head", *wave(duration, 2.5, duration))
    a.rot("tail", *wave(duration / 2, 5, duration, 0.25))
    a.rot("armR", *wave(breath, 3, duration))
    a.rot("armL", *wave(breath, -3, duration))
    times = list(blinks)
    if double:
        times = [t for b in blinks for t in (b, b + 0.28)]
    blink(a, times, open_="eyes_happy" if happy else "eyes_open")
    mood_set(a, mouth="smile", zzz=None)
    a.done(name)


def anim_jump(skel, moods, name, duration=1.2, height=70):
    a = Anim(skel, duration, moods)
    d = duration
    a.move("root", (0, 0, 0), (0.15 * d, 0, 0), (0.45 * d, 0, height), (0.75 * d, 0, 0), (d, 0, 0))
    a.scale("hip", (0, 1, 1), (0.15 * d, 1.08, 0.88), (0.3 * d, 0.95, 1.06), (0.75 * d, 1.0, 1.0), (0.85 * d, 1.08, 0.9), (d, 1, 1))
    a.rot("armR", (0, -20), (0.3 * d, -150), (0.6 * d, -130), (0.85 * d, -40), (d, -20))
    a.rot("armL", (0, 20), (0.3 * d, 150), (0.6 * d, 130), (0.85 * d, 40), (d, 20))
    a.rot("tail", (0, 0), (0.45 * d, 14), (0.8 * d, -8), (d, 0))
    a.rot("head", (0, 0), (0.45 * d, 5), (0.8 * d, -3), (d, 0))
    mood_set(a, eyes="eyes_happy", mouth="open", zzz=None)
    a.done(name)


GRUMPY_POSE = {"head": -7, "armR": 38, "armL": -38, "tail": -10}


def anim_to_grumpy(skel, moods, name, duration=1.2):
    a = Anim(skel, duration, moods)
    for bone, angle in GRUMPY_POSE.items():
        a.rot(bone, (0, 0), (0.45, angle * 1.15), (0.6, angle), (duration, angle))
    a.move("head", (0, 0, 0), (0.45, 0, -6), (duration, 0, -4))
    a.scale("torso", (0, 1, 1), (0.3, 1.04, 0.95), (0.6, 1, 1), (duration, 1, 1))
    a.show("eyes", (0, "eyes_open"), (0.3, "eyes_grumpy"))
    a.show("mouth", (0, "smile"), (0.3, "frown"))
    mood_set(a, zzz=None)
    a.done(name)


def anim_grumpy(skel, moods, name, duration=3.0):
    a = Anim(skel, duration, moods)
    for bone, angle in GRUMPY_POSE.items():
        if bone == "head":
            a.rot(bone, *wave(duration, 2.5, duration, base=angle))
        elif bone == "tail":
            a.rot(bone, (0, angle), (1.0, angle), (1.15, angle + 12), (1.3, angle), (1.45, angle + 12), (1.6, angle), (duration, angle))
        else:
            a.rot(bone, (0, angle), (duration, angle))
    a.move("head", (0, 0, -4), (duration, 0, -4))
    a.move("root", (0, 0, 0), (2.0, 0, 0), (2.1, 0, 8), (2.2, 0, 0), (2.3, 0, 8), (2.4, 0, 0), (duration, 0, 0))
    a.scale("torso", *[(t, 1 + v * 0.3, 1 + v) for t, v in wave(1.5, 0.02, duration)])
    a.show("eyes", (0, "eyes_grumpy"), (2.5, "eyes_closed"), (2.62, "eyes_grumpy"))
    mood_set(a, mouth="frown", zzz=None)
    a.done(name)


def anim_sleep(skel, moods, name, duration=3.2):
    a = Anim(skel, duration, moods)
    a.rot("head", *wave(duration, 2, duration, base=9))
    a.move("head", *[(t, 0, v) for t, v in wave(duration, 3, duration, base=-12)])
    a.scale("torso", *[(t, 1 + v * 0.3, 1 + v) for t, v in wave(duration, 0.035, duration)])
    a.rot("armR", (0, 25), (duration, 25))
    a.rot("armL", (0, -25), (duration, -25))
    a.rot("tail", *wave(duration, 4, duration, base=-6))
    a.scale("zzzbone", *[(t, 1 + v, 1 + v) for t, v in wave(duration, 0.15, duration)])
    a.move("zzzbone", *[(t, v * 0.5, v) for t, v in wave(duration, 8, duration)])
    mood_set(a, eyes="eyes_closed", mouth="flat", zzz="zzz")
    a.done(name)


def anim_yawn(skel, moods, name, duration=2.2, happy_start=False):
    a = Anim(skel, duration, moods)
    a.rot("armR", (0, 0), (0.6, -160), (1.4, -150), (duration, 20))
    a.rot("armL", (0, 0), (0.6, 160), (1.4, 150), (duration, -20))
    a.move("head", (0, 0, 0), (0.6, 0, 8), (1.4, 0, 8), (duration, 0, -10))
    a.rot("head", (0, 0), (0.6, -4), (1.4, 4), (duration, 9))
    a.scale("torso", (0, 1, 1), (0.6, 0.96, 1.07), (1.4, 0.97, 1.05), (duration, 1, 1))
    a.show("eyes", (0, "eyes_happy" if happy_start else "eyes_open"), (0.4, "eyes_closed"), (1.5, "eyes_sleepy"),
           (1.8, "eyes_closed"))
    a.show("mouth", (0, "smile"), (0.4, "yawn"), (1.5, "flat"))
    mood_set(a, zzz=None)
    a.done(name)


# --- the squirrel stages ---------------------------------------------------------------------

def zzz_drawing(g):
    x, y = g["head_rx"] * 0.9, g["head_y"] - g["head_ry"] * 1.1
    return (text(x, y, "Z", 44, "#ffffff", extra='stroke="#2673ad" stroke-width="6" paint-order="stroke"')
            + text(x + 38, y - 40, "z", 32, "#ffffff", extra='stroke="#2673ad" stroke-width="5" paint-order="stroke"')
            + text(x + 66, y - 70, "z", 24, "#ffffff", extra='stroke="#2673ad" stroke-width="4" paint-order="stroke"'))


def zzz_box(g):
    x, y = g["head_rx"] * 0.9, g["head_y"] - g["head_ry"] * 1.1
    return (x - 24, y - 100, x + 90, y + 10)


def tail_box(g):
    s = g["tail"]
    x0 = g["body_rx"] * 0.45
    return (x0 - 40 * s, -40 * s - 455 * s, x0 + 255 * s, -40 * s + 60 * s)


def legs_box(g):
    f = g["feet"]
    return (-g["body_rx"] * 0.5 - f * 1.2, -f * 1.3, g["body_rx"] * 0.5 + f * 1.2, 2)


def head_box(g):
    return (-g["head_rx"] - 4, g["head_y"] - g["head_ry"] - 4, g["head_rx"] + 4, g["head_y"] + g["head_ry"] + 4)


def ears_box(g):
    e = g["ear"]
    return (-g["ear_x"] - e * 0.75, g["ear_y"] - e * 1.65, g["ear_x"] + e * 0.75, g["ear_y"] + e * 0.75)


def eyes_box(g):
    e = g["eye"]
    (lx, ly), (rx, _) = sq.eye_centres(g)
    return (lx - e * 1.35, ly - e * 1.75, rx + e * 1.35, ly + e * 1.4)


def mouth_box(g):
    y = g["head_y"] + g["head_ry"] * 0.42
    w = g["head_rx"] * 0.2
    return (-w * 1.4, y - 12, w * 1.4, y + 30)


def add_squirrel_bones(skel, g):
    def up(y):
        return -y
    skel.bone("root", None, 0, 0)
    skel.bone("hip", "root", 0, g["feet"] * 0.9)
    skel.bone("tail", "hip", g["body_rx"] * 0.55, 40 * g["tail"])
    skel.bone("torso", "hip", 0, up(g["body_y"] + g["body_ry"] * 0.6))
    skel.bone("head", "torso", 0, up(g["head_y"] + g["head_ry"] * 0.8))
    skel.bone("zzzbone", "head", g["head_rx"] * 0.9, up(g["head_y"] - g["head_ry"] * 1.1))
    skel.bone("armR", "torso", -g["sh_x"], up(g["sh_y"]))
    skel.bone("armL", "torso", g["sh_x"], up(g["sh_y"]))


def add_face_slots(skel, g):
    skel.slot("eyes", "head", "eyes_open")
    for state in ("open", "closed", "happy", "grumpy", "sleepy"):
        skel.attach("eyes", "eyes_" + state, sq.eyes(g, state), eyes_box(g))


def add_mouth_slot(skel, g):
    skel.slot("mouth", "head", "smile")
    for state in ("smile", "open", "frown", "yawn", "flat"):
        skel.attach("mouth", state, sq.mouth(g, state), mouth_box(g))


def add_zzz_slot(skel, g):
    skel.slot("zzz", "zzzbone", None)
    skel.attach("zzz", "zzz", zzz_drawing(g), zzz_box(g))


def adult():
    g = sq.geo("adult")
    skel = Skeleton("avatar/ADULT/ADULT", 560, g["height"])
    add_squirrel_bones(skel, g)
    slots = items.slot_attachments()

    def item_slot(slot, bone):
        skel.slot(slot, bone, items.ADULT_DEFAULTS[slot])
        for name in slots[slot]:
            drawn = items.attachment_drawing(g, slot, name)
            skel.attach(slot, name, *(drawn if drawn else (None, (0, 0, 2, 2))))

    skel.slot("tail", "tail", "tail")
    skel.attach("tail", "tail", sq.tail(g), tail_box(g))
    skel.slot("legs", "root", "legs")
    skel.attach("legs", "legs", sq.legs(g), legs_box(g))
    item_slot("AllBody", "torso")
    item_slot("Neckaccessoires", "torso")
    skel.slot("ears", "head", "ears")
    skel.attach("ears", "ears", sq.ears(g), ears_box(g))
    skel.slot("head", "head", "head")
    skel.attach("head", "head", sq.head(g), head_box(g))
    add_face_slots(skel, g)
    item_slot("brows", "head")
    add_mouth_slot(skel, g)
    item_slot("mustache", "head")
    item_slot("AllEyes", "head")
    item_slot("Allheadaccessoires", "head")
    item_slot("AllArmR", "armR")
    item_slot("AllAccessoires", "armR")
    item_slot("AllarmL", "armL")
    item_slot("Allaccessoires", "armL")
    add_zzz_slot(skel, g)
    moods = {"eyes": "eyes_open", "mouth": "smile", "zzz": None}
    anim_idle(skel, moods, "idleextdblink", 4.0, blinks=(1.4, 3.2), double=True)
    anim_idle(skel, moods, "euphidleblink", 3.0, blinks=(1.2,), happy=True)
    anim_jump(skel, moods, "euphjump", 1.2, 80)
    anim_to_grumpy(skel, moods, "idle_to_grumpy")
    anim_grumpy(skel, moods, "grumpyidle")
    anim_yawn(skel, moods, "euphidleblinklong", 2.6, happy_start=True)
    anim_sleep(skel, moods, "idlesleep")
    return skel


def teen():
    g = sq.geo("teen")
    skel = Skeleton("avatar/TEEN/TEEN", 500, g["height"])
    add_squirrel_bones(skel, g)
    shirt_colour = "#2fa59a"
    skel.slot("tail", "tail", "tail")
    skel.attach("tail", "tail", sq.tail(g), tail_box(g))
    skel.slot("legs", "root", "legs")
    skel.attach("legs", "legs", sq.legs(g), legs_box(g))
    skel.slot("Tbody", "torso", "Tbody")
    skel.attach("Tbody", "Tbody", sq.torso(g), items.body_box(g))
    skel.attach("Tbody", "Tbodyshirt", sq.torso(g) + sq.shirt(g, "tshirt", shirt_colour), items.body_box(g))
    skel.slot("ears", "head", "ears")
    skel.attach("ears", "ears", sq.ears(g), ears_box(g))
    skel.slot("head", "head", "head")
    skel.attach("head", "head", sq.head(g), head_box(g))
    add_face_slots(skel, g)
    add_mouth_slot(skel, g)
    skel.slot("Tempty", "head", "Tempty")
    skel.attach("Tempty", "Tempty", None, (0, 0, 2, 2))
    skel.attach("Tempty", "tglasses", sq.face(g, "tround"), items.face_box(g))
    skel.slot("Temptyt", "head", "Temptyt")
    skel.attach("Temptyt", "Temptyt", None, (0, 0, 2, 2))
    skel.attach("Temptyt", "Tcap", sq.hat(g, "tcap"), items.hat_box(g))
    skel.slot("TarmR", "armR", "TarmR")
    skel.attach("TarmR", "TarmR", sq.arm(g, -1), items.arm_region(g, -1))
    skel.attach("TarmR", "TarmRshirt", sq.arm(g, -1, shirt_colour), items.arm_region(g, -1))
    skel.slot("TarmL", "armL", "TarmL")
    skel.attach("TarmL", "TarmL", sq.arm(g, 1), items.arm_region(g, 1))
    skel.attach("TarmL", "TarmLshirt", sq.arm(g, 1, shirt_colour), items.arm_region(g, 1))
    add_zzz_slot(skel, g)
    moods = {"eyes": "eyes_open", "mouth": "smile", "zzz": None}
    anim_idle(skel, moods, "Idle", 3.6, blinks=(1.3, 3.0))
    # the result screen asks every stage for this happy idle
    anim_idle(skel, moods, "euphidleblink", 3.0, blinks=(1.2,), happy=True)
    anim_jump(skel, moods, "euphoricjump", 1.1, 70)
    anim_to_grumpy(skel, moods, "idle_to_grumpy_mo")
    anim_grumpy(skel, moods, "grumpyidle")
    return skel


def baby():
    g = sq.geo("baby")
    skel = Skeleton("avatar/BABY/Baby", 440, g["height"])
    add_squirrel_bones(skel, g)
    skel.slot("tail", "tail", "tail")
    skel.attach("tail", "tail", sq.tail(g), tail_box(g))
    skel.slot("legs", "root", "legs")
    skel.attach("legs", "legs", sq.legs(g), legs_box(g))
    skel.slot("body", "torso", "body")
    skel.attach("body", "body", sq.torso(g), items.body_box(g))
    skel.slot("ears", "head", "ears")
    skel.attach("ears", "ears", sq.ears(g), ears_box(g))
    skel.slot("head", "head", "head")
    skel.attach("head", "head", sq.head(g), head_box(g))
    add_face_slots(skel, g)
    add_mouth_slot(skel, g)
    skel.slot("armR", "armR", "armR")
    skel.attach("armR", "armR", sq.arm(g, -1), items.arm_region(g, -1))
    skel.slot("armL", "armL", "armL")
    skel.attach("armL", "armL", sq.arm(g, 1), items.arm_region(g, 1))
    add_zzz_slot(skel, g)
    moods = {"eyes": "eyes_open", "mouth": "smile", "zzz": None}
    anim_idle(skel, moods, "Idle", 3.0, blinks=(1.2, 2.5))
    anim_idle(skel, moods, "euphidleblink", 3.0, blinks=(1.2,), happy=True)
    anim_jump(skel, moods, "euphoric jump", 1.0, 60)
    anim_to_grumpy(skel, moods, "Idle_to_grumpy")
    anim_grumpy(skel, moods, "grumpyidle")
    anim_yawn(skel, moods, "yawning")
    anim_sleep(skel, moods, "sleepy")
    return skel


def companion():
    parts = sq.owl_parts()
    skel = Skeleton("avatar/companion/skeleton", 160, 175)
    skel.bone("root", None, 0, 0)
    skel.bone("body", "root", 0, 10)
    skel.bone("head", "body", 0, 100)
    skel.bone("wingL", "body", -44, 86)
    skel.bone("wingR", "body", 44, 86)
    boxes = {"feet": (-44, -14, 44, 4), "wingL": (-80, -96, -36, -18), "wingR": (36, -96, 80, -18),
             "body": (-56, -124, 56, 0), "head": (-52, -166, 52, -82), "eyes_open": (-38, -146, 38, -110),
             "eyes_closed": (-38, -146, 38, -110)}
    for slot, bone in (("feet", "root"), ("wingL", "wingL"), ("wingR", "wingR"), ("body", "body"), ("head", "head")):
        skel.slot(slot, bone, slot)
        skel.attach(slot, slot, parts[slot], boxes[slot])
    skel.slot("eyes", "head", "eyes_open")
    skel.attach("eyes", "eyes_open", parts["eyes_open"], boxes["eyes_open"])
    skel.attach("eyes", "eyes_closed", parts["eyes_closed"], boxes["eyes_closed"])
    a = Anim(skel, 2.4, {"eyes": "eyes_open"})
    a.move("body", *[(t, 0, abs(v)) for t, v in wave(1.2, 6, 2.4)])
    a.rot("head", *wave(2.4, 6, 2.4))
    a.rot("wingL", (0, 0), (0.2, -25), (0.4, 0), (0.6, -25), (0.8, 0), (2.4, 0))
    a.rot("wingR", (0, 0), (0.2, 25), (0.4, 0), (0.6, 25), (0.8, 0), (2.4, 0))
    blink(a, (1.5,))
    a.done("idle1")
    return skel


def tutorial():
    """A sleeping baby squirrel in a nest that hangs from a branch and wakes up.

    The root is the bottom of the nest and everything hangs above it: the scene starts with the
    skeleton at the top edge and slides it down into view by three quarters of its width."""
    g = sq.geo("baby")
    k, feet = 0.62, -40          # the baby drawn smaller, its feet sunk into the nest (SVG y)
    skel = Skeleton("tutorial/skeleton", 480, 380)
    skel.bone("root", None, 0, 0)
    skel.bone("vine", "root", 0, 335)
    skel.bone("nest", "vine", 0, 50)
    skel.bone("baby", "nest", 0, -feet)
    bx, by = skel.bone_world("baby")
    for name, parent, x, y in (("tail", "baby", g["body_rx"] * 0.55, 40 * g["tail"]),
                               ("torso", "baby", 0, -(g["body_y"] + g["body_ry"] * 0.6)),
                               ("head", "torso", 0, -(g["head_y"] + g["head_ry"] * 0.8)),
                               ("armR", "torso", -g["sh_x"], -g["sh_y"]), ("armL", "torso", g["sh_x"], -g["sh_y"])):
        skel.bones.append((name, parent, bx + x * k, by + y * k))

    def moved(drawing):
        return group(drawing, f"translate(0,{feet}) scale({k})")

    def mbox(b):
        return (b[0] * k, b[1] * k + feet, b[2] * k, b[3] * k + feet)

    top = -335
    branch = (path(f"M-240 {top - 12} Q-80 {top - 34} 60 {top - 20} Q170 {top - 10} 240 {top - 26} L240 {top + 4} "
                   f"Q160 {top + 16} 40 {top + 10} Q-100 {top} -240 {top + 18} Z", "#8a4b24", sq.OUTLINE, 4)
              + "".join(ellipse(x, top + y, 34, 16, col, sq.OUTLINE, 3, f'transform="rotate({r} {x} {top + y})"')
                        for x, y, r, col in ((-170, -26, -20, "#5fb445"), (-120, 20, 25, "#3f9a3c"), (140, -30, 15, "#5fb445"),
                                             (190, 16, -25, "#3f9a3c"))))
    vine = path(f"M-4 {top} Q-14 -200 -4 -60 L4 -60 Q-6 -200 4 {top} Z", "#2b6b2b", "#2b6b2b", 4) + "".join(
        ellipse(8 if i % 2 else -10, top + 50 + i * 60, 12, 6, "#5fb445") for i in range(4))
    nest_back = ellipse(0, -96, 130, 40, "#7a4a2a", sq.OUTLINE, 4)
    nest_front = (path("M-140 -106 Q-130 -6 0 4 Q130 -6 140 -106 Q0 -56 -140 -106 Z", "#b9773f", sq.OUTLINE, 4)
                  + "".join(path(f"M{-120 + i * 30} {-86 + (i % 3) * 12} q30 20 60 0", "none", "#7a4a2a", 4) for i in range(8)))
    skel.slot("branch", "root", "branch")
    skel.attach("branch", "branch", branch, (-244, top - 40, 244, top + 22))
    skel.slot("vine", "vine", "vine")
    skel.attach("vine", "vine", vine, (-24, top - 4, 24, -56))
    skel.slot("nestback", "nest", "nestback")
    skel.attach("nestback", "nestback", nest_back, (-136, -140, 136, -52))
    for slot, bone, drawing, box in (("tail", "tail", sq.tail(g), tail_box(g)), ("body", "torso", sq.torso(g), items.body_box(g)),
                                     ("ears", "head", sq.ears(g), ears_box(g)), ("head", "head", sq.head(g), head_box(g))):
        skel.slot(slot, bone, slot)
        skel.attach(slot, slot, moved(drawing), mbox(box))
    skel.slot("eyes", "head", "eyes_closed")
    for state in ("open", "closed"):
        skel.attach("eyes", "eyes_" + state, moved(sq.eyes(g, state)), mbox(eyes_box(g)))
    skel.slot("mouth", "head", "flat")
    for state in ("flat", "smile", "open"):
        skel.attach("mouth", state, moved(sq.mouth(g, state)), mbox(mouth_box(g)))
    skel.slot("armR", "armR", "armR")
    skel.attach("armR", "armR", moved(sq.arm(g, -1)), mbox(items.arm_region(g, -1)))
    skel.slot("armL", "armL", "armL")
    skel.attach("armL", "armL", moved(sq.arm(g, 1)), mbox(items.arm_region(g, 1)))
    skel.slot("nestfront", "nest", "nestfront")
    skel.attach("nestfront", "nestfront", nest_front, (-146, -112, 146, 8))
    # The scene plays this at 10/7 speed, wakes the squirrel with a sound 5.48 s in (7.8 s of
    # animation time) and from 6.18 s rocks it back and forth around 8.8 s: so sleep until 7.7,
    # wake, and wave from 8 s on.
    d = 10.0
    a = Anim(skel, d, {"eyes": "eyes_closed", "mouth": "flat"})
    a.rot("vine", *wave(d / 4, 4, d))
    a.move("baby", (0, 0, -36), (7.4, 0, -30), (7.9, 0, 0), (d, 0, 0))
    a.rot("head", (0, 8), (7.4, 8), (7.9, 0), (8.4, -5), (9.0, 5), (9.6, -5), (d, 0))
    a.rot("armL", (0, -20), (7.8, -20), (8.1, 150), (8.4, 115), (8.7, 150), (9.0, 115), (9.3, 150), (9.6, 115), (d, 140))
    a.scale("torso", *[(t, 1 + v * 0.3, 1 + v) for t, v in wave(2.5, 0.03, d)])
    a.show("eyes", (0, "eyes_closed"), (7.8, "eyes_open"), (9.75, "eyes_closed"), (9.85, "eyes_open"))
    a.show("mouth", (0, "flat"), (7.8, "open"), (8.3, "smile"))
    a.done("animation")
    return skel


def loading():
    skel = Skeleton("ui/loading/skeleton", 200, 200)
    skel.bone("root", None, 0, 0)
    skel.bone("spin", "root", 0, 0)
    skel.bone("nut", "root", 0, 0)
    dots = "".join(art.circle(70 * math.cos(math.radians(i * 45)), 70 * math.sin(math.radians(i * 45)), 8 + i * 1.6,
                              "#f7c531", "#c98d12", 3, f'opacity="{0.35 + i * 0.09:.2f}"') for i in range(8))
    nut = art.group(art.sym_nut(), "translate(-36,-38) scale(0.72)")
    skel.slot("ring", "spin", "ring")
    skel.attach("ring", "ring", dots, (-96, -96, 96, 96))
    skel.slot("nut", "nut", "nut")
    skel.attach("nut", "nut", nut, (-40, -40, 40, 40))
    d = 1.2
    a = Anim(skel, d, {})
    a.rot("spin", *[(d * i / 8, -45 * i) for i in range(9)])
    a.scale("nut", (0, 1, 1), (0.3, 1.1, 0.92), (0.6, 1, 1), (0.9, 0.94, 1.08), (d, 1, 1))
    a.done("animation")
    return skel


SKELETONS = [baby, teen, adult, companion, tutorial, loading]


def build_all():
    out = []
    for make in SKELETONS:
        skel = make()
        regions = regions_of(skel)
        places, size = pack(regions)
        out.append((skel, regions, places, size))
    return out


def write_if_changed(target, content):
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            if f.read() == content:
                return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target + ".tmp", "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(target + ".tmp", target)


def main(argv):
    try:
        built = build_all()
        if len(argv) == 2 and argv[1] == "list":
            for skel, _, _, size in built:
                print(skel.path, size[0], size[1])
        elif len(argv) == 4 and argv[1] == "write":
            pack_dir, src_dir = argv[2], argv[3]
            for skel, regions, places, size in built:
                page = os.path.basename(skel.path) + ".png"
                write_if_changed(os.path.join(pack_dir, skel.path + ".json"),
                                 json.dumps(skeleton_json(skel, regions), indent=1) + "\n")
                write_if_changed(os.path.join(pack_dir, skel.path + ".atlas"), atlas_text(page, regions, places, size))
                write_if_changed(os.path.join(src_dir, skel.path + ".svg"), page_svg(regions, places, size))
                write_if_changed(os.path.join(src_dir, skel.path + ".preview.svg"), preview_svg(skel, regions))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (KeyError, ValueError, OSError) as e:
        print(f"skeletons.py: error: {type(e).__name__}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
