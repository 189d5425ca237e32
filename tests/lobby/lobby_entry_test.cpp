// The lobby's entry checks: which bubble shows for which stored state, the
// one-off keys, the hooks of the teaser and the comment, and taps on bubbles.

#include <functional>

#include "foundation/Button.h"
#include "lobby/Achievements.h"
#include "lobby/QuestView.h"
#include "lobby/Quests.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Drives the lobby's entry through a table of stored states, then through scripted taps. Each
// table row fills the store, enters the lobby twice and compares what shows, its text, the key
// written and whether the second entry repeats it. The later tests build one lobby each and follow
// a single bubble: its locks, its text after a tap and what becomes of the lobby's pointer to it.
// Two of them replace the teaser and comment by hooks over a small shared state. The store, and
// the hooks where used, must be set before showLobby, because the checks run as the lobby is
// entered.
enum class Shown { Nothing, Tutorial, Quest, Title };

// One row of the table. The members are filled by position in kCases, so a new one belongs at the
// end or every row shifts.
struct EntryCase {
    const char* name;
    Profile profile;
    std::function<void()> prepare;
    Shown shown;
    /// The bubble's text (prefix for the first-quest hint).
    std::string text;
    /// A key the entry writes (empty: none) and its value afterwards.
    std::string key;
    // Also names the wrong answer: the test reads the key with the opposite value as default. Rows
    // with an empty key ignore it.
    bool keyValue = true;
    /// Whether a second entry shows the same bubble again.
    bool repeats = false;
};

// Writes each counter of the quest at exactly its required amount, so the quest counts as finished
// without playing a round.
void completeQuest(int id) {
    for (const auto& [counter, amount] : Quests::getRequirements(id))
        Storage::write(Quests::counterKey(id, counter), amount);
}

// The lambdas delay the store writes until the test body runs. They start after the row's profile
// is set and before the first lobby is made, and they capture nothing.
const EntryCase kCases[] = {
    {"ShopBubbleUntilTheFirstShopVisit", {.level = 2}, [] {}, Shown::Tutorial, "Yeah!\n Lass uns Kleidung kaufen!", "",
     true, true},
    {"GradeTutorialOnceAfterTheLevelTwoTeaser", {.level = 3},
     [] {
         // tut_cat_tut stays unset here, since it is the key this entry is expected to write.
         Storage::write("tut_back_first", true);
         Storage::write("teaser_2", true);
     },
     Shown::Tutorial, "Finde heraus wie gut du bist!", "tut_cat_tut", true, false},
    {"FirstQuestHintOnceAtLevelOne", {.level = 1}, [] {}, Shown::Quest, "Beantworte noch ", "quest_first_back", true,
     false},
    {"DuelShirtUntilFetched", {.level = 5},
     [] {
         // These three lines match quietEntry except that quest_first_back stays unset, so the row
         // also shows the shirt bubble winning over the first-quest hint.
         noTeasers();
         Storage::write("tut_back_first", true);
         Storage::write("tut_cat_tut", true);
         Achievements::write("ach_mpgames", 10);
     },
     Shown::Tutorial, "Nusstastisch!\nHole dein erstes Pfoten-Shirt im Shop ab!", "", true, true},
    {"OneDuelLeft", {.level = 5},
     [] {
         noTeasers();
         Storage::write("tut_back_first", true);
         Storage::write("tut_cat_tut", true);
         // One below the 10 of the row above: 10 - 9 = 1, the number in the expected text.
         Achievements::write("ach_mpgames", 9);
     },
     Shown::Tutorial, "Spiel noch 1 Pfoten-Duell und erhalte dein erstes Pfoten-Shirt!", "", true, true},
    {"OneBadgeShortOnce", {.level = 5},
     [] {
         quietEntry();
         // One short of the 5 points that the next two rows use as enough, hence "noch 1
         // Abzeichen".
         User::setQuestPoints(4);
     },
     Shown::Quest, "Sammle noch 1 Abzeichen erhalte eine exklusive Belohnung!", "quest_notice_breakpoint_4", true,
     false},
    {"EnoughBadgesOnEveryEntryWithoutTheItem", {.level = 5},
     [] {
         quietEntry();
         User::setQuestPoints(5);
     },
     Shown::Quest, "Du hast genügend Abzeichen!\n\nGehe in den Shop und hole deine Belohnung ab!",
     "quest_first_buy_tutorial", true, true},
    {"EnoughBadgesEndSilentlyWithTheItem", {.level = 5},
     [] {
         quietEntry();
         User::setQuestPoints(5);
         // The one difference from the row above. With this key set the same five points show
         // nothing, and quest_first_buy_tutorial must end up stored as false.
         Storage::write("shopitem_37", true);
     },
     Shown::Nothing, "", "quest_first_buy_tutorial", false, false},
    {"FirstFinishedQuest", {.level = 2},
     [] {
         quietEntry();
         completeQuest(0);
     },
     Shown::Quest, "Erste Aufgabe geschafft!\nHol deinen Gewinn im Aufgaben-Menü ab.", "quest_0_done_flag", true,
     false},
    {"NewTitleFloatsOnce", {.level = 5},
     [] {
         quietEntry();
         // Above the 11 right answers at which a first title is expected elsewhere in these tests.
         // The row gives no text because whatShows reads none for a title.
         Achievements::write("ach_answers", 12);
     },
     Shown::Title, "", "", true, false},
    {"NothingToSay", {.level = 5}, [] { quietEntry(); }, Shown::Nothing, "", "", true, false},
};

