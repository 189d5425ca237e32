// The node side of Utils: factories, hit tests, tree walks and the flying-coins
// animation. The text helpers live in Utils.cpp.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Speechbubble.h"
#include "foundation/Utils.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// A box side of 0 means "no limit" on that axis.
constexpr float kUnlimitedFactor = 1000.f;
// Nine-slice corners keep this share of the screen width per picture height.
constexpr float kScale9CornerShare = 0.175f;
// DISPLAY_HEIGHT / DISPLAY_WIDTH below this counts as wide: 1024 / 768 = 1.33 does, 1920 / 1080 =
// 1.78 does not.
constexpr float kWidescreenRatio = 1.4f;

// Flying coins: timing and spread, in seconds and UI units.
constexpr float kMinHorizontalRun = 3.f;
constexpr float kMaxHorizontalRun = 5.5f;
// Share of the horizontal run by which a control point may stray to either side of the start.
constexpr float kSpreadShare = 0.4f;
constexpr float kFirstControlShare = 0.33f;
constexpr float kSecondControlShare = 0.66f;
// Added to both control shares, so the first point lies at 0.18 to 0.48 of the height and the
// second at 0.51 to 0.81. The ranges do not overlap, which keeps the second point further along
// the way.
constexpr float kControlJitter = 0.15f;
constexpr float kFlightDuration = 1.f;
constexpr float kFlightJitter = 0.2f;
constexpr float kStagger = 0.1f;
constexpr float kDoneDelay = 1.05f;
// Added per coin to a positive global z, so that each coin gets its own draw level above the one
// before.
constexpr float kGlobalZStep = 0.02f;
constexpr float kStartScaleMin = 0.95f, kStartScaleMax = 1.05f;
constexpr float kNutEndScaleMin = 0.6f, kNutEndScaleMax = 0.7f;
constexpr float kEndScaleMin = 0.75f, kEndScaleMax = 0.85f;
constexpr int kMaxSpinDegrees = 75;

float randomBetween(float low, float high) { return low + (high - low) * engine::Random::random01(); }

// The caller takes the smaller factor of both axes, so the large value for a free axis loses to
// the limited one. A box of 100 x 0 around a 200 x 50 picture gives min(0.5, 1000) = 0.5. An empty
// picture side gives 1 and avoids a division by zero.
float fitFactor(float box, float picture) {
    if (box == 0.f) return kUnlimitedFactor;
    return picture > 0.f ? box / picture : 1.f;
}

}  // namespace

// The fitting scale sits on the inner sprite while the container stays at scale 1, so callers can
// scale the container without knowing the picture's size. When the sprite cannot be created, the
// container comes back bare: no name, no size and no picture child.
Node* Utils::createNodeWithSprite(const std::string& file, const Size& box, const Vec2& anchor) {
    Node* container = Node::create();
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!container || !sprite) return container;
    const Size picture = sprite->getContentSize();
    const float scale = std::min(fitFactor(box.width, picture.width), fitFactor(box.height, picture.height));
    sprite->setScale(scale);
    sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    container->setName(kContainerName);
    container->setAnchorPoint(anchor);
    // The container takes the picture's fitted size, not the box: a 200 x 50 picture fitted to
    // width 100 gives 100 x 25.
    container->setContentSize(picture * scale);
    // Lets a fade on the container reach the picture inside it.
    container->setCascadeOpacityEnabled(true);
    sprite->setPosition(container->getContentSize().width / 2, container->getContentSize().height / 2);
    container->addChild(sprite, 0, kPictureName);
    sprite->setTag(0);
    return container;
}

// Scales the slices by the picture's height, then stretches them to the wanted size in their own
// unscaled units. With a display width of 1000 and a picture 350 high the scale is 0.175 * 1000 /
// 350 = 0.5. The preferred size is then twice the wanted one, and the scale brings it back.
Node* Utils::createNodeWithScale9(const std::string& file, const Size& size, const engine::Rect& capInsets,
                                  const Vec2& anchor) {
    Node* container = Node::create();
    engine::Scale9Sprite* slices = engine::Scale9Sprite::create(file, capInsets);
    if (!container || !slices) return container;
    const float pictureHeight = slices->getContentSize().height;
    const float scale = pictureHeight > 0.f ? kScale9CornerShare * DISPLAY_WIDTH / pictureHeight : 1.f;
    container->setName(kContainerName);
    container->setAnchorPoint(anchor);
    container->setContentSize(size);
    // A display width of 0 makes the scale 0; the division by it is then skipped and the slices
    // keep their own size.
    if (scale > 0.f) {
        slices->setScale(scale);
        slices->setPreferredSize(size / scale);
    }
    slices->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    slices->setPosition(size.width / 2, size.height / 2);
    container->addChild(slices, 0, kPictureName);
    return container;
}

