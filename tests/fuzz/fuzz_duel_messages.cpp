// Duel messages from the other device, with this player's own moves among
// them. An input is a transcript, one line each:
//   NAME DATA   a message from the opponent (its name, a blank, the rest is its data)
//   @wait S     S seconds pass (0 to 30); the machine's timers fire as they fall due
//   @start @end @right @wrong @rematch @leave @login @logout @room
//               the start screen ends, the end sequence runs, an own answer,
//               the rematch button, "Übersicht", the login state, a new room
// A first line "@computer" plays against the computer instead. Whatever comes,
// the machine keeps its promises: the match is prepared, the look shown and
// the match lost at most once each, at most five opponent answers count, one
// at a time, and a rematch starts only after this player's press, once.

#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "multiplayer/DuelProtocol.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "quiz/QuizContent.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr double kMaxWait = 30.0;
// A wait that fires more than this many timers has found a timer that never lets time pass.
constexpr int kMaxFiresPerWait = 1000;
// The own look on the wire: an adult wearing nothing (base64 of "2,-1,-1,-1,-1,0," and a zero byte).
constexpr const char* kOwnLook = "MiwtMSwtMSwtMSwtMSwwLAA=";

class Scene : public DuelProtocol::Delegate {
public:
    struct Timer {
        double due = 0.0;
        double interval = 0.0;
        unsigned int firesLeft = 0;  // REPEAT_FOREVER: no end
    };

    double now = 0.0;
    bool pressedRematch = false;
    std::map<DuelProtocol::Timer, Timer> timers;

    void sendDuelMessage(const std::string&, const std::string&) override {}
    void startTimer(DuelProtocol::Timer timer, float interval, unsigned int repeat, float delay) override {
        const unsigned int fires = repeat == engine::Scheduler::REPEAT_FOREVER ? repeat : repeat + 1;
        timers[timer] = {now + delay, interval, fires};
    }
    void stopTimer(DuelProtocol::Timer timer) override { timers.erase(timer); }
    void prepareMatch(DuelGameMode, std::unique_ptr<MultiplayerContentHelper> set) override {
        vqfuzz::check(++_prepared == 1, "a match is prepared once");
        vqfuzz::check(set != nullptr, "a prepared match has its questions");
    }
    void showOpponentLook(const std::string&) override { vqfuzz::check(++_looks == 1, "the look is shown once"); }
    void opponentAnswered(bool, int answered) override {
        vqfuzz::check(answered == ++_answers && answered <= DuelProtocol::kAnswers,
                      "opponent answers count one at a time, five at most");
    }
    void matchLost(DuelProtocol::Loss) override { vqfuzz::check(++_losses == 1, "a match is lost once"); }
    void rematchNews(DuelProtocol::RematchNews) override {}
    void startRematch() override {
        vqfuzz::check(pressedRematch, "a rematch starts only after this player's press");
        vqfuzz::check(++_rematches == 1, "a rematch starts once");
    }
    int keepAliveSeconds() override { return 7; }

    /// Lets seconds pass, firing what falls due in order.
    void wait(DuelProtocol& machine, double seconds) {
        const double until = now + seconds;
        for (int fires = 0; fires < kMaxFiresPerWait; ++fires) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it) {
                if (it->second.due <= until && (next == timers.end() || it->second.due < next->second.due)) next = it;
            }
            if (next == timers.end()) break;
            const DuelProtocol::Timer timer = next->first;
            now = std::max(now, next->second.due);
            if (next->second.firesLeft != engine::Scheduler::REPEAT_FOREVER && --next->second.firesLeft == 0) {
                timers.erase(next);
            } else {
                next->second.due = now + std::max(next->second.interval, 1.0 / 60.0);
            }
            machine.onTimer(timer, now);
        }
        now = until;
    }

private:
    int _prepared = 0;
    int _looks = 0;
    int _answers = 0;
    int _losses = 0;
    int _rematches = 0;
};

void play(DuelProtocol& machine, Scene& scene, const std::string& line) {
    if (line.empty() || line[0] != '@') {
        const auto [name, data] = vqfuzz::splitAt(line, ' ');
        machine.receive(name, data, scene.now);
        return;
    }
    const auto [move, argument] = vqfuzz::splitAt(line, ' ');
    if (move == "@wait") {
        const double seconds = std::strtod(argument.c_str(), nullptr);
        scene.wait(machine, seconds >= 0.0 && seconds <= kMaxWait ? seconds : 1.0);
    } else if (move == "@start") {
        machine.gameStarted(scene.now);
    } else if (move == "@end") {
        machine.matchEnded();
    } else if (move == "@right" || move == "@wrong") {
        machine.sendProgress(move == "@right");
    } else if (move == "@rematch") {
        scene.pressedRematch = true;
        machine.pressRematch();
    } else if (move == "@leave") {
        machine.pressLeave();
    } else if (move == "@login" || move == "@logout") {
        machine.setLoggedIn(move == "@login");
    } else if (move == "@room") {
        machine.newRoomConnected();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    if (!SHOP) SHOP = ShopConfig::create();
    if (GAME_ONEOUTOFFOUR.empty()) QuizContent::loadAll();
    engine::Random::seed(1);
    std::istringstream lines(vqfuzz::text(data, size));
    std::string line;
    const bool computer = std::getline(lines, line) && line == "@computer";
    Scene scene;
    DuelProtocol machine(scene, {.computer = computer, .ownLook = kOwnLook});
    machine.start(scene.now);
    if (!computer) play(machine, scene, line);
    while (std::getline(lines, line)) play(machine, scene, line);
    scene.wait(machine, kMaxWait);
    // Where a transcript led, for whoever reads the log of a run by hand.
    VQ_LOGD("duel transcript: state %s, prepared %d, lost %d, answers %d/%d", DuelProtocol::stateName(machine.getState()),
            machine.isPrepared(), machine.isLost(), machine.getOwnAnswers(), machine.getOpponentAnswers());
    return 0;
}
