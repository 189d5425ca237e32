#pragma once
// The board of the eight quiz categories. In the lobby it slides in when the
// player taps the squirrel and shows one round plate per category: open or
// not, how well the player answers in it (a coloured arc and the number of
// answers) and whether its cloth and time bonus items are owned; a tap on a
// plate opens the category popup. The shop dialog shows the same board with
// inert plates after a purchase and plays the purchase feedback on it.
//
// Tree: the plate buttons (z = category, named "plate" + c), the popup
// "_categoryPopup" (z 30, hidden until a plate is tapped), the flying rating
// words "infoLabel" + c and the purchase feedback's picture and
// "explainText". A plate's content holds "sprite" (z 5), "newBatch",
// "plate" (the count badge or the level sign), "progressBg", "progressNode"
// (the arc) and the four bonus icons "clothNode_active", "clothNode_inactive",
// "timeNode_active", "timeNode_inactive".
//
// Category 0 is always open; every other category opens with its hat. Plate
// lookups accept only categories 0-7: anything else (the premium crown's
// category 8) is ignored.
//
// Lifetime: made by the lobby 0.1 s after it is built (kept for the scene's
// life) and by the shop dialog. Main thread only.

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "foundation/Utils.h"

class Button;
class CategoryPopup;
class Navi;

class CategoryProgress : public engine::Node {
public:
    static constexpr const char* kPopupName = "_categoryPopup";
    static constexpr const char* kPlatePrefix = "plate";
    static constexpr const char* kInfoLabelPrefix = "infoLabel";
    static constexpr const char* kExplainTextName = "explainText";
    static constexpr const char* kFeedbackPictureName = "feedbackItem";
    static constexpr const char* kExplanationKey = "cp_explanation";
    static constexpr const char* kRightPrefix = "cp_right_";
    static constexpr const char* kFalsePrefix = "cp_false_";

    // Plate parts.
    static constexpr const char* kSpriteName = "sprite";
    static constexpr const char* kNewBadgeName = "newBatch";
    static constexpr const char* kPlateName = "plate";
    static constexpr const char* kLabelName = "label";
    static constexpr const char* kProgressBgName = "progressBg";
    static constexpr const char* kProgressNodeName = "progressNode";
    static constexpr const char* kClothActiveName = "clothNode_active";
    static constexpr const char* kClothInactiveName = "clothNode_inactive";
    static constexpr const char* kTimeActiveName = "timeNode_active";
    static constexpr const char* kTimeInactiveName = "timeNode_inactive";

    static constexpr int kPopupZ = 30;
    static constexpr int kTouchPriority = -8;
    /// Action tag of plate 0's pulse of the first slide-in.
    static constexpr int kPulseTag = 26;

    // Scheduler keys.
    static constexpr const char* kMovingInKey = "movingIn";
    static constexpr const char* kMovingResetKey = "movingReset";
    static constexpr const char* kExplanationScheduleKey = "cpExplanation";

    // Timing, seconds.
    static constexpr float kSlideDelay = 0.4f;
    static constexpr float kSlideTime = 0.4f;
    static constexpr float kExplanationDelay = 0.61f;
    static constexpr float kMovingInTime = 0.8f;

    /// How well the player answers in a category.
    struct Rating {
        std::string word;
        engine::Color3B color;
        std::string arcPicture;
    };
    /// right ÷ (right + wrong) in whole numbers: above 80 % "nusstastisch",
    /// above 50 % "nussig", above 30 % "muffig", else (and without answers)
    /// "schwach". A ratio of exactly a bound stays on the lower step.
    static Rating getRating(int right, int wrong);
    /// right ÷ (right + wrong); 0 without answers.
    static float getRatio(int right, int wrong);
    static int getRight(int category);
    static int getWrong(int category);

    /// The first catalogue item of bonusType in category, or -1.
    static int findItem(int bonusType, int category);
    /// "shopitem_" + id holds a non-zero value (a cloud import stores 0 for items not owned).
    static bool isItemOwned(int id);
    /// Category 0, or the category's hat is owned. False outside 0-7.
    static bool isCategoryOpen(int category);
    /// The hat is not owned and the player's level reaches its unlock level.
    static bool isCategoryAvailable(int category);

    static CategoryProgress* create();
    bool init() override;
    std::string getTypeName() const override { return "CategoryProgress"; }

    /// createView(false).
    void createView();
    /// Builds the eight plates; keepInPlace leaves them on screen (after a
    /// purchase) instead of parking them off screen for the next slide-in.
    void createView(bool keepInPlace);

    void slideIn();
    void slideOut();

    /// Slid in, or the popup is open.
    bool isActive() const;
    /// A slide runs, or the popup is open.
    bool isMoving() const;
    bool isPopupOpen() const;
    /// Closes the popup when its close button holds no lock (back key).
    void closePopup();
    /// Opens the popup for category c (nothing while moving or outside 0-7).
    void categoryInfo(Categorys c);
    /// The rating words fly into the plates.
    void showExplanation();
    /// A bought item flies into its plate (nothing for items without a plate).
    void showFeedback(int itemId);

    bool isShopView() const { return _isShopView; }
    CategoryPopup* getPopup() const { return _popup; }
    const std::vector<Button*>& getPlates() const { return _plates; }
    /// Plate c's content node (its picture container), or null.
    engine::Node* getPlateContent(int category) const;
    float getPlateSize() const { return _plateSize; }

protected:
    VQ_CREATABLE;
    CategoryProgress() = default;

private:
    /// Bar heights of the running scene's bars (false when it has none).
    bool _barHeights(float& bottom, float& top);
    Button* _createPlate(int category);
    void _addArc(engine::Node* content, float ratio, const std::string& picture, const engine::Size& size);
    void _movePlates(bool inwards);
    void _setParts(Button* plate, bool visible);

    bool _isShopView = false;
    CategoryPopup* _popup = nullptr;
    bool _isMoving = false;
    bool _isActive = false;
    std::vector<Button*> _plates;
    std::vector<std::string> _partNames;
    float _plateSize = 0.f;
};
