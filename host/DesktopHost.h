#pragma once
// The phone's host application rebuilt for a desktop. It registers its
// command method with the engine's call path to the host (engine::HostCall,
// HOST_CLASS_NAME / HOST_COMMAND_METHOD, the names the game's bridge looks up,
// and the audio helper "setEffectVolume"), parses every command strictly
// (CommandParser: a malformed command, an unknown one or one with missing or
// mistyped keys is refused with a journal line and answered by nothing),
// journals commands and events (HostJournal, "host_journal.jsonl"), and
// answers through the native entry it was given.
//
// Events wait until the ads module's "init" has arrived (they are journaled
// as held), so nothing reaches the game before its modules listen; then they
// go out in order, each after its latency.
//
// Answers come from the host's own worker thread (AnswerMode::WorkerThread,
// the program on real time) or from a per-frame update on the engine's
// scheduler (AnswerMode::EngineClock: tests and the program's virtual-time
// runs, where a frame does not take its time and answers must keep step with
// the frames). The default, FollowClock, takes EngineClock when the engine's
// clock is virtual at construction, else WorkerThread.
//
// The program's wiring at launch (after the writable path is set):
//
//   vqhost::DesktopHost::Options options = vqhost::DesktopHost::optionsFromConfig(writableDir, hostSettings);
//   options.windowed = !headless;
//   vqhost::startDesktopHost(options, [](const std::string& m, const std::string& e, const std::string& d) {
//       vn::PlatformBridge::receivePlatformEvent(m, e, d);
//   });
//   vqhost::getDesktopHost()->setNoticeCallback(...);   // optional: window title
//   ...
//   vqhost::stopDesktopHost();                          // before the director goes away
//
// Command handling runs on the main thread; the native entry may be called
// from the worker thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/AnswerQueue.h"
#include "host/HostConfig.h"
#include "host/HostJournal.h"
#include "host/HostService.h"

namespace vqhost {

class AdsService;
class GameServicesBackend;
class PlatformService;

class DesktopHost : public HostContext {
public:
    /// The game's bridge calls this class and method (same names as on the phone).
    static constexpr const char* HOST_CLASS_NAME = "org/varnok/quiz/AppActivity";
    static constexpr const char* HOST_COMMAND_METHOD = "executeCommand";

    /// (module, event, data): the game's native entry.
    using NativeEntry = std::function<void(const std::string&, const std::string&, const std::string&)>;
    /// (title, message): title is empty for a short notice.
    using NoticeCallback = std::function<void(const std::string&, const std::string&)>;

    enum class AnswerMode { FollowClock, WorkerThread, EngineClock };

    struct Options {
        /// Where the journal and the services' files go; "" takes the engine's writable path.
        std::string writablePath;
        AnswerMode answerMode = AnswerMode::FollowClock;
        /// The program shows a window (pages may open in a browser then).
        bool windowed = false;
        /// Print notices and notes on stdout.
        bool printToConsole = true;
        HostConfig config;
    };

    /// Options with the config read from "host.conf" in writablePath, then the
    /// pass-through settings ("key=value") applied over it.
    static Options optionsFromConfig(const std::string& writablePath, const std::vector<std::string>& settings);

    DesktopHost(const Options& options, NativeEntry nativeEntry);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Registers the command method and the audio helper with engine::HostCall.
    void registerWithEngine();
    /// Removes the command method again (when it is still this host's).
    void unregisterFromEngine();

    /// One command from the game (what the registered method calls).
    void handleCommand(const std::string& module, const std::string& method, const std::string& data);

    void setNoticeCallback(NoticeCallback callback);
    /// Changes the configuration from now on (main thread).
    HostConfig& mutableConfig() { return _options.config; }

    const HostJournal& journal() const { return *_journal; }
    bool hasReceivedInit() const;
    size_t heldEventCount() const;
    /// Events posted and not yet handed to the native entry.
    size_t pendingEventCount() const;
    /// The mode in use (FollowClock resolved).
    AnswerMode answerMode() const { return _options.answerMode; }
    PlatformService& platform() { return *_platform; }
    AdsService& ads() { return *_ads; }
    /// The backend config().services chose at construction: local, or redis.
    GameServicesBackend& gameServices() { return *_gameServices; }

    // HostContext
    void sendEvent(const std::string& module, const std::string& event, const std::string& data,
                   double delaySeconds) override;
    void note(const std::string& module, const std::string& name, const std::string& what) override;
    void showNotice(const std::string& title, const std::string& message) override;
    const HostConfig& config() const override { return _options.config; }
    const std::string& writablePath() const override { return _options.writablePath; }
    bool isWindowed() const override { return _options.windowed; }

private:
    struct HeldEvent {
        HostEvent event;
        double delay;
    };

    void _deliver(const HostEvent& event);
    void _tick();
    void _refuse(const std::string& module, const std::string& method, const std::string& data,
                 const std::string& reason);
    void _releaseHeld();

    Options _options;
    NativeEntry _nativeEntry;
    NoticeCallback _noticeCallback;
    std::unique_ptr<HostJournal> _journal;
    std::unique_ptr<PlatformService> _platform;
    std::unique_ptr<AdsService> _ads;
    std::unique_ptr<GameServicesBackend> _gameServices;
    std::map<std::string, HostService*> _services;
    mutable std::mutex _heldMutex;
    bool _initReceived = false;
    bool _closing = false;
    std::vector<HeldEvent> _held;
    bool _registered = false;
    std::unique_ptr<AnswerQueue> _queue;  // last: stopped first, before what it calls goes
};

/// Creates the process's host, registers it with the engine and returns it
/// (an earlier one is stopped first).
DesktopHost* startDesktopHost(const DesktopHost::Options& options, DesktopHost::NativeEntry nativeEntry);
/// The running host, or null.
DesktopHost* getDesktopHost();
/// Unregisters and destroys the running host (its worker thread stops).
void stopDesktopHost();

}  // namespace vqhost
