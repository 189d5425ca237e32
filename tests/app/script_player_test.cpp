// Scripted play on the null view: parsing, every command, and failing checks.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/FrameLoop.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/platform/GLView.h"

namespace {

using namespace engine;
using app::Script;
using app::ScriptPlayer;

// Drives play scripts through the parser, the player and the frame loop without opening a window.
// Script::parse turns text into commands or a list of errors; ScriptPlayer carries the commands
// out frame by frame, through touches on the scene and through hooks for what lies outside it. The
// fixture builds a small fixed scene and records what reaches it, and its play method runs a
// script to its end and returns the player for checking. Director and Clock are state shared by
// the whole process, so they are reset around each fixture test. Tests of parsing alone need no
// scene.
const std::string kFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
// One frame at 60 frames a second. It also serves as a tolerance: 3 * kFrame allows 0.05 seconds.
constexpr float kFrame = 1.f / 60.f;

// Its type name differs from the plain Scene of the fixture, so expect-scene can tell whether a
// replacement took place.
class NextScene : public Scene {
public:
    // Construction has two steps, and either can fail: new gives null without memory, and init can
    // refuse. On success autorelease hands the object to the pool, so the caller must not delete
    // it. Deleting a null pointer in the failure path does nothing.
    static NextScene* create() {
        auto* scene = new (std::nothrow) NextScene();
        if (scene && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }
    std::string getTypeName() const override { return "NextScene"; }
};

// One touch callback as the listener received it. The order of the records is the order of the
// calls, and the tests index into it.
struct TouchRecord {
    char phase;  // 'b', 'm', 'e'
    Vec2 location;
};

class ScriptPlayerTest : public ::testing::Test {
protected:
    // The director is reset first, so that the view, the listeners and the scene land on a fresh
    // one and nothing is left from an earlier test. Virtual time makes the waits in scripts a
    // matter of frames, not of real seconds.
    void SetUp() override {
        Director* director = Director::getInstance();
        director->reset();
        Clock::useVirtualTime();
        director->setOpenGLView(NullGLView::create());

        Scene* scene = Scene::create();
        Node* menu = Node::create();
        menu->setName("menu");
        menu->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        // With its anchor at the bottom left, the menu's own origin lies at (100, 200), and a
        // child's position is simply added to that.
        menu->setPosition(100.f, 200.f);
        menu->setContentSize(Size(400.f, 300.f));
        scene->addChild(menu);

        Node* play = Node::create();
        play->setName("play");
        // Around its centre (300, 350) the button covers x 250 to 350 and y 325 to 375. The drag
        // in RunsEveryCommand, from (260, 340) to (340, 360), therefore stays on it.
        play->setContentSize(Size(100.f, 50.f));
        play->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        play->setPosition(200.f, 150.f);  // centre at world (300, 350)
        menu->addChild(play);

        auto* touches = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, which lets its moves and its end reach this listener
        // too. The callback tests no position, so it records whatever touch is offered to it.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            _touches.push_back({'b', t->getLocation()});
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { _touches.push_back({'m', t->getLocation()}); };
        touches->onTouchEnded = [this](Touch* t, Event*) {
            _touches.push_back({'e', t->getLocation()});
            // The scene is replaced at the end of a touch, so a tap has to be completed before the
            // change starts.
            if (_replaceOnTap) Director::getInstance()->replaceScene(NextScene::create());
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, play);

        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode key, Event*) {
            // The count goes up on release, and for the back key alone, so one "back" line should
            // add exactly 1.
            if (key == KeyCode::KEY_BACK) ++_backs;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

        Label* title = Label::create("Willkommen zurück, „Hörnchen“!", kFont, 30.f);
        // Umlauts and typographic quotes make the same text pass through the script parser, the
        // label search and the JSON dump without losing a byte.
        title->setName("title");
        title->setPosition(360.f, 1200.f);
        scene->addChild(title);

        Node* secret = Node::create();
        secret->setName("secret");
        // This node is hidden by its own flag, whereas "inner" below is visible itself and hidden
        // by its parent. A tap reports the two cases in different words.
        secret->setVisible(false);
        scene->addChild(secret);

        // Laid out below the bottom edge, where no finger reaches.
        Node* below = Node::create();
        below->setName("below");
        below->setContentSize(Size(100.f, 50.f));
        below->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        // With a height of 50 around y -60, the node reaches from -85 to -35 and lies wholly below
        // the frame's bottom edge at 0.
        below->setPosition(360.f, -60.f);
        scene->addChild(below);

        Node* hiddenParent = Node::create();
        hiddenParent->setName("box");
        hiddenParent->setVisible(false);
        Label* inner = Label::create("Versteckt", kFont, 30.f);
        inner->setName("inner");
        hiddenParent->addChild(inner);
        scene->addChild(hiddenParent);

        director->runWithScene(scene);
        // One frame with a step of zero passes before any script starts, so the scene is already
        // running when a test asks the director for it.
        director->mainLoop(0.f);
        _dir = std::filesystem::temp_directory_path() / ("vq_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }

    void TearDown() override {
        // The director and the clock outlive the test object, so both are put back here for
        // whichever test comes next.
        Director::getInstance()->reset();
        Clock::useRealTime();
        std::filesystem::remove_all(_dir);
    }

    /// Plays text to its end on the fast loop; returns the player for inspection.
    ScriptPlayer play(const std::string& text, uint64_t frameLimit = 10000) {
        Script script = Script::parse(text);
        // This is EXPECT and not ASSERT, because a fatal assertion cannot be used in a function
        // that returns a value. The error list is read only if parsing failed, since front on an
        // empty list is undefined.
        EXPECT_TRUE(script.ok()) << (script.ok() ? "" : script.errors.front().describe());
        app::ScriptHooks hooks;
        // The hook returns the reason for a failure as text, so the empty string reports success.
        // The path is recorded and no image is made.
        hooks.screenshot = [this](const std::string& path) {
            _shots.push_back(path);
            return std::string();
        };
        hooks.enterBackground = [this] { _lifecycle.push_back("background"); };
        hooks.enterForeground = [this] { _lifecycle.push_back("foreground"); };
        // The call and the current frame number go into one string, so a test can compare what
        // arrived and also in which frame.
        hooks.hostEvent = [this](const std::string& module, const std::string& event, const std::string& data) {
            _hostEvents.push_back(module + "|" + event + "|" + data + "|frame " +
                                  std::to_string(Director::getInstance()->getTotalFrames()));
            return std::string();
        };
        // An absent key gives nullopt and not an empty text, which lets the player report "is
        // absent" instead of comparing with nothing.
        hooks.storeValue = [this](const std::string& key) -> std::optional<std::string> {
            const auto it = _store.find(key);
            if (it == _store.end()) return std::nullopt;
            return it->second;
        };
        // The limit ends a script that would otherwise never finish. At 60 frames a second, 10000
        // frames are about 167 seconds of game time, more than the scripts here ask for.
        app::FrameLoop loop({.fast = true, .maxFrames = frameLimit});
        // The hook refers to the local loop, which is gone once play returns. The returned player
        // may be inspected, but it must not be driven further.
        hooks.setPace = [&loop](bool real) { return loop.setRealPace(real); };
        // The script is moved into the player, so its errors have to be read before this line.
        ScriptPlayer player(std::move(script), hooks, "test.script");
        loop.setScriptPlayer(&player);
        loop.run();
        _framesRun = loop.getFrameCount();
        return player;
    }

    std::vector<TouchRecord> _touches;
    int _backs = 0;
    bool _replaceOnTap = false;
    std::vector<std::string> _shots;
    std::vector<std::string> _lifecycle;
    std::vector<std::string> _hostEvents;
    // Tests fill this before they call play; the storeValue hook looks keys up here at the moment
    // a check runs.
    std::map<std::string, std::string> _store;
    uint64_t _framesRun = 0;
    std::filesystem::path _dir;
};

TEST(ScriptParse, CommentsAndBlankLinesAreSkipped) {
    const Script script = Script::parse(
        "# a play-through\n"
        "\n"
        "   wait 0.5\n"
        "tap 10 20\n"
        "tap @Play Button\n"
        "tap lobby/bottomBar/shop\n"
        "drag 1 2 3 4 0.25\n"
        "expect-text Ab Level 2 verfügbar.\\nSpiel weiter\n"
        "quit\n");
    ASSERT_TRUE(script.ok());
    ASSERT_EQ(script.commands.size(), 7u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_FLOAT_EQ(script.commands[0].seconds, 0.5f);
    // The shape of the words picks the kind: two numbers mean a point, a path or an @name means a
    // node. The name after @ runs to the end of the line and may hold blanks.
    EXPECT_EQ(script.commands[1].kind, app::ScriptCommand::Kind::TapPoint);
    EXPECT_EQ(script.commands[2].argument, "@Play Button");
    EXPECT_EQ(script.commands[3].kind, app::ScriptCommand::Kind::TapNode);
    // The first two numbers are the start of the drag and the next two its end, so x2 is the
    // third, 3.
    EXPECT_FLOAT_EQ(script.commands[4].x2, 3.f);
    // The script holds a backslash followed by an n, and the parser turns the two characters into
    // one real line break, which a script line could not contain otherwise.
    EXPECT_EQ(script.commands[5].argument, "Ab Level 2 verfügbar.\nSpiel weiter");
}

TEST(ScriptParse, ALineOfAnyBlanksIsABlankLine) {
    // Form feeds and vertical tabs are blanks to the word splitter; a line of
    // nothing else once left it no word to read.
    const Script script = Script::parse("\f\n\v\n \t\f\v\r\nwait\f0.5\n\vtap\v@Play\f\nhost-event\fads\vinit\f{}\nquit\n");
    ASSERT_TRUE(script.ok()) << script.errors.front().describe();
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[0].line, 4);
    EXPECT_FLOAT_EQ(script.commands[0].seconds, 0.5f);
    // The form feed after the name is cut off, so it does not become part of the node name to look
    // for.
    EXPECT_EQ(script.commands[1].argument, "@Play");
    EXPECT_EQ(script.commands[2].argument2, "init");
    EXPECT_EQ(script.commands[2].data, "{}");
    EXPECT_EQ(script.commands[3].kind, app::ScriptCommand::Kind::Quit);
}

TEST(ScriptParse, EveryBadLineIsReportedWithItsNumber) {
    // Each row holds one fault. Path rows such as "a//b", "/x" and "a/" have an empty part, and
    // "wait -1" and "wait nan" hold what a number reader accepts but no duration can be.
    const struct {
        const char* line;
        const char* reason;  // a fragment of the reason
    } cases[] = {
        {"jump 3", "unknown command"},
        {"wait", "takes 1 argument"},
        {"wait soon", "seconds"},
        {"wait -1", "seconds"},
        {"tap", "tap needs"},
        {"tap @", "tap needs"},
        {"tap a//b", "tap needs"},
        {"drag 1 2 3 4", "takes 5 arguments"},
        {"drag 1 2 x 4 1", "drag needs"},
        {"back now", "takes 0 arguments"},
        {"shot", "file name"},
        {"expect-scene", "takes 1 argument"},
        {"expect-node /x", "expect-node needs"},
        {"expect-text", "needs the text"},
        {"wait nan", "seconds"},
        {"expect-no-node a/", "expect-no-node needs"},
        {"expect-store coins", "expect-store needs KEY VALUE"},
        {"host-event ads", "host-event needs MODULE EVENT"},
        {"wait-for @popup", "wait-for needs"},
        {"wait-for @popup soon", "seconds"},
        {"wait-for 3", "wait-for needs"},
        {"wait-gone @popup", "wait-gone needs"},
        {"wait-file flag", "wait-file needs a file and seconds"},
        {"wait-file flag soon", "seconds"},
        {"touch", "touch needs a file name"},
        {"pace", "takes 1 argument"},
        {"pace slow", "pace is real or fast"},
    };
    // One valid line comes first, so the row with index i stands on line i + 2.
    std::string text = "wait 1\n";
    for (const auto& c : cases) text += std::string(c.line) + "\n";
    const Script script = Script::parse(text);
    // The parser goes on after an error and reports one for each bad line. The equal count is
    // asserted before the loop, because the loop indexes both lists with the same i.
    ASSERT_EQ(script.errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(script.errors[i].line, static_cast<int>(i) + 2);
        EXPECT_NE(script.errors[i].reason.find(cases[i].reason), std::string::npos) << script.errors[i].reason;
        EXPECT_NE(script.errors[i].describe().find("line " + std::to_string(i + 2)), std::string::npos);
    }
}

TEST(ScriptParse, HostEventDataAndStoreValuesAreTheRestOfTheLineAsWritten) {
    const Script script = Script::parse(
        "host-event ads  video   {\"state\": \"completed\"}\n"
        "host-event platform connectionState {\"state\": \n"
        "host-event platform resume\n"
        "expect-store playerName Nuss  Knacker\n"
        "expect-no-node @popup\n");
    ASSERT_TRUE(script.ok()) << script.errors.front().describe();
    ASSERT_EQ(script.commands.size(), 5u);
    using Kind = app::ScriptCommand::Kind;
    EXPECT_EQ(script.commands[0].kind, Kind::HostEvent);
    EXPECT_EQ(script.commands[0].argument, "ads");
    EXPECT_EQ(script.commands[0].argument2, "video");
    // Extra blanks between the words drop out, while the blank inside the JSON stays.
    EXPECT_EQ(script.commands[0].data, "{\"state\": \"completed\"}");
    // The script line ends in a blank after the colon. That blank is trimmed, so the data ends
    // with the colon itself.
    EXPECT_EQ(script.commands[1].data, "{\"state\":") << "broken JSON is passed on, not refused";
    // An event may come without data; the field is then empty and the line is still valid.
    EXPECT_EQ(script.commands[2].data, "");
    EXPECT_EQ(script.commands[3].kind, Kind::ExpectStore);
    EXPECT_EQ(script.commands[3].argument, "playerName");
    // Both blanks between the two words are kept, because everything after the key is one value
    // and is not split again.
    EXPECT_EQ(script.commands[3].argument2, "Nuss  Knacker");
    EXPECT_EQ(script.commands[4].kind, Kind::ExpectNoNode);
}

TEST(ScriptParse, AScriptWithErrorsNeverRuns) {
    // The first line is valid on its own. The player is nevertheless Failed right after
    // construction, before any frame, so no part of a faulty script is carried out.
    Script script = Script::parse("back\nwait x\n");
    ScriptPlayer player(std::move(script), {}, "broken.script");
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
    EXPECT_EQ(player.getExitStatus(), 1);
    EXPECT_NE(player.getFailure().find("broken.script:line 2"), std::string::npos);

    // A file that cannot be read arrives as an entry in errors, so a caller needs just the one ok
    // check for both kinds of failure.
    const Script missing = Script::load("/nonexistent/play.script");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.errors[0].reason.find("cannot read"), std::string::npos);
}

TEST_F(ScriptPlayerTest, RunsEveryCommand) {
    const std::string dump = (_dir / "tree.json").string();
    // The three taps name the same button as a point, by name and by path. The check after quit
    // would fail in this scene, so a finished run also shows that quit stops the script there.
    const ScriptPlayer player = play(
        "expect-scene Scene\n"
        "expect-node menu/play\n"
        "expect-node @title\n"
        "expect-text Willkommen zurück, „Hörnchen“!\n"
        "tap 300 350\n"
        "tap @play\n"
        "tap menu/play\n"
        "drag 260 340 340 360 0.5\n"
        "back\n"
        "background\n"
        "wait 1\n"
        "foreground\n"
        "shot out/first.png\n"
        "dump " + dump + "\n"
        "quit\n"
        "expect-scene NeverReached\n");
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Finished) << player.getFailure();
    EXPECT_EQ(player.getExitStatus(), 0);

