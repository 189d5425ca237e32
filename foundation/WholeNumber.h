#pragma once
// The one reader of whole numbers in text that comes from outside the game:
// the fields of a cloud save, numbers the host sends as text, the fields of a
// duel avatar. The whole text is the number: an optional minus sign, then
// decimal digits, within int range; nothing else (no fraction, no blanks
// inside or after it, no digits of another base). Leading zeros are allowed.

#include <optional>
#include <string_view>

class WholeNumber {
public:
    WholeNumber() = delete;

    /// What a caller accepts beyond the plain form.
    struct Form {
        /// Blanks (what the C library's isspace calls blank) before the sign or digits are skipped.
        bool leadingBlanks = false;
        /// A '+' may stand where the minus sign would.
        bool plusSign = false;
    };

    /// The number, or nothing when the text is not one (empty, a sign alone,
    /// any other character, outside int range).
    static std::optional<int> parse(std::string_view text, Form form);
    /// The plain form.
    static std::optional<int> parse(std::string_view text);
};
