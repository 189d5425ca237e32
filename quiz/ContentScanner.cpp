/*
 * Splits comma-separated text with bar quoting into records in one pass over its characters and
 * turns fields into numbers. The file reader loads the text and passes it to scan, which hands
 * over a record as soon as its newline or the end of the text is reached. The field list is
 * cleared and filled again for the next record, so a receiver that wants to keep fields must copy
 * them.
 */
#include "quiz/ContentScanner.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "foundation/Utils.h"

namespace {

constexpr char kQuote = '|';
constexpr char kSeparator = ',';
constexpr char kNewline = '\n';
constexpr unsigned char kFirstPrintable = 0x20;

int countNewlines(const std::string& text, size_t end) {
    int lines = 0;
    for (size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == kNewline) ++lines;
    }
    return lines;
}

}  // namespace

void ContentScanner::scan(const std::string& text, const RecordCallback& onRecord, int* openQuoteLine) {
    if (openQuoteLine) *openQuoteLine = 0;
    std::string trimmed = text;
    Utils::trimString(trimmed);
    if (trimmed.empty()) return;
    // Lines dropped by the trim still count, so warnings name the file's own lines.
    const size_t offset = text.find(trimmed);
    int line = 1 + (offset == std::string::npos ? 0 : countNewlines(text, offset));

    std::vector<std::string> fields;
    fields.reserve(16);
    std::string field;
    field.reserve(trimmed.size());
    bool quoting = false;
    bool justToggled = false;
    // Kept apart from line, because a quoted line break moves line on while the record still
    // starts where it did.
    int recordLine = line;
    int quoteLine = 0;

    const auto endField = [&]() {
        fields.push_back(field);
        field.clear();
    };
    const auto endRecord = [&]() {
        endField();
        onRecord(fields, recordLine);
        fields.clear();
    };

    for (const char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == kQuote) {
            // With a||,b the first bar turns quoting on and the second adds a bar without turning
            // it off, so the comma is text and the field starts a|,b.
            if (justToggled) {
                // A doubled bar is one literal bar; quoting stays as the first bar left it.
                field.push_back(c);
                justToggled = false;
            } else {
                quoting = !quoting;
                justToggled = true;
                if (quoting) quoteLine = line;
            }
            continue;
        }
        // Any other byte between two bars, even a control byte that is dropped, makes them two
        // separate toggles.
        justToggled = false;
        if (c == kNewline) ++line;
        if (quoting) {
            if (byte >= kFirstPrintable || c == kNewline) field.push_back(c);
            continue;
        }
        if (c == kNewline) {
            endRecord();
            recordLine = line;
        } else if (c == kSeparator) {
            endField();
        } else if (byte >= kFirstPrintable) {
            field.push_back(c);
        }
    }
    endRecord();
    if (openQuoteLine && quoting) *openQuoteLine = quoteLine;
}

bool ContentScanner::scanFile(const std::string& file, const RecordCallback& onRecord) {
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(file);
    bool any = false;
    int openQuoteLine = 0;
    scan(
        text,
        [&](const std::vector<std::string>& fields, int line) {
            any = true;
            onRecord(fields, line);
        },
        &openQuoteLine);
    if (openQuoteLine > 0)
        VQ_WARN("%s:%d: the quote opened by '|' here is never closed; the rest of the file was read as one field.",
                file.c_str(), openQuoteLine);
    return any;
}

int ContentScanner::parseNumber(const std::string& field) {
    size_t i = 0;
    // atoi skips what isspace() calls blank.
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Stopping at INT_MAX + 1 keeps long digit strings from overflowing, yet leaves room for
        // INT_MIN: -2147483648 is held as 2147483648 and then negated.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool ContentScanner::isPlainNumber(const std::string& field) {
    size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    // An empty field or a lone sign has no digit. The size of the number is not checked, so
    // 99999999999 passes here while parseNumber clamps it to INT_MAX.
    if (i == field.size()) return false;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
    }
    return true;
}
