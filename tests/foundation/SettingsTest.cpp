/*
 * Checks how settings are filled from compiled defaults, from a text or from a file under the
 * asset root. The values are shared by the whole process, so each test starts from a reset and
 * leaves one behind. A file that cannot be used as a whole gives the defaults back, while a single
 * unusable value only loses its own key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/io/FileUtils.h"
#include "foundation/Settings.h"
#include "FoundationFixture.h"

namespace {

class SettingsTest : public FoundationFixture {
protected:
    // Drops loaded values before the base class takes the log sink and the directory away.
    void TearDown() override {
        Settings::reset();
        FoundationFixture::TearDown();
    }
    // Makes the temporary directory the asset root, with the given text as its settings file. With
    // writeFile false nothing is written, but a file already there stays. The log is emptied last,
    // so problemCount() afterwards covers only the load under test.
    void useAssetRoot(const std::string& settingsText, bool writeFile = true) {
        if (writeFile) {
            std::ofstream out(_dir + "/" + Settings::kFileName, std::ios::binary);
            out << settingsText;
        }
        engine::FileUtils::getInstance()->setSearchRoot(_dir);
        _log.clear();
    }
    bool logMentions(const std::string& text) const {
        for (const auto& entry : _log)
            if (entry.second.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SettingsTest, DefaultsBeforeLoading) {
    EXPECT_EQ(Settings::getSaveDigestConstant(), Settings::kDefaultSaveDigestConstant);
    EXPECT_EQ(Settings::getSaveDigestConstant().size(), Settings::kSaveDigestConstantLength);
    // The host is stored bare: the scheme is put in front, and the path brings its own leading
    // slash.
    EXPECT_EQ(Settings::getLegalPageUrl("/privacy"), "https://www.varnok-games.example/privacy");
    EXPECT_EQ(Settings::getAdUnitId(), Settings::kDefaultAdUnitId);
}

// Ties the asset file to the compiled defaults: a value the file sets must equal its default, so
// an edit of one has to be made in the other too. The text is read from the source tree, not from
// the temporary directory.
TEST_F(SettingsTest, TheShippedFileHoldsTheDefaults) {
    std::ifstream in(std::string(VQ_SOURCE_DIR) + "/assets/settings.json", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Settings::loadFromText(text));
    EXPECT_EQ(Settings::getLegalPagesHost(), Settings::kDefaultLegalPagesHost);
    EXPECT_EQ(Settings::getMobileWebHost(), Settings::kDefaultMobileWebHost);
    EXPECT_EQ(Settings::getStorePageUrl(), Settings::kDefaultStorePageUrl);
    EXPECT_EQ(Settings::getFeedbackFormUrl(), Settings::kDefaultFeedbackFormUrl);
    EXPECT_EQ(Settings::getAdUnitId(), Settings::kDefaultAdUnitId);
    EXPECT_EQ(Settings::getVideoAppId(), Settings::kDefaultVideoAppId);
    EXPECT_EQ(Settings::getCampaignHashtag(), Settings::kDefaultCampaignHashtag);
    EXPECT_EQ(Settings::getAppsPageUrl(), Settings::kDefaultAppsPageUrl);
    EXPECT_EQ(Settings::getSaveDigestConstant(), Settings::kDefaultSaveDigestConstant);
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(SettingsTest, ValuesFromTheAssetRoot) {
    useAssetRoot(R"({"legalPagesHost": "legal.example.org",
                     "adUnitId": "ab-cd-1234567890123456/0987654321",
                     "videoAppId": "0123456789abcdef01234567",
                     "saveDigestConstant": "0123456789"})");
    EXPECT_TRUE(Settings::load());
    EXPECT_EQ(Settings::getLegalPageUrl("/terms"), "https://legal.example.org/terms");
    EXPECT_EQ(Settings::getAdUnitId(), "ab-cd-1234567890123456/0987654321");
    EXPECT_EQ(Settings::getVideoAppId(), "0123456789abcdef01234567");
    EXPECT_EQ(Settings::getSaveDigestConstant(), "0123456789");
    // The file has no storePageUrl, and a partial file still loads successfully.
    EXPECT_EQ(Settings::getStorePageUrl(), Settings::kDefaultStorePageUrl) << "absent keys keep defaults";
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(SettingsTest, MissingOrBrokenFileGivesDefaultsAndOneWarning) {
    // "missing" and "empty" share the same text and differ only in whether a file of zero bytes
    // exists.
    const struct {
        const char* name;
        std::string text;
        bool write;
    } cases[] = {
        {"missing", "", false},
        {"truncated", R"({"legalPagesHost": "x.example)", true},
        {"not_an_object", "[1, 2, 3]", true},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A usable non-default constant goes in first. Without it the default expected below would
        // also appear if a failed load simply left the old values in place.
        Settings::loadFromText(R"({"saveDigestConstant": "abcdefghij"})");
        // The cases share one directory, so an earlier case's file must go or "missing" would
        // depend on the order of the table.
        std::remove((_dir + "/" + Settings::kFileName).c_str());
        useAssetRoot(c.text, c.write);
        EXPECT_FALSE(Settings::load());
        EXPECT_EQ(Settings::getSaveDigestConstant(), Settings::kDefaultSaveDigestConstant);
        EXPECT_EQ(problemCount(), 1);
    }
}

TEST_F(SettingsTest, UnusableValuesKeepTheirDefaultsWithoutShowingThem) {
    // The first six values are unusable, each in its own way: the constant has the wrong length,
    // the video id differs from the accepted one above only in its capitals, the page has a
    // foreign scheme, the host carries a path and the hashtag is a number. Only the last value is
    // usable, and it must still be taken.
    useAssetRoot(R"json({"saveDigestConstant": "short",
                     "adUnitId": "ca-app-pub-123/456",
                     "videoAppId": "0123456789ABCDEF01234567",
                     "storePageUrl": "javascript:alert(1)",
                     "legalPagesHost": "evil.example/../x",
                     "campaignHashtag": 42,
                     "feedbackFormUrl": "https://ok.example/form"})json");
    EXPECT_TRUE(Settings::load());
    EXPECT_EQ(Settings::getSaveDigestConstant(), Settings::kDefaultSaveDigestConstant);
    EXPECT_EQ(Settings::getAdUnitId(), Settings::kDefaultAdUnitId);
    EXPECT_EQ(Settings::getVideoAppId(), Settings::kDefaultVideoAppId);
    EXPECT_EQ(Settings::getStorePageUrl(), Settings::kDefaultStorePageUrl);
    EXPECT_EQ(Settings::getLegalPagesHost(), Settings::kDefaultLegalPagesHost);
    EXPECT_EQ(Settings::getCampaignHashtag(), Settings::kDefaultCampaignHashtag);
    EXPECT_EQ(Settings::getFeedbackFormUrl(), "https://ok.example/form");
    // Six rejected values share one log line.
    EXPECT_EQ(problemCount(), 1);
    EXPECT_TRUE(logMentions("saveDigestConstant"));
    // The line names the key but must show neither the rejected value nor the default. The word
    // "short" may therefore not appear in the message wording either.
    EXPECT_FALSE(logMentions("short"));
    EXPECT_FALSE(logMentions(Settings::kDefaultSaveDigestConstant));
}

}  // namespace
