#pragma once
// The text form of a scripted play: one command a line, "#" starts a comment
// line, blank lines are ignored. Coordinates are frame pixels with the origin
// at the bottom-left; times are seconds.
//
//   wait SECONDS                 let the game run
//   wait-for @NAME|PATH SECONDS  let the game run until that node is there and
//                                visible (checked before every frame), at most
//                                SECONDS; for what a worker thread finishes
//   wait-gone @NAME|PATH SECONDS the opposite: until no visible node of that name (or
//                                at that path) is left, at most SECONDS
//   tap X Y                      touch down, one frame, touch up
//   tap @NAME                    the first visible node of that name (pre-order), at its centre
//   tap PATH                     names from the running scene down, joined by "/"
//   drag X1 Y1 X2 Y2 SECONDS     finger down, moved evenly, up at the end
//   back | background | foreground | quit
//   shot FILE                    screenshot PNG (relative to the current directory;
//                                missing folders are made, as for dump)
//   dump FILE                    the node tree as JSON
//   expect-scene TYPE            the running scene's type name
//   expect-node @NAME | PATH     the node exists and it and its ancestors are visible
//   expect-no-node @NAME | PATH  no visible node of that name (@NAME), or no
//                                visible node at that path (a hidden one counts as none)
//   expect-text TEXT             a visible label shows exactly TEXT (rest of the line;
//                                "\n" in it stands for a line break)
//   expect-store KEY VALUE       the store's live value of KEY, as text, is VALUE
//                                (rest of the line; an integer compares as its decimal)
//   host-event MODULE EVENT DATA the host sends the game this event; DATA is the rest
//                                of the line as written (may be empty, need not be JSON)
//   duel-computer                a duel against the computer starts at once, as when a
//                                random search finds nobody
//   wait-file FILE SECONDS       let the game run until FILE exists (another process,
//                                a second copy or the duel peer, made it), at most
//                                SECONDS; frames take real time while it waits
//   touch FILE                   makes FILE (empty; missing folders are made): tells
//                                another process this script got here
//   pace real | fast             from here on frames take real time (the clock moves
//                                by the time that really passed, so two copies' clocks
//                                keep step), or run as fast as they can again; only a
//                                --fast run can go fast, a run on real time stays so

#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Kind { Wait, WaitFor, WaitGone, TapPoint, TapNode, Drag, Back, Background, Foreground, Shot, Dump,
                      ExpectScene, ExpectNode, ExpectNoNode, ExpectText, ExpectStore, HostEvent, DuelComputer,
                      WaitFile, Touch, Pace, Quit };

    Kind kind = Kind::Quit;
    int line = 0;            // 1-based line in the script
    std::string source;      // the line as written (trimmed)
    float x1 = 0.f, y1 = 0.f, x2 = 0.f, y2 = 0.f;
    float seconds = 0.f;
    std::string argument;    // node reference, file, scene type, text, store key, host module or pace
    std::string argument2;   // expected store value or host event name
    std::string data;        // host event data
};

struct ScriptError {
    int line = 0;
    std::string source;
    std::string reason;
    /// "LINE: SOURCE: REASON"
    std::string describe() const;
};

struct Script {
    std::vector<ScriptCommand> commands;
    /// Every line that cannot be parsed; a script with errors must not run.
    std::vector<ScriptError> errors;

    bool ok() const { return errors.empty(); }
    /// Parses the whole text.
    static Script parse(const std::string& text);
    /// Reads and parses a file; an unreadable file is one error on line 0.
    static Script load(const std::string& path);
};

}  // namespace app
