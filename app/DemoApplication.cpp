/*
 * Builds one scene from colour layers, labels, draw nodes and textures computed in memory, and
 * runs it as an engine application. Launching calls createDemoScene, which reads the director's
 * window size once and derives the layout from it, so the director needs its view before launch;
 * runProgram sets it first. Once the scene is built, the touch listener is what changes it: a
 * touch that starts on the button raises a shared counter and rewrites the caption.
 */
#include "app/DemoApplication.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

namespace app {

namespace {

using namespace engine;

constexpr const char* kGameFont = "fonts/gamefont.otf";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// Layout as shares of the frame, so any --size shows the same picture.
constexpr float kTitleY = 0.9f;
constexpr float kTitleFontShare = 1.f / 11.f;  // of the width
constexpr float kTextFontShare = 1.f / 20.f;
constexpr float kTextBoxShare = 0.85f;
constexpr float kTextY = 0.72f;
constexpr float kPanelPadding = 0.04f;  // of the width, around the text
constexpr float kRowY = 0.5f;          // sprite and clipping node
constexpr float kSpriteShare = 0.3f;
constexpr float kStarsY = 0.36f;
constexpr float kButtonY = 0.2f;
constexpr int kPanelPicture = 32;      // nine-slice source: corners of 10 pixels
// Leaves a 32 - 2 * 10 = 12 pixel middle that can stretch. makePanelTexture keeps its rounding
// inside this border, so the two have to change together.
constexpr float kPanelCorner = 10.f;
constexpr Color3B kBackdrop{250, 236, 205};
constexpr Color4B kTextColor{105, 46, 32, 255};
constexpr Color4B kButtonColor{226, 120, 42, 255};

class DemoScene : public Scene {
public:
    static DemoScene* create() {
        auto* scene = new (std::nothrow) DemoScene();
        if (scene && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }
    std::string getTypeName() const override { return "DemoScene"; }
};

// The fallback is an absolute path outside the asset root and is returned without a check that it
// exists.
std::string demoFont() { return FileUtils::getInstance()->isFileExist(kGameFont) ? kGameFont : kSystemFont; }

/// A round, shaded disc (a nut-brown ball) made in memory, so the demo needs no picture files.
Texture2D* makeDiscTexture(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Maps pixel centres to -1..1 so the disc is symmetric: with size 4, r is 2, and x = 0
            // and x = 3 give -0.75 and 0.75.
            const float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 1.f) continue;
            // Darkens along the diagonal, from about 1.09 through 0.775 in the middle to about
            // 0.46. The largest channel at its brightest, 181 * 1.09, still fits a byte.
            const float light = 1.f - 0.45f * ((dx + dy) * 0.5f + 0.5f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(181 * light);
            p[1] = static_cast<uint8_t>(111 * light);
            p[2] = static_cast<uint8_t>(52 * light);
            p[3] = 255;
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), size, size);
}

/// A white rounded rectangle with a brown rim, the nine-slice source.
Texture2D* makePanelTexture() {
    const int n = kPanelPicture;
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 0);
    const float radius = kPanelCorner - 2.f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Distance outside the rounded rectangle's inner core.
            const float cx = std::max({kPanelCorner - (x + 0.5f), 0.f, (x + 0.5f) - (n - kPanelCorner)});
            const float cy = std::max({kPanelCorner - (y + 0.5f), 0.f, (y + 0.5f) - (n - kPanelCorner)});
            const float d = std::sqrt(cx * cx + cy * cy);
            // With radius 8, the middle of the first edge shows the bands: rows 0 and 1 (d = 9.5
            // and 8.5) stay transparent, rows 2 to 4 (7.5 to 5.5) become the rim, and row 5 (4.5)
            // is fill. In the corners cx and cy are both above zero, which rounds them.
            if (d > radius) continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * n + x) * 4];
            const bool rim = d > radius - 3.f;
            p[0] = rim ? 181 : 255;
            p[1] = rim ? 111 : 250;
            p[2] = rim ? 52 : 240;
            p[3] = 255;
        }
    }
    return Texture2D::createWithRGBA(rgba.data(), n, n);
}

/// A five-pointed star around the origin.
std::vector<Vec2> starPoints(float outer, float inner) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees starting at 90, so point 0 is an outer tip straight up and point 1
        // an inner notch at 126 degrees.
        const float angle = 3.14159265f * (0.5f + i * 0.2f);
        const float r = i % 2 == 0 ? outer : inner;
        points.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    return points;
}

}  // namespace