    // Three taps at the button's centre, then the drag from start to end.
    ASSERT_GE(_touches.size(), 8u);
    // Each tap leaves two records, a begin at index 2 * i and an end right after it. Three taps
    // fill indexes 0 to 5, and the drag starts at 6.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(_touches[2 * i].phase, 'b');
        EXPECT_EQ(_touches[2 * i].location, Vec2(300.f, 350.f));
        EXPECT_EQ(_touches[2 * i + 1].phase, 'e');
    }
    EXPECT_EQ(_touches[6].phase, 'b');
    EXPECT_EQ(_touches[6].location, Vec2(260.f, 340.f));
    EXPECT_EQ(_touches.back().phase, 'e');
    EXPECT_EQ(_touches.back().location, Vec2(340.f, 360.f));
    // Moves every frame of the half second, evenly forward.
    float lastX = 260.f;
    int moves = 0;
    // The range starts after the drag's begin and leaves out the last record, its end, so what
    // remains has to be moves.
    for (size_t i = 7; i + 1 < _touches.size(); ++i) {
        EXPECT_EQ(_touches[i].phase, 'm');
        EXPECT_GE(_touches[i].location.x, lastX);
        lastX = _touches[i].location.x;
        ++moves;
    }
    // Half a second at 60 frames a second makes 30 moves; one more or less is allowed for the
    // frames in which the drag starts and ends.
    EXPECT_NEAR(moves, 30, 1);

