#pragma once
// Small static helpers every screen uses: text and number helpers, base64 for
// the duel wire, the quiz category names and the question-file readers.
//
// All functions are static and keep no state.

#include <map>
#include <string>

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
