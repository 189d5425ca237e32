#pragma once
// The clothing catalogue: 43 fixed items. One record, kept in SHOP for the
// whole process; selectItem(id) loads one item's data into it and readers then
// look at the fields. The data is part of the program (no file).

#include <string>

class ShopConfig {
public:
    /// What an item does and what unlocks it.
    enum BonusType : int {
        BONUS_CLOTH = 1,     ///< extra points in rounds of its quiz category while owned
        BONUS_ENERGY = 2,    ///< buying raises the energy cap by 1 and adds 1 energy
        BONUS_TIME = 3,      ///< extra answer time in rounds of its quiz category
        BONUS_CATEGORY = 4,  ///< owning the hat opens its quiz category
        BONUS_DUEL = 5,      ///< free, unlocked by the number of duels played
        BONUS_QUEST = 6,     ///< free, unlocked by quest points
        BONUS_PREMIUM = 7,   ///< crown, shown only when owned
    };

    /// Number of items in the catalogue; ids are 0 .. kItemCount - 1.
    static constexpr int kItemCount = 43;
    /// Slot and attachment text of an unused pair.
    static constexpr const char* kNone = "none";
    /// Price and preview scale selectItem resets to before filling an item.
    static constexpr int kResetPrice = 5;
    static constexpr float kDefaultPreviewScale = 1.0f;

    /// Allocates a zeroed record with empty strings and runs init. The record
    /// is a plain heap object the caller keeps for the process (SHOP); null
    /// only when allocation fails.
    static ShopConfig* create();

    /// count := 43, price := 0. Always true.
    bool init();

    /// Resets the three pairs to "none", the price to 5 and the preview scale
    /// to 1.0, then loads item id (0-42) and returns true. Any other id returns
    /// false and leaves category, bonus type, quiz category and threshold of
    /// the item selected before.
    bool selectItem(int id);

    /// True for the free items that the shop's level scans skip (types 5, 6, 7).
    static bool isSpecialBonus(int bonusType);

    int count = 0;                ///< number of items (43 after init); bound of every scan
    int price = 0;                ///< price in coins
    std::string firstSlot;        ///< skeleton slot of the first pair, "none" when unused
    std::string firstAttachment;
    std::string secondSlot;
    std::string secondAttachment;
    std::string thirdSlot;
    std::string thirdAttachment;
    std::string category;         ///< "hat", "face", "body", "other", "background" or "companion"
    int bonusType = 0;            ///< a BonusType value
    int quizCategory = 0;         ///< Categorys value 0-7; 8 = none
    int unlockThreshold = 0;      ///< level (types 1-4), duels (5) or quest points (6)
    float previewScale = 0.f;     ///< extra scale of the item's picture in shop views

private:
    ShopConfig() = default;
};
