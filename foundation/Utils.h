#pragma once
// Small static helpers every screen uses: node factories that wrap a picture
// in a named container, labels in the game font, hit and visibility tests,
// text and number helpers, base64 for the duel wire, the quiz category names,
// the flying-coins animation and the question-file readers.
//
// All functions are static and keep no state. Node functions run on the main
// thread; the node factories return autoreleased nodes.

#include <functional>
#include <map>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Action;
class CallFunc;
class Label;
class Node;
}  // namespace engine

class Speechbubble;

/// The eight quiz categories. The catalogue uses CAT_NONE (8) for items that
/// belong to no category.
enum Categorys : int {
    CAT_ALLGEMEIN = 0,
    CAT_KULTUR = 1,
    CAT_SPORT = 2,
    CAT_GESCHICHTE = 3,
    CAT_ESSEN = 4,
    CAT_NATUR = 5,
    CAT_TECHNIK = 6,
    CAT_GEOGRAFIE = 7,
    CAT_NONE = 8,
};

/// Number of real quiz categories (0-7).
inline constexpr int kCategoryCount = 8;

/// Content maps of the question files, all ordered by question text (byte order).
/// Top-answer answers: question -> (answer count -> answer text).
using TopAnswerMap = std::map<std::string, std::map<int, std::string>>;
/// Quiz answers: question -> (answer text -> right answer?).
using OneOutOfFourMap = std::map<std::string, std::map<std::string, bool>>;
/// Difficulty per question.
using QuestionValueMap = std::map<std::string, int>;
/// Category per question.
using QuestionCategoryMap = std::map<std::string, Categorys>;

class Utils {
public:
    Utils() = delete;

    /// Name of the container the node factories return, and of the picture in it.
    static constexpr const char* kContainerName = "nodeContainer";
    static constexpr const char* kPictureName = "sprite";

    // --- node factories and layout -------------------------------------------

    /// A container named "nodeContainer" (anchor as given, opacity cascading to
    /// the picture) holding the picture of file as child "sprite" (tag 0, z 0)
    /// at its centre, scaled uniformly by min(box.width / picture width,
    /// box.height / picture height); a box side of 0 does not limit (factor
    /// 1000). The container's content size is the scaled picture size.
    static engine::Node* createNodeWithSprite(const std::string& file, const engine::Size& box,
                                              const engine::Vec2& anchor);

    /// A container of content size size (anchor as given) holding a nine-slice
    /// sprite of file with capInsets (texture pixels) as child "sprite". The
    /// nine-slice is scaled by 0.175 * DISPLAY_WIDTH / picture height, so its
    /// corners keep a size proportional to the screen, and sized to cover the
    /// container exactly. No opacity cascade.
    static engine::Node* createNodeWithScale9(const std::string& file, const engine::Size& size,
                                              const engine::Rect& capInsets, const engine::Vec2& anchor);

    /// A label in GAME_FONT at fontSize pixels, no size limit, centred both
    /// ways, coloured GAME_TEXT_COLOR.
    static engine::Label* createLabel(const std::string& text, float fontSize);

    /// Lowers the label's font size so that its text is at most width wide
    /// (a text that fits keeps its size).
    static void fitLabelWidth(engine::Label* label, float width);

    /// Rings the label's text with an outline of share × its font size (at
    /// least one pixel) that stands apart from its colour, so it reads over
    /// any background: dark brown around light text, white around dark text.
    /// The label's colour moves into its text colour (a node colour would
    /// tint the outline too).
    static void outlineLabel(engine::Label* label, float share = kOutlineShare);
    static constexpr float kOutlineShare = 0.07f;

    /// Speechbubble::create, then setup(text, size, fontSize): the bubble's
    /// width decides its font size, fontSize has no effect.
    static Speechbubble* createSpeechBubble(const std::string& text, const engine::Size& size, float fontSize);

    /// Content size times the node's own scale (parents ignored).
    static engine::Size getScaledSizeOfNode(const engine::Node* node);

    /// Whether worldPoint lies in the node's content rectangle (edges
    /// included), following the node's and its parents' transforms. False for null.
    static bool pointInNode(const engine::Vec2& worldPoint, const engine::Node* node);

    /// False for null or when the node or any ancestor is invisible.
    static bool isNodeVisibleInSceneGraph(const engine::Node* node);

    /// DISPLAY_HEIGHT / DISPLAY_WIDTH < 1.4: squarer, tablet-like screens.
    static bool isWidescreen();
    /// Always false: the game runs on one mobile platform only.
    static bool isIOS();

    /// Lays an amount and its coin out on one line centred on centre (both
    /// in the same parent space): the label first (its anchor becomes middle
    /// left), then the coin (anchor middle) with its centre gapShare of its
    /// width after the label's end. The pair counts as the label's width plus
    /// spanShare coin widths when it is centred. Null nodes: nothing moves.
    static void placeAmountAndCoin(engine::Node* label, engine::Node* coin, const engine::Vec2& centre,
                                   float gapShare, float spanShare);

    /// Stops the node's action with tag, gives action that tag and runs it.
    static void replaceAction(engine::Node* node, int tag, engine::Action* action);

