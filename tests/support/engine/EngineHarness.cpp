/*
 * Runs the engine inside a test with a null view and renderer, a virtual clock, a seeded random
 * generator and a temporary writable folder. Input calls go to the view, and time passes only
 * through frames(), which moves the clock and runs the director's main loop; advance(), tap() and
 * drag() are built on it. Nodes are found by path or name, and the tree can be dumped as JSON. The
 * director, clock and file utilities are shared by the whole process, so the constructor resets
 * what an earlier test left and the destructor undoes the setup.
 */
#include "tests/support/engine/EngineHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HostCall.h"
#include "engine/render/null/NullRenderer.h"

namespace engine::testing {
namespace {

constexpr int kTapFinger = 0;

std::string makeTempFolder() {
    // mkdtemp() replaces the six X in place with a unique ending, so it needs a writable buffer
    // that ends in them.
    std::string pattern = (std::filesystem::temp_directory_path() / "vq-engine-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary writable folder";
        return "./";
    }
    return pattern + "/";
}

void appendJsonString(std::ostringstream& out, const std::string& s) {
    out << '"';
    for (const unsigned char c : s) {
        switch (c) {
            case '"': out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                    out << buf;
                } else {
                    out << static_cast<char>(c);
                }
        }
    }
    out << '"';
}

// Writes the node and, by recursion, its children, two spaces deeper per level. Positions are in
// world space, so nodes of different parents can be compared directly. Hidden nodes are included
// and marked, unlike in firstVisibleByName().
void dumpNode(std::ostringstream& out, const Node* node, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const Vec2 world = node->convertToWorldSpaceAR(Vec2::ZERO);
    out << indent << "{\"type\": ";
    appendJsonString(out, node->getTypeName());
    out << ", \"name\": ";
    appendJsonString(out, node->getName());
    out << ", \"x\": " << world.x << ", \"y\": " << world.y;
    out << ", \"width\": " << node->getContentSize().width << ", \"height\": " << node->getContentSize().height;
    out << ", \"visible\": " << (node->isVisible() ? "true" : "false");
    // The cast makes the stream print a number; an 8-bit value would come out as a character.
    out << ", \"opacity\": " << static_cast<int>(node->getOpacity());
    const std::string description = node->getDescription();
    if (!description.empty()) {
        out << ", \"description\": ";
        appendJsonString(out, description);
    }
    if (node->getChildren().empty()) {
        out << ", \"children\": []}";
        return;
    }
    out << ", \"children\": [\n";
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        dumpNode(out, children[i], depth + 1);
        // JSON allows no comma after the last element, so the last child gets only the newline.
        out << (i + 1 < children.size() ? ",\n" : "\n");
    }
    out << indent << "]}";
}

