/*
 * Holds one process-wide set of text values, filled from JSON and handed out by plain getters. A
 * table ties each JSON key to its field and its check, and loading walks that table, so one bad
 * value never affects the others. Each load first returns to the defaults, so nothing from an
 * earlier load survives it.
 */
#include "foundation/Settings.h"

#include <cctype>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

// The defaults are member initializers, so a fresh Values{} is the complete default set that reset
// relies on.
struct Values {
    std::string legalPagesHost = Settings::kDefaultLegalPagesHost;
    std::string mobileWebHost = Settings::kDefaultMobileWebHost;
    std::string storePageUrl = Settings::kDefaultStorePageUrl;
    std::string feedbackFormUrl = Settings::kDefaultFeedbackFormUrl;
    std::string adUnitId = Settings::kDefaultAdUnitId;
    std::string videoAppId = Settings::kDefaultVideoAppId;
    std::string campaignHashtag = Settings::kDefaultCampaignHashtag;
    std::string appsPageUrl = Settings::kDefaultAppsPageUrl;
    std::string saveDigestConstant = Settings::kDefaultSaveDigestConstant;
};

// Built on the first call, so a reader that runs before load, even during static initialization,
// finds the defaults ready.
Values& values() {
    static Values v;
    return v;
}

// Colon and slash are outside the allowed set, so a scheme, port or path is refused: "a.b-c"
// passes, "a.b:80" and "a.b/c" do not. getLegalPageUrl depends on this, as it puts its own scheme
// in front and a path behind.
bool isHost(const std::string& s) {
    if (s.empty()) return false;
    for (const unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return true;
}

bool isWebUrl(const std::string& s) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. It is
    // case-sensitive.
    const bool schemeOk = s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
    if (!schemeOk) return false;
    // Leaves 0x21 to 0x7E, so spaces, control characters and raw UTF-8 bytes are refused; such
    // characters must be percent-encoded.
    for (const unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

bool isDigits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Letters and hyphens, then a 16-digit publisher number, "/", a 10-digit unit number.
bool isAdUnitId(const std::string& s) {
    constexpr size_t kPublisherDigits = 16;
    constexpr size_t kUnitDigits = 10;
    size_t prefix = 0;
    while (prefix < s.size() && (std::isalpha(static_cast<unsigned char>(s[prefix])) || s[prefix] == '-'))
        ++prefix;
    if (prefix == 0) return false;
    // The exact length is tested first, so the index that follows stays in range and nothing may
    // trail the unit number. A prefix of 11 characters needs 11 + 16 + 1 + 10 = 38 in total.
    return s.size() == prefix + kPublisherDigits + 1 + kUnitDigits && isDigits(s, prefix, kPublisherDigits) &&
           s[prefix + kPublisherDigits] == '/' && isDigits(s, prefix + kPublisherDigits + 1, kUnitDigits);
}

bool isVideoAppId(const std::string& s) {
    constexpr size_t kHexDigits = 24;
    if (s.size() != kHexDigits) return false;
    // Spelled out because isxdigit would also accept upper-case digits.
    for (const unsigned char c : s)
        if (!std::isdigit(c) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

bool isHashtag(const std::string& s) {
    if (s.size() < 2 || s[0] != '#') return false;
    // Bytes from 0x80 up pass, unlike in isWebUrl, so a tag may contain UTF-8 letters such as
    // umlauts.
    for (const unsigned char c : s)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool isDigestConstant(const std::string& s) {
    if (s.size() != Settings::kSaveDigestConstantLength) return false;
    for (const unsigned char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The member pointer lets one loop fill any field. A new value needs a field in Values and a row
// in kEntries; without the row its key in the file is silently ignored.
struct Entry {
    const char* key;
    std::string Values::*field;
    bool (*valid)(const std::string&);
};

constexpr Entry kEntries[] = {
    {"legalPagesHost", &Values::legalPagesHost, isHost},
    {"mobileWebHost", &Values::mobileWebHost, isHost},
    {"storePageUrl", &Values::storePageUrl, isWebUrl},
    {"feedbackFormUrl", &Values::feedbackFormUrl, isWebUrl},
    {"adUnitId", &Values::adUnitId, isAdUnitId},
    {"videoAppId", &Values::videoAppId, isVideoAppId},
    {"campaignHashtag", &Values::campaignHashtag, isHashtag},
    {"appsPageUrl", &Values::appsPageUrl, isWebUrl},
    {"saveDigestConstant", &Values::saveDigestConstant, isDigestConstant},
};

}  // namespace

bool Settings::load() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(kFileName)) {
        reset();
        VQ_WARN("Settings file '%s' not found under the asset root; using the built-in defaults.", kFileName);
        return false;
    }
    return loadFromText(files->getStringFromFile(kFileName));
}

bool Settings::loadFromText(const std::string& json) {
    // Comes before parsing, so a failed parse leaves the defaults and not the values of the
    // previous load.
    reset();
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        VQ_WARN("Settings file '%s' is not a JSON object; using the built-in defaults.", kFileName);
        return false;
    }
    Values& v = values();
    std::string ignored;
    for (const Entry& entry : kEntries) {
        const auto it = doc.FindMember(entry.key);
        // A missing key is normal and draws no warning, unlike a value that is present but
        // unusable.
        if (it == doc.MemberEnd()) continue;
        if (it->value.IsString()) {
            // Copied with its length, so an embedded null character reaches the check, which
            // refuses it, and does not cut the text short.
            std::string text(it->value.GetString(), it->value.GetStringLength());
            if (entry.valid(text)) {
                v.*entry.field = std::move(text);
                continue;
            }
        }
        // Reached by a value of the wrong kind and by one that failed its check. Only the key is
        // noted, never the value.
        ignored += ignored.empty() ? "" : ", ";
        ignored += entry.key;
    }
    if (!ignored.empty())
        VQ_WARN("Settings file '%s': unusable values for %s; using their defaults.", kFileName, ignored.c_str());
    // True even if some keys were ignored: it says that the text was a usable JSON object.
    return true;
}

// Assigns into the same object, so references handed out by the getters stay valid but show the
// new text.
void Settings::reset() { values() = Values{}; }

const std::string& Settings::getLegalPagesHost() { return values().legalPagesHost; }
std::string Settings::getLegalPageUrl(const std::string& path) { return "https://" + values().legalPagesHost + path; }
const std::string& Settings::getMobileWebHost() { return values().mobileWebHost; }
const std::string& Settings::getStorePageUrl() { return values().storePageUrl; }
const std::string& Settings::getFeedbackFormUrl() { return values().feedbackFormUrl; }
const std::string& Settings::getAdUnitId() { return values().adUnitId; }
const std::string& Settings::getVideoAppId() { return values().videoAppId; }
const std::string& Settings::getCampaignHashtag() { return values().campaignHashtag; }
const std::string& Settings::getAppsPageUrl() { return values().appsPageUrl; }
const std::string& Settings::getSaveDigestConstant() { return values().saveDigestConstant; }