engine::Label* Utils::createLabel(const std::string& text, float fontSize) {
    engine::Label* label = engine::Label::createWithTTF(text, GAME_FONT, fontSize, Size::ZERO,
                                                        engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::CENTER);
    // Set as the node colour, which is where outlineLabel looks for the fill.
    if (label) label->setColor(GAME_TEXT_COLOR);
    return label;
}

// Shrinks only, on the premise that text width grows in step with font size: size 30 at width 400,
// fitted to 300, becomes 22.5. Text that already fits keeps its size.
void Utils::fitLabelWidth(engine::Label* label, float width) {
    if (!label || width <= 0.f) return;
    const float textWidth = label->getContentSize().width;
    if (textWidth > width) label->setFontSize(label->getFontSize() * width / textWidth);
}

// Moves the label's node colour into its text colour and picks a ring that contrasts with it. Set
// the fill with setColor before each call: afterwards the node colour is white, and a second call
// would take that as the fill.
void Utils::outlineLabel(engine::Label* label, float share) {
    if (!label) return;
    const engine::Color3B fill = label->getColor();
    // Perceived brightness, 0 to 255.
    const float brightness = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    constexpr float kLightText = 150.f;
    constexpr engine::Color4B kDarkRing{70, 30, 20, 255};
    constexpr engine::Color4B kLightRing{255, 255, 255, 255};
    label->setTextColor(engine::Color4B(fill, label->getTextColor().a));
    // The node colour tints the whole label, ring included, so it must be white for the ring to
    // show its own colour.
    label->setColor(engine::Color3B::WHITE);
    label->enableOutline(brightness > kLightText ? kDarkRing : kLightRing,
                         std::max(1.f, share * label->getFontSize()));
}

Speechbubble* Utils::createSpeechBubble(const std::string& text, const Size& size, float fontSize) {
    Speechbubble* bubble = Speechbubble::create();
    if (bubble) bubble->setup(text, size, fontSize);
    return bubble;
}

// Counts only the node's own scale, not that of its parents. A mirrored node with a negative scale
// gives a negative side.
Size Utils::getScaledSizeOfNode(const Node* node) {
    if (!node) return Size::ZERO;
    const Size& size = node->getContentSize();
    return Size(size.width * node->getScaleX(), size.height * node->getScaleY());
}