// Searches depth first, a parent before its children. A hidden node ends the search of its whole
// branch, so a visible child below it is not found.
const Node* firstVisibleByName(const Node* node, const std::string& name) {
    if (!node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (const Node* child : node->getChildren()) {
        if (const Node* found = firstVisibleByName(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

EngineHarness::EngineHarness() {
    _setUp(Options{});
}

EngineHarness::EngineHarness(const Options& options) {
    _setUp(options);
}

void EngineHarness::_setUp(const Options& options) {
    Director* d = Director::getInstance();
    // Reset comes before the new view and renderer are installed, so that the director starts
    // without state from an earlier test.
    d->reset();
    _view = NullGLView::create(options.frameSize, options.dpi);
    // This reference belongs to the harness and is given back in the destructor, which also
    // deletes the renderer.
    _view->retain();
    d->setOpenGLView(_view);
    _renderer = new NullRenderer();
    d->setRenderer(_renderer);
    Clock::useVirtualTime(options.wallTime);
    Random::seed(options.seed);
    _writablePath = makeTempFolder();
    FileUtils::getInstance()->reset();
    FileUtils::getInstance()->setWritablePath(_writablePath);
}

EngineHarness::~EngineHarness() {
    // The director was given both the view and the renderer, so it is reset before they are
    // released and deleted.
    Director::getInstance()->reset();
    _view->release();
    delete _renderer;
    HostCall::unregisterAll();
    Clock::useRealTime();
    FileUtils::getInstance()->reset();
    std::error_code ignored;
    if (_writablePath.size() > 1) std::filesystem::remove_all(_writablePath, ignored);
}

Director* EngineHarness::director() const {
    return Director::getInstance();
}

void EngineHarness::setFrameSize(const Size& size) {
    _view->setFrameSize(size.width, size.height);
}

void EngineHarness::setDpi(float dpi) {
    _view->setDpi(dpi);
}

void EngineHarness::runWithScene(Scene* scene) {
    director()->runWithScene(scene);
}

Scene* EngineHarness::runningScene() const {
    return director()->getRunningScene();
}

void EngineHarness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // The clock moves first, so code running in this frame already sees the new time and it
        // agrees with the step passed to mainLoop().
        Clock::advance(FRAME_DT);
        director()->mainLoop(static_cast<float>(FRAME_DT));
    }
}

void EngineHarness::advance(double seconds) {
    // Written as a negation so that NaN is turned away as well as zero and negative times.
    if (!(seconds > 0.0)) return;
    // A small tolerance keeps 0.5 s at 30 frames instead of 31 from rounding.
    constexpr double kTolerance = 1e-6;
    // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. A positive time too short to
    // pass the tolerance still runs one.
    const int n = static_cast<int>(std::ceil(seconds / FRAME_DT - kTolerance));
    frames(n > 0 ? n : 1);
}

void EngineHarness::touchDown(int id, const Vec2& point) {
    _view->handleTouchBegan(id, point);
}

void EngineHarness::touchMove(int id, const Vec2& point) {
    _view->handleTouchMoved(id, point);
}

void EngineHarness::touchUp(int id, const Vec2& point) {
    _view->handleTouchEnded(id, point);
}

void EngineHarness::touchCancel(int id, const Vec2& point) {
    _view->handleTouchCancelled(id, point);
}

// One frame passes between press and release, so the game can react to the press. None follows the
// release; the caller runs frames() to let its effects play out.
void EngineHarness::tap(const Vec2& point) {
    touchDown(kTapFinger, point);
    frames(1);
    touchUp(kTapFinger, point);
}

bool EngineHarness::tap(const std::string& path) {
    Node* node = findNode(path);
    if (!node) {
        ADD_FAILURE() << "tap: no node at path '" << path << "' in the running scene";
        return false;
    }
    tap(worldCenter(node));
    return true;
}

void EngineHarness::drag(const Vec2& from, const Vec2& to, int steps) {
    if (steps < 1) steps = 1;
    touchDown(kTapFinger, from);
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        // From (0, 0) to (100, 0) in 4 steps the finger moves to x 25, 50, 75 and 100, with one
        // frame before each move. Without the casts the integer division would give 0 until the
        // last step.
        touchMove(kTapFinger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    touchUp(kTapFinger, to);
}

void EngineHarness::backKey() {
    _view->handleKeyPressed(KeyCode::KEY_BACK);
    _view->handleKeyReleased(KeyCode::KEY_BACK);
}

void EngineHarness::background() {
    // A hook replaces the call to the application. With neither a hook nor an application, nothing
    // happens.
    if (_backgroundHook) {
        _backgroundHook();
    } else if (Application* app = Application::getInstance()) {
        app->applicationDidEnterBackground();
    }
}

void EngineHarness::foreground() {
    if (_foregroundHook) {
        _foregroundHook();
    } else if (Application* app = Application::getInstance()) {
        app->applicationWillEnterForeground();
    }
}

// Follows child names down from the running scene, so "a/b" is child b of the scene's child a.
// Empty parts are skipped: "/a//b" means the same, and "" gives the scene itself. A name that is
// not found, or no running scene, gives null. Visibility is not checked, unlike in
// findFirstByName().
Node* EngineHarness::findNode(const std::string& path) const {
    Node* node = runningScene();
    size_t start = 0;
    while (node && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        if (!name.empty()) node = node->getChildByName(name);
        start = end + 1;
    }
    return node;
}

Node* EngineHarness::findFirstByName(const std::string& name) const {
    Scene* scene = runningScene();
    if (!scene) return nullptr;
    // The search works on const nodes, but the scene it started from is not const, so removing
    // const here is valid.
    return const_cast<Node*>(firstVisibleByName(scene, name));
}

Vec2 EngineHarness::worldCenter(const Node* node) {
    // For a node of 100 x 40 this is the point (50, 20) in its own space, converted to world
    // space. tap() by path presses there.
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

std::string EngineHarness::dumpTree(const Node* root) const {
    if (!root) root = runningScene();
    // Without a root or running scene the result is still valid JSON.
    if (!root) return "null";
    std::ostringstream out;
    dumpNode(out, root, 0);
    out << '\n';
    return out.str();
}

}  // namespace engine::testing
