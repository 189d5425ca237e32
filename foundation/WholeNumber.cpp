/*
 * Skips what the form allows, then lets from_chars read the rest and accepts the number only if
 * nothing is left over.
 */
#include "foundation/WholeNumber.h"

#include <charconv>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::optional<int> WholeNumber::parse(std::string_view text, Form form) {
    size_t at = 0;
    if (form.leadingBlanks) {
        while (at < text.size() && isBlank(text[at])) ++at;
    }
    // from_chars takes a minus sign but never a plus.
    if (form.plusSign && at < text.size() && text[at] == '+') {
        ++at;
        // Without this check "+-5" would pass as -5, since from_chars accepts the minus after the
        // skipped plus.
        if (at < text.size() && text[at] == '-') return std::nullopt;
    }
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end) return std::nullopt;
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    // "3000000000" sets error as out of range; "12x" reads 12 but stops before end.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<int> WholeNumber::parse(std::string_view text) { return parse(text, Form{}); }
