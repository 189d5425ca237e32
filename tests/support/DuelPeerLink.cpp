/*
 * Routes messages between the running game and the scripted peer: sent commands go to the peer
 * stamped with the current frame time, its messages come back as host events, and start() sets its
 * timers going.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "tests/support/DuelPeer.h"
#include "tests/support/RecordingHost.h"

DuelPeerLink::DuelPeerLink(vn::testing::RecordingHost& host, DuelPeer::Options options)
    : _host(host), _peer(std::move(options), [this](const std::string& msg, const std::string& data) {
          _host.sendEvent("mp", "onReceivedMessage", DuelPeer::eventData(msg, data));
      }) {
    _host.setObserver([this](const vn::testing::RecordingHost::Command& command) {
        if (command.module == "mp" && command.method == "sendMessage") {
            const std::string refused = _peer.receiveWire(command.data, engine::Clock::frameTime());
            if (!refused.empty()) ADD_FAILURE() << refused;
        }
    });
}

DuelPeerLink::~DuelPeerLink() {
    // The observer and the update both capture this, so neither may outlive the link.
    _host.setObserver({});
    if (_updating) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void DuelPeerLink::start() {
    _peer.start(engine::Clock::frameTime());
    // A repeated start() reaches the peer again but must not schedule a second update.
    if (_updating) return;
    _updating = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        [this](float) { _peer.update(engine::Clock::frameTime()); }, this, nullptr, false);
}
