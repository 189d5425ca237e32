#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/TextureCache.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "tests/foundation/widget_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using widgets_test::WidgetTest;

/// A dialog with its own lock id and no fader, as the shop and quest dialogs make them.
class OwnIdDialog : public DialogBase {
public:
    // Builds in two steps: the constructor stores the id first, because _initDialog() reads it
    // later. A failed init() deletes the object, and a good one is handed to the autorelease pool,
    // so the caller owns nothing.
    static OwnIdDialog* create(int lockId) {
        auto* dialog = new OwnIdDialog(lockId);
        if (!dialog->init()) {
            delete dialog;
            return nullptr;
        }
        dialog->autorelease();
        return dialog;
    }
    /// Builds the content again, as dialogs that change their page do.
    void rebuild() { _initContent(); }
    // Counts the hook's calls. It goes up when sizing brings a new close button, not on each
    // setDialogSize(), as SecondSetDialogSizeMovesTheOneCloseButton checks.
    int afterSizeCalls = 0;

protected:
    explicit OwnIdDialog(int lockId) : _ownId(lockId) {}
    // Sets the lock id, start scale and callback itself and doesn't call the base method, so the
    // dialog takes the given id instead of the 7 that a plain DialogBase has.
    void _initDialog() override {
        _lockId = _ownId;
        _startScale = kDefaultStartScale;
        _closeCallback = nullptr;
    }
    void _initAfterDialogSize() override { ++afterSizeCalls; }

private:
    int _ownId;
};

class DialogTest : public WidgetTest {
protected:
    // The scene button at (100, 100) covers 50 to 150 across and 70 to 130 up. A 500 × 400 dialog
    // centred on the frame starts at 440 up, so it never covers that button.
    void SetUp() override {
        WidgetTest::SetUp();
        vn::SoundEngine::init();
        sceneButton = countingButton(sceneClicks);
        sceneButton->setPosition(100.f, 100.f);
        scene->addChild(sceneButton);
    }
    void TearDown() override {
        vn::SoundEngine::deinit();
        engine::AudioEngine::reset();
    }

    /// A sized dialog with one inner button at its centre, added hidden to the scene.
    template <class D>
    D* addDialog(D* dialog, int& innerClicks) {
        // Sizing comes first, since it creates the close button that tests use right away. The
        // point (250, 200) is half of 500 × 400, so a tap on kDialogCentre lands on the inner
        // button of a centred dialog.
        dialog->setDialogSize(Size(500.f, 400.f));
        Button* inner = countingButton(innerClicks);
        inner->setPosition(250.f, 200.f);
        dialog->addChild(inner, 2, "inner");
        dialog->setVisible(false);
        scene->addChild(dialog, 10);
        harness.frames(1);
        return dialog;
    }

    static Vec2 closeButtonPoint(const DialogBase* dialog) { return centreOf(dialog->getCloseButton()); }
    static const Vec2 kDialogCentre;

    std::vector<std::string> playedSounds() const {
        std::vector<std::string> names;
        // Keeps the order of the recording, so back() is the latest sound.
        for (const auto& e : engine::AudioEngine::getNullBackend()->entriesOf(engine::AudioRecordEntry::Kind::PlayEffect))
            names.push_back(e.name);
        return names;
    }

    int sceneClicks = 0;
    Button* sceneButton = nullptr;
};

const Vec2 DialogTest::kDialogCentre{360.f, 640.f};

