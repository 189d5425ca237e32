// The share card: titles by right answers, the text sent, and a whole opening
// with the picture written by the worker, the buttons and the share sent.

#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>

#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "foundation/Settings.h"
#include "lobby/Achievements.h"
#include "lobby/QuizShare.h"
#include "tests/lobby/share_fixture.h"

namespace sharetest {
namespace {

// A threshold belongs to the higher title: 9 answers give none, 10 give the first, 999 and 1000
// fall on different sides of a step. Without a title the result is a single space, also for
// negative counts.
TEST(ShareTitleTest, TitleByRightAnswersCountsTheThreshold) {
    const struct {
        int answers;
        const char* title;
    } cases[] = {
        {0, " "},
        {9, " "},
        {10, "Rätsel-Anfänger"},
        {49, "Rätsel-Anfänger"},
        {50, "Aufsteigender Rätsler"},
        {100, "Nuss-Schüler"},
        {999, "Doctorandus Nuss"},
        {1000, "Nuss-Ehrendoktor"},
        {4999, "Prof. Dr. Nuss"},
        {5000, "Prof. mulitplex Nuss"},
        {100000, "Prof. mulitplex Nuss"},
        {-3, " "},
    };
    for (const auto& c : cases) EXPECT_EQ(QuizShare::getTitleForAnswers(c.answers), c.title) << c.answers;
}

// Headline 4 and the share text take the hashtag from Settings, so the expected values are built
// from the same calls and follow a changed campaign. The indexes -1 and 25 check both ends of the
// list.
TEST(ShareTitleTest, HeadlinesAndShareText) {
    EXPECT_EQ(QuizShare::getHeadline(0), "Nussigst!");
    EXPECT_EQ(QuizShare::getHeadline(4), Settings::getCampaignHashtag());
    EXPECT_EQ(QuizShare::getHeadline(22), "");
    EXPECT_EQ(QuizShare::getHeadline(24), "Hokus-Pokus-Nuss!");
    EXPECT_EQ(QuizShare::getHeadline(25), "");
    EXPECT_EQ(QuizShare::getHeadline(-1), "");
    EXPECT_EQ(QuizShare::getShareText(), "Hallo!\nSei ein schlaues Hörnchen! Spiel VarnokQuiz #VarnokQuiz " +
                                             Settings::getCampaignHashtag() + " " + Settings::getAppsPageUrl());
}

// Runs the card alone in an empty scene. The tests step the game clock themselves and wait for the
// worker separately.
class ShareCardTest : public ShareTest {
protected:
    // The node name "share" is the first part of the tap paths used for both buttons.
    QuizShare* addCard() {
        engine::Scene* scene = showEmptyScene();
        QuizShare* share = QuizShare::create();
        EXPECT_NE(share, nullptr);
        scene->addChild(share, 10, "share");
        return share;
    }

    /// Opens the card and lets the worker finish: the buttons come 0.15 s after
    /// the poll that sees the file written.
    void openAndWait(QuizShare* share) {
        share->start();
        game.frames(1);
        // Advancing the game clock does not drive the worker. Waiting here first makes sure that
        // the file is complete when the poll looks for it; the extra 0.05 s below is a margin over
        // the summed delays.
        share->waitForSaving();
        game.advance(QuizShare::kPreviewDelay + QuizShare::kPollInterval + QuizShare::kShowShareDelay +
                     QuizShare::kShareButtonGrowTime + 0.05);
    }

