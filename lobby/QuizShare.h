#pragma once
// The share card of the lobby and the shop: the player's squirrel in its
// clothes on the room's share background, a random headline and the title
// earned by right answers. Opening draws the card once offscreen, writes the
// picture as "snap_image.png" into the writable directory on a worker thread
// and shows it as a preview; once the file is written the "Teilen!" button
// appears. Sharing sends the share text to the host and counts a share for
// the quests.
//
// Tree: "_card" (never shown on screen, drawn into the render target),
// "_preview" (z 40, holds the drawn picture), the share and close buttons
// (z 50) and the busy animation. The card holds "share_bg" (z 2), the hidden
// room "background" (z 1), "titleLabel" (z 4) with its decorations
// "nodeFront" / "nodeBack", the title by right answers (z 5) and "avatar" (z 6).
//
// Threads: the worker gets its own copy of the pixels and a shared state
// (path, saving flag); it never touches the card, which may be gone (scene
// replaced) while the file is still being written. Everything else runs on
// the main thread.
//
// Lifetime: made once per scene by the lobby or the shop and kept as a child.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class Label;
class RenderTexture;
class SkeletonAnimation;
}  // namespace engine

class Avatar;
class Button;

class QuizShare : public engine::Node {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kImageFile = "snap_image.png";
    static constexpr const char* kCardName = "_card";
    static constexpr const char* kPreviewName = "_preview";
    static constexpr const char* kShareButtonName = "_shareButton";
    static constexpr const char* kCloseButtonName = "_closeButton";
    static constexpr const char* kShareBackgroundName = "share_bg";
    static constexpr const char* kBackgroundName = "background";
    static constexpr const char* kHeadlineName = "titleLabel";
    static constexpr const char* kTitleName = "rankLabel";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kFrontName = "nodeFront";
    static constexpr const char* kBackName = "nodeBack";
    static constexpr const char* kButtonLabelName = "label";
    static constexpr const char* kButtonIconName = "icon";
    static constexpr const char* kShareButtonText = "Teilen!";
    static constexpr int kLockId = LockIds::kScreen;
    static constexpr int kTouchPriority = -3;
    static constexpr int kHeadlineCount = 25;

    // Scheduler keys.
    static constexpr const char* kStartKey = "_start";
    static constexpr const char* kCloseKey = "_close";
    static constexpr const char* kPollKey = "checkFinished";
    static constexpr const char* kPreviewKey = "addShareBackground";
    static constexpr const char* kShowShareKey = "showShare";
    static constexpr const char* kUnlockKey = "unlockCloseShare";
    static constexpr const char* kHideKey = "visibleFalse";

    // Timing, seconds.
    static constexpr float kPollInterval = 0.1f;
    static constexpr float kPreviewDelay = 0.25f;
    static constexpr float kFadeTime = 0.25f;
    static constexpr float kShowShareDelay = 0.15f;
    static constexpr float kShareButtonGrowTime = 0.2f;
    static constexpr float kShareButtonShrinkTime = 0.15f;
    static constexpr float kUnlockDelay = 0.6f;
    static constexpr float kHideAgainDelay = 0.2f;

    static QuizShare* create();
    bool init() override;
    ~QuizShare() override;

    std::string getTypeName() const override { return "QuizShare"; }

    /// callback runs when the card starts opening; the card itself shows
    /// delay seconds later (while the caller makes room for it).
    void setStartCallback(const Callback& callback, float delay);
    /// callback runs when the card starts closing; it goes delay seconds later.
    void setRemoveCallback(const Callback& callback, float delay);

    /// Builds the card anew from the stored room ("background") and the right
    /// answers counted now; the callbacks and their delays stay.
    void initView();
    /// Dresses the card's squirrel in what the player wears now.
    void reloadAvatar();
    /// Opens the card: new headline and pose, picture drawn and written.
    void start();
    /// Closes the card.
    void close();

    bool isActive() const { return _isActive; }
    bool isClosing() const { return _isClosing; }
    /// The picture file is being written.
    bool isSaving() const;
    Button* getCloseButton() const { return _closeButton; }
    Button* getShareButton() const { return _shareButton; }
    engine::Node* getCard() const { return _card; }
    engine::Node* getPreview() const { return _preview; }
    engine::RenderTexture* getRenderTexture() const { return _renderTexture.get(); }
    /// Blocks until the worker of the last opening has written its file (for
    /// tests and shutdown); returns at once when nothing is being written.
    void waitForSaving() const;
    /// Blocks until every worker of every card has written its file, also of
    /// cards destroyed meanwhile (tests, shutdown).
    static void waitForAllSaves();

    bool hasStartCallback() const { return static_cast<bool>(_startCallback); }
    bool hasRemoveCallback() const { return static_cast<bool>(_removeCallback); }
    float getStartDelay() const { return _startDelay; }
    float getRemoveDelay() const { return _removeDelay; }

    /// Headline row (0-24): its text; the campaign hashtag for row 4.
    static std::string getHeadline(int index);
    /// The card's title for a number of right answers (the threshold counts).
    static std::string getTitleForAnswers(int answers);
    /// The text sent to the host with the picture.
    static std::string getShareText();
    /// The card's size for a display height: 1.4 × the share background fitted
    /// to a height of min(height, 1032).
    static constexpr float kMaxBackgroundHeight = 1032.f;
    static constexpr float kCardShare = 1.4f;

    struct SaveState;

protected:
    VQ_CREATABLE;
    QuizShare() = default;

private:
    void _buildButtons();
    void _start();
    void _close();
    void _cancelShare();
    void _acceptShare();
    void _saveCallback();
    void _pickPose();
    void _pickHeadline(int index);
    engine::Node* _decoration(int index, bool front, float size) const;
    bool _prepareRenderTexture();
    void _drawCard(bool clear);
    void _capture();
    void _showPreview();
    void _lockButtons(bool lock);

    bool _isActive = false;
    bool _isClosing = false;
    std::shared_ptr<SaveState> _save;
    float _headlineFontSize = 0.f;
    engine::SkeletonAnimation* _busyAnimation = nullptr;
    Avatar* _avatar = nullptr;
    engine::Node* _card = nullptr;
    engine::Node* _preview = nullptr;
    engine::Node* _shareBackground = nullptr;
    engine::Label* _headline = nullptr;
    engine::RefPtr<engine::RenderTexture> _renderTexture;
    Button* _shareButton = nullptr;
    Button* _closeButton = nullptr;
    float _startDelay = 0.f;
    float _removeDelay = 0.f;
    Callback _startCallback;
    Callback _removeCallback;
    std::vector<float> _poseTimes;
};