TEST_F(DialogTest, FrameHasFaderBackgroundAndOneCloseButton) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    EXPECT_EQ(dialog->getPosition(), kDialogCentre);
    EXPECT_EQ(dialog->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(dialog->getContentSize(), Size(500.f, 400.f));
    EXPECT_TRUE(dialog->isCascadeOpacityEnabled());
    EXPECT_EQ(dialog->getLockId(), 7);
    EXPECT_FLOAT_EQ(dialog->getStartScale(), 0.75f);

    auto* fader = dialog->getChildByName<engine::LayerColor>("fader");
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->getLocalZOrder(), -1);
    EXPECT_EQ(fader->getOpacity(), 150);
    // The fader is twice the 720 × 1280 frame each way and shifted back by half a frame, which
    // leaves a margin around the screen.
    EXPECT_EQ(fader->getContentSize(), Size(1440.f, 2560.f));
    EXPECT_EQ(fader->getPosition(), Vec2(-360.f, -640.f));

    Node* background = dialog->getChildByName("_background");
    ASSERT_NE(background, nullptr);
    auto* sprite = background->getChildByName<engine::Scale9Sprite>("sprite");
    ASSERT_NE(sprite, nullptr);
    // The background is scaled so that its original height would measure 72, a tenth of the frame
    // width, and its content size is enlarged to make up for it. With an original height of 144,
    // the scale would be 0.5 and the content size 1000 × 800 for a 500 × 400 dialog.
    const float scale = 0.1f * 720.f / sprite->getOriginalSize().height;
    EXPECT_FLOAT_EQ(sprite->getScaleX(), scale);
    EXPECT_NEAR(sprite->getContentSize().width * scale, 500.f, 1e-3f);
    EXPECT_NEAR(sprite->getContentSize().height * scale, 400.f, 1e-3f);
    EXPECT_EQ(sprite->getPosition(), Vec2(250.f, 200.f));

    Button* close = dialog->getChildByName<Button>("_closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close, dialog->getCloseButton());
    EXPECT_EQ(close->getLocalZOrder(), 1);
    EXPECT_EQ(close->getTouchPriority(), -8);
    EXPECT_FLOAT_EQ(close->getContentSize().width, 0.15f * 720.f);
    // The button's centre is set in from the top right corner by 15% of its own size: with a width
    // of 108 that is 16.2, so x is 483.8 and part of the button hangs over the edge.
    EXPECT_EQ(close->getPosition(),
              Vec2(500.f - 0.15f * close->getContentSize().width, 400.f - 0.15f * close->getContentSize().height));
}

// Sizing again must move the existing close button. A second one at the old place would still take
// touches, so the children are counted by name as well.
TEST_F(DialogTest, SecondSetDialogSizeMovesTheOneCloseButton) {
    auto* dialog = OwnIdDialog::create(7);
    dialog->setDialogSize(Size(300.f, 300.f));
    Button* first = dialog->getCloseButton();
    dialog->setDialogSize(Size(600.f, 500.f));
    EXPECT_EQ(dialog->getCloseButton(), first);
    EXPECT_EQ(dialog->afterSizeCalls, 1);
    const Size& size = first->getContentSize();
    EXPECT_EQ(first->getPosition(), Vec2(600.f - 0.15f * size.width, 500.f - 0.15f * size.height));

    size_t closeButtons = 0;
    for (Node* child : dialog->getChildren()) closeButtons += child->getName() == "_closeButton" ? 1 : 0;
    EXPECT_EQ(closeButtons, 1u);

    // Rebuilt content forgets the close button; the next sizing brings one back.
    dialog->rebuild();
    EXPECT_EQ(dialog->getCloseButton(), nullptr);
    dialog->setDialogSize(Size(600.f, 500.f));
    ASSERT_NE(dialog->getCloseButton(), nullptr);
    EXPECT_EQ(dialog->afterSizeCalls, 2);
    closeButtons = 0;
    for (Node* child : dialog->getChildren()) closeButtons += child->getName() == "_closeButton" ? 1 : 0;
    EXPECT_EQ(closeButtons, 1u);
}

// Taps the same point before and after the pop-in, so only the passing of kOpenDuration can
// explain why the second tap counts.
TEST_F(DialogTest, OnlyTheCloseButtonWorksDuringThePopIn) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    dialog->start();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(playedSounds(), std::vector<std::string>{"sounds/popup_open.ogg"});
    harness.tap(kDialogCentre);
    EXPECT_EQ(inner, 0) << "the dialog's own buttons wait for the pop-in";
    EXPECT_FALSE(dialog->getCloseButton()->isLocked()) << "the close button works at once";

    harness.advance(DialogBase::kOpenDuration);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.f);
    harness.tap(kDialogCentre);
    EXPECT_EQ(inner, 1);
    harness.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(sceneClicks, 0) << "the scene stays locked while the dialog is open";
    EXPECT_TRUE(sceneButton->isLockedBy(7));
}