    std::string imagePath() const { return game.writablePath() + QuizShare::kImageFile; }
};

TEST_F(ShareCardTest, BuildsTheCardWithTitleAndClosedButtons) {
    // Set before the card is created, because the title is checked without another initView. Ten
    // answers are just enough for the first title.
    Achievements::set(Achievements::ANSWERS, 10);
    QuizShare* share = addCard();
    EXPECT_FALSE(share->isVisible());
    EXPECT_FALSE(share->isActive());
    ASSERT_NE(share->getCard(), nullptr);
    EXPECT_FALSE(share->getCard()->isVisible());
    EXPECT_EQ(textOf(share->getCard()->getChildByName(QuizShare::kTitleName)), "Rätsel-Anfänger");
    ASSERT_NE(share->getCard()->getChildByName(QuizShare::kShareBackgroundName), nullptr);
    // The share background is 1032 high at most, the card 1.4 times it.
    const engine::Size bg = share->getCard()->getChildByName(QuizShare::kShareBackgroundName)->getContentSize();
    // With a display at least 1032 high the background is 1032, and the card is floor(1444.8) =
    // 1444. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(bg.height, std::min(DISPLAY_HEIGHT, QuizShare::kMaxBackgroundHeight), 1.f);
    EXPECT_NEAR(share->getCard()->getContentSize().height, std::floor(1.4f * bg.height), 1.f);
    // Hidden buttons are also locked under the card's own lock id, so being invisible is not all
    // that keeps them from being pressed.
    EXPECT_TRUE(share->getShareButton()->isLockedBy(QuizShare::kLockId));
    EXPECT_TRUE(share->getCloseButton()->isLockedBy(QuizShare::kLockId));
    EXPECT_FALSE(share->getShareButton()->isVisible());
}

TEST_F(ShareCardTest, OpeningWritesThePictureAndSharingReachesTheHost) {
    QuizShare* share = addCard();
    int started = 0;
    share->setStartCallback([&started] { ++started; }, 0.f);
    // A picture left by an earlier run would satisfy the exists check below, so it is removed
    // before the card opens.
    std::filesystem::remove(imagePath());

    share->start();
    // With a delay of 0 the callback runs inside start() itself, before any frame.
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(share->isActive());
    game.frames(1);
    EXPECT_TRUE(share->isVisible());
    // Whatever the worker does, the share button waits for the poll.
    EXPECT_FALSE(share->getShareButton()->isVisible());
    share->waitForSaving();
    EXPECT_FALSE(share->isSaving());
    game.advance(0.6);

    ASSERT_TRUE(std::filesystem::exists(imagePath()));
    const std::vector<uint8_t> bytes = readFile(imagePath());
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Decoding the file proves that the picture is complete, not merely present, and gives the
    // size to compare with the card.
    ASSERT_TRUE(engine::Image::decodePixels(bytes.data(), bytes.size(), width, height, rgba));
    const engine::Size card = share->getCard()->getContentSize();
    EXPECT_EQ(width, static_cast<int>(card.width));
    EXPECT_EQ(height, static_cast<int>(card.height));
    // Colour type 6 in the PNG header: red, green, blue and alpha.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 6);

    Button* shareButton = share->getShareButton();
    Button* closeButton = share->getCloseButton();
    EXPECT_TRUE(shareButton->isVisible());
    EXPECT_FALSE(shareButton->isLocked());
    EXPECT_TRUE(closeButton->isVisible());
    EXPECT_FALSE(closeButton->isLocked());
    ASSERT_TRUE(share->getPreview()->isVisible());
    EXPECT_EQ(share->getPreview()->getChildrenCount(), 1u);

    // Drops the commands sent while opening, so the counts below belong to the presses alone.
    game.host().clear();
    ASSERT_TRUE(game.tap("share/" + std::string(QuizShare::kShareButtonName)));
    game.frames(1);
    ASSERT_EQ(game.host().count("platform", "share"), 1u);
    EXPECT_TRUE(game.host().malformedCommands().empty());
    rapidjson::Document doc;
    // The share text contains a line break, which JSON escapes. Comparing the parsed value avoids
    // depending on how the command was written.
    doc.Parse(game.host().commands("platform", "share")[0].data.c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(std::string(doc["text"].GetString()), QuizShare::getShareText());

    // Both buttons are locked for 0.6 s: a second press sends nothing.
    EXPECT_TRUE(shareButton->isLocked());
    game.tap("share/" + std::string(QuizShare::kShareButtonName));
    game.advance(0.3);
    EXPECT_EQ(game.host().count("platform", "share"), 1u);
    // Together with the 0.3 s above this makes 0.65 s, just past the lock, so the third press is
    // the second one to reach the host.
    game.advance(0.35);
    EXPECT_FALSE(shareButton->isLocked());
    game.tap("share/" + std::string(QuizShare::kShareButtonName));
    game.frames(1);
    EXPECT_EQ(game.host().count("platform", "share"), 2u);
    // Sharing leaves the card open; only closing ends it.
    EXPECT_TRUE(share->isActive());
}

TEST_F(ShareCardTest, CloseButtonClosesAndTheNextOpeningWritesAgain) {
    QuizShare* share = addCard();
    int removed = 0;
    share->setRemoveCallback([&removed] { ++removed; }, 0.1f);
    openAndWait(share);
    ASSERT_TRUE(std::filesystem::exists(imagePath()));
    // Without this the file from the first opening would hide a second opening that writes
    // nothing.
    std::filesystem::remove(imagePath());

    ASSERT_TRUE(game.tap("share/" + std::string(QuizShare::kCloseButtonName)));
    game.frames(1);
    // The remove callback has already run after one frame, while the card is still closing. It
    // therefore must not be taken as a sign that the closing animation is over.
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(share->isActive());
    EXPECT_TRUE(share->isClosing());
    EXPECT_TRUE(share->getCloseButton()->isLocked());
    game.advance(0.5);
    EXPECT_FALSE(share->isClosing());
    EXPECT_FALSE(share->isVisible());
    EXPECT_FALSE(share->getCloseButton()->isVisible());

    openAndWait(share);
    EXPECT_TRUE(std::filesystem::exists(imagePath()));
    EXPECT_TRUE(share->getShareButton()->isVisible());
}

// The render target has whole-pixel sizes rounded down from the card. After initView builds a card
// of another size, the next opening must not keep using a target of the old size.
TEST_F(ShareCardTest, RenderTargetFollowsTheCardSize) {
    QuizShare* share = addCard();
    openAndWait(share);
    engine::RenderTexture* first = share->getRenderTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize().width, std::floor(share->getCard()->getContentSize().width));

    // A room without a share picture of its own gives a card of another size.
    share->close();
    // Lets the closing finish before initView rebuilds the card.
    game.advance(0.5);
    Storage::write("background", 12345);
    share->initView();
    // Read after initView, since the size from before belongs to the previous card.
    const engine::Size card = share->getCard()->getContentSize();
    openAndWait(share);
    ASSERT_NE(share->getRenderTexture(), nullptr);
    // Rounding down could give 0 for a card smaller than one pixel, for example 0.4, so the target
    // is at least 1 wide and high.
    EXPECT_EQ(share->getRenderTexture()->getContentSize().width, std::max(1.f, std::floor(card.width)));
    EXPECT_EQ(share->getRenderTexture()->getContentSize().height, std::max(1.f, std::floor(card.height)));
}

// The save must outlive the card: the worker finishes the picture although the node that started
// it is gone.
TEST_F(ShareCardTest, CardDestroyedWhileTheWorkerWrites) {
    QuizShare* share = addCard();
    std::filesystem::remove(imagePath());
    share->start();
    game.frames(1);
    // The scene and the card go at once; the worker keeps only its own state.
    showEmptyScene();
    game.frames(3);
    // The share pointer must not be used after the scene change, so the wait goes through the
    // static call that covers all saves.
    QuizShare::waitForAllSaves();
    EXPECT_TRUE(std::filesystem::exists(imagePath()));
}

}  // namespace
}  // namespace sharetest
