// Journeys from the lobby of a returning player, each from a save prepared
// with the game's own store: a level-up earned by playing, the first quiz
// round with a trip to the background, the shop, the energy popup with a
// video, and the lobby's panels with the share card.

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using app::testing::writeSave;
using app::testing::writeTextFile;

/// The save a level-2 player has after the level-up round, with the free shirt taken.
engine::ValueMap levelTwoWithShirtSave() {
    engine::ValueMap save = returningPlayerSave();
    const engine::ValueMap changes = {
        {"ach_answers", 10}, {"ach_answers_0", 10}, {"ach_points", 47}, {"ach_streak", 10}, {"ach_streak_0", 10},
        {"coins", 36}, {"cp_right_0", 10}, {"gc_tut_0_0_index", 2}, {"leader_level", 2}, {"quest_0_0", 10},
        {"rating_count", 3}, {"xp", 47}, {"shopitem_11", 1}, {"av_body", 11}, {"item_new_11", 0},
        {"lastSceneWasShop", 0}, {"tut_back_first", 1}, {"ach_items_unlocked", 1}, {"ach_categorys", 1},
    };
    for (const auto& [key, value] : changes) save[key] = value;
    return save;
}

/// A level-3 player with 200 coins who has not been to the shop yet.
engine::ValueMap levelThreeSave() {
    engine::ValueMap save = returningPlayerSave();
    save["xp"] = 100;
    save["coins"] = 200;
    save["leader_level"] = 3;
    return save;
}

TEST_F(PlayThroughTest, ALevelUpEarnedInARoundFromTheLobby) {
    const ProgramRun run = prepare("level_up.script");
    engine::ValueMap save = returningPlayerSave();
    save["xp"] = 25;  // one short of level 2
    ASSERT_TRUE(writeSave(run.writableDir(), save));
    play(run, "level_up.script");
    expectShots(run, {"01_result.png", "02_level_up.png", "03_new_stage.png"});

    // 25 + 1 + 2 + 3 + 4 for four nuts; 23 + 1 coin for the fourth nut + 10
    // of the level-up; the round's berry back with the full basket.
    EXPECT_EQ(saved(run, "xp"), 35);
    EXPECT_EQ(saved(run, "coins"), 34);
    EXPECT_EQ(saved(run, "energy"), 10);
    EXPECT_EQ(saved(run, "levelUp"), 0);
    EXPECT_EQ(saved(run, "cp_right_0"), 9);
}

TEST_F(PlayThroughTest, TheFirstQuizRoundWithATripToTheBackground) {
    const ProgramRun run = prepare("quiz_round.script");
    ASSERT_TRUE(writeSave(run.writableDir(), levelTwoWithShirtSave()));
    play(run, "quiz_round.script");
    expectShots(run, {"01_teaser_nut_bar.png", "02_nut_bar_preview.png", "03_quiz_overlay.png",
                      "04_quiz_question.png", "05_time_bonus.png", "06_back_from_background.png",
                      "07_third_answer.png"});

    EXPECT_EQ(saved(run, "energy"), 9);
    EXPECT_EQ(saved(run, "tutorial_app_1"), 1);
    EXPECT_EQ(saved(run, "ach_answers_1"), 3);
    EXPECT_EQ(saved(run, "quest_1_1"), 3);
    EXPECT_EQ(saved(run, "teaser_2"), 1);
    // Left mid-round: nothing paid yet, nothing the player had is lost.
    EXPECT_EQ(saved(run, "xp"), 47);
    EXPECT_EQ(saved(run, "coins"), 36);
    EXPECT_EQ(saved(run, "shopitem_11"), 1);
}

TEST_F(PlayThroughTest, TheFirstShopVisitTakesTheShirtAndBuysACap) {
    const ProgramRun run = prepare("shop.script");
    ASSERT_TRUE(writeSave(run.writableDir(), levelThreeSave()));
    play(run, "shop.script");
    expectShots(run, {"01_lobby_shop_hint.png", "02_shop.png", "03_shirt_taken.png", "04_cap.png",
                      "05_cap_bought.png"});

    EXPECT_EQ(saved(run, "coins"), 110);
    EXPECT_EQ(saved(run, "shopitem_11"), 1) << "the free shirt";
    EXPECT_EQ(saved(run, "shopitem_0"), 1) << "the cap for 90 coins";
    EXPECT_EQ(saved(run, "xp"), 100);
}

TEST_F(PlayThroughTest, NoBerriesLeftAVideoFillsOneUp) {
    const ProgramRun run = prepare("energy_video.script");
    engine::ValueMap save = returningPlayerSave();
    save["energy"] = 0;
    ASSERT_TRUE(writeSave(run.writableDir(), save));
    ASSERT_TRUE(writeTextFile(run.writableDir() / "host.conf", "video_outcome=complete\nvideo_duration=1\n"));
    play(run, "energy_video.script");
    expectShots(run, {"01_energy_popup.png", "02_after_video.png"});

    EXPECT_EQ(saved(run, "energy"), 1);
    EXPECT_EQ(saved(run, "coins"), 23);
    const std::string log = journal(run);
    EXPECT_NE(log.find("\"name\":\"playVideo\""), std::string::npos) << log;
    EXPECT_NE(log.find("{\\\"state\\\":\\\"completed\\\"}"), std::string::npos) << log;
}

TEST_F(PlayThroughTest, TeaserQuestsAchievementsSettingsAndTheShareCard) {
    const ProgramRun run = prepare("lobby_panels.script");
    engine::ValueMap save = levelThreeSave();
    // What the first shop visit left: the shirt and the cap, 110 coins.
    const engine::ValueMap shopped = {
        {"ach_categorys", 2}, {"ach_items_complete", 0}, {"ach_items_unlocked", 2}, {"ach_points", 100},
        {"av_body", 11}, {"av_hat", 0}, {"coins", 110}, {"item_new_0", 0}, {"item_new_11", 0},
        {"lastSceneWasShop", 1}, {"shop_buyable_flag", 0}, {"shopitem_0", 1}, {"shopitem_11", 1},
        {"tut_back_first", 1},
    };
    for (const auto& [key, value] : shopped) save[key] = value;
    ASSERT_TRUE(writeSave(run.writableDir(), save));
    play(run, "lobby_panels.script");
    expectShots(run, {"01_teaser.png", "02_trial_look.png", "03_quests.png", "04_achievements.png",
                      "05_settings.png", "06_share_card.png"});

    EXPECT_EQ(saved(run, "music_muted"), 1);
    EXPECT_EQ(saved(run, "sound_muted"), 0);
    EXPECT_EQ(saved(run, "coins"), 110);
    EXPECT_EQ(saved(run, "shopitem_0"), 1);

    // The card is drawn offscreen and written for the host; sharing sends its text.
    const auto card = app::testing::pngSize(run.writableDir() / "snap_image.png");
    EXPECT_GT(card.first, 0u);
    EXPECT_GT(card.second, 0u);
    const std::string log = journal(run);
    EXPECT_NE(log.find("\"kind\":\"command\",\"module\":\"platform\",\"name\":\"share\""), std::string::npos) << log;
    EXPECT_NE(log.find("VarnokQuiz"), std::string::npos);
}

}  // namespace
}  // namespace e2e