    EXPECT_EQ(_backs, 1);
    EXPECT_EQ((std::vector<std::string>{"background", "foreground"}), _lifecycle);
    EXPECT_EQ((std::vector<std::string>{"out/first.png"}), _shots);

    std::ifstream in(dump);
    std::stringstream json;
    json << in.rdbuf();
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(json.str().c_str()).HasParseError());
    EXPECT_STREQ(doc["type"].GetString(), "Scene");
    bool sawTitle = false;
    for (const auto& child : doc["children"].GetArray()) {
        if (std::string(child["name"].GetString()) == "title") {
            sawTitle = true;
            EXPECT_STREQ(child["text"].GetString(), "Willkommen zurück, „Hörnchen“!");
            EXPECT_TRUE(child["visible"].GetBool());
            EXPECT_GT(child["width"].GetDouble(), 0.0);
        }
        if (std::string(child["name"].GetString()) == "menu") {
            EXPECT_DOUBLE_EQ(child["x"].GetDouble(), 100.0);
            // The dump gives positions in the world, not within the parent: the button's own x is
            // 200, and the menu's 100 is added to make 300.
            EXPECT_DOUBLE_EQ(child["children"][0]["x"].GetDouble(), 300.0);
        }
    }
    EXPECT_TRUE(sawTitle);
}

