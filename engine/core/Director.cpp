/*
 * Runs the game frame by frame and keeps the scene on show, the one waiting and the services that
 * drive them. Scene requests made while a scene runs are parked in _nextScene; mainLoop picks them
 * up at the start of the next frame, so a scene is not torn down in the middle of an update. The
 * director holds one reference to the running scene and one to the waiting scene, and a swap hands
 * the second over to the first. Pointers are updated before old objects are released, because a
 * destructor may call back into the director.
 */
#include "engine/core/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/render/null/NullRenderer.h"

namespace engine {

namespace {
constexpr Size kDefaultWinSize{720.f, 1280.f};
}

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : _nullRenderer(std::make_unique<NullRenderer>()),
      _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::runWithScene(Scene* scene) {
    VQ_FAIL_COND_MSG(!scene, "Director::runWithScene: the scene is null.");
    if (_runningScene || _nextScene) {
        VQ_WARN("Director::runWithScene: a scene is already running; replacing it next frame.");
        replaceScene(scene);
        return;
    }
    // The reference is taken and the field set before onEnter, so nodes that enter can already
    // find their scene through getRunningScene.
    scene->retain();
    _runningScene = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    VQ_FAIL_COND_MSG(!scene, "Director::replaceScene: the scene is null.");
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    if (scene == _enteringScene) {
        VQ_LOGD("Director::replaceScene: '%s' is entering already; request ignored.", scene->getTypeName().c_str());
        return;
    }
    // The earlier request is released last: that may destroy the scene, and by then _nextScene
    // holds its final value. With A running and B waiting, asking for A drops B and leaves nothing
    // pending.
    Scene* previous = _nextScene;
    _nextScene = nullptr;
    // Asking for the scene that already runs just cancels a pending swap.
    if (scene != _runningScene) {
        scene->retain();
        _nextScene = scene;
    }
    if (previous) previous->release();
}

// Needs a non-null _nextScene, which mainLoop checks. The field is cleared before the old scene's
// onExit, so a different scene requested from there is stored afresh and waits for the next frame.
// The reference held by _nextScene passes to _runningScene without a retain, and the old scene's
// reference is given up last.
void Director::_setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    _enteringScene = next;
    Scene* old = _runningScene;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    // The new scene is the running one before any of its nodes enter.
    _runningScene = next;
    next->onEnter();
    _enteringScene = nullptr;
    if (old) old->release();
}

void Director::startAnimation() {
    _animating = true;
}

void Director::stopAnimation() {
    _animating = false;
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    VQ_FAIL_COND_MSG(!(seconds > 0.0), "Director::setAnimationInterval: %f is not a positive interval.", seconds);
    _animationInterval = seconds;
}

Renderer* Director::getRenderer() const {
    return _renderer ? _renderer : _nullRenderer.get();
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    GLView* old = _view;
    _view = view;
    if (old) old->release();
}

Size Director::getWinSize() const {
    return _view ? _view->getFrameSize() : kDefaultWinSize;
}

void Director::end() {
    if (_view) _view->end();
}

void Director::mainLoop(float dt) {
    if (!_animating) return;
    // Negative and NaN steps become 0; such a frame is still counted, updated and drawn.
    _deltaTime = dt > 0.f ? dt : 0.f;
    ++_totalFrames;
    if (_nextScene) _setNextScene();
    _scheduler->runFunctionsInMainThread();
    _scheduler->update(_deltaTime);
    _actionManager->update(_deltaTime);
    _eventDispatcher->dispatchCustomEvent(EVENT_AFTER_UPDATE);
    _drawScene();
    // Clearing last lets objects autoreleased during the updates live through the drawing of the
    // same frame.
    AutoreleasePool::instance().clear();
}

void Director::_drawScene() {
    Renderer* renderer = getRenderer();
    renderer->beginFrame();
    if (_runningScene) {
        _runningScene->visit(*renderer, Affine::identity(), 0);
    }
    renderer->endFrame();
    if (_view) _view->swapBuffers();
}

void Director::reset() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    if (next) next->release();
    Scene* running = _runningScene;
    // Unlike in a swap, getRunningScene already returns null while the scene exits here.
    _runningScene = nullptr;
    if (running) {
        running->onExit();
        running->cleanup();
        running->release();
    }
    // Swap in fresh parts first: closures and actions dying with the old ones
    // may release nodes whose destructors talk to the director again.
    auto oldScheduler = std::exchange(_scheduler, std::make_unique<Scheduler>());
    auto oldActions = std::exchange(_actionManager, std::make_unique<ActionManager>());
    _eventDispatcher->removeAllEventListeners();
    oldScheduler.reset();
    oldActions.reset();
    AutoreleasePool::instance().clear();
    setOpenGLView(nullptr);
    _renderer = nullptr;
    _nullRenderer = std::make_unique<NullRenderer>();
    _animating = true;
    _animationInterval = DEFAULT_ANIMATION_INTERVAL;
    _deltaTime = 0.f;
    _totalFrames = 0;
}

}  // namespace engine
