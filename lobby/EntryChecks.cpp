/*
 * Picks the one bubble due on entering the lobby from a plain snapshot of the player's state.
 * readProfile fills a Profile from the store, the quests and the achievements; choose walks its
 * checks in a fixed order, leaves at the first hit and hands the quest cases to chooseQuestBubble.
 * Nothing is stored here: keys to be written are collected in Choice::writes, and a quest check
 * may add some and still show no bubble. The order of the checks is therefore part of the
 * behaviour, since a later check's keys stay unwritten while an earlier one wins.
 */
#include "lobby/EntryChecks.h"

#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Achievements.h"
#include "lobby/Quests.h"

namespace EntryChecks {

namespace {

std::string key(const char* prefix, int number) { return prefix + std::to_string(number); }

/// The quest checks; false when none shows a bubble (its keys may still be written).
bool chooseQuestBubble(const Profile& p, Choice& c) {
    // Holds one result for the whole breakpoint list. With 10 badges and breakpoints 5 (hinted),
    // 10 (not hinted) and 20, the loop passes 5 and stops at 10 with Enough.
    enum class Found { Nothing, Notice, Enough };
    Found found = Found::Nothing;
    int breakpoint = 0;
    for (const Breakpoint& b : p.breakpoints) {
        if (p.badges + 1 == b.badges) {
            found = Found::Notice;
            break;
        }
        if ((b.badges > 0 && p.badges >= b.badges && !b.hinted) || p.firstBuyTutorialPending) {
            found = Found::Enough;
            breakpoint = b.badges;
            break;
        }
    }

    // A notice already shown does not end the search: the first-quest hint and the finished quest
    // below still get their turn.
    if (found == Found::Notice && !p.noticeShown) {
        c.bubble = Bubble::BadgeNotice;
        c.badges = p.badges;
        c.writes.push_back({key(kNoticePrefix, p.badges), true});
        return true;
    }
    if (!p.firstQuestHintShown) {
        // Both keys are queued before the answers are checked, so the hint counts as shown even
        // when quest 0 needs no more answers and no bubble appears.
        c.writes.push_back({kFirstBackKey, true});
        c.writes.push_back({kIgnoreTutorialKey, true});
        if (p.firstQuestAnswersLeft <= 0) return false;
        c.bubble = Bubble::FirstQuest;
        c.answersLeft = p.firstQuestAnswersLeft;
        return true;
    }
    if (found == Found::Enough) {
        c.writes.push_back({key(kBuyPrefix, breakpoint), true});
        const bool firstBreakpoint = !p.breakpoints.empty() && breakpoint == p.breakpoints.front().badges;
        if (firstBreakpoint || p.firstBuyTutorialPending) {
            // The reward is already fetched: the hint ends without a word.
            c.writes.push_back({kFirstBuyKey, !p.ownsBadgeItem});
            if (p.ownsBadgeItem) return false;
            c.shopRewardTutorial = true;
        }
        c.bubble = Bubble::EnoughBadges;
        c.badges = breakpoint;
        return true;
    }
    // Quest ids start at 0, so -1 and not 0 stands for no finished quest.
    if (p.finishedQuest < 0) return false;
    c.bubble = Bubble::QuestDone;
    c.quest = p.finishedQuest;
    if (!p.firstRewardDone) {
        c.writes.push_back({kFirstRewardKey, true});
        c.firstReward = true;
    }
    return true;
}

}  // namespace

Choice choose(const Profile& p) {
    Choice c;
    if (p.level > 1 && !p.backFromFirstShop && !p.ownsCategoryItem) {
        c.bubble = Bubble::ShopTutorial;
        return c;
    }
    if (p.level > 1 && !p.gradeTutorialSeen && p.levelTwoTeaserSeen) {
        c.bubble = Bubble::GradeTutorial;
        c.writes.push_back({kGradeTutorialKey, true});
        return c;
    }
    if (p.teaserDue) {
        c.bubble = Bubble::Teaser;
        return c;
    }
    if (p.commentDue) {
        c.bubble = Bubble::Comment;
        return c;
    }
    // With kShirtDuels at 9, a tenth duel leads here and exactly nine lead to the check below;
    // eight match neither. The choice carries no key for either bubble.
    if (p.duelsPlayed > kShirtDuels && !p.shirtFetched) {
        c.bubble = Bubble::DuelShirt;
        return c;
    }
    if (p.duelsPlayed == kShirtDuels && !p.shirtHintSeen) {
        c.bubble = Bubble::OneDuelLeft;
        return c;
    }
    // On false, c may already hold keys from a silent quest check; the title check below adds to
    // the same list and must not reset it.
    if (chooseQuestBubble(p, c)) return c;
    if (p.hasAvatar && !p.title.empty() && !p.titleShown) {
        c.bubble = Bubble::Title;
        c.titleThreshold = p.titleThreshold;
        c.title = p.title;
        c.writes.push_back({key(kTitleShownPrefix, p.titleThreshold), true});
    }
    return c;
}

bool isQuestBubble(Bubble bubble) {
    return bubble == Bubble::BadgeNotice || bubble == Bubble::FirstQuest || bubble == Bubble::EnoughBadges ||
           bubble == Bubble::QuestDone;
}

Profile readProfile() {
    Profile p;
    p.level = User::getLevel();
    p.backFromFirstShop = Storage::read(kBackFirstKey, false);
    p.ownsCategoryItem = Storage::read(kCategoryItemKey, false);
    p.gradeTutorialSeen = Storage::read(kGradeTutorialKey, false);
    p.levelTwoTeaserSeen = Storage::read(kTeaserTwoKey, false);
    p.duelsPlayed = Achievements::get(Achievements::MPGAMES);
    p.shirtHintSeen = Storage::read(kShirtTeaserKey, false);
    p.shirtFetched = Storage::read(kShirtKey, false);
    p.badges = User::getQuestPoints();
    // The key contains the badge count, so p.badges has to be read first.
    p.noticeShown = Storage::read(key(kNoticePrefix, p.badges), false);
    for (int badges : Quests::getBuyBreakpoints())
        p.breakpoints.push_back({badges, Storage::read(key(kBuyPrefix, badges), false)});
    p.firstBuyTutorialPending = Storage::read(kFirstBuyKey, false);
    p.ownsBadgeItem = Storage::read(kBadgeItemKey, false);
    p.firstQuestHintShown = Storage::read(kFirstBackKey, false);
    // Can fall to zero or below once the player has given enough answers; chooseQuestBubble tests
    // for <= 0 for that reason.
    p.firstQuestAnswersLeft = Quests::getRequirements(0)[Quests::RIGHT_ANSWERS_APP_0] -
                              Quests::getProgress(0)[Quests::RIGHT_ANSWERS_APP_0];
    // Takes the first match in the list's order, so several finished quests are announced one
    // entry at a time.
    for (int id : Quests::getPlayerQuestList()) {
        if (Quests::isComplete(id) && !Quests::isNewlyFinished(id)) {
            p.finishedQuest = id;
            break;
        }
    }
    p.firstRewardDone = Storage::read(kFirstRewardKey, false);
    const auto [threshold, title] = Achievements::getTitleForAvatar();
    p.titleThreshold = threshold;
    p.title = title;
    p.titleShown = Storage::read(key(kTitleShownPrefix, threshold), false);
    return p;
}

}  // namespace EntryChecks