TEST_F(ScriptPlayerTest, WaitLetsThatMuchGameTimePass) {
    const double start = Clock::frameTime();
    const ScriptPlayer player = play("wait 2\n");
    EXPECT_EQ(player.getExitStatus(), 0);
    // Two seconds at 60 frames a second are exactly 120 frames, so the end of the script may not
    // cost an extra frame.
    EXPECT_EQ(_framesRun, 120u);
    EXPECT_NEAR(Clock::frameTime() - start, 2.0, 1e-6 + kFrame);
}

TEST_F(ScriptPlayerTest, ATapThatReplacesTheSceneIsSeenByTheNextLine) {
    // The script has no wait between the tap and the check. The player itself must let the
    // replacement take effect before it reads the next line.
    _replaceOnTap = true;
    const ScriptPlayer player = play("tap @play\nexpect-scene NextScene\n");
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Finished) << player.getFailure();
}

TEST_F(ScriptPlayerTest, FailedChecksStopWithStatusOneAndTheLine) {
    // The rows fail for different reasons, and the wording has to tell them apart: not found,
    // found but hidden, hidden by a parent, or outside the frame.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"expect-scene Lobby", "the running scene is Scene"},
        {"expect-node @secret", "no node"},           // invisible nodes are not found by name
        {"expect-node secret", "not visible"},
        {"expect-node box/inner", "not visible"},     // its parent is hidden
        {"expect-node menu/nothing", "no node"},
        {"expect-text Versteckt", "no visible label"},
        {"expect-text Willkommen", "no visible label"},  // the whole text, not a part
        {"tap @nothing", "no node"},
        {"tap secret", "Node 'secret' at (0.0, 0.0) is hidden"},
        {"tap box/inner", "Label 'inner' at (0.0, 0.0) is inside the hidden Node 'box'"},
        {"tap below", "Node 'below' at (360.0, -60.0) lies outside the 720x1280 frame"},
        {"tap @below", "lies outside the 720x1280 frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The rows share one scene and one record of touches. Clearing it here lets the last check
        // say that this row's refused line sent no touch at all.
        _touches.clear();
        const ScriptPlayer player = play(std::string("wait 0.1\n") + c.line + "\nquit\n");
        EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
        EXPECT_EQ(player.getExitStatus(), 1);
        EXPECT_NE(player.getFailure().find("test.script:line 2: '" + std::string(c.line) + "'"), std::string::npos)
            << player.getFailure();
        EXPECT_NE(player.getFailure().find(c.reason), std::string::npos) << player.getFailure();
        EXPECT_TRUE(_touches.empty());
    }
}

