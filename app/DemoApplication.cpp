#include "app/DemoApplication.h"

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
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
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
constexpr float kSpriteY = 0.5f;
constexpr float kSpriteShare = 0.3f;
constexpr float kButtonY = 0.25f;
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

std::string demoFont() { return FileUtils::getInstance()->isFileExist(kGameFont) ? kGameFont : kSystemFont; }

/// A round, shaded disc (a nut-brown ball) made in memory, so the demo needs no picture files.
Texture2D* makeDiscTexture(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 1.f) continue;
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

    Label* text = Label::createWithTTF("Schön, dass du da bist! Rätsle dich durch „Natur“, "
                                       "„Geschichte“ und „Sport“ – und füttere dein Hörnchen.",
                                       font, frame.width * kTextFontShare,
                                       Size(frame.width * kTextBoxShare, 0.f), TextHAlignment::CENTER);
    text->setName("text");
    text->setTextColor(kTextColor);
    text->setPosition(frame.width * 0.5f, frame.height * kTextY);
    scene->addChild(text);

    if (Texture2D* disc = makeDiscTexture(static_cast<int>(frame.width * kSpriteShare))) {
        Sprite* nut = Sprite::createWithTexture(disc);
        nut->setName("nut");
        nut->setPosition(frame.width * 0.5f, frame.height * kSpriteY);
        scene->addChild(nut);
    }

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
    listener->onTouchBegan = [button](Touch* touch, Event*) {
        const Vec2 local = button->convertToNodeSpace(touch->getLocation());
        const Size& s = button->getContentSize();
        return Rect(0.f, 0.f, s.width, s.height).containsPoint(local);
    };
    listener->onTouchEnded = [caption, taps = 0](Touch*, Event*) mutable {
        caption->setString("Getippt: " + std::to_string(++taps));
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

void DemoApplication::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void DemoApplication::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

std::unique_ptr<engine::Application> createDemoApplication() { return std::make_unique<DemoApplication>(); }

}  // namespace app