TEST_F(DialogTest, PopInAndPopOutScaleTheDialog) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    dialog->start();
    harness.frames(1);
    EXPECT_GT(dialog->getScale(), 0.75f);
    EXPECT_LT(dialog->getScale(), 1.f);
    harness.advance(0.1);
    dialog->close();
    EXPECT_EQ(playedSounds().back(), "sounds/button_negative.ogg");
    // Three frames must be shorter than kCloseDuration, or the dialog would already be hidden at
    // the next checks.
    harness.frames(3);
    EXPECT_LT(dialog->getScale(), 1.f);
    EXPECT_TRUE(dialog->isVisible()) << "still shrinking";
    harness.advance(DialogBase::kCloseDuration);
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.75f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), scene) << "a closed dialog stays for the next opening";
}

// The scene is freed when closing begins, not when the pop-out ends. The close button is locked at
// that same moment, so a second tap can't run the closing and its callback twice.
TEST_F(DialogTest, ClosingFreesTheSceneAtOnceAndLocksTheCloseButton) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    dialog->start();
    harness.advance(0.1);
    int closes = 0;
    dialog->setCloseCallback([&closes] { ++closes; });
    harness.tap(closeButtonPoint(dialog));
    EXPECT_TRUE(dialog->getCloseButton()->isLocked());
    EXPECT_FALSE(sceneButton->isLocked());
    harness.tap(closeButtonPoint(dialog));  // a second tap during the pop-out
    harness.advance(0.2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog->isVisible());
    harness.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(sceneClicks, 1);
}

// A holds id 7 and B holds id 5, so each can free its own locks without opening what the other one
// still blocks. While both are open the scene button carries both ids, and after B closes only 7
// is left.
TEST_F(DialogTest, StackedDialogsHoldTheirOwnLockIds) {
    int innerA = 0, innerB = 0;
    DialogBase* a = addDialog(DialogBase::create(), innerA);
    OwnIdDialog* b = addDialog(OwnIdDialog::create(5), innerB);
    b->setPosition(360.f, 300.f);  // B's inner button must not cover A's
    a->start();
    harness.advance(0.1);
    b->start();
    harness.advance(0.1);
    Button* innerButtonA = a->getChildByName<Button>("inner");
    EXPECT_TRUE(innerButtonA->isLockedBy(5));
    EXPECT_FALSE(innerButtonA->isLockedBy(7));
    EXPECT_TRUE(sceneButton->isLockedBy(7));
    EXPECT_TRUE(sceneButton->isLockedBy(5));

    Button* innerButtonB = b->getChildByName<Button>("inner");
    // B was already in the scene when A started, so A's locking had to skip the buttons inside
    // another dialog.
    EXPECT_FALSE(innerButtonB->isLocked()) << "A left the closed dialog B alone";
    harness.tap(Vec2(360.f, 300.f));
    EXPECT_EQ(innerB, 1);

    b->close();
    harness.advance(0.2);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(a->isVisible());
    harness.tap(kDialogCentre);
    EXPECT_EQ(innerA, 1) << "A's buttons work again";
    harness.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(sceneClicks, 0) << "the scene is still locked with A's id";
    EXPECT_EQ(sceneButton->getLockIds(), std::vector<int>{7});
}