TEST_F(ScriptPlayerTest, HostEventsGoThroughTheHookAndAFramePassesBeforeTheNextLine) {
    const ScriptPlayer player = play(
        "host-event ads video {\"state\":\"completed\"}\n"
        "host-event platform connectionState not json\n"
        "quit\n");
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Finished) << player.getFailure();
    ASSERT_EQ(_hostEvents.size(), 2u);
    // The frame number is read from the first record, because the test cannot know it beforehand.
    // Searching for the last blank finds it even when the event data contains blanks. The second
    // event must then be exactly one frame later.
    const uint64_t first = std::stoull(_hostEvents[0].substr(_hostEvents[0].rfind(' ') + 1));
    EXPECT_EQ(_hostEvents[0], "ads|video|{\"state\":\"completed\"}|frame " + std::to_string(first));
    EXPECT_EQ(_hostEvents[1], "platform|connectionState|not json|frame " + std::to_string(first + 1));
}

TEST_F(ScriptPlayerTest, WaitForRunsFramesUntilTheNodeShowsOrTheLimit) {
    Node* secret = Director::getInstance()->getRunningScene()->getChildByName("secret");
    ASSERT_NE(secret, nullptr);
    // The node shows itself after half a second of game time, well inside the limit of 3, so the
    // wait has to end on the node and not on the limit.
    secret->scheduleOnce([secret](float) { secret->setVisible(true); }, 0.5f, "reveal");
    const double start = Clock::frameTime();
    const ScriptPlayer found = play("wait-for @secret 3\nexpect-node secret\n");
    EXPECT_EQ(found.getState(), ScriptPlayer::State::Finished) << found.getFailure();
    EXPECT_NEAR(Clock::frameTime() - start, 0.5, 3 * kFrame) << "no longer than the node needed";

    // The label is visible by its own flag but sits in a hidden parent, which does not count as
    // showing. The wait therefore runs out after 0.25 seconds.
    const ScriptPlayer missing = play("wait-for box/inner 0.25\nquit\n");
    EXPECT_EQ(missing.getState(), ScriptPlayer::State::Failed);
    EXPECT_NE(missing.getFailure().find("line 1"), std::string::npos) << missing.getFailure();
    EXPECT_NE(missing.getFailure().find("node 'box/inner' did not show within 0.25 s"), std::string::npos)
        << missing.getFailure();
}

