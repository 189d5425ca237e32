#pragma once
// Values of the build that are not code: web hosts and pages, ad account ids,
// share texts and the save-file digest constant. They are read once at start
// from "settings.json" in the asset root; every value has a documented
// default, used when the file or the key is missing or unusable. Values are
// never logged.
//
// Main thread. Readers may be called before load(); they give the defaults.

#include <string>

class Settings {
public:
    Settings() = delete;

    /// Name of the settings file under the asset root.
    static constexpr const char* kFileName = "settings.json";

    // Documented defaults (also the content of assets/settings.json).
    static constexpr const char* kDefaultLegalPagesHost = "www.varnok-games.example";
    static constexpr const char* kDefaultMobileWebHost = "m.varnok-games.example";
    static constexpr const char* kDefaultStorePageUrl = "https://store.varnok-games.example/varnokquiz";
    static constexpr const char* kDefaultFeedbackFormUrl = "https://www.varnok-games.example/feedback/varnokquiz";
    static constexpr const char* kDefaultAdUnitId = "ca-app-pub-0000000000000000/0000000000";
    static constexpr const char* kDefaultVideoAppId = "5f3c0a9e7b21d4c68e0f1a2b";
    static constexpr const char* kDefaultCampaignHashtag = "#SchlauesHoernchen";
    static constexpr const char* kDefaultAppsPageUrl = "https://m.varnok-games.example/de/apps";
    /// Ends the text the save digest is computed over. Every build that must
    /// read the same save files has to use the same value; changing it makes
    /// every existing save file untrusted.
    static constexpr const char* kDefaultSaveDigestConstant = "vQ7#nuSs2k";
    static constexpr size_t kSaveDigestConstantLength = 10;

    /// Reads the settings file through the engine's file utilities. A missing
    /// or malformed file, or a key of the wrong kind or shape, keeps the
    /// default(s) with one warning naming the file (and the ignored keys).
    /// Returns whether the file was read and used. May be called again.
    static bool load();
    /// Parses settings JSON text (what load() does after reading the file).
    static bool loadFromText(const std::string& json);
    /// Back to the defaults.
    static void reset();

    /// Host of the privacy, imprint and terms pages (no scheme, no path).
    static const std::string& getLegalPagesHost();
    /// "https://" + legal host + path, path starting with "/" ("/privacy").
    static std::string getLegalPageUrl(const std::string& path);
    /// Host of the maker's mobile pages (the house-ad apps page).
    static const std::string& getMobileWebHost();
    static const std::string& getStorePageUrl();
    static const std::string& getFeedbackFormUrl();
    /// Ad network's ad-unit id: letters and hyphens, 16 digits, "/", 10 digits.
    static const std::string& getAdUnitId();
    /// Second ad network's application id: 24 lower-case hex digits.
    static const std::string& getVideoAppId();
    static const std::string& getCampaignHashtag();
    /// Link to the maker's apps page at the end of the share text.
    static const std::string& getAppsPageUrl();
    /// The 10-character constant that ends the save digest text.
    static const std::string& getSaveDigestConstant();
};
