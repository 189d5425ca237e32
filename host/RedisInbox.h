#pragma once
// The entries of a player's inbox stream, written by other hosts and read by
// the player's own reader thread. An entry is a flat list of field/value pairs:
//
//   t=room    room=ID from=PLAYER [invite=ID]   a room with the sender was opened (for a
//                                               random pairing, or for the invitation named)
//   t=msg     room=ID from=PLAYER msg=NAME data=TEXT   a duel message of that room
//   t=closed  room=ID from=PLAYER               the sender left that room
//   t=invite  invite=ID from=PLAYER             the sender invites the player
//
// Anything else another client may have written is refused with a reason: an
// unknown kind, a missing, repeated or unknown field, an id of the wrong shape,
// a message name or data that no game sends, anything too long.

#include <string>
#include <vector>

#include "host/RedisConnection.h"

namespace vqhost::redis {

/// Longest duel message name and data in bytes.
constexpr size_t MAX_MESSAGE_NAME_BYTES = 32;
constexpr size_t MAX_MESSAGE_DATA_BYTES = 4096;

/// A duel message name: [A-Za-z0-9_], 1 to MAX_MESSAGE_NAME_BYTES bytes.
bool isMessageName(std::string_view name);
/// Duel message data: empty, a decimal number or base64 text ([A-Za-z0-9+/=-]), at most
/// MAX_MESSAGE_DATA_BYTES bytes.
bool isMessageData(std::string_view data);

struct InboxEntry {
    enum class Kind { Room, Message, Closed, Invite };

    Kind kind = Kind::Message;
    std::string room;
    std::string from;
    std::string invite;
    std::string msg;
    std::string data;

    /// The XADD that appends this entry to a stream, trimmed to about maxLength entries.
    std::vector<std::string> xadd(const std::string& streamKey, size_t maxLength) const;
};

/// Reads one stream entry as XREAD answers it: [id, [field, value, ...]]. The id is
/// returned in streamId when it has the shape of one, even when the entry is refused,
/// so the reader can move past it. False with a reason for a refused entry.
bool parseInboxEntry(const ReplyView& entry, std::string& streamId, InboxEntry& out, std::string& reason);

}  // namespace vqhost::redis