Scene* createDemoScene() {
    DemoScene* scene = DemoScene::create();
    const Size frame = Director::getInstance()->getWinSize();
    const std::string font = demoFont();

    LayerColor* backdrop = LayerColor::create(Color4B(kBackdrop, 255), frame.width, frame.height);
    backdrop->setName("backdrop");
    scene->addChild(backdrop, -1);

    Label* title = Label::createWithTTF("VarnokQuiz", font, frame.width * kTitleFontShare);
    title->setName("title");
    title->setTextColor(Color4B::WHITE);
    title->enableOutline(Color4B::BLACK, 2.f);
    title->setPosition(frame.width * 0.5f, frame.height * kTitleY);
    scene->addChild(title);

    // The width is fixed for wrapping and the height left at 0. The panel below takes its size
    // from this label's content size, so text, font and box must be settled first.
    Label* text = Label::createWithTTF("Schön, dass du da bist! Rätsle dich durch „Natur“, "
                                       "„Geschichte“ und „Sport“ – und füttere dein Hörnchen.",
                                       font, frame.width * kTextFontShare,
                                       Size(frame.width * kTextBoxShare, 0.f), TextHAlignment::CENTER);
    text->setName("text");
    text->setTextColor(kTextColor);
    text->setPosition(frame.width * 0.5f, frame.height * kTextY);
    // The panel is added later in the same place, so the text needs the higher order to be drawn
    // over it.
    scene->addChild(text, 1);

    const float pad = frame.width * kPanelPadding;
    Scale9Sprite* panel = Scale9Sprite::createWithTexture(
        makePanelTexture(), Rect(kPanelCorner, kPanelCorner, kPanelPicture - 2.f * kPanelCorner,
                                 kPanelPicture - 2.f * kPanelCorner));
    panel->setName("panel");
    panel->setPreferredSize(Size(text->getContentSize().width + 2.f * pad, text->getContentSize().height + 2.f * pad));
    panel->setPosition(text->getPosition());
    scene->addChild(panel);

    const float disc = frame.width * kSpriteShare;
    // The cast drops the fraction, so a disc of 112.5 gives a 112 pixel picture. Without a texture
    // the scene simply has no ball.
    if (Texture2D* picture = makeDiscTexture(static_cast<int>(disc))) {
        Sprite* nut = Sprite::createWithTexture(picture);
        nut->setName("nut");
        nut->setPosition(frame.width * 0.3f, frame.height * kRowY);
        scene->addChild(nut);
    }

    // Stripes seen through a round window: the clipping node's mask is a draw-node dot.
    DrawNode* mask = DrawNode::create();
    // Centred on the origin, so the window's position is the middle of the circle and the stripes
    // have to start at minus half the disc.
    mask->drawDot(Vec2::ZERO, disc * 0.5f, Color4F(1.f, 1.f, 1.f, 1.f));
    ClippingNode* window = ClippingNode::create(mask);
    window->setName("window");
    window->setPosition(frame.width * 0.7f, frame.height * kRowY);
    const int stripes = 6;
    for (int i = 0; i < stripes; ++i) {
        const Color4B colour = i % 2 == 0 ? Color4B(90, 160, 70, 255) : Color4B(250, 210, 80, 255);
        LayerColor* stripe = LayerColor::create(colour, disc, disc / stripes);
        // With disc 192 each stripe is 32 high and the offsets run from -96 to 64, so the six
        // together cover -96 to 96, the square around the mask.
        stripe->setPosition(-disc * 0.5f, -disc * 0.5f + i * disc / stripes);
        window->addChild(stripe);
    }
    // The circle just touches the sides of the stripe square, so turning opens no gap at its edge;
    // what changes is the slant of the stripes.
    window->setRotation(20.f);
    scene->addChild(window);

    DrawNode* stars = DrawNode::create();
    stars->setName("stars");
    stars->setPosition(frame.width * 0.5f, frame.height * kStarsY);
    const float starSize = frame.width * 0.05f;
    const Color4F gold(0.98f, 0.78f, 0.2f, 1.f);
    for (int i = -2; i <= 2; ++i) {
        std::vector<Vec2> star = starPoints(starSize, starSize * 0.45f);
        const Vec2 centre(i * starSize * 2.6f, 0.f);
        // A star is concave: fill it as triangles around its centre.
        for (size_t k = 0; k < star.size(); ++k) {
            // The modulo joins point 9 back to point 0; without it the last triangle would read
            // past the end.
            const Vec2 triangle[3] = {centre, centre + star[k], centre + star[(k + 1) % star.size()]};
            stars->drawSolidPoly(triangle, 3, gold);
        }
    }
    // The outer stars end before 6.2 star sizes and the dots cover 7.2 to 7.8, which is at most
    // 0.39 of the frame width from the middle.
    stars->drawDot(Vec2(-starSize * 7.5f, 0.f), starSize * 0.3f, gold);
    stars->drawDot(Vec2(starSize * 7.5f, 0.f), starSize * 0.3f, gold);
    scene->addChild(stars);

    // A button that counts its taps: scripts and people can see input arrive.
    LayerColor* button = LayerColor::create(kButtonColor, frame.width * 0.5f, frame.width * 0.14f);
    button->setName("button");
    button->setPosition(frame.width * 0.25f, frame.height * kButtonY);
    scene->addChild(button);
    Label* caption = Label::createWithTTF("Tipp mich!", font, frame.width * kTextFontShare);
    caption->setName("caption");
    caption->setPosition(button->getContentSize().width * 0.5f, button->getContentSize().height * 0.5f);
    button->addChild(caption);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Testing in the button's own space keeps the hit area right if the button is moved or scaled.
    // Returning true claims the touch; onTouchEnded has no hit test, so a release elsewhere counts
    // too.
    listener->onTouchBegan = [button](Touch* touch, Event*) {
        const Vec2 local = button->convertToNodeSpace(touch->getLocation());
        const Size& s = button->getContentSize();
        return Rect(0.f, 0.f, s.width, s.height).containsPoint(local);
    };
    // The count lives outside the callback: dispatch may work on copies of it.
    auto taps = std::make_shared<int>(0);
    listener->onTouchEnded = [caption, taps](Touch*, Event*) {
        caption->setString("Getippt: " + std::to_string(++*taps));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
    return scene;
}

bool DemoApplication::applicationDidFinishLaunching() {
    Scene* scene = createDemoScene();
    if (!scene) return false;
    Director::getInstance()->runWithScene(scene);
    return true;
}

// Called from the window's background callback and, in scripted runs, from the enterBackground
// hook after touches are cancelled.
void DemoApplication::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void DemoApplication::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

std::unique_ptr<engine::Application> createDemoApplication(const ProgramOptions& /*options*/) {
    return std::make_unique<DemoApplication>();
}

}  // namespace app
