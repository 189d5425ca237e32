#!/usr/bin/env python3
"""The bake's failure paths: a broken recipe, drawing or picture stops the build and names itself.

Runs the bake scripts on small broken inputs in a temporary folder; exits 1 on the first
behaviour that does not hold.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(*args):
    return subprocess.run([sys.executable, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def expect_failure(result, word, what):
    if result.returncode == 0 or word not in result.stderr:
        print(f"FAIL {what}: rc={result.returncode}, stderr={result.stderr.strip()!r}")
        return False
    return True


def main():
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        recipes = os.path.join(tmp, "recipes.txt")
        with open(recipes, "w") as f:
            f.write("fine;sounds;@0 0.1 sine 440;gain -n -3\n")
            f.write("broken;sounds;@0 0.1 nosuchwave 440;gain -n -3\n")
        result = run(os.path.join(HERE, "sounds.py"), "synth", recipes, "broken", os.path.join(tmp, "broken.ogg"))
        ok &= expect_failure(result, "broken", "synthesis error names the sound")
        ok &= not os.path.exists(os.path.join(tmp, "broken.ogg"))
        result = run(os.path.join(HERE, "sounds.py"), "synth", recipes, "fine", os.path.join(tmp, "fine.ogg"))
        if result.returncode != 0 or not os.path.exists(os.path.join(tmp, "fine.ogg")):
            print(f"FAIL a good recipe renders: {result.stderr.strip()}")
            ok = False
        result = run(os.path.join(HERE, "sounds.py"), "metadata", recipes, "sounds", tmp)
        ok &= expect_failure(result, "broken", "a registry with a missing sound fails")

        manifest = os.path.join(tmp, "pictures.txt")
        with open(manifest, "w") as f:
            f.write("ui/good.png 64 64 icon sym=coin\nui/bad.png 64 64 icon sym=nosuchsymbol\n")
        result = run(os.path.join(HERE, "pictures.py"), "svgs", manifest, os.path.join(tmp, "svg"))
        ok &= expect_failure(result, "ui/bad.png", "a drawing error names the picture")
        with open(manifest, "w") as f:
            f.write("ui/twice.png 64 64 icon sym=coin\nui/twice.png 64 64 icon sym=nut\n")
        result = run(os.path.join(HERE, "pictures.py"), "list", manifest)
        ok &= expect_failure(result, "twice", "a picture listed twice is refused")

        broken_svg = os.path.join(tmp, "broken.svg")
        with open(broken_svg, "w") as f:
            f.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect")
        result = subprocess.run(["rsvg-convert", broken_svg, "-o", os.path.join(tmp, "broken.png")],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode == 0:
            print("FAIL rsvg-convert accepts a broken SVG, so the build would not stop")
            ok = False
    print("test_bake: ok" if ok else "test_bake: failures")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