    /// Depth-first walk over root's subtree in child order. With includeRoot
    /// the root is visited too (first in pre-order, last in post-order); every
    /// node is visited once. The tree must not change during the walk.
    static void traverseNodeDescendants(engine::Node* root, const std::function<void(engine::Node*)>& visit,
                                        bool includeRoot, bool preOrder);

    // --- animation -----------------------------------------------------------

    /// A pulse that draws the eye to a node, repeated for ever: a lead pause,
    /// a scale to peak over swell seconds (a peak below rest shrinks), a hold,
    /// a scale to rest over settle seconds, a pause.
    struct Pulse {
        float swell = 0.6f;
        float peak = 1.1f;
        float settle = 0.6f;
        float rest = 1.f;
        float pause = 0.f;
        float lead = 0.f;
        float hold = 0.f;
    };
    /// Action tag of the pulses that have no tag of their own.
    static constexpr int kPulseTag = 4711;

    /// Runs pulse on node under tag, in place of a pulse (or its way back)
    /// running under that tag. Only that tag is touched: a slide, a press or
    /// any other action of the node runs on. Null node: nothing.
    static void startPulse(engine::Node* node, const Pulse& pulse, int tag = kPulseTag);
    /// Stops the pulse under tag; the node goes back to scale rest at once, or
    /// over backSeconds (under the same tag, so a new pulse replaces it).
    static void stopPulse(engine::Node* node, int tag = kPulseTag, float backSeconds = 0.f, float rest = 1.f);
    /// A pulse runs under tag (its way back does not count).
    static bool isPulsing(const engine::Node* node, int tag = kPulseTag);

    /// Picture whose flying items shrink a little less than other pictures.
    static constexpr const char* kNutPicture = "icons/Nut.png";

    /// Flying coins (or nuts): count pictures of file (fitted to size) fly on
    /// randomised Bezier paths from from to to, 0.1 s apart, each running a
    /// copy of perItem on arrival and then removing itself; they shrink to
    /// endSize (or slightly, when endSize equals size). The running scene runs
    /// done 0.1 * count + 1.05 s after the call. Items are added to the running
    /// scene at z under the name file + index; globalZ > 0 gives each picture
    /// globalZ + 0.02 * index. perItem and done may be null. They belong to
    /// owner (the node that started the flight): once it is destroyed they
    /// are skipped, so they may capture its raw this.
    static void getBezierMoney(engine::Node* owner, const engine::Vec2& from, const engine::Vec2& to, int count,
                               engine::CallFunc* perItem, engine::CallFunc* done, const std::string& file,
                               const engine::Size& size, int z, float globalZ, const engine::Size& endSize);
    /// The same with endSize = size.
    static void getBezierMoney(engine::Node* owner, const engine::Vec2& from, const engine::Vec2& to, int count,
                               engine::CallFunc* perItem, engine::CallFunc* done, const std::string& file,
                               const engine::Size& size, int z, float globalZ);

    // --- text and numbers ----------------------------------------------------

    /// Decimal text of value ("%i").
    static std::string intToString(int value);

    /// Removes, in place, ASCII blanks and control bytes (0x00-0x20, 0x7F) at
    /// both ends and a UTF-8 byte-order mark (EF BB BF) at the start. Bytes of
    /// multi-byte UTF-8 letters at either end are kept.
    static void trimString(std::string& text);

    /// Content texts mark break points as "- ". Inserts "\n" after the first
    /// "- " and, when it is a different occurrence, after the last one; the
    /// "- " stays. At most two breaks; no "- " leaves the text unchanged.
    static void addLinebreaks(std::string& text);

    /// Replaces every occurrence of from by to in s, in place; the search
    /// resumes after each inserted text. An empty from leaves s unchanged.
    static void stringReplace(std::string& s, const std::string& from, const std::string& to);

    /// Standard base64 (RFC 4648, "=" padding, no line breaks) of text's bytes
    /// followed by one zero byte: "abc" gives "YWJjAA==". The duel wire relies
    /// on the terminating zero.
    static std::string b64Encode(const std::string& text);

    /// Decodes standard base64 and returns the bytes before the first zero
    /// byte (all decoded bytes when there is none). Decoding stops at the
    /// first "=" or any byte outside the alphabet, so foreign text gives the
    /// bytes decoded up to there (often empty). Never reads past the input.
    static std::string b64Decode(const std::string& text);

    // --- quiz categories -----------------------------------------------------

    /// Display name of a category 0-7 ("Allgemein", "Kultur", ...); empty for
    /// any other value.
    static std::string getCatString(Categorys category);

    /// Category of a name from the question files: exact, case-sensitive match;
    /// "Erdkunde" and "Geografie" both give CAT_GEOGRAFIE; anything else gives
    /// CAT_ALLGEMEIN.
    static Categorys getCatEnum(const std::string& name);

    // --- question files (implemented with the quiz content) ------------------

    /// Reads the top-answer file (asset path) into answers and values; the maps
    /// are added to, not cleared. A missing file adds nothing.
    static void importQuizContent(const std::string& file, TopAnswerMap* answers,
                                  QuestionValueMap* values);

    /// Reads the quiz file (asset path) into answers and values; added to.
    static void importQuizContent1OutOf4(const std::string& file, OneOutOfFourMap* answers,
                                         QuestionValueMap* values);

    /// Reads a category file (asset path) into out; added to.
    static void loadCategory(const std::string& file, QuestionCategoryMap* out);
};
