#pragma once
// The level's teaser: a speech bubble of a few pages that the lobby shows once
// on certain levels to tell what the level brought or what comes next (the
// experience bar, the new shop items, the duel, bonuses, categories, hats).
// The lobby's entry checks make it, place it and route the player's taps to
// it (updateStep); after its last page it removes itself and stores
// "teaser_" + level = true, so each level's teaser shows once.
//
// Pages: 2 at levels 2, 5, 8, 11, 14, 23, 32; 3 at 3, 6, 7, 36, 42; 1 at 4, 9,
// 10, 18; 4 at 25; none elsewhere.
//
// Tree: the Speechbubble's "sprite" and "label", "_content" (label z + 1, the
// bubble's size) holding the page's pictures and the continue sign
// "contSprite". A page's nodes outside "_content" (the trial-look panel
// "previewContainer", the category row of level 9, the bursts and the frame of
// level 14) carry kPageTag and go with the page: nothing of an old page is
// kept by pointer, and pictures a page adds one frame late are dropped when
// the page has changed meanwhile.
//
// Trial looks (levels 3 and 25): the panel's squirrel wears the trial
// clothes on itself only; the worn items in the store are never touched.
//
// Timing: taps are ignored for 0.5 s after set-up and 0.45 s after each page
// change. Some pages reach the lobby (the bubble's parent): toggleSocial,
// setButtonWobble and the duel button "MPButton".

#include <functional>
#include <string>

#include "foundation/Speechbubble.h"

namespace engine {
class Label;
}  // namespace engine

class Lobby;

class TeaserBubble : public Speechbubble {
public:
    static constexpr const char* kKeyPrefix = "teaser_";
    static constexpr const char* kContentName = "_content";
    static constexpr const char* kNextIconName = "contSprite";
    static constexpr const char* kPreviewName = "previewContainer";
    static constexpr const char* kTeaserFaderName = "teaserFader";
    static constexpr const char* kStepSound = "speechbubble";
    /// Tag of a page's nodes that are children of the bubble itself.
    static constexpr int kPageTag = 7301;
    /// Priority of the level-14 answer tiles (before the lobby's -5).
    static constexpr int kTileTouchPriority = -8;
    static constexpr float kFirstCloseDelay = 0.5f;
    static constexpr float kStepCloseDelay = 0.45f;

    static TeaserBubble* createBubble();
    /// The first page of the player's level (see above).
    void setup();
    using Speechbubble::setup;

    /// Pages for a level: the index of the last, -1 for none.
    static int lastStepForLevel(int level);
    /// The store key that marks a level's teaser as seen.
    static std::string keyForLevel(int level) { return kKeyPrefix + std::to_string(level); }
    /// The level has pages its key does not yet mark as seen (asks nothing of a bubble).
    static bool isDue(int level);

    /// A teaser is due: the level has pages not seen yet. Also drops a
    /// pending word of praise ("comm_good_game" = false): the teaser speaks
    /// instead.
    bool checkActionNeeded();
    int getCurrentStep() const { return _step; }
    int getLevel() const { return _level; }
    int getLastStep() const { return _lastStep; }
    bool isClosable() const { return _closable; }
    /// The next page; after the last one the bubble removes itself, stores
    /// the level as seen and null is returned. A tap while the bubble is not
    /// closable changes nothing (the bubble is returned).
    TeaserBubble* updateStep();
    void enableClose() { _closable = true; }

    engine::Node* getContent() const { return _content; }

    /// Hands the lobby the teaser and the squirrel's comment (AvatarBubble)
    /// as its entry bubbles; the lobby's other hooks are kept.
    static void installLobbyHooks();

    std::string getTypeName() const override { return "TeaserBubble"; }

protected:
    VQ_CREATABLE;
    TeaserBubble() = default;

private:
    void _setMaxSteps();
    void _setContentForStep();
    void _clearPage();
    void _closeAfter(float delay);
    Lobby* _lobby() const;

    // Page parts.
    void _text(const std::string& text, float scale = 1.f);
    void _labelAt(float xShare, float yShare);
    engine::Node* _picture(const std::string& file, float heightShare, const engine::Vec2& position, int z = 1,
                           engine::Node* parent = nullptr);
    engine::Label* _extraLabel(const std::string& text, float fontSize, float boxShare);
    void _addNextIcon();
    void _later(const std::function<void()>& build);
    void _showPreview(int body, int hat, int face, int other, bool setOther, float avatarDrop);

    // The levels' pages.
    void _pageLevel2();
    void _pageLevel3();
    void _pageLevel5();
    void _pageLevel6();
    void _pageLevel7();
    void _pageLevel8();
    void _pageLevel9();
    void _pageLevel11();
    void _pageLevel14();

    bool _closable = false;
    int _level = 0;
    int _step = 0;
    signed char _lastStep = -1;
    engine::Node* _content = nullptr;  // child
    // The label's box before the continue sign shortened it, while it is short.
    engine::Size _textBoxBeforeSign;
    bool _textBoxShortened = false;
    engine::Size _baseSize;
};
