/*
 * Routes the game's commands to the service of their module and carries the services' events back
 * to the native entry. A command is looked up, parsed against its schema, handled and then
 * journaled; the first accepted ads init opens the way for events. Until then sendEvent holds
 * them, afterwards it posts them to the answer queue, which calls back to deliver each one. The
 * init flag, the closing flag and the held list share one mutex, because events may come from
 * several threads. The functions at the end keep the single host of the process.
 */
#include "host/DesktopHost.h"

#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/HostCall.h"
#include "host/AdsService.h"
#include "host/ClockAnswerQueue.h"
#include "host/CommandParser.h"
#include "host/LocalGameServices.h"
#include "host/PlatformService.h"
#include "host/RedisGameServices.h"
#include "host/WorkerAnswerQueue.h"

namespace vqhost {

namespace {
constexpr const char* kAdsModule = "ads";
constexpr const char* kInitMethod = "init";

// The holder is allocated once and not deleted, so no host is destroyed during static teardown at
// exit; stopDesktopHost has to do it.
std::unique_ptr<DesktopHost>& runningHost() {
    static auto* host = new std::unique_ptr<DesktopHost>();
    return *host;
}

// Any setting other than "local" is read as a Redis address. One that does not parse costs a
// warning, and the local backend is used.
std::unique_ptr<GameServicesBackend> makeGameServices(HostContext& context, const HostConfig& config) {
    if (config.services != "local") {
        RedisAddress address;
        std::string error;
        if (RedisAddress::parse(config.services, address, error)) {
            context.note(GameServicesBackend::MODULE_KEY, "services", "players meet through Redis at " + address.str());
            return std::make_unique<RedisGameServices>(context, address);
        }
        VQ_WARN("Game services '%s' not understood (%s); the local ones stand in.", config.services.c_str(),
                error.c_str());
    }
    return std::make_unique<LocalGameServices>(context);
}

// Falls back from the given path to the engine's, then to "./", so back() has a character to look
// at. File names are appended directly, hence the closing slash.
std::string withSlash(std::string path) {
    if (path.empty()) path = engine::FileUtils::getInstance()->getWritablePath();
    if (path.empty()) path = "./";
    if (path.back() != '/') path.push_back('/');
    return path;
}
}  // namespace

DesktopHost::Options DesktopHost::optionsFromConfig(const std::string& writablePath,
                                                    const std::vector<std::string>& settings) {
    Options options;
    options.writablePath = withSlash(writablePath);
    options.config.applyFile(options.writablePath + HostConfig::FILE_NAME);
    options.config.applyAll(settings);
    return options;
}

DesktopHost::DesktopHost(const Options& options, NativeEntry nativeEntry)
    : _options(options), _nativeEntry(std::move(nativeEntry)) {
    // Repeated here because options can also be filled in by hand, without optionsFromConfig.
    _options.writablePath = withSlash(_options.writablePath);
    engine::FileUtils::getInstance()->createDirectory(_options.writablePath);
    _journal = std::make_unique<HostJournal>(_options.writablePath + HostJournal::FILE_NAME);
    _platform = std::make_unique<PlatformService>(*this);
    _ads = std::make_unique<AdsService>(*this);
    // Needs the journal to exist already: choosing Redis writes a note through this host.
    _gameServices = makeGameServices(*this, _options.config);
    for (HostService* service : std::initializer_list<HostService*>{_platform.get(), _ads.get(), _gameServices.get()}) {
        // Plain pointers for lookup; the unique_ptr members own the services.
        _services[service->moduleKey()] = service;
    }
    if (_options.answerMode == AnswerMode::FollowClock) {
        _options.answerMode = engine::Clock::isVirtual() ? AnswerMode::EngineClock : AnswerMode::WorkerThread;
    }
    // The queue is made last because its callbacks use the journal and the services, and a worker
    // thread may call them at once.
    auto deliver = [this](const HostEvent& event) { _deliver(event); };
    auto tick = [this]() { _tick(); };
    if (_options.answerMode == AnswerMode::EngineClock) {
        _queue = std::make_unique<ClockAnswerQueue>(deliver, tick);
    } else {
        _queue = std::make_unique<WorkerAnswerQueue>(deliver, tick);
    }
}

DesktopHost::~DesktopHost() {
    // Comes first, so that no new command reaches a host that is being taken down.
    unregisterFromEngine();
    {
        std::lock_guard<std::mutex> lock(_heldMutex);
        _closing = true;
    }
    // Done after the lock is released: a tick on the worker may be waiting for that mutex in
    // sendEvent, and stopping the worker while holding it could hang. The services are still alive
    // here, since a last tick may call them.
    _queue.reset();
    // Its own threads may still answer while they stop; those answers go nowhere now.
    _gameServices.reset();
}

void DesktopHost::registerWithEngine() {
    // The handler captures this, so it must be removed before the host is destroyed.
    engine::HostCall::registerHandler(
        HOST_CLASS_NAME, HOST_COMMAND_METHOD,
        engine::HostCall::StringHandler(
            [this](const std::string& module, const std::string& method, const std::string& data) {
                handleCommand(module, method, data);
            }));
    engine::AudioEngine::registerHostAudioHelper(HOST_CLASS_NAME);
    _registered = true;
}

void DesktopHost::unregisterFromEngine() {
    // Makes a second call do nothing, such as the destructor's after an explicit one.
    if (!_registered) return;
    engine::HostCall::unregisterHandler(HOST_CLASS_NAME, HOST_COMMAND_METHOD);
    _registered = false;
}

void DesktopHost::setNoticeCallback(NoticeCallback callback) {
    _noticeCallback = std::move(callback);
}

void DesktopHost::handleCommand(const std::string& module, const std::string& method, const std::string& data) {
    auto service = _services.find(module);
    if (service == _services.end()) {
        _refuse(module, method, data, "unknown module");
        return;
    }
    const CommandSchema* schema = nullptr;
    for (const CommandSchema& candidate : service->second->commands()) {
        if (method == candidate.method) schema = &candidate;
    }
    if (!schema) {
        _refuse(module, method, data, "unknown command");
        return;
    }
    ParsedCommand command(*schema, data);
    if (!command.ok()) {
        _refuse(module, method, data, command.reason());
        return;
    }
    // An empty text means the service accepted the command; anything else is the reason for
    // refusing it.
    const std::string refusal = service->second->handle(method, command);
    if (!refusal.empty()) {
        _refuse(module, method, data, refusal);
        return;
    }
    _journal->add(HostJournal::COMMAND, module, method, data);
    // Reached only after the service accepted the init, so a refused one leaves the events held.
    if (module == kAdsModule && method == kInitMethod) _releaseHeld();
}

void DesktopHost::_refuse(const std::string& module, const std::string& method, const std::string& data,
                          const std::string& reason) {
    VQ_WARN("Host refused command %s/%s: %s.", module.c_str(), method.c_str(), reason.c_str());
    _journal->add(HostJournal::REFUSED, module, method, data, reason);
}

void DesktopHost::sendEvent(const std::string& module, const std::string& event, const std::string& data,
                            double delaySeconds) {
    // Posted under the lock, so the queue cannot go away in between (the destructor takes it first).
    std::lock_guard<std::mutex> lock(_heldMutex);
    if (_closing) return;
    if (!_initReceived) {
        // The delay is kept whole and starts at the release: an event with a delay of 2 seconds,
        // held for 5, is due 2 seconds after init.
        _held.push_back({{module, event, data}, delaySeconds});
        _journal->add(HostJournal::HELD, module, event, data);
        return;
    }
    _queue->post({module, event, data}, delaySeconds);
}

void DesktopHost::_releaseHeld() {
    // Under the lock: an event another thread sends meanwhile goes out after the held ones.
    std::lock_guard<std::mutex> lock(_heldMutex);
    // A repeated init finds nothing to release, and a closing host posts nothing more.
    if (_initReceived || _closing) return;
    _initReceived = true;
    for (const HeldEvent& event : _held) _queue->post(event.event, event.delay);
    _held.clear();
}

bool DesktopHost::hasReceivedInit() const {
    std::lock_guard<std::mutex> lock(_heldMutex);
    return _initReceived;
}

size_t DesktopHost::heldEventCount() const {
    std::lock_guard<std::mutex> lock(_heldMutex);
    return _held.size();
}

size_t DesktopHost::pendingEventCount() const {
    return _queue ? _queue->pending() : 0;
}

// Runs on the queue's thread. The journal line is written before the game is called, and also when
// there is no native entry.
void DesktopHost::_deliver(const HostEvent& event) {
    _journal->add(HostJournal::EVENT, event.module, event.event, event.data);
    if (_nativeEntry) _nativeEntry(event.module, event.event, event.data);
}

void DesktopHost::_tick() {
    // Services get the wall time, even when the queue itself counts frame time.
    const double now = engine::Clock::wallTime();
    for (auto& [key, service] : _services) service->tick(now);
}

void DesktopHost::note(const std::string& module, const std::string& name, const std::string& what) {
    _journal->add(HostJournal::NOTE, module, name, what);
    if (_options.printToConsole) {
        std::printf("[host] %s/%s: %s\n", module.c_str(), name.c_str(), what.c_str());
        // Flushed so that a note appears at once even when stdout is a pipe or a file.
        std::fflush(stdout);
    }
}

// The title decides the form: "Sale" and "Now" are noted as a popup "Sale: Now", an empty title as
// a plain message.
void DesktopHost::showNotice(const std::string& title, const std::string& message) {
    note("platform", title.empty() ? "showMessage" : "showPopupMessage",
         title.empty() ? message : title + ": " + message);
    if (_noticeCallback) _noticeCallback(title, message);
}

DesktopHost* startDesktopHost(const DesktopHost::Options& options, DesktopHost::NativeEntry nativeEntry) {
    // The old host must go before the new one registers: both use the same class and method name,
    // so a later unregistering could remove the new handler.
    stopDesktopHost();
    runningHost() = std::make_unique<DesktopHost>(options, std::move(nativeEntry));
    runningHost()->registerWithEngine();
    return runningHost().get();
}

DesktopHost* getDesktopHost() {
    return runningHost().get();
}

void stopDesktopHost() {
    // Destroys the host, so pointers obtained from getDesktopHost are invalid afterwards. Without
    // a host this does nothing.
    runningHost().reset();
}

}  // namespace vqhost
