#pragma once
// The lobby's sliding achievement panel: one row per achievement counter 1 to
// 10, each with the title of its next step, the next goal as a sentence, a bar
// towards that goal and a star that fills up with the steps reached. It only
// shows local progress; it grants and uploads nothing.
//
// The lobby makes it; entering the lobby scene builds the rows (anywhere else
// the panel stays empty) and parks the panel right of the screen. slideIn and
// slideOut move it by one screen width in 0.4 s. The rows are not rebuilt:
// a new lobby shows fresh values.
//
// Tree: "_scroller" (a ScrollLayer, z 10, touch priority -2) holding one row
// per counter (tag and z = row index); a row is the list background with
// "icon", "title", "req", "progressBg", "progress", "progressLabel" and, once a
// step is reached, "star".

#include <map>
#include <string>

#include "engine/core/Node.h"
#include "lobby/Achievements.h"

class ScrollLayer;

class AchievementView : public engine::Node {
public:
    /// Seconds of a slide and the ease-in rate.
    static constexpr float kSlideDuration = 0.4f;
    static constexpr float kSlideEaseRate = 0.6f;
    /// Longest title and goal sentence in bytes before they are cut and "..." follows.
    static constexpr size_t kMaxTitleBytes = 23;
    static constexpr size_t kMaxRequirementBytes = 39;
    static constexpr const char* kScrollerName = "_scroller";

    static AchievementView* create();
    bool init() override;

    std::string getTypeName() const override { return "AchievementView"; }

    /// Builds the rows the first time the panel enters a lobby.
    void onEnter() override;

    void slideIn();
    void slideOut();
    bool isActive() const { return _isActive; }

    /// Picture of a counter's row; "" for counters without a row.
    static std::string getIconIdentForAch(Achievements::Key_Ach key);
    /// Title of the first step above count (the last title once every step is
    /// reached), cut to 23 bytes plus "..." (never inside a UTF-8 letter).
    std::string getTitleForAch(Achievements::Key_Ach key, int count) const;
    /// Prefix + goal + suffix, the goal being the first step above count (the
    /// last step once all are reached); cut to 39 bytes plus "...".
    std::string getRequirementForAch(Achievements::Key_Ach key, int count) const;

    /// text when it has at most maxBytes bytes; else its first maxBytes bytes
    /// (fewer when that would split a UTF-8 letter) followed by "...".
    static std::string cutText(const std::string& text, size_t maxBytes);

    ScrollLayer* getScroller() const { return _scroller; }

protected:
    VQ_CREATABLE;
    AchievementView() = default;

private:
    void _initAchList();
    void _initScroller();
    engine::Node* _createEntry(Achievements::Key_Ach key);
    /// Steps of key reached by its current count.
    int _getAchLevel(Achievements::Key_Ach key) const;
    /// Number of steps of key.
    int _getAchMax(Achievements::Key_Ach key) const;
    /// "achievements/icon_achievement_<0-4>.png" by the share of steps reached.
    std::string _getStarIdent(Achievements::Key_Ach key) const;
    /// First step above count, or the last step; 0 for counters without steps.
    int _getGoal(Achievements::Key_Ach key, int count) const;

    bool _isActive = false;
    ScrollLayer* _scroller = nullptr;  // child, made on the first lobby entry
    std::map<Achievements::Key_Ach, std::map<int, std::string>> _achList;
};