TEST_F(ScriptPlayerTest, WaitGoneRunsFramesUntilTheNodeIsHiddenOrTheLimit) {
    Node* button = Director::getInstance()->getRunningScene()->getChildByName("menu")->getChildByName("play");
    ASSERT_NE(button, nullptr);
    // The button is hidden and not removed. wait-gone has to accept that as gone, and the
    // expect-no-node after it has to agree.
    button->scheduleOnce([button](float) { button->setVisible(false); }, 0.5f, "hide");
    const double start = Clock::frameTime();
    const ScriptPlayer gone = play("wait-gone menu/play 3\nexpect-no-node @play\n");
    EXPECT_EQ(gone.getState(), ScriptPlayer::State::Finished) << gone.getFailure();
    EXPECT_NEAR(Clock::frameTime() - start, 0.5, 3 * kFrame);

    const ScriptPlayer staying = play("wait-gone @title 0.25\nquit\n");
    EXPECT_EQ(staying.getState(), ScriptPlayer::State::Failed);
    EXPECT_NE(staying.getFailure().find("node '@title' did not go within 0.25 s"), std::string::npos)
        << staying.getFailure();
}

TEST_F(ScriptPlayerTest, WaitFileWaitsInRealTimeForAFileAnotherProcessMakes) {
    const std::string flag = (_dir / "signals" / "other-ready").string();
    std::thread other([flag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Opening a temporary stream creates the empty file, and its destruction closes it within
        // the same statement.
        std::ofstream(flag, std::ios::app);
    });
    std::filesystem::create_directories(_dir / "signals");
    const double gameStart = Clock::frameTime();
    const auto start = std::chrono::steady_clock::now();
    // The limit of 20 seconds is far above the 0.3 the other thread sleeps, so a slow machine does
    // not fail the wait. The touch line then names a folder that does not exist yet.
    const ScriptPlayer found = play("wait-file " + flag + " 20\ntouch " + (_dir / "mine" / "ready").string() + "\n");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The thread is joined before the checks, since destroying a std::thread that is still
    // joinable ends the whole process.
    other.join();
    EXPECT_EQ(found.getState(), ScriptPlayer::State::Finished) << found.getFailure();
    // The bound is below the 300 milliseconds of sleep, because the thread starts a little before
    // the clock reading above.
    EXPECT_GE(waited, 0.25);
    EXPECT_LT(waited, 10.0);
    // At the fast pace each pass of the loop would add a full frame however little time it took,
    // and game time would run far ahead of the real wait.
    EXPECT_LT(Clock::frameTime() - gameStart, waited + 0.1) << "the game ran on real time while it waited";
    EXPECT_TRUE(std::filesystem::exists(_dir / "mine" / "ready")) << "touch makes the file and its folder";

    const ScriptPlayer missing = play("wait-file " + (_dir / "never").string() + " 0.2\nquit\n");
    EXPECT_EQ(missing.getState(), ScriptPlayer::State::Failed);
    EXPECT_NE(missing.getFailure().find("did not appear within 0.2 s"), std::string::npos) << missing.getFailure();
}

