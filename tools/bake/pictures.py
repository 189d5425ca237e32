#!/usr/bin/env python3
"""Writes the SVG source of every picture in the manifest (assets/pictures.txt).

  pictures.py list MANIFEST          prints "name width height" per picture
  pictures.py svgs MANIFEST OUTDIR   writes OUTDIR/<name>.svg, touching only files whose text changed

A template error names the picture and exits non-zero, so the build stops there.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import templates  # noqa: E402


class ManifestError(Exception):
    pass


def read_manifest(path):
    pictures = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            if len(words) < 4:
                raise ManifestError(f"{path}:{number}: expected 'name width height template [key=value...]'")
            name, w, h, template = words[0], int(words[1]), int(words[2]), words[3]
            if not name.endswith((".png", ".jpg")):
                raise ManifestError(f"{path}:{number}: {name} must end in .png or .jpg")
            if name in seen:
                raise ManifestError(f"{path}:{number}: {name} is listed twice")
            if template not in templates.TEMPLATES:
                raise ManifestError(f"{path}:{number}: unknown template {template!r}")
            params = dict(word.split("=", 1) for word in words[4:])
            seen.add(name)
            pictures.append({"name": name, "w": w, "h": h, "template": template, "params": params})
    return pictures


def render(picture):
    try:
        return templates.TEMPLATES[picture["template"]](picture["w"], picture["h"], picture["params"])
    except Exception as e:  # the build must name the picture whose drawing failed
        raise ManifestError(f"{picture['name']}: {type(e).__name__}: {e}") from e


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
        if len(argv) == 3 and argv[1] == "list":
            for p in read_manifest(argv[2]):
                print(p["name"], p["w"], p["h"])
        elif len(argv) == 4 and argv[1] == "svgs":
            for p in read_manifest(argv[2]):
                write_if_changed(os.path.join(argv[3], p["name"][:-4] + ".svg"), render(p))
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (ManifestError, ValueError, OSError) as e:
        print(f"pictures.py: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