// Adds the table row as a parameter to the common fixture; GetParam hands it to the test body.
class LobbyEntryTest : public LobbyTest, public ::testing::WithParamInterface<EntryCase> {
public:
    // The name resolves to the fixture header's quietEntry, because the function of the same name
    // below is not declared yet at this point. Moving that one above the class would make the two
    // call each other without end.
    static void quietEntryKeysImpl() { quietEntry(); }
};

// Hides the header's function for the tests further down and forwards to it through the class. The
// table above was written before this declaration and calls the header's function directly.
void quietEntry() { LobbyEntryTest::quietEntryKeysImpl(); }

// Reports one thing by rank: tutorial bubble, then quest bubble, then title. A lower one that is
// present as well goes unreported. text is written for the two bubbles and left as it was
// otherwise.
Shown whatShows(Lobby* lobby, std::string& text) {
    if (engine::Node* bubble = lobby->getChildByName(Lobby::kTutorialBubbleName)) {
        text = LobbyTest::textOf(bubble);
        return Shown::Tutorial;
    }
    if (lobby->getQuestBubble()) {
        text = LobbyTest::textOf(lobby->getQuestBubble());
        return Shown::Quest;
    }
    if (lobby->getChildByName("avatarTitle")) return Shown::Title;
    return Shown::Nothing;
}