TEST_F(ScriptPlayerTest, PaceRealMovesTheClockByTheTimeThatReallyPassed) {
    const double gameStart = Clock::frameTime();
    const auto start = std::chrono::steady_clock::now();
    // The real part costs half a second, while the 30 seconds after it are 1800 frames run as fast
    // as they go. Game time must still add up to 0.5 + 30 = 30.5.
    const ScriptPlayer player = play("pace real\nwait 0.5\npace fast\nwait 30\n");
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Finished) << player.getFailure();
    EXPECT_GE(real, 0.45) << "half a second on real time";
    EXPECT_LT(real, 15.0) << "thirty seconds fast";
    EXPECT_NEAR(Clock::frameTime() - gameStart, 30.5, 0.3);

    // A loop that was not started fast accepts the real pace, answering with an empty string, but
    // refuses to go fast and gives the reason as text.
    app::FrameLoop realTime({.fast = false});
    EXPECT_EQ(realTime.setRealPace(true), "");
    EXPECT_NE(realTime.setRealPace(false).find("cannot go fast"), std::string::npos);
}

TEST_F(ScriptPlayerTest, ExpectNoNodeIsTheOppositeOfExpectNode) {
    // The names cover three ways to be absent: hidden itself, inside a hidden parent, and not in
    // the scene at all.
    for (const char* absent : {"@secret", "secret", "box/inner", "@inner", "menu/nothing", "@nothing"}) {
        SCOPED_TRACE(absent);
        const ScriptPlayer player = play(std::string("expect-no-node ") + absent + "\n");
        EXPECT_EQ(player.getState(), ScriptPlayer::State::Finished) << player.getFailure();
    }
    for (const char* present : {"@title", "menu/play", "@play"}) {
        SCOPED_TRACE(present);
        const ScriptPlayer player = play(std::string("expect-no-node ") + present + "\nquit\n");
        EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
        EXPECT_NE(player.getFailure().find("line 1"), std::string::npos) << player.getFailure();
        EXPECT_NE(player.getFailure().find("is there and visible"), std::string::npos) << player.getFailure();
    }
}

