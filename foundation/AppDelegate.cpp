/*
 * Carries the game from launch to teardown and through moves to and from the background. Launch
 * starts sound, makes sure the Director has a view, publishes the screen values, then runs the
 * start scene. The GL renderer is owned here while the Director holds only a raw pointer to it, so
 * the two must be unhooked before this object goes. Background and foreground changes reach the
 * rest of the game as one custom event whose data carries the name of the change.
 */
#include "foundation/AppDelegate.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/SdlGLView.h"
#include "foundation/EventData.h"
#include "foundation/Globals.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "platform/SoundEngine.h"

namespace {
constexpr const char* kEmptyJson = "{}";
}  // namespace

AppDelegate::AppDelegate() {
    // A new launch layer is a new start of the game: the one-off module start
    // belongs to it.
    StartScene::resetModuleStart();
}

AppDelegate::~AppDelegate() {
    // The last chance for a save a full disk refused.
    Storage::flush();
    vn::SoundEngine::deinit();
    // Members are destroyed after this body, so the Director's pointer is cleared first or it
    // would dangle. A renderer set by someone else is left alone.
    if (_renderer) {
        engine::Director* director = engine::Director::getInstance();
        if (director->getRenderer() == _renderer.get()) director->setRenderer(nullptr);
    }
}

bool AppDelegate::hasGLExtension(const char* name) {
    engine::Director* director = engine::Director::getInstance();
    // Only a real SDL view owns a GL context; asking GL without one is undefined.
    auto* view = dynamic_cast<engine::SdlGLView*>(director->getOpenGLView());
    // The order matters: the cast gives null for a view without a screen, and the context must be
    // current before glGetString.
    if (!view || !view->isOpenGLReady() || !view->makeCurrent()) return false;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name) != nullptr;
}

bool AppDelegate::applicationDidFinishLaunching() {
    vn::SoundEngine::init();

    VQ_LOG("!!!! GL_QCOM: %i", hasGLExtension(kQcomExtension) ? 1 : 0);

    engine::Director* director = engine::Director::getInstance();
    // A view set before launch is kept, and then no renderer is made here.
    if (!director->getOpenGLView()) _createView();
    engine::GLView* view = director->getOpenGLView();
    const engine::Size& frame = view->getFrameSize();
    // Set before the scene is created, so its setup can already read them. The DPI loses its
    // fraction.
    setScreenGlobals(frame.width, frame.height, static_cast<int>(view->getDpi()));

    director->setAnimationInterval(kAnimationInterval);

    StartScene* scene = StartScene::create();
    if (!scene) {
        VQ_ERROR("The start scene could not be made.");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::_createView() {
    engine::Director* director = engine::Director::getInstance();
    engine::SdlGLView::Options options;
    options.title = kViewName;
    if (engine::SdlGLView* view = engine::SdlGLView::create(options)) {
        director->setOpenGLView(view);
        auto renderer = std::make_unique<engine::GLRenderer>();
        if (renderer->init(view->getFrameSize(), view->getDrawableSize())) {
            // Ownership moves only after a successful init; otherwise the local pointer frees the
            // renderer and the Director never sees it.
            _renderer = std::move(renderer);
            director->setRenderer(_renderer.get());
        } else {
            VQ_WARN("The GL renderer could not start; the game draws nothing.");
        }
        return;
    }
    VQ_WARN("No window could be opened; the game runs on a view without a screen.");
    // Launch uses the view without a null check, so this path must set one too.
    engine::NullGLView* view = engine::NullGLView::create();
    view->setViewName(kViewName);
    director->setOpenGLView(view);
}

void AppDelegate::applicationDidEnterBackground() {
    // The app may not come back: a save a full disk refused gets one more try.
    Storage::flush();
    engine::Director::getInstance()->stopAnimation();
    _dispatchApplicationEvent(kEnterBackground);
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    _dispatchApplicationEvent(kEnterForeground);
}

void AppDelegate::_dispatchApplicationEvent(const char* name) {
    // Lives on the stack: listeners must not keep the pointer after the dispatch returns.
    EventData data(name, kEmptyJson);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kApplicationEvent, &data);
}
