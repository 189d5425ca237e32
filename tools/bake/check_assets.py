#!/usr/bin/env python3
"""Checks the baked asset pack against what the game loads.

  check_assets.py --pack DIR --source DIR

- every picture of the manifest exists with its size;
- every skeleton's atlas pages exist with the sizes the atlas gives, every attachment of the JSON
  has its region with the same size, and slots, bones and animation keys refer to things that exist;
- the skeletons, slots, attachments and animations the game asks for by name are there;
- each sound registry line has its .ogg, with the duration the registry claims;
- the font has the German letters; the shader has the names the renderer binds;
- every asset path literal in the game's sources names a file of the pack.
Prints one line per problem and exits 1 when there is any.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font  # noqa: E402
import items  # noqa: E402
import pictures  # noqa: E402

GAME_FOLDERS = ["foundation", "platform", "quiz", "lobby", "multiplayer"]
# files the game writes itself (not assets)
NOT_ASSETS = {"snap_image.png"}

SKELETON_ANIMATIONS = {
    "avatar/BABY/Baby": ["Idle", "euphoric jump", "Idle_to_grumpy", "grumpyidle", "yawning", "sleepy", "euphidleblink"],
    "avatar/TEEN/TEEN": ["Idle", "euphoricjump", "idle_to_grumpy_mo", "grumpyidle", "euphidleblink"],
    "avatar/ADULT/ADULT": ["idleextdblink", "euphjump", "idle_to_grumpy", "grumpyidle", "euphidleblinklong",
                           "idlesleep", "euphidleblink"],
    "avatar/companion/skeleton": ["idle1"],
    "tutorial/skeleton": ["animation"],
    "ui/loading/skeleton": ["animation"],
}
# animations played once (mood transitions, the tutorial's story); every other one loops and must
# end where it starts
TRANSITIONS = {"Idle_to_grumpy", "yawning", "idle_to_grumpy_mo", "idle_to_grumpy", "euphidleblinklong"}
STORIES = {"tutorial/skeleton"}
# the avatar's own slots that animations may switch; item slots belong to the dressing code
MOOD_SLOTS = {"eyes", "mouth", "zzz"}
TEEN_ATTACHMENTS = {"Temptyt": ["Temptyt", "Tcap"], "TarmL": ["TarmL", "TarmLshirt"], "TarmR": ["TarmR", "TarmRshirt"],
                    "Tbody": ["Tbody", "Tbodyshirt"], "Tempty": ["Tempty", "tglasses"]}
SOUNDS = ["avatar_normal_2", "avatar_sleeping_3", "avatar_sleeping_4", "booster_touch", "button_negative",
          "button_positive", "buy_positive", "coins_multi", "expbar_touch", "game_negative", "game_nut",
          "levelup_coins", "levelup_energy", "nuss_multi", "popup_open", "positive_sound", "resultscreen_nut0",
          "resultscreen_nut1", "resultscreen_nut2", "resultscreen_nut3", "resultscreen_nut4",
          "resultscreen_positive", "settings_button", "slotgame_berry_click", "slotgame_negative", "slotgame_points",
          "speechbubble", "timer_app_0", "tutorial_sleep"]
MUSIC = ["game_loop"]
# pictures whose names the game builds at run time (prefix + number or word + extension)
BUILT_NAMES = ([f"items/item_{i}.png" for i in range(43)] + [f"categorys/{i}.png" for i in range(8)]
               + [f"lobby/BG_{i}.png" for i in (0, 39, 41)] + [f"lobby/bg_share_{i}.png" for i in (0, 39, 41)]
               + [f"game/nutslots/{k}{i}.png" for k in ("outline", "container") for i in range(5)]
               + [f"icons/Cat_000{i}.png" for i in range(1, 5)] + [f"icons/apptype{i}.png" for i in range(2)]
               + [f"achievements/icon_achievement_{i}.png" for i in range(5)] + [f"ads/ads_banner_{i}.jpg" for i in range(6)]
               + [f"categoryprogress/Progress_{c}.png" for c in ("red", "yellow", "blue", "green")]
               + ["icons/cloth_weared.png", "icons/cloth_stored.png"])
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*?\.(?:png|jpg|json|ogg|frag|atlas|otf|csv))"')


class Report:
    def __init__(self):
        self.problems = []

    def __call__(self, text):
        self.problems.append(text)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def image_size(path):
    size = png_size(path)
    if size:
        return size
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return w, h
        i += 2 + length
    return None


def check_pictures(pack, manifest, report):
    listed = pictures.read_manifest(manifest)
    names = {p["name"] for p in listed}
    for name in BUILT_NAMES:
        if name not in names:
            report(f"picture {name}: the game builds this name, but the manifest lacks it")
    for p in listed:
        path = os.path.join(pack, p["name"])
        if not os.path.exists(path):
            report(f"picture {p['name']}: missing")
            continue
        size = image_size(path)
        if size != (p["w"], p["h"]):
            report(f"picture {p['name']}: size {size}, the manifest says {(p['w'], p['h'])}")


def parse_atlas(path):
    """libgdx text atlas -> (pages {file: (w, h)}, regions {name: (page, x, y, w, h)})."""
    pages, regions = {}, {}
    page = region = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip():
                page = region = None
                continue
            if page is None:
                page = line.strip()
                pages[page] = None
                continue
            if not line.startswith((" ", "\t")):
                if ":" in line:
                    key, value = (x.strip() for x in line.split(":", 1))
                    if key == "size":
                        pages[page] = tuple(int(v) for v in value.split(","))
                else:
                    region = line.strip()
                    regions[region] = [page, None, None, None, None]
                continue
            if region is not None and ":" in line:
                key, value = (x.strip() for x in line.split(":", 1))
                if key == "xy":
                    regions[region][1:3] = [int(v) for v in value.split(",")]
                elif key == "size":
                    regions[region][3:5] = [int(v) for v in value.split(",")]
    return pages, {k: tuple(v) for k, v in regions.items()}


def check_skeleton(pack, name, report):
    base = os.path.join(pack, name)
    try:
        with open(base + ".json", encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        report(f"skeleton {name}: {name}.json unreadable: {e}")
        return None
    if not os.path.exists(base + ".atlas"):
        report(f"skeleton {name}: {name}.atlas missing")
        return None
    pages, regions = parse_atlas(base + ".atlas")
    folder = os.path.dirname(base)
    for page, size in pages.items():
        path = os.path.join(folder, page)
        if not os.path.exists(path):
            report(f"skeleton {name}: atlas page {page} missing")
            continue
        if png_size(path) != size:
            report(f"skeleton {name}: page {page} is {png_size(path)}, the atlas says {size}")
    for region, (page, x, y, w, h) in regions.items():
        if None in (x, y, w, h):
            report(f"skeleton {name}: region {region} lacks xy or size")
        elif pages.get(page) and (x + w > pages[page][0] or y + h > pages[page][1]):
            report(f"skeleton {name}: region {region} lies outside its page")
    bones = {b["name"] for b in data.get("bones", [])}
    for b in data.get("bones", []):
        if "parent" in b and b["parent"] not in bones:
            report(f"skeleton {name}: bone {b['name']} has unknown parent {b['parent']}")
    skins = data.get("skins", [])
    skin = next((s["attachments"] for s in skins if s.get("name") == "default"), None)
    if skin is None:
        report(f"skeleton {name}: no default skin")
        return None
    slots = {}
    for s in data.get("slots", []):
        slots[s["name"]] = s
        if s.get("bone") not in bones:
            report(f"skeleton {name}: slot {s['name']} on unknown bone {s.get('bone')}")
        default = s.get("attachment")
        if default is not None and default not in skin.get(s["name"], {}):
            report(f"skeleton {name}: slot {s['name']} shows {default!r}, which its skin lacks")
    for slot, attachments in skin.items():
        if slot not in slots:
            report(f"skeleton {name}: skin names unknown slot {slot}")
        for att, values in attachments.items():
            region = regions.get(values.get("path", att))
            if region is None:
                report(f"skeleton {name}: attachment {slot}/{att} has no atlas region")
            elif (values.get("width"), values.get("height")) != (region[3], region[4]):
                report(f"skeleton {name}: attachment {slot}/{att} is {values.get('width')}x{values.get('height')}, "
                       f"its region {region[3]}x{region[4]}")
    for anim_name, anim in data.get("animations", {}).items():
        for bone in anim.get("bones", {}):
            if bone not in bones:
                report(f"skeleton {name}: animation {anim_name!r} moves unknown bone {bone}")
        for slot, timelines in anim.get("slots", {}).items():
            for key in timelines.get("attachment", []):
                if slot not in skin or (key.get("name") is not None and key["name"] not in skin[slot]):
                    report(f"skeleton {name}: animation {anim_name!r} shows unknown {slot}/{key.get('name')}")
        if name.startswith("avatar/") and "companion" not in name:
            for slot in anim.get("slots", {}):
                if slot not in MOOD_SLOTS:
                    report(f"skeleton {name}: animation {anim_name!r} switches slot {slot}, which the dressing owns")
        if anim_name not in TRANSITIONS and name not in STORIES:
            for bone, timelines in anim.get("bones", {}).items():
                for channel, keys in timelines.items():
                    first, last = keys[0], keys[-1]
                    values = [k for k in first if k not in ("time", "curve")]
                    def differs(v):
                        delta = abs(first[v] - last[v])
                        return (delta % 360 if channel == "rotate" else delta) > 1e-3
                    if len(keys) > 1 and any(differs(v) for v in values):
                        report(f"skeleton {name}: looping animation {anim_name!r} ends {bone} {channel} "
                               f"elsewhere than it starts")
    for anim_name in SKELETON_ANIMATIONS.get(name, []):
        if anim_name not in data.get("animations", {}):
            report(f"skeleton {name}: animation {anim_name!r} missing")
    return skin


def check_avatar_dressing(skins, report):
    adult = skins.get("avatar/ADULT/ADULT")
    if adult is not None:
        wanted = {}
        for slot, att in items.ADULT_DEFAULTS.items():
            wanted.setdefault(slot, set()).add(att)
        for _, (_, pairs) in items.CATALOGUE.items():
            for slot, att in pairs:
                wanted.setdefault(slot, set()).add(att)
        for slot, names in wanted.items():
            for att in sorted(names):
                if att not in adult.get(slot, {}):
                    report(f"skeleton avatar/ADULT/ADULT: slot {slot} lacks attachment {att}")
    teen = skins.get("avatar/TEEN/TEEN")
    if teen is not None:
        for slot, names in TEEN_ATTACHMENTS.items():
            for att in names:
                if att not in teen.get(slot, {}):
                    report(f"skeleton avatar/TEEN/TEEN: slot {slot} lacks attachment {att}")


def soxi_ms(path):
    out = subprocess.run(["soxi", "-D", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        return None
    return round(float(out.stdout.strip()) * 1000)


def check_sounds(pack, report):
    for folder, required in (("sounds", SOUNDS), ("music", MUSIC)):
        registry = os.path.join(pack, folder, "metadata.csv")
        if not os.path.exists(registry):
            report(f"registry {folder}/metadata.csv missing")
            continue
        names = []
        with open(registry, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                fields = line.rstrip("\n").split(";")
                if len(fields) < 2 or not fields[0] or not fields[1].isdigit():
                    report(f"registry {folder}/metadata.csv:{number}: not 'name;milliseconds': {line.strip()!r}")
                    continue
                names.append(fields[0])
                ogg = os.path.join(pack, folder, fields[0] + ".ogg")
                if not os.path.exists(ogg):
                    report(f"registry {folder}: {fields[0]}.ogg missing")
                    continue
                ms = soxi_ms(ogg)
                if ms is None or abs(ms - int(fields[1])) > 20:
                    report(f"registry {folder}: {fields[0]} lasts {ms} ms, the registry says {fields[1]}")
        for name in required:
            if name not in names:
                report(f"registry {folder}: the game plays {name!r}, which is not registered")


def check_font_and_shader(pack, report):
    path = os.path.join(pack, "fonts", "gamefont.otf")
    if not os.path.exists(path):
        report("fonts/gamefont.otf missing")
    else:
        missing = font.missing_letters(path)
        if missing:
            report(f"fonts/gamefont.otf lacks {' '.join(missing)}")
    shader = os.path.join(pack, "shaders", "white.frag")
    if not os.path.exists(shader):
        report("shaders/white.frag missing")
    else:
        with open(shader, encoding="utf-8") as f:
            text = f.read()
        for word in ("u_white", "u_texture", "v_texCoord", "v_color", "gl_FragColor"):
            if word not in text:
                report(f"shaders/white.frag does not use {word}")


def check_source_literals(pack, source, report):
    for folder in GAME_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(source, folder)):
            for n in names:
                if not n.endswith((".cpp", ".h", ".hpp", ".cc")):
                    continue
                path = os.path.join(dirpath, n)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        # Comments describe name patterns ("items/item_<id>.png"); only code names files.
                        if line.lstrip().startswith(("//", "/*", "*")):
                            continue
                        for literal in LITERAL.findall(line):
                            if literal in NOT_ASSETS or literal.startswith(".") or literal.startswith("/"):
                                continue
                            if not os.path.exists(os.path.join(pack, literal)):
                                rel = os.path.relpath(path, source)
                                report(f"{rel}:{number}: \"{literal}\" is not in the pack")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pack", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    report = Report()
    if not os.path.isdir(args.pack):
        print(f"check_assets: no pack at {args.pack} (build the 'assets' target first)")
        return 1
    check_pictures(args.pack, os.path.join(args.source, "assets", "pictures.txt"), report)
    skins = {}
    for name in SKELETON_ANIMATIONS:
        skins[name] = check_skeleton(args.pack, name, report)
    check_avatar_dressing(skins, report)
    check_sounds(args.pack, report)
    check_font_and_shader(args.pack, report)
    check_source_literals(args.pack, args.source, report)
    for p in report.problems:
        print(p)
    print(f"check_assets: {len(report.problems)} problem(s)")
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
