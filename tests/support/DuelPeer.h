#pragma once
// The scripted duel opponent (tools/duelpeer/DuelPeer.h) plugged into the
// in-process game through the recording host.

#include "tools/duelpeer/DuelPeer.h"

namespace vn::testing {
class RecordingHost;
}

/// Connects a DuelPeer to the running game through the recording host: every
/// ("mp", "sendMessage") command reaches the peer (checked against the wire
/// text; anything else fails the test), every message the peer sends reaches
/// the game as the host event ("mp", "onReceivedMessage"), and the peer's
/// timers run on the engine's frame clock (a per-frame update on the
/// director's scheduler, from start() on). One link per recording host; it
/// replaces the host's command observer.
class DuelPeerLink {
public:
    DuelPeerLink(vn::testing::RecordingHost& host, DuelPeer::Options options);
    ~DuelPeerLink();
    DuelPeerLink(const DuelPeerLink&) = delete;
    DuelPeerLink& operator=(const DuelPeerLink&) = delete;

    DuelPeer& peer() { return _peer; }
    /// The peer's scene starts now (engine frame time).
    void start();

private:
    vn::testing::RecordingHost& _host;
    DuelPeer _peer;
    bool _updating = false;
};
