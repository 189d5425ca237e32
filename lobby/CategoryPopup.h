#pragma once
// The dialog of one quiz category, opened from a plate of the category board:
// how well the player does in the category and its three items (hat, time
// bonus, cloth bonus) as tiles. A reachable item leads to its details with a
// buy button (coins); an owned item is worn or taken off with one tap. When
// nothing of the category can be reached yet the squirrel says that more is
// to come.
//
// States: OVERVIEW (labels and tiles), DETAILS (one item with its buy
// button), MESSAGE (the squirrel and a message). The close button goes back
// from DETAILS or MESSAGE to the overview, except when every tile is locked;
// from the overview it closes the dialog.
//
// Tree, below the dialog frame: "_detailContainer" (z 10, the details with
// "itemBuyButton" and "_innerBox"), the squirrel "avatar" (z 11), the labels,
// the headline icons "headIcon" and the tiles "tile" + slot (z 15 + slot).
//
// Made once by the board, hidden, and reused for every category. Main thread.

#include <string>
#include <vector>

#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"
#include "foundation/Utils.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

class Avatar;
class Button;
class CategoryProgress;

class CategoryPopup : public DialogBase {
public:
    enum State : int {
        STATE_OVERVIEW = 0,
        STATE_DETAILS = 1,
        STATE_MESSAGE = 2,
    };

    static constexpr const char* kDetailContainerName = "_detailContainer";
    static constexpr const char* kBuyButtonName = "itemBuyButton";
    static constexpr const char* kInnerBoxName = "_innerBox";
    static constexpr const char* kTilePrefix = "tile";
    static constexpr const char* kHeadIconName = "headIcon";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kSoonText = "Bald verfügbar!";
    static constexpr const char* kAllLockedText = "Spiel weiter und schalte neue Kategorien frei!";
    static constexpr const char* kItemLockedText = "Spiele weiter und schalte neue Kleidung frei!";
    static constexpr const char* kRatingLineText = "In dieser Kategorie bist du: ";
    static constexpr const char* kCountSuffix = " Fragen in dieser Kategorie gespielt!";
    static constexpr const char* kNoAnswersText = "Du hast noch keine Fragen in dieser Kategorie beantwortet! Los gehts!";
    static constexpr const char* kHatHintText =
        "Tipp: Die Kopfbedeckung schaltet die neue Kategorie mit vielen spannenden Fragen frei!";
    /// The close button's lock while coins fly (and the buy button's after a press).
    static constexpr int kPurchaseLockId = LockIds::kScreen;
    static constexpr int kTileTouchPriority = -9;
    /// Seconds from the last flying coin's start to the end of the flight.
    static constexpr float kFlightTail = 1.05f;
    static constexpr float kFlightStep = 0.1f;

    static CategoryPopup* create();
    bool init() override;
    std::string getTypeName() const override { return "CategoryPopup"; }

    /// Fills the overview for category c and picks the starting state.
    void setItemCategory(Categorys c);
    /// The close button holds no lock.
    bool isCloseAble() const;
    /// The board that the purchase feedback plays on (not owned; may be null).
    void setBoard(CategoryProgress* board) { _board = board; }

    State getState() const { return _state; }
    Categorys getCategory() const { return _category; }
    bool isAllLocked() const { return _allLocked; }
    bool hasNoAnswers() const { return _noAnswers; }
    const std::vector<Button*>& getTiles() const { return _tiles; }
    /// Item ids of the tiles, in slot order.
    const std::vector<int>& getTileItems() const { return _tileItems; }
    engine::Label* getMessageLabel() const { return _messageLabel; }
    engine::Label* getRatingLabel() const { return _ratingLabel; }
    engine::Label* getRatingLineLabel() const { return _ratingLineLabel; }
    engine::Label* getCountLabel() const { return _countLabel; }
    engine::Label* getHeadline() const { return _headline; }
    engine::Node* getDetailContainer() const { return _detailContainer; }

    /// Number of flying coins for a price, and what each stands for.
    static int coinPieces(int price);
    static int coinPieceValue(int price);

protected:
    VQ_CREATABLE;
    CategoryPopup() = default;

    void _initAfterDialogSize() override;

private:
    void _setState(State s);
    void _closePressed();
    void _callbackItemPress(int id);
    void _updateDetailList(int id);
    void _buyItem(int id);
    void _switchCloth(int id, bool afterPurchase);
    void _showMessage(const std::string& text);
    Button* _createTile(int slot, int id, const std::string& icon, bool& locked);

    State _state = STATE_OVERVIEW;
    Categorys _category = CAT_ALLGEMEIN;
    engine::Label* _headline = nullptr;
    std::vector<engine::Node*> _detailNodes;
    engine::Node* _detailContainer = nullptr;
    Avatar* _avatar = nullptr;
    engine::Label* _soonLabel = nullptr;
    engine::Label* _messageLabel = nullptr;
    std::vector<engine::Node*> _messageNodes;
    std::vector<engine::Node*> _overviewLabels;
    std::vector<engine::Node*> _headlineIcons;
    std::vector<Button*> _tiles;
    std::vector<int> _tileItems;
    bool _allLocked = false;
    bool _noAnswers = false;
    std::vector<engine::Node*> _answerNodes;
    engine::Label* _countLabel = nullptr;
    engine::Label* _ratingLineLabel = nullptr;
    engine::Label* _ratingLabel = nullptr;
    CategoryProgress* _board = nullptr;
    bool _buying = false;
};
