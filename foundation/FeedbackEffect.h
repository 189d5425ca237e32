#pragma once
// A short burst of small pictures that removes itself: stars when something
// good happens, a puff of clouds for a wrong answer, flying category icons in
// the teaser bubble, glowing stars on the rating overlay.
//
//   FeedbackEffect* stars = FeedbackEffect::create();
//   stars->setPosition(where);
//   scene->addChild(stars, 10);
//   stars->setType(FeedbackEffect::FeedbackType::STARS);
//
// The burst starts at the effect's origin (its position, since the effect keeps
// the anchor at its lower-left corner); its content size is (DISPLAY_WIDTH / 2)
// squared and the pictures fly about half of that. Type NONE shows nothing and
// the effect stays until its parent removes it.
//
//   type            picture                           sprites  seconds per sprite  lasts
//   STARS           "icons/star.png"                    10       0.45             0.6435 s
//   CLOUDS          "icons/cloud.png"                    8       1                1 s
//   CATEGORY_ICONS  "icons/Cat_000" + 1..4 + ".png"     10       0.45             0.6435 s
//   RATING_STARS    "ui/rating_star_bg.png"             10       0.75             1.0725 s

#include <string>

#include "engine/core/Node.h"

class FeedbackEffect : public engine::Node {
public:
    enum class FeedbackType : int {
        STARS = 0,
        CLOUDS = 1,
        CATEGORY_ICONS = 2,
        RATING_STARS = 3,
        NONE = 4,
    };

    static constexpr const char* kStarPicture = "icons/star.png";
    static constexpr const char* kCloudPicture = "icons/cloud.png";
    static constexpr const char* kCategoryPicturePrefix = "icons/Cat_000";
    static constexpr const char* kRatingStarPicture = "ui/rating_star_bg.png";

    /// Type NONE: nothing shows until setType.
    static FeedbackEffect* create();
    virtual bool init(FeedbackType type);

    std::string getTypeName() const override { return "FeedbackEffect"; }

    /// Stores the type and starts its burst at once.
    void setType(FeedbackType type);
    FeedbackType getType() const { return _type; }
    /// The picture of the last sprite made ("" before a burst and for NONE).
    const std::string& getPictureFile() const { return _pictureFile; }

    /// Seconds from setType until the effect removes itself (0 for NONE).
    static float burstDuration(FeedbackType type);

protected:
    VQ_CREATABLE;
    FeedbackEffect() = default;

    void _start();
    /// Removes the effect from its parent (the end of the burst).
    void _remove();

private:
    void _startSpray(float timePerSprite);
    void _startPuff();
    engine::Node* _addSprite(const std::string& file, int z);

    FeedbackType _type = FeedbackType::NONE;
    std::string _pictureFile;
};