// Runs once per row, with two entries on the same store. The state is not set up again in between,
// so the second entry sees what the first one wrote.
TEST_P(LobbyEntryTest, ShowsItsBubbleAndWritesItsKey) {
    const EntryCase& c = GetParam();
    setProfile(c.profile);
    c.prepare();
    Lobby* lobby = showLobby();
    std::string text;
    EXPECT_EQ(whatShows(lobby, text), c.shown);
    if (!c.text.empty()) {
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        // "Beantworte noch " passes whatever number follows it.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
    if (!c.key.empty()) {
        // The default is the opposite of the expected value, so a key that was never written fails
        // as well. For keyValue true the read falls back to false.
        EXPECT_EQ(Storage::read(c.key, !c.keyValue), c.keyValue) << c.key;
    }
    // A tutorial bubble or a floating title holds the quest marker back; a quest bubble or an
    // empty lobby does not.
    EXPECT_EQ(lobby->questDoneMarkerViable(), c.shown == Shown::Nothing || c.shown == Shown::Quest);
    if (c.shown != Shown::Quest) {
        EXPECT_EQ(lobby->getQuestBubble(), nullptr);
    }
    EXPECT_EQ(lobby->getTeaserBubble(), nullptr) << "no teaser is installed";

    // The first bubble's text is already copied into a string, so the comparison below needs
    // nothing from the lobby replaced here.
    Lobby* second = showLobby();
    std::string again;
    const Shown shownAgain = whatShows(second, again);
    if (c.repeats) {
        EXPECT_EQ(shownAgain, c.shown);
        EXPECT_EQ(again, text);
    } else if (c.shown != Shown::Nothing) {
        // A different bubble on the second entry is fine; the same kind with the same text is not.
        // For a title both texts are empty, so the kind has to differ. Rows that expect nothing
        // make no claim about the second entry.
        EXPECT_TRUE(shownAgain != c.shown || again != text) << "shown twice: " << again;
    }
}

// The row's name becomes the last part of the test's name, as in
// Checks/LobbyEntryTest.ShowsItsBubbleAndWritesItsKey/NothingToSay. GoogleTest needs these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Checks, LobbyEntryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

class LobbyBubbleTest : public LobbyTest {};

TEST_F(LobbyBubbleTest, TheFirstQuestHintShowsTheRewardsOfQuestZero) {
    setProfile({.level = 1});
    Lobby* lobby = showLobby();
    Speechbubble* bubble = lobby->getQuestBubble();
    ASSERT_NE(bubble, nullptr);
    const int left = Quests::getRequirements(0)[Quests::RIGHT_ANSWERS_APP_0];
    EXPECT_EQ(textOf(bubble), "Beantworte noch " + std::to_string(left) + " Frage(n) richtig und erhalte:");
    // Rewards with a positive value get an icon, tagged from 0 without gaps. With two such rewards
    // tags 0 and 1 must exist and tag 2 must not.
    int icons = 0;
    for (const auto& [type, value] : Quests::getRewardsForQuest(0))
        if (value > 0) ++icons;
    for (int tag = 0; tag < icons; ++tag) EXPECT_NE(bubble->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(bubble->getChildByTag(icons), nullptr);
    EXPECT_FALSE(Storage::read("quest_ignore_tut", true)) << "the wobble is skipped once and the key cleared";
    EXPECT_FALSE(lobby->isScheduled(Lobby::kQuestWobbleKey));

    // A tap on the visible hint only hides it.
    game.tap(onAvatar(lobby->getAvatar()));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_TRUE(lobby->isAvatarTouchable());
}

TEST_F(LobbyBubbleTest, TheShopBubbleLocksPlayPulsesTheShopAndTurnsIntoAHintOnTap) {
    setProfile({.level = 2});
    Lobby* lobby = showLobby();
    game.advance(0.4);
    auto* bubble = dynamic_cast<Speechbubble*>(lobby->getChildByName(Lobby::kTutorialBubbleName));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId));
    EXPECT_TRUE(lobby->getNavi()->getSettingsButton()->isLockedBy(Lobby::kLockId));
    EXPECT_FALSE(lobby->getNavi()->getShopButton()->isLocked());
    EXPECT_GT(lobby->getNavi()->getShopButton()->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(lobby->getNavi()->getExpBar()->isPreviewEnabled());

    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT - 200.f));
    EXPECT_EQ(textOf(bubble), "Geh zuerst in \nden Shop!");
    EXPECT_NE(bubble->getChildByName("shopIcon"), nullptr);
    // Still the profile's default of 5, so the tap cost no berry.
    EXPECT_EQ(User::getEnergy(), 5);
}

// A teaser of two pages and a comment, standing in for the real bubbles.
struct FakeBubbles {
    int pages = 2;
    int step = 0;
    int teasersMade = 0;
    bool comment = false;
};

// The hooks share one state by reference, so fake has to be alive whenever the lobby calls them.
Lobby::Hooks fakeHooks(FakeBubbles& fake) {
    Lobby::Hooks hooks;
    hooks.teaserDue = [&fake] { return fake.pages > 0; };
    hooks.commentDue = [&fake] { return fake.comment; };
    hooks.makeTeaser = [&fake]() -> Speechbubble* {
        if (fake.pages == 0) return nullptr;
        ++fake.teasersMade;
        fake.step = 0;
        return Utils::createSpeechBubble("Seite 1", engine::Size(0.9f * DISPLAY_WIDTH, 0.25f * DISPLAY_HEIGHT), 0.f);
    };
    hooks.teaserStep = [&fake](Speechbubble*) { return fake.step; };
    hooks.advanceTeaser = [&fake](Speechbubble* bubble) {
        // With two pages the first tap gives step 1 and keeps the bubble. The second gives step 2,
        // removes it and sets pages to 0, so no teaser is due any more.
        if (++fake.step < fake.pages) return true;
        bubble->removeFromParent();
        fake.pages = 0;
        return false;
    };
    hooks.makeComment = [&fake]() -> Speechbubble* {
        if (!fake.comment) return nullptr;
        return Utils::createSpeechBubble("Du bist toll!", engine::Size(0.85f * DISPLAY_WIDTH, 200.f), 0.f);
    };
    return hooks;
}