TEST_F(ScriptPlayerTest, ExpectStoreComparesTheLiveValueAndNamesBothOnFailure) {
    // The values are text, and the hook reads the map when the check runs, so "25" has to match
    // character for character.
    _store = {{"coins", "25"}, {"playerName", "Nuss Knacker"}};
    const ScriptPlayer ok = play("expect-store coins 25\nexpect-store playerName Nuss Knacker\n");
    EXPECT_EQ(ok.getState(), ScriptPlayer::State::Finished) << ok.getFailure();

    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"expect-store coins 26", "store key 'coins' is '25', expected '26'"},
        {"expect-store coins 025", "store key 'coins' is '25', expected '025'"},  // text, not number
        {"expect-store energy 5", "store key 'energy' is absent, expected '5'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptPlayer player = play(std::string(c.line) + "\nquit\n");
        EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
        EXPECT_NE(player.getFailure().find(c.reason), std::string::npos) << player.getFailure();
    }
}

TEST(ScriptPlayerHooks, CommandsWithoutTheirHookFailInsteadOfPassing) {
    // These lines parse without error, so the failure comes from the missing hook when the command
    // is carried out.
    for (const char* line : {"expect-store coins 1", "host-event ads video {}", "duel-computer", "pace real"}) {
        SCOPED_TRACE(line);
        ScriptPlayer player(Script::parse(line), {}, "s");
        // One call before a frame is enough to reach the first command, so no frame loop is
        // needed.
        player.beforeFrame(kFrame);
        EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
    }
    // Here the hook exists but answers with a reason. Any text it returns other than an empty one
    // must turn up in the player's failure.
    app::ScriptHooks refusing;
    refusing.hostEvent = [](const std::string&, const std::string&, const std::string&) {
        return std::string("no desktop host is running");
    };
    ScriptPlayer player(Script::parse("host-event ads video {}\n"), refusing, "s");
    player.beforeFrame(kFrame);
    EXPECT_EQ(player.getState(), ScriptPlayer::State::Failed);
    EXPECT_NE(player.getFailure().find("no desktop host is running"), std::string::npos);
}

TEST_F(ScriptPlayerTest, AShotTheLayoutCheckFindsFaultWithFailsItsLine) {
    // The clean shot comes first, so the failure below can be put down to the label added in
    // between. It passes although the node "below" lies outside the frame, so that textless node
    // is no fault to the layout check.
    EXPECT_EQ(play("shot out/clean.png\n").getExitStatus(), 0) << "the scene is laid out right";
    Label* cut = Label::create("Halb draußen", kFont, 30.f);
    cut->setName("cut");
    // The position is the right edge of a frame 720 wide, so part of the text falls outside it.
    cut->setPosition(720.f, 600.f);
    Director::getInstance()->getRunningScene()->addChild(cut);
    ScriptPlayer player = play("wait 0.1\nshot out/cut.png\nquit\n");
    EXPECT_EQ(player.getExitStatus(), 1);
    // The message must name the kind of fault, the node and its text, so the label can be found
    // from the failure alone.
    const std::string& failure = player.getFailure();
    EXPECT_NE(failure.find("line 2: 'shot out/cut.png'"), std::string::npos) << failure;
    for (const char* part : {"off-frame", "cut", "Halb draußen"}) {
        EXPECT_NE(failure.find(part), std::string::npos) << part << " in " << failure;
    }
}

TEST_F(ScriptPlayerTest, AFailedScreenshotFailsTheRun) {
    Script script = Script::parse("shot x.png\n");
    app::ScriptHooks hooks;
    // Any text returned by the hook means the screenshot failed, and the player passes that text
    // on as part of its own failure.
    hooks.screenshot = [](const std::string&) { return std::string("the disk is full"); };
    ScriptPlayer player(std::move(script), hooks, "s");
    player.beforeFrame(kFrame);
    EXPECT_EQ(player.getExitStatus(), 1);
    EXPECT_NE(player.getFailure().find("the disk is full"), std::string::npos);
}

}  // namespace
