#pragma once
// The scanner the three question-file readers share.
//
// File format (all four files): comma-separated records, one per line. The
// vertical bar "|" quotes: inside bars commas and line breaks are text; a
// doubled bar gives one literal bar and leaves quoting switched. Outside bars
// carriage returns and tabs vanish. Fields are not trimmed.

#include <functional>
#include <string>
#include <vector>

/// Splits a question file into records of fields (see the format above).
class ContentScanner {
public:
    ContentScanner() = delete;

    /// Receives each record's fields (at least one, possibly empty) and the
    /// 1-based line of the file on which the record starts.
    using RecordCallback = std::function<void(const std::vector<std::string>& fields, int line)>;

    /// Trims text with Utils::trimString (blanks, control bytes, a leading
    /// byte-order mark) and calls onRecord for every record. The end of the
    /// text ends the last record like a newline; an empty text has none.
    /// openQuoteLine, when given, receives the line of a bar whose quote is
    /// still open at the end of the text (a lost closing bar: the rest of the
    /// text became one field), else 0.
    static void scan(const std::string& text, const RecordCallback& onRecord, int* openQuoteLine = nullptr);

    /// Reads the whole file through the engine's file utilities (asset name
    /// or absolute path) and scans it. False when the file is missing or
    /// holds nothing but blanks (no record was delivered). A quote left open
    /// at the end of the file is logged with the line it opened on.
    static bool scanFile(const std::string& file, const RecordCallback& onRecord);

    /// A number as the C library's atoi reads it: leading blanks, an optional
    /// sign, digits up to the first other byte; no digits read 0. Values
    /// beyond the int range are clamped instead of overflowing.
    static int parseNumber(const std::string& field);

    /// True when field holds a plain decimal number (optional sign, digits
    /// only, nothing else). The checker uses it; the readers use parseNumber.
    static bool isPlainNumber(const std::string& field);
};