TEST_F(LobbyBubbleTest, ATeaserLocksTheLobbyAndIsForgottenAfterItsLastPage) {
    FakeBubbles fake;
    Lobby::setHooks(fakeHooks(fake));
    setProfile({.level = 5});
    quietEntry();
    Lobby* lobby = showLobby();
    Speechbubble* teaser = lobby->getTeaserBubble();
    ASSERT_NE(teaser, nullptr);
    EXPECT_EQ(teaser->getParent(), lobby);
    EXPECT_FALSE(lobby->questDoneMarkerViable());
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId));

    // The tap goes to the corner, not to the squirrel: while the teaser is up, such a tap turns
    // its page.
    game.tap(engine::Vec2(10.f, 10.f));
    EXPECT_EQ(lobby->getTeaserBubble(), teaser);
    EXPECT_EQ(fake.step, 1);
    game.tap(engine::Vec2(10.f, 10.f));
    EXPECT_EQ(lobby->getTeaserBubble(), nullptr) << "no pointer to the removed teaser";
    EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked());

    game.tap(onAvatar(lobby->getAvatar()));
    EXPECT_FALSE(lobby->isAvatarTouchable()) << "taps reach the squirrel again";
}

TEST_F(LobbyBubbleTest, NoTeaserDueLeavesNoTeaserPointerAndTheCommentSpeaks) {
    FakeBubbles fake;
    fake.pages = 0;
    fake.comment = true;
    Lobby::setHooks(fakeHooks(fake));
    setProfile({.level = 5});
    quietEntry();
    Lobby* lobby = showLobby();
    EXPECT_EQ(lobby->getTeaserBubble(), nullptr);
    ASSERT_NE(lobby->getAvatarBubble(), nullptr);
    EXPECT_EQ(lobby->getAvatarBubble()->getParent(), lobby);
    EXPECT_FALSE(lobby->questDoneMarkerViable());

    game.tap(onAvatar(lobby->getAvatar()));
    EXPECT_EQ(lobby->getAvatarBubble(), nullptr) << "the tap that closes the comment is its own";
    // A tap that reached the squirrel would have started a cheer and made it untouchable for a
    // while.
    EXPECT_TRUE(lobby->isAvatarTouchable());
}

TEST_F(LobbyBubbleTest, AFinishedQuestStartsTheQuestTutorialWithoutLockingTheLobbyShut) {
    setProfile({.level = 2});
    quietEntry();
    completeQuest(0);
    Lobby* lobby = showLobby();
    ASSERT_NE(lobby->getQuestBubble(), nullptr);
    EXPECT_TRUE(lobby->isQuestTutActive());
    EXPECT_TRUE(Quests::isNewlyFinished(0));
    EXPECT_TRUE(lobby->questDoneMarkerViable()) << "set again 0.1 s after the entry";
    game.advance(0.5);
    // The cast gives null both for a missing child and for one that is no Button, so either leads
    // to the branch where the lobby must stay free.
    if (auto* quests = dynamic_cast<Button*>(lobby->getChildByName(QuestView::kQuestButtonName))) {
        EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId));
        EXPECT_FALSE(quests->isLockedBy(Lobby::kLockId)) << "only the way to the quest list stays open";
    } else {
        EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId))
            << "without a quests button to open the list the lobby stays free";
    }

    // The text changes at once while the bubble is hidden; within the next half second it returns
    // and the tutorial ends.
    lobby->resetQuestTutorial();
    EXPECT_FALSE(lobby->getQuestBubble()->isVisible());
    EXPECT_EQ(textOf(lobby->getQuestBubble()), "Sammle weitere Abzeichen und erhalte exklusive Belohnungen!");
    game.advance(0.5);
    EXPECT_FALSE(lobby->isQuestTutActive());
    EXPECT_TRUE(lobby->getQuestBubble()->isVisible());
}

TEST_F(LobbyBubbleTest, EnoughBadgesStartTheShopRewardTutorialThatFreesOnlyTheShop) {
    setProfile({.level = 5});
    quietEntry();
    User::setQuestPoints(5);
    Lobby* lobby = showLobby();
    EXPECT_TRUE(lobby->isShopRewardTutorialActive());
    game.advance(0.5);
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId));
    EXPECT_FALSE(lobby->getNavi()->getShopButton()->isLocked());
    EXPECT_GT(lobby->getNavi()->getShopButton()->getNumberOfRunningActions(), 0u);

    game.tap(engine::Vec2(10.f, 0.5f * DISPLAY_HEIGHT));
    Speechbubble* bubble = lobby->getQuestBubble();
    EXPECT_EQ(textOf(bubble), "Gehe erst in den Shop und hole deine Belohnung ab!");
    // Both icons are children of the same bubble, so the hint is told apart by which one is
    // visible.
    EXPECT_TRUE(bubble->getChildByName("shopIcon")->isVisible());
    EXPECT_FALSE(bubble->getChildByName("questIcon")->isVisible());
}

}  // namespace
}  // namespace lobbytest
