#!/usr/bin/env python3
"""Draws animation frames of the generated skeletons, to look at the motion without the game.

  skeleton_frames.py OUTDIR [FRAMES]     one strip (SVG and PNG) per skeleton animation in OUTDIR

Poses bones the way the runtime does (Spine conventions: y up, degrees counter-clockwise,
linear keys, translate added to and scale multiplied with the setup pose), then places each
attachment's drawing in its bone.
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import skeletons  # noqa: E402


def sample(keys, t, fields):
    if not keys:
        return None
    if t <= keys[0]["time"]:
        return [keys[0][f] for f in fields]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            if a.get("curve") == "stepped" or b["time"] == a["time"]:
                return [a[f] for f in fields]
            u = (t - a["time"]) / (b["time"] - a["time"])
            return [a[f] + (b[f] - a[f]) * u for f in fields]
    return [keys[-1][f] for f in fields]


def world_matrices(skel_json, anim, t):
    out = {}
    for b in skel_json["bones"]:
        x, y, rot, sx, sy = b.get("x", 0), b.get("y", 0), b.get("rotation", 0), b.get("scaleX", 1), b.get("scaleY", 1)
        timelines = anim["bones"].get(b["name"], {})
        r = sample(timelines.get("rotate"), t, ["angle"])
        m = sample(timelines.get("translate"), t, ["x", "y"])
        s = sample(timelines.get("scale"), t, ["x", "y"])
        rot += r[0] if r else 0
        if m:
            x, y = x + m[0], y + m[1]
        if s:
            sx, sy = sx * s[0], sy * s[1]
        c, n = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        local = (c * sx, n * sx, -n * sy, c * sy, x, y)
        parent = out.get(b.get("parent"))
        out[b["name"]] = multiply(parent, local) if parent else local
    return out


def multiply(p, q):
    a, b, c, d, e, f = p
    A, B, C, D, E, F = q
    return (a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f)


def frame(skel, skel_json, anim, t):
    mats = world_matrices(skel_json, anim, t)
    showing = {name: default for name, _, default in skel.slots}
    for slot, line in anim.get("slots", {}).items():
        keys = [k for k in line.get("attachment", []) if k["time"] <= t]
        if keys:
            showing[slot] = keys[-1]["name"]
    regions = skeletons.regions_of(skel)
    parts = []
    skin = skel_json["skins"][0]["attachments"]
    for slot, bone, _ in skel.slots:
        name = showing.get(slot)
        if name is None:
            continue
        drawing, box, _, _ = regions[name]
        if drawing is None:
            continue
        att = skin[slot][name]
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        m = mats[bone]
        parts.append(f'<g transform="scale(1,-1) matrix({",".join(f"{v:.4f}" for v in m)}) translate({att["x"]},{att["y"]}) '
                     f'scale(1,-1) translate({-cx:.2f},{-cy:.2f})">{drawing}</g>')
    return "".join(parts)


def main(argv):
    out_dir = argv[1]
    count = int(argv[2]) if len(argv) > 2 else 6
    os.makedirs(out_dir, exist_ok=True)
    for skel, regions, _, _ in skeletons.build_all():
        data = skeletons.skeleton_json(skel, regions)
        boxes = [box for slot, _, default in skel.slots for name, drawing, box in skel.attachments[slot]
                 if name == default and drawing is not None]
        x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
        x1, y1 = max(b[2] for b in boxes), max(b[3] for b in boxes)
        margin = 0.2 * (y1 - y0)
        w, h = (x1 - x0) + margin, (y1 - y0) + 2 * margin
        for name, anim in data["animations"].items():
            duration = max([k["time"] for tl in anim["bones"].values() for ks in tl.values() for k in ks] +
                           [k["time"] for tl in anim["slots"].values() for k in tl["attachment"]] + [0.001])
            cells = []
            for i in range(count):
                t = duration * i / count
                cells.append(f'<g transform="translate({i * w + margin / 2 - x0:.1f},{1.5 * margin - y0:.1f})">'
                             f'{frame(skel, data, anim, t)}</g>')
            svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{count * w:.0f}" height="{h:.0f}">'
                   f'<rect width="100%" height="100%" fill="#eef6e8"/>' + "".join(cells) + "</svg>\n")
            safe = skel.path.replace("/", "_") + "__" + name.replace(" ", "_")
            target = os.path.join(out_dir, safe + ".svg")
            with open(target, "w", encoding="utf-8") as f:
                f.write(svg)
            subprocess.run(["rsvg-convert", target, "-o", target[:-4] + ".png"], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