// Tests against the upright box around the node's world corners, edges included. For a rotated
// node that box is larger than the shape: a 100 x 100 square turned by 45 degrees is tested as a
// box about 141 wide.
bool Utils::pointInNode(const Vec2& worldPoint, const Node* node) {
    if (!node) return false;
    // Node space starts at the lower-left corner of the content whatever the
    // anchor, so the content rectangle is (0, 0)-(w, h) for every node.
    const Size& size = node->getContentSize();
    // Rotation or mirroring can make any of the four corners the outermost one, so two opposite
    // corners would not be enough.
    const Vec2 corners[4] = {
        node->convertToWorldSpace(Vec2(0.f, 0.f)),
        node->convertToWorldSpace(Vec2(size.width, 0.f)),
        node->convertToWorldSpace(Vec2(0.f, size.height)),
        node->convertToWorldSpace(Vec2(size.width, size.height)),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return worldPoint.x >= minX && worldPoint.x <= maxX && worldPoint.y >= minY && worldPoint.y <= maxY;
}

// One hidden ancestor hides the node. A node outside any scene still counts as visible when its
// whole parent chain is.
bool Utils::isNodeVisibleInSceneGraph(const Node* node) {
    if (!node) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Utils::isWidescreen() {
    if (DISPLAY_WIDTH <= 0.f) return false;
    return DISPLAY_HEIGHT / DISPLAY_WIDTH < kWidescreenRatio;
}

bool Utils::isIOS() { return false; }

void Utils::replaceAction(Node* node, int tag, engine::Action* action) {
    VQ_FAIL_COND_MSG(!node || !action, "Utils::replaceAction needs a node and an action.");
    // Frees the tag first; the new action then takes it, so the next call with this tag finds and
    // stops that one.
    node->stopActionByTag(tag);
    action->setTag(tag);
    node->runAction(action);
}

// Builds one round of the pulse and repeats it until stopped. The lead is part of the round, so it
// is waited out every time and not just at the start. Waits of 0 are left out: swell 0.3, settle
// 0.3 and pause 1 give three steps and a round of 1.6 seconds.
void Utils::startPulse(Node* node, const Pulse& pulse, int tag) {
    if (!node) return;
    using namespace engine;
    // Also ends a return to rest begun by stopPulse, which runs under the same tag and would
    // otherwise fight over the scale.
    node->stopAllActionsByTag(tag);
    std::vector<FiniteTimeAction*> steps;
    if (pulse.lead > 0.f) steps.push_back(DelayTime::create(pulse.lead));
    steps.push_back(ScaleTo::create(pulse.swell, pulse.peak));
    if (pulse.hold > 0.f) steps.push_back(DelayTime::create(pulse.hold));
    steps.push_back(ScaleTo::create(pulse.settle, pulse.rest));
    if (pulse.pause > 0.f) steps.push_back(DelayTime::create(pulse.pause));
    Action* action = RepeatForever::create(Sequence::create(steps));
    action->setTag(tag);
    node->runAction(action);
}

void Utils::stopPulse(Node* node, int tag, float backSeconds, float rest) {
    if (!node) return;
    node->stopAllActionsByTag(tag);
    if (backSeconds <= 0.f) {
        node->setScale(rest);
        return;
    }
    engine::Action* back = engine::ScaleTo::create(backSeconds, rest);
    // Sharing the pulse's tag lets a new startPulse or stopPulse cancel this return.
    back->setTag(tag);
    node->runAction(back);
}

// The tag alone is not enough, since the way back to rest carries it too. Only the endless repeat
// counts as pulsing; a missing action makes the cast yield null and the answer false.
bool Utils::isPulsing(const Node* node, int tag) {
    return node && dynamic_cast<const engine::RepeatForever*>(node->getActionByTag(tag)) != nullptr;
}

// Depth first. For a root A with children B and D, and C under B, pre-order visits A, B, C, D and
// post-order C, B, D, A.
void Utils::traverseNodeDescendants(Node* root, const std::function<void(Node*)>& visit, bool includeRoot,
                                    bool preOrder) {
    if (!root || !visit) return;
    if (includeRoot && preOrder) visit(root);
    // By index, so a visit that removes a child cannot invalidate the walk.
    for (size_t i = 0; i < root->getChildren().size(); ++i) {
        Node* child = root->getChildren()[i];
        // Passes true because includeRoot concerns only the node of the outermost call;
        // descendants are visited regardless.
        traverseNodeDescendants(child, visit, true, preOrder);
    }
    if (includeRoot && !preOrder) visit(root);
}

void Utils::getBezierMoney(Node* owner, const Vec2& from, const Vec2& to, int count, engine::CallFunc* perItem,
                           engine::CallFunc* done, const std::string& file, const Size& size, int z, float globalZ) {
    // Passing size as endSize as well selects the random end scales instead of a fixed target
    // size.
    getBezierMoney(owner, from, to, count, perItem, done, file, size, z, globalZ, size);
}

// Gives each coin a random curved path and a sequence of its own, then adds it to the running
// scene, so from and to are positions in the scene. The coins start one after another, and done
// runs from a separate timer on the scene.
void Utils::getBezierMoney(Node* owner, const Vec2& from, const Vec2& to, int count, engine::CallFunc* perItem,
                           engine::CallFunc* done, const std::string& file, const Size& size, int z, float globalZ,
                           const Size& endSize) {
    using namespace engine;
    Scene* scene = Director::getInstance()->getRunningScene();
    VQ_FAIL_COND_MSG(!scene, "Flying coins need a running scene.");
    // The pieces and the end run on the scene; they must not outlive whoever started them.
    if (perItem) perItem->setOwner(owner);
    if (done) done->setOwner(owner);
    const float unit = static_cast<float>(UI_UNIT);

    for (int i = 0; i < count; ++i) {
        float dx = to.x - from.x;
        // This run only sets the sideways spread, never the target. A target less than 3 units to
        // the right, or anywhere to the left, gets a random run of 3 to 5.5 units, so a straight
        // upward flight still curves.
        if (dx < kMinHorizontalRun * unit) dx = randomBetween(kMinHorizontalRun * unit, kMaxHorizontalRun * unit);
        const float dy = to.y - from.y;
        const float spread = std::fabs(kSpreadShare * dx);

        BezierConfig path;
        // Both control points scatter around the start's x, not along the line to the target, so a
        // coin moves sideways mainly late in its flight.
        path.controlPoint1 = Vec2(from.x + randomBetween(-spread, spread),
                                  from.y + dy * (kFirstControlShare + randomBetween(-kControlJitter, kControlJitter)));
        path.controlPoint2 = Vec2(from.x + randomBetween(-spread, spread),
                                  from.y + dy * (kSecondControlShare + randomBetween(-kControlJitter, kControlJitter)));
        path.endPosition = to;
        // Flight, scaling and spin share this duration of 0.8 to 1.2 seconds, so they end
        // together.
        const float duration = kFlightDuration + randomBetween(-kFlightJitter, kFlightJitter);

        Node* item = createNodeWithSprite(file, size, Vec2::ANCHOR_MIDDLE);
        // The z goes to the picture, which is what draws, not to its container. From a globalZ of
        // 1 the coins get 1, 1.02, 1.04 and so on; 0 or less is passed on unchanged.
        if (Node* picture = item->getChildByName(kPictureName))
            picture->setGlobalZOrder(globalZ > 0.f ? globalZ + kGlobalZStep * static_cast<float>(i) : globalZ);
        item->setPosition(from);
        // Hidden until its turn, or the waiting coins would show as a pile at the start point.
        item->setVisible(false);
        item->setScale(randomBetween(kStartScaleMin, kStartScaleMax));

        FiniteTimeAction* scale = nullptr;
        if (size == endSize) {
            const bool nut = file == kNutPicture;
            scale = ScaleTo::create(duration, nut ? randomBetween(kNutEndScaleMin, kNutEndScaleMax)
                                                  : randomBetween(kEndScaleMin, kEndScaleMax));
        } else {
            // The container starts near scale 1, so the ratio of the sizes is the end scale: 40 to
            // 60 gives 1.5. A side of 0 has no ratio and ends at 1.
            const float sx = size.width != 0.f ? endSize.width / size.width : 1.f;
            const float sy = size.height != 0.f ? endSize.height / size.height : 1.f;
            scale = ScaleTo::create(duration, sx, sy);
        }
        const int degrees = Random::randomInt(0, kMaxSpinDegrees);
        const float spin = Random::randomInt(0, 1) == 0 ? static_cast<float>(degrees) : -static_cast<float>(degrees);
        // Eased in, so most of the turning comes near the end of the flight.
        FiniteTimeAction* rotation = EaseCubicIn::create(RotateBy::create(duration, spin));
        FiniteTimeAction* flight = EaseSineInOut::create(BezierTo::create(duration, path));

        std::vector<FiniteTimeAction*> steps = {
            DelayTime::create(kStagger * static_cast<float>(i)),
            Show::create(),
            Spawn::create(flight, scale, rotation),
        };
        // Each sequence needs its own copy, because an action keeps the state of a single run.
        if (perItem) steps.push_back(perItem->clone());
        // Comes last, since removing the coin ends its actions and a perItem placed after it would
        // not run.
        steps.push_back(RemoveSelf::create());
        item->runAction(Sequence::create(steps));
        scene->addChild(item, z, file + intToString(i));
    }

    // Five coins give 0.5 + 1.05 = 1.55 seconds. A negative count flies nothing and waits as for
    // 0.
    const float wait = kStagger * static_cast<float>(std::max(count, 0)) + kDoneDelay;
    // Runs on the scene because the coins remove themselves; done therefore also comes when there
    // are no coins.
    if (done) scene->runAction(Sequence::create(DelayTime::create(wait), done));
}
