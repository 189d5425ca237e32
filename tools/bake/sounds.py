#!/usr/bin/env python3
"""Synthesises the game's sounds and music from assets/sounds/recipes.txt with SoX.

  sounds.py list RECIPES                      prints "folder/name" of every recipe
  sounds.py synth RECIPES NAME OUT.ogg        renders one recipe to Ogg Vorbis
  sounds.py metadata RECIPES FOLDER DIR       writes DIR/metadata.csv ("name;milliseconds")
                                              from the real durations of DIR/*.ogg

Any failure exits non-zero with the recipe's name, so the build stops there.
"""
import os
import subprocess
import sys
import tempfile

RATE = "44100"
NOTE_INDEX = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6,
              "Gb": 6, "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


class RecipeError(Exception):
    pass


def read_recipes(path):
    recipes = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(";")
            if len(fields) != 4:
                raise RecipeError(f"{path}:{number}: expected 4 fields separated by ';'")
            name, folder, voices, post = (x.strip() for x in fields)
            if folder not in ("sounds", "music"):
                raise RecipeError(f"{path}:{number}: folder must be sounds or music, not {folder!r}")
            recipes.append({"name": name, "folder": folder, "voices": voices, "post": post.split()})
    names = [r["name"] for r in recipes]
    if len(set(names)) != len(names):
        raise RecipeError(f"{path}: a sound name is used twice")
    return recipes


def run(cmd, what):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RecipeError(f"{what}: {' '.join(cmd)}\n{result.stderr.strip()}")
    return result.stdout


def render_voice(voice, out, what):
    """'@START DUR SYNTH... [, EFFECTS...]' -> mono wav starting START seconds in."""
    synth, _, effects = voice.partition(",")
    words = synth.split()
    if not words or not words[0].startswith("@") or len(words) < 3:
        raise RecipeError(f"{what}: voice {voice.strip()!r} must read '@START DURATION SYNTH...'")
    start = float(words[0][1:])
    cmd = ["sox", "-n", "-r", RATE, "-c", "1", "-b", "16", out, "synth"] + words[1:] + effects.split()
    if start > 0:
        cmd += ["pad", f"{start:.4f}"]
    run(cmd, what)


def mix(inputs, out, what):
    if len(inputs) == 1:
        run(["sox", inputs[0], out], what)
    else:
        run(["sox", "-m"] + inputs + [out], what)


def note_number(name):
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + NOTE_INDEX[pitch]


def note_name(number):
    return f"{NOTE_NAMES[number % 12]}{number // 12 - 1}"


def chord_notes(chord):
    minor = chord.endswith("m")
    root = NOTE_INDEX[chord[:-1] if minor else chord]
    base = 12 * 4 + root  # third octave root keeps the pad warm and low
    if base > note_number("F#3"):
        base -= 12
    return [base, base + (3 if minor else 4), base + 7], base - 12


