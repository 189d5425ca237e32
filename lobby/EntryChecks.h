#pragma once
// Which bubble the lobby shows when it is entered: a pure choice over the
// player's profile. The lobby reads the profile (readProfile, plus the three
// values only it knows), asks choose, writes the choice's keys and builds the
// one bubble chosen (LobbyEntryChecks.cpp); nothing here touches a scene.
//
// The checks, first match wins:
//   1. shop tutorial: above level 1, before the first shop visit and without item 11
//   2. grade tutorial: above level 1, once, after the level-2 teaser
//   3. the level's teaser pages, 4. the squirrel's comment
//   5. duel shirt: more than nine duels and the shirt not fetched; or exactly
//      nine duels, once
//   6. quests: one badge short of a breakpoint (once per badge count); the
//      first-quest hint (once; silent when quest 0 is already done); enough
//      badges for a breakpoint (once per breakpoint; the first one, or a
//      pending shop-reward tutorial, repeats until the badge item is owned and
//      then ends silently); a finished quest not yet announced
//   7. a new avatar title (once per answers threshold)
// A check that ends silently still writes its keys; the title check follows.

#include <string>
#include <vector>

namespace EntryChecks {

// Store keys the checks read or write (bools, default false).
inline constexpr const char* kBackFirstKey = "tut_back_first";
inline constexpr const char* kCategoryItemKey = "shopitem_11";
inline constexpr const char* kGradeTutorialKey = "tut_cat_tut";
inline constexpr const char* kTeaserTwoKey = "teaser_2";
inline constexpr const char* kShirtTeaserKey = "tut_ach_teaser";
inline constexpr const char* kShirtKey = "tut_ach_shirt";
inline constexpr const char* kNoticePrefix = "quest_notice_breakpoint_";
inline constexpr const char* kBuyPrefix = "quest_buy_breakpoint_";
inline constexpr const char* kFirstBuyKey = "quest_first_buy_tutorial";
inline constexpr const char* kBadgeItemKey = "shopitem_37";
inline constexpr const char* kFirstBackKey = "quest_first_back";
inline constexpr const char* kIgnoreTutorialKey = "quest_ignore_tut";
inline constexpr const char* kFirstRewardKey = "quest_tutorial_first_reward";
inline constexpr const char* kTitleShownPrefix = "ach_visual_update_";

/// Duels after which the duel shirt is due (one more: "Spiel noch 1 Pfoten-Duell").
inline constexpr int kShirtDuels = 9;

enum class Bubble {
    None,
    ShopTutorial,
    GradeTutorial,
    Teaser,
    Comment,
    DuelShirt,
    OneDuelLeft,
    BadgeNotice,
    FirstQuest,
    EnoughBadges,
    QuestDone,
    Title,
};

/// A badge breakpoint and whether its enough-badges hint was shown ("quest_buy_breakpoint_" + badges).
struct Breakpoint {
    int badges = 0;
    bool hinted = false;
};

/// Everything the checks look at, as plain values.
struct Profile {
    int level = 1;
    bool backFromFirstShop = false;   ///< "tut_back_first"
    bool ownsCategoryItem = false;    ///< "shopitem_11"
    bool gradeTutorialSeen = false;   ///< "tut_cat_tut"
    bool levelTwoTeaserSeen = false;  ///< "teaser_2"
    /// The level has teaser pages not seen yet (the lobby asks its teaser).
    bool teaserDue = false;
    /// The squirrel has a comment to make (the lobby asks its comment).
    bool commentDue = false;
    int duelsPlayed = 0;              ///< "ach_mpgames"
    bool shirtHintSeen = false;       ///< "tut_ach_teaser"
    bool shirtFetched = false;        ///< "tut_ach_shirt"
    int badges = 0;                   ///< User::getQuestPoints
    /// "quest_notice_breakpoint_" + badges.
    bool noticeShown = false;
    /// Quests::getBuyBreakpoints in their order.
    std::vector<Breakpoint> breakpoints;
    bool firstBuyTutorialPending = false;  ///< "quest_first_buy_tutorial"
    bool ownsBadgeItem = false;            ///< "shopitem_37"
    bool firstQuestHintShown = false;      ///< "quest_first_back"
    /// Right answers quest 0 still needs.
    int firstQuestAnswersLeft = 0;
    /// The first quest of the player's list that is complete and not yet announced; -1: none.
    int finishedQuest = -1;
    bool firstRewardDone = false;  ///< "quest_tutorial_first_reward"
    /// Achievements::getTitleForAvatar: the answers threshold and its title (empty: none yet).
    int titleThreshold = 0;
    std::string title;
    /// "ach_visual_update_" + titleThreshold.
    bool titleShown = false;
    /// The lobby has its squirrel (the title floats up from it).
    bool hasAvatar = true;
};

/// One store write of the checks.
struct Write {
    std::string key;
    bool value = true;
    bool operator==(const Write&) const = default;
};

struct Choice {
    Bubble bubble = Bubble::None;
    /// BadgeNotice: the badge count; EnoughBadges: the breakpoint reached.
    int badges = 0;
    /// FirstQuest: the right answers still missing.
    int answersLeft = 0;
    /// QuestDone: the quest; firstReward: it is the first ever (text "Erste …",
    /// the quest tutorial starts).
    int quest = -1;
    bool firstReward = false;
    /// EnoughBadges: the shop-reward tutorial starts.
    bool shopRewardTutorial = false;
    /// Title: its threshold and text.
    int titleThreshold = 0;
    std::string title;
    /// The one-off keys this entry writes, in order (also those of a check
    /// that ended silently on the way).
    std::vector<Write> writes;
};

/// The bubble due for profile, and the keys its entry writes.
Choice choose(const Profile& profile);

/// A bubble of the quest checks (the lobby's quest bubble).
bool isQuestBubble(Bubble bubble);

/// The profile as the store, the quests and the achievements hold it; the
/// teaser, the comment and the squirrel are the lobby's to fill in.
Profile readProfile();

}  // namespace EntryChecks