// The priority is minus the lock id minus 1, so id 7 gives -8. Even id 1 gives -2, ahead of
// ordinary buttons at -1.
TEST_F(DialogTest, CloseButtonPriorityFollowsTheLockId) {
    const struct {
        int lockId;
        int priority;
    } cases[] = {{1, -2}, {2, -3}, {5, -6}, {7, -8}, {8, -9}};
    for (const auto& c : cases) {
        auto* dialog = OwnIdDialog::create(c.lockId);
        dialog->setDialogSize(Size(400.f, 400.f));
        EXPECT_EQ(dialog->getCloseButton()->getTouchPriority(), c.priority) << c.lockId;
    }

    // Two close buttons on the same spot: the dialog with the higher id is asked first.
    int innerA = 0, innerB = 0;
    DialogBase* a = addDialog(DialogBase::create(), innerA);
    OwnIdDialog* b = addDialog(OwnIdDialog::create(8), innerB);
    a->start();
    b->start();
    harness.advance(0.1);
    ASSERT_FALSE(a->getCloseButton()->isLockedBy(7));
    // Takes away the lock that B put on A's close button, so that only the priorities, -9 against
    // -8, decide who gets the tap.
    a->getCloseButton()->unlock(8);  // even when A's close button is free
    harness.tap(closeButtonPoint(b));
    harness.advance(0.2);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(a->isVisible());
}

// The callback is used up by one closing, so each opening that needs one has to set it again.
TEST_F(DialogTest, CloseCallbackRunsOnceAndMayReopenTheDialog) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    int closes = 0;
    dialog->setCloseCallback([&closes] { ++closes; });
    dialog->start();
    harness.advance(0.1);
    dialog->close();
    harness.advance(0.2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog->hasCloseCallback());
    dialog->reset();
    harness.advance(0.1);
    dialog->close();
    harness.advance(0.2);
    EXPECT_EQ(closes, 1) << "the second closing runs nothing unless it was set again";

    // A callback that opens the dialog again leaves it open and the scene locked.
    int reopened = 0;
    // Replaces itself while it is running and then still uses the captured dialog, so the running
    // callback must outlive the replacement. The dialog also has to clear the old callback and
    // hide itself before the call, or it would undo what happens here. The counter tells the
    // callbacks apart: 1 means only the first ran, 11 means each ran once.
    dialog->setCloseCallback([dialog, &reopened] {
        ++reopened;
        dialog->setCloseCallback([&reopened] { reopened += 10; });
        dialog->start();
    });
    dialog->start();
    harness.advance(0.1);
    dialog->close();
    harness.advance(0.2);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->hasCloseCallback()) << "the callback set from inside the callback is kept";
    EXPECT_TRUE(sceneButton->isLockedBy(7));
    harness.tap(kDialogCentre);
    EXPECT_EQ(inner, 1);
    dialog->close();
    harness.advance(0.2);
    EXPECT_EQ(reopened, 11);
    EXPECT_FALSE(sceneButton->isLocked());
}

// The dialog adds and removes only its own id, so the -1 lock set by someone else is still there
// after closing.
TEST_F(DialogTest, LocksOfOtherHoldersSurviveTheDialog) {
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    sceneButton->lock(-1);
    dialog->start();
    harness.advance(0.1);
    dialog->close();
    harness.advance(0.2);
    EXPECT_EQ(sceneButton->getLockIds(), std::vector<int>{-1});
    dialog->setLock(true, true);
    EXPECT_TRUE(dialog->getChildByName<Button>("inner")->isLockedBy(7));
    EXPECT_FALSE(sceneButton->isLockedBy(7)) << "insideOnly stays inside the dialog";
}

TEST_F(DialogTest, MissingPicturesStillGiveAWorkingDialog) {
    // Empties the texture cache and points the search root at the writable folder, since a picture
    // that is already cached would be found without its file.
    engine::TextureCache::getInstance().removeAllTextures();
    engine::FileUtils::getInstance()->setSearchRoot(harness.writablePath());
    engine::testing::LogCapture log;
    int inner = 0;
    DialogBase* dialog = addDialog(DialogBase::create(), inner);
    Button* close = dialog->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->getContentSize().width, 0.15f * 720.f) << "the placeholder is fitted like the picture";
    dialog->start();
    harness.advance(0.1);
    harness.tap(kDialogCentre);
    EXPECT_EQ(inner, 1);
    harness.tap(closeButtonPoint(dialog));
    harness.advance(0.2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_GE(log.warnings(), 2u) << log.joined();
    // The cache is shared by the whole process, so placeholders left in it could reach later
    // tests.
    engine::TextureCache::getInstance().removeAllTextures();
}

}  // namespace