def render_tracker(params, tmp, what):
    """A small looping arrangement: pad chords, bass, plucked lead and a soft shaker.

    bpm=N bars=N chords=C:F:... lead=E5.G5.-.A5:... (four beats per bar, '-' rests).
    Every note ends inside its own beat or bar, so the last bar flows into the first
    without a click when the track loops.
    """
    values = dict(p.split("=", 1) for p in params)
    beat = 60.0 / float(values["bpm"])
    bars = int(values["bars"])
    chords = values["chords"].split(":")
    lead = [bar.split(".") for bar in values["lead"].split(":")]
    if len(chords) != bars or len(lead) != bars or any(len(b) != 4 for b in lead):
        raise RecipeError(f"{what}: tracker needs {bars} chords and {bars} lead bars of four beats")
    bar_len = 4 * beat
    tracks = {"pad": [], "bass": [], "lead": [], "shaker": [], "kick": []}
    counter = [0]

    def piece(track, args):
        counter[0] += 1
        path = os.path.join(tmp, f"{track}_{counter[0]:04d}.wav")
        run(["sox", "-n", "-r", RATE, "-c", "1", "-b", "16", path] + args, what)
        tracks[track].append(path)

    for bar in range(bars):
        triad, bass_root = chord_notes(chords[bar])
        piece("pad", ["synth", f"{bar_len:.4f}"] + sum((["sine", note_name(n)] for n in triad), [])
              + ["remix", "-", "tremolo", "3", "20", "fade", "h", "0.25", f"{bar_len:.4f}", "0.5", "vol", "0.5"])
        for half in range(2):
            piece("bass", ["synth", f"{2 * beat:.4f}", "pluck", note_name(bass_root + (0 if half == 0 else 7)),
                           "fade", "q", "0.005", f"{2 * beat:.4f}", f"{1.2 * beat:.4f}", "vol", "0.9"])
        for note in lead[bar]:
            if note == "-":
                piece("lead", ["synth", f"{beat:.4f}", "sine", "440", "vol", "0"])
            else:
                piece("lead", ["synth", f"{beat:.4f}", "pluck", note, "fade", "q", "0.003", f"{beat:.4f}",
                               f"{0.6 * beat:.4f}", "vol", "0.8"])
        for half in range(2):
            piece("kick", ["synth", "0.22", "sine", "120-45", "fade", "q", "0.002", "0.22", "0.18", "vol", "0.7",
                           "pad", "0", f"{2 * beat - 0.22:.4f}"])
        for step in range(8):
            loud = "0.35" if step % 2 else "0.15"
            piece("shaker", ["synth", f"{beat / 2:.4f}", "pinknoise", "highpass", "5000", "fade", "q", "0.002",
                             f"{beat / 2:.4f}", f"{beat / 2 - 0.06:.4f}", "vol", loud])
    mixed = []
    for track, parts in tracks.items():
        out = os.path.join(tmp, f"track_{track}.wav")
        run(["sox"] + parts + [out], what)
        mixed.append(out)
    return mixed


def synth(recipes, name, out):
    matches = [r for r in recipes if r["name"] == name]
    if not matches:
        raise RecipeError(f"no recipe named {name!r}")
    recipe = matches[0]
    what = f"sound {name!r}"
    with tempfile.TemporaryDirectory() as tmp:
        voices = recipe["voices"]
        if voices.startswith("tracker"):
            inputs = render_tracker(voices.split()[1:], tmp, what)
        else:
            inputs = []
            for i, voice in enumerate(voices.split("/")):
                path = os.path.join(tmp, f"voice{i}.wav")
                render_voice(voice, path, what)
                inputs.append(path)
        mixed = os.path.join(tmp, "mix.wav")
        mix(inputs, mixed, what)
        partial = out + ".part.ogg"
        run(["sox", mixed, "-r", RATE, "-C", "3", partial] + recipe["post"], what)
        duration = float(run(["soxi", "-D", partial], what).strip() or 0)
        if duration <= 0:
            raise RecipeError(f"{what}: rendered an empty file")
        os.replace(partial, out)


def metadata(recipes, folder, directory):
    lines = []
    for r in recipes:
        if r["folder"] != folder:
            continue
        path = os.path.join(directory, r["name"] + ".ogg")
        if not os.path.exists(path):
            raise RecipeError(f"sound {r['name']!r}: {path} is missing")
        seconds = float(run(["soxi", "-D", path], f"sound {r['name']!r}").strip())
        lines.append(f"{r['name']};{round(seconds * 1000)}\n")
    target = os.path.join(directory, "metadata.csv")
    with open(target + ".tmp", "w", encoding="utf-8") as f:
        f.writelines(lines)
    os.replace(target + ".tmp", target)


def main(argv):
    try:
        if len(argv) >= 3 and argv[1] == "list":
            for r in read_recipes(argv[2]):
                print(f"{r['folder']}/{r['name']}")
        elif len(argv) == 5 and argv[1] == "synth":
            synth(read_recipes(argv[2]), argv[3], argv[4])
        elif len(argv) == 5 and argv[1] == "metadata":
            metadata(read_recipes(argv[2]), argv[3], argv[4])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (RecipeError, ValueError, KeyError) as e:
        print(f"sounds.py: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
