/*
 * Turns script text into a list of commands and a list of errors. Loading reads a whole file and
 * hands it to the parser, which goes line by line and lets parseLine fill one command or return
 * the reason it cannot. A bad line does not stop the parse, so one pass reports them all. Only the
 * form is checked here: whether a node, scene or store key exists is not looked up.
 */
#include "app/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

namespace app {

namespace {

using Kind = ScriptCommand::Kind;

// Every byte the word splitter takes for a blank (form feed and vertical tab
// too), so a line that holds only blanks is a blank line and every word found
// by trimming is a word the splitter sees.
constexpr const char* kBlanks = " \t\r\n\f\v";

// Text without a word gives "" early, since substr from npos would throw. Trimming also removes
// the carriage return that getline leaves on lines ending in CR LF.
std::string trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(kBlanks);
    if (begin == std::string::npos) return {};
    const size_t end = s.find_last_not_of(kBlanks);
    return s.substr(begin, end - begin + 1);
}

// Runs of blanks count as one separator, so there are no empty words. The original spacing is
// lost, which is why commands with free text use the rest of the line instead.
std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The whole word must be a number that fits a float. strtof also accepts "inf" and "nan" without
// an error, hence the isfinite test. On failure out is untouched.
bool parseNumber(const std::string& word, float& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

/// The rest of the line after the command word.
std::string restOf(const std::string& line, const std::string& command) { return trim(line.substr(command.size())); }

/// Splits the first word off text: the word, and the rest trimmed.
std::pair<std::string, std::string> firstWord(const std::string& text) {
    // Blanks inside the rest survive: "coins  12 of 20" gives "coins" and "12 of 20".
    const std::string t = trim(text);
    const size_t end = t.find_first_of(kBlanks);
    if (end == std::string::npos) return {t, ""};
    return {t.substr(0, end), trim(t.substr(end))};
}

// Checks the form only. "@Play" and "Menu/Play" pass; "@", "/Menu", "Menu/" and "Menu//Play" do
// not. Blanks are allowed, as names may contain them.
bool isNodeReference(const std::string& ref) {
    if (ref.empty()) return false;
    if (ref[0] == '@') return ref.size() > 1;
    // A path: no empty components.
    if (ref.front() == '/' || ref.back() == '/' || ref.find("//") != std::string::npos) return false;
    return true;
}

/// Fills cmd from the words of one line; returns the reason it cannot, or "".
std::string parseLine(const std::string& line, ScriptCommand& cmd) {
    // The line must come in trimmed: restOf cuts as many characters off the front as the first
    // word has, which is right only if that word starts the line. The empty test guards words[0].
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return "a line of blanks";
    const std::string& name = words[0];
    const size_t args = words.size() - 1;
    const std::string rest = restOf(line, name);

    // Returns the message for a wrong count, or "" if it fits; the command word itself is not
    // counted. Branches that index words call it first.
    auto needArgs = [&](size_t n) -> std::string {
        if (args != n) return "'" + name + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
        return "";
    };

    if (name == "wait") {
        // The kind is set before the arguments are checked; this does no harm because parse drops
        // the command when a reason comes back.
        cmd.kind = Kind::Wait;
        if (auto e = needArgs(1); !e.empty()) return e;
        if (!parseNumber(words[1], cmd.seconds) || cmd.seconds < 0.f) return "wait needs seconds >= 0";
        return "";
    }
    if (name == "wait-for" || name == "wait-gone") {
        cmd.kind = name == "wait-for" ? Kind::WaitFor : Kind::WaitGone;
        // Cutting at the last blank lets a node name contain blanks: "@Big Button 2.5" gives "@Big
        // Button" and 2.5 seconds. As rest is trimmed, there is text on both sides of the cut.
        const size_t cut = rest.find_last_of(kBlanks);
        if (cut == std::string::npos) return name + " needs @NAME or a path and seconds";
        cmd.argument = trim(rest.substr(0, cut));
        if (!isNodeReference(cmd.argument)) return name + " needs @NAME or a path and seconds";
        if (!parseNumber(rest.substr(cut + 1), cmd.seconds) || cmd.seconds < 0.f) return name + " needs seconds >= 0";
        return "";
    }
    if (name == "wait-file") {
        cmd.kind = Kind::WaitFile;
        // Split like wait-for, so the file name may contain blanks, but without the node check,
        // which would refuse an absolute path for its leading slash.
        const size_t cut = rest.find_last_of(kBlanks);
        if (cut == std::string::npos) return "wait-file needs a file and seconds";
        cmd.argument = trim(rest.substr(0, cut));
        if (!parseNumber(rest.substr(cut + 1), cmd.seconds) || cmd.seconds < 0.f) return "wait-file needs seconds >= 0";
        return "";
    }
    if (name == "touch") {
        cmd.kind = Kind::Touch;
        // The whole rest is one file name, blanks included.
        cmd.argument = rest;
        if (rest.empty()) return "touch needs a file name";
        return "";
    }
    if (name == "pace") {
        cmd.kind = Kind::Pace;
        if (auto e = needArgs(1); !e.empty()) return e;
        cmd.argument = words[1];
        if (cmd.argument != "real" && cmd.argument != "fast") return "pace is real or fast";
        return "";
    }
    if (name == "tap") {
        // Exactly two numbers mean a point: "tap 100 200". Anything else is a node reference, so
        // "tap Play Again" looks for a node named "Play Again" and "tap 100" for one named "100".
        if (args == 2 && parseNumber(words[1], cmd.x1) && parseNumber(words[2], cmd.y1)) {
            cmd.kind = Kind::TapPoint;
            return "";
        }
        cmd.kind = Kind::TapNode;
        cmd.argument = rest;
        if (!isNodeReference(rest)) return "tap needs X Y, @NAME or a path of names";
        return "";
    }
    if (name == "drag") {
        cmd.kind = Kind::Drag;
        // The count comes first because the next test reads words[1] to words[5].
        if (auto e = needArgs(5); !e.empty()) return e;
        if (!parseNumber(words[1], cmd.x1) || !parseNumber(words[2], cmd.y1) || !parseNumber(words[3], cmd.x2) ||
            !parseNumber(words[4], cmd.y2) || !parseNumber(words[5], cmd.seconds) || cmd.seconds < 0.f) {
            return "drag needs X1 Y1 X2 Y2 SECONDS (numbers, seconds >= 0)";
        }
        return "";
    }
    // Commands that stand alone on their line. One with extra words is an error, and a name not
    // listed falls through to the tests below.
    const struct { const char* word; Kind kind; } bare[] = {
        {"back", Kind::Back},       {"background", Kind::Background},
        {"foreground", Kind::Foreground}, {"duel-computer", Kind::DuelComputer},
        {"quit", Kind::Quit}};
    for (const auto& b : bare) {
        if (name == b.word) {
            cmd.kind = b.kind;
            return needArgs(0);
        }
    }
    if (name == "shot" || name == "dump") {
        cmd.kind = name == "shot" ? Kind::Shot : Kind::Dump;
        cmd.argument = rest;
        if (rest.empty()) return "'" + name + "' needs a file name";
        return "";
    }
    if (name == "expect-scene") {
        cmd.kind = Kind::ExpectScene;
        // A scene type is a single word, so a second word is refused rather than joined to it.
        if (auto e = needArgs(1); !e.empty()) return e;
        cmd.argument = words[1];
        return "";
    }
    if (name == "expect-node") {
        cmd.kind = Kind::ExpectNode;
        // There is no point form as in tap: "expect-node 10 20" means a node named "10 20".
        cmd.argument = rest;
        if (!isNodeReference(rest)) return "expect-node needs @NAME or a path of names";
        return "";
    }
    if (name == "expect-no-node") {
        cmd.kind = Kind::ExpectNoNode;
        cmd.argument = rest;
        if (!isNodeReference(rest)) return "expect-no-node needs @NAME or a path of names";
        return "";
    }
    if (name == "expect-store") {
        cmd.kind = Kind::ExpectStore;
        // The key ends at the first blank and the value keeps its inner blanks. Both must be
        // present, so an empty value cannot be expected.
        std::tie(cmd.argument, cmd.argument2) = firstWord(rest);
        if (cmd.argument.empty() || cmd.argument2.empty()) return "expect-store needs KEY VALUE";
        return "";
    }
    if (name == "host-event") {
        cmd.kind = Kind::HostEvent;
        // Two splits in a row: "push open {"id": 3}" gives module "push", event "open" and data
        // "{"id": 3}". The data is not examined and may be empty.
        std::string afterModule;
        std::tie(cmd.argument, afterModule) = firstWord(rest);
        std::tie(cmd.argument2, cmd.data) = firstWord(afterModule);
        if (cmd.argument.empty() || cmd.argument2.empty()) return "host-event needs MODULE EVENT [DATA]";
        return "";
    }
    if (name == "expect-text") {
        cmd.kind = Kind::ExpectText;
        if (rest.empty()) return "expect-text needs the text";
        std::string text;
        // Only a backslash followed by n is replaced, and the extra ++i skips the n; any other
        // backslash, also one at the very end, is copied as it stands.
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
                text.push_back('\n');
                ++i;
            } else {
                text.push_back(rest[i]);
            }
        }
        cmd.argument = text;
        return "";
    }
    return "unknown command '" + name + "'";
}

}  // namespace

std::string ScriptError::describe() const {
    return "line " + std::to_string(line) + ": " + (source.empty() ? "" : "'" + source + "': ") + reason;
}

Script Script::parse(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so the number matches the line in an editor.
        ++number;
        const std::string line = trim(raw);
        // Tested after trimming, so an indented # also starts a comment; a # later in a line is
        // part of the command.
        if (line.empty() || line[0] == '#') continue;
        // A fresh command for each line keeps numbers and text of one line from leaking into the
        // next.
        ScriptCommand cmd;
        cmd.line = number;
        cmd.source = line;
        const std::string reason = parseLine(line, cmd);
        if (reason.empty()) {
            script.commands.push_back(std::move(cmd));
        } else {
            script.errors.push_back({number, line, reason});
        }
    }
    return script;
}

Script Script::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Script script;
        // Without this entry a missing file would look like an empty script, which has no errors
        // and passes ok().
        script.errors.push_back({0, "", "cannot read script file '" + path + "'"});
        return script;
    }
    std::ostringstream content;
    // An empty file inserts nothing and sets only the stream's fail state; the text is then "" and
    // parses to no commands and no errors.
    content << in.rdbuf();
    return parse(content.str());
}

}  // namespace app
