#pragma once
// The long-term record of play: eleven achievement counters and three
// leaderboard counters, each one int in Storage (default 0). Game modes, the
// shop and the duel count into it; the lobby, the bars, the shop and the
// panels read it. After each game-services login the whole record is uploaded
// (sync). Counting right answers per mode and duels also advances the quest
// counters. Static only, main thread only; grants nothing itself.

#include <string>
#include <utility>

class Achievements {
public:
    Achievements() = delete;

    /// Achievement counters (storage keys in getKey).
    enum Key_Ach : int {
        POINTS = 0,          ///< "ach_points": copy of the experience
        ANSWERS = 1,         ///< "ach_answers": right answers, both single-player modes
        ANSWERS_APP_0 = 2,   ///< "ach_answers_0": right answers in top-answer mode (also duels)
        ANSWERS_APP_1 = 3,   ///< "ach_answers_1": right answers in quiz mode (also duels)
        STREAK = 4,          ///< "ach_streak": current run of right answers, any mode
        STREAK_APP_0 = 5,    ///< "ach_streak_0": current run in top-answer mode
        STREAK_APP_1 = 6,    ///< "ach_streak_1": current run in quiz mode
        ITEMS_UNLOCKED = 7,  ///< "ach_items_unlocked": clothing items bought
        ITEMS_COMPLETE = 8,  ///< "ach_items_complete": complete clothing sets
        CATEGORYS = 9,       ///< "ach_categorys": open quiz categories
        MPGAMES = 10,        ///< "ach_mpgames": duels played to their end
    };

    /// Leaderboard counters.
    enum Key_Leaderboard : int {
        LEADER_LEVEL = 0,    ///< "leader_level"
        LEADER_STREAK = 1,   ///< "leader_streak" (nothing writes it)
        LEADER_MPGAMES = 2,  ///< "leader_mpgames"
    };

    /// Number of ids sync uploads before the three scores.
    static constexpr int kUploadIdCount = 97;

    /// Storage key of a counter; "" for values outside the enumeration.
    static std::string getKey(Key_Ach key);
    static std::string getKey(Key_Leaderboard key);

    /// Ordinary Storage write of an int (the save file is rewritten at once,
    /// or with the caller's Storage::Batch).
    static void write(const std::string& key, int value);

    /// An unknown counter is logged and left alone (nothing is stored under "").
    static void set(Key_Ach key, int value);
    static void set(Key_Leaderboard key, int value);
    /// Adds one. ANSWERS_APP_0, ANSWERS_APP_1 and MPGAMES also advance the
    /// quest counters 0, 1 and 2.
    static void inc(Key_Ach key);
    static void inc(Key_Leaderboard key);
    /// The stored value; 0 when absent or for an unknown counter.
    static int get(Key_Ach key);
    static int get(Key_Leaderboard key);

    /// Uploads every achievement id (97, fixed order) and the three scores
    /// ("level", "streak", "mpgames") through the game-services module.
    static void sync();

    /// The avatar title for the number of right answers: the largest
    /// threshold strictly below the count with its title; (0, "") with ten
    /// or fewer answers.
    static std::pair<int, std::string> getTitleForAvatar();

    /// Recounts the complete clothing sets into ITEMS_COMPLETE: owned items
    /// (not energy, duel or quest rewards) counted per quiz category; a
    /// category is complete with 3 ("Allgemein" with 2); items without a
    /// category form their own group.
    static void checkItemsComplete();

private:
    static void _add(const std::string& key, int counter);
};
