/*
 * Edits text, converts it to and from base64, maps category names and places an amount beside its
 * coin. The trimming, line-break and replace helpers change the caller's string in place, while
 * the others that produce text return a new string. Encoder and decoder share one alphabet and
 * agree on a terminating zero byte, so a text containing a zero byte comes back cut off there.
 */
#include "foundation/Utils.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/core/Node.h"

namespace {

constexpr char kBreakMark[] = "- ";
constexpr size_t kBreakMarkLength = 2;

constexpr char kB64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kB64Invalid = -1;

// Has an entry for all 256 byte values, so the decoder can look up any input byte without a range
// check.
constexpr std::array<int8_t, 256> makeB64DecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = kB64Invalid;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kB64Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kB64Decode = makeB64DecodeTable();

// Takes an unsigned byte because UTF-8 bytes from 0x80 up would be negative as signed char and
// pass the first test.
bool isTrimmedByte(unsigned char c) { return c <= 0x20 || c == 0x7F; }

// Indexed by the Categorys value, so the order must follow the enum.
const char* const kCategoryNames[kCategoryCount] = {
    "Allgemein", "Kultur", "Sport", "Geschichte", "Essen", "Natur", "Technik", "Geografie",
};

}  // namespace

std::string Utils::intToString(int value) {
    // The longest int text, "-2147483648", needs 12 bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

void Utils::trimString(std::string& text) {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    size_t begin = 0;
    while (begin < text.size() && isTrimmedByte(static_cast<unsigned char>(text[begin]))) ++begin;
    // Content files may start with a byte-order mark, possibly after blank lines.
    if (text.compare(begin, 3, kBom) == 0) {
        begin += 3;
        while (begin < text.size() && isTrimmedByte(static_cast<unsigned char>(text[begin]))) ++begin;
    }
    // Stopping at begin keeps the range valid when the text is all blanks; the result is then
    // empty.
    size_t end = text.size();
    while (end > begin && isTrimmedByte(static_cast<unsigned char>(text[end - 1]))) --end;
    text = text.substr(begin, end - begin);
}

void Utils::addLinebreaks(std::string& text) {
    const size_t first = text.find(kBreakMark);
    if (first == std::string::npos) return;
    text.insert(first + kBreakMarkLength, "\n");
    // Searched after the first insertion, so the position already allows for the added character.
    // "a- b- c" becomes "a- \nb- \nc", and a lone mark is found at first again and gets one break.
    const size_t last = text.rfind(kBreakMark);
    if (last != std::string::npos && last != first) text.insert(last + kBreakMarkLength, "\n");
}

void Utils::stringReplace(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position, so the loop below would not end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Skips the inserted text; otherwise replacing "a" by "aa" would keep finding its own
        // output.
        pos += to.size();
    }
}

std::string Utils::b64Encode(const std::string& text) {
    // The terminating zero is part of the encoded bytes.
    const size_t length = text.size() + 1;
    // Yields 0 past the end of the text, which supplies the terminating byte without copying the
    // string.
    auto byteAt = [&](size_t i) -> uint32_t {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t remaining = length - i;
        // Packs up to three bytes into 24 bits, split below into four 6-bit letters. For "abc" the
        // first group gives "YWJj"; the second holds only the zero byte and gives "AA==".
        const uint32_t chunk = byteAt(i) << 16 | (remaining > 1 ? byteAt(i + 1) << 8 : 0u) |
                               (remaining > 2 ? byteAt(i + 2) : 0u);
        out += kB64Alphabet[(chunk >> 18) & 0x3F];
        out += kB64Alphabet[(chunk >> 12) & 0x3F];
        out += remaining > 1 ? kB64Alphabet[(chunk >> 6) & 0x3F] : '=';
        out += remaining > 2 ? kB64Alphabet[chunk & 0x3F] : '=';
    }
    return out;
}

std::string Utils::b64Decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const int8_t value = kB64Decode[static_cast<unsigned char>(c)];
        if (value == kB64Invalid) break;  // "=" padding or foreign text ends the data
        // Old bits may shift out of the top harmlessly, because at most 12 low bits are still
        // unread at this point.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            const char byte = static_cast<char>((bits >> bitCount) & 0xFF);
            // Returns before appending, so the terminator that b64Encode added is not part of the
            // result.
            if (byte == '\0') return out;
            out += byte;
        }
    }
    return out;
}

std::string Utils::getCatString(Categorys category) {
    const int index = static_cast<int>(category);
    // CAT_NONE is 8 and so gives an empty name.
    if (index < 0 || index >= kCategoryCount) return {};
    return kCategoryNames[index];
}

// Accepts each name getCatString can return, so those convert back to the same category.
Categorys Utils::getCatEnum(const std::string& name) {
    if (name == "Kultur") return CAT_KULTUR;
    if (name == "Allgemein") return CAT_ALLGEMEIN;
    if (name == "Technik") return CAT_TECHNIK;
    if (name == "Sport") return CAT_SPORT;
    if (name == "Essen") return CAT_ESSEN;
    if (name == "Erdkunde" || name == "Geografie") return CAT_GEOGRAFIE;
    if (name == "Natur") return CAT_NATUR;
    if (name == "Geschichte") return CAT_GESCHICHTE;
    return CAT_ALLGEMEIN;
}

void Utils::placeAmountAndCoin(engine::Node* label, engine::Node* coin, const engine::Vec2& centre, float gapShare,
                               float spanShare) {
    if (!label || !coin) return;
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    const float labelWidth = label->getContentSize().width;
    const float coinWidth = coin->getContentSize().width;
    // With centre 200, label 100 wide, coin 40 wide, spanShare 1.2 and gapShare 0.7, left is 126
    // and the coin's centre lands at 254. A middle-anchored coin then ends at 274, as far from the
    // centre as the label's start. Widths are content sizes, so a node's own scale is not counted.
    const float left = centre.x - 0.5f * (labelWidth + spanShare * coinWidth);
    label->setPosition(engine::Vec2(left, centre.y));
    coin->setPosition(engine::Vec2(left + labelWidth + gapShare * coinWidth, centre.y));
}
