/*
 * Turns inbox entries into XADD arguments and checks the entries read back from a stream. xadd
 * writes its fields as they stand, while parseInboxEntry does the validation: first the shape of
 * the reply, then each pair, then which fields the kind requires or forbids. Both directions go
 * through kindName, so a kind is spelled in one place.
 */
#include "host/RedisInbox.h"

#include <cctype>

#include "host/RedisKeys.h"

namespace vqhost::redis {

namespace {
// A message fills this limit exactly: t, room, from, msg and data. One more field on it would make
// parseInboxEntry refuse the entry until this is raised.
constexpr size_t kMaxFields = 5;
constexpr size_t kMaxFieldNameBytes = 8;
constexpr size_t kMaxValueBytes = MAX_MESSAGE_DATA_BYTES;

const char* kindName(InboxEntry::Kind kind) {
    switch (kind) {
        case InboxEntry::Kind::Room: return "room";
        case InboxEntry::Kind::Message: return "msg";
        case InboxEntry::Kind::Closed: return "closed";
        case InboxEntry::Kind::Invite: return "invite";
    }
    return "";
}

// Compares against kindName, so a new kind must join both that switch and the list below before it
// can be read. kind keeps its value when nothing matches.
bool kindOf(std::string_view name, InboxEntry::Kind& kind) {
    for (const InboxEntry::Kind candidate : {InboxEntry::Kind::Room, InboxEntry::Kind::Message,
                                             InboxEntry::Kind::Closed, InboxEntry::Kind::Invite}) {
        if (name == kindName(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}
}  // namespace

bool isMessageName(std::string_view name) {
    if (name.empty() || name.size() > MAX_MESSAGE_NAME_BYTES) return false;
    for (const char c : name) {
        // Without the cast, a byte above 0x7F could reach isalnum as a negative int, which is
        // undefined behaviour.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// Checks length and alphabet only, not that the text decodes: "=-=" passes.
bool isMessageData(std::string_view data) {
    if (data.size() > MAX_MESSAGE_DATA_BYTES) return false;
    for (const char c : data) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=' && c != '-') return false;
    }
    return true;
}

std::vector<std::string> InboxEntry::xadd(const std::string& streamKey, size_t maxLength) const {
    // With "*" the server assigns the entry id, and "~" lets it trim whole nodes at a time, so the
    // stream may stay somewhat longer than maxLength.
    std::vector<std::string> args = {"XADD", streamKey, "MAXLEN", "~", std::to_string(maxLength), "*",
                                     "t", kindName(kind)};
    auto add = [&args](const char* field, const std::string& value) {
        args.emplace_back(field);
        args.push_back(value);
    };
    if (kind == Kind::Invite) {
        add("invite", invite);
    } else {
        add("room", room);
    }
    add("from", from);
    // An empty invite has to be left out, because parseInboxEntry refuses a present one that is
    // not a random id. data is the opposite: it is sent even when empty, because a message without
    // the field is refused.
    if (kind == Kind::Room && !invite.empty()) add("invite", invite);
    if (kind == Kind::Message) {
        add("msg", msg);
        add("data", data);
    }
    return args;
}

bool parseInboxEntry(const ReplyView& entry, std::string& streamId, InboxEntry& out, std::string& reason) {
    streamId.clear();
    std::optional<std::string_view> id = entry[0].text(64);
    if (id && isStreamId(*id)) streamId = std::string(*id);
    if (entry.size() != 2 || streamId.empty()) {
        reason = "not a stream entry";
        return false;
    }
    const ReplyView fields = entry[1];
    if (!fields.isArray() || fields.size() % 2 != 0 || fields.size() < 2 || fields.size() > 2 * kMaxFields) {
        reason = "its fields are not a short list of pairs";
        return false;
    }
    InboxEntry parsed;
    // Presence is tracked apart from the values because data may be present and empty.
    bool seenKind = false, seenRoom = false, seenFrom = false, seenInvite = false, seenMsg = false, seenData = false;
    for (size_t i = 0; i < fields.size(); i += 2) {
        std::optional<std::string_view> name = fields[i].text(kMaxFieldNameBytes);
        std::optional<std::string_view> value = fields[i + 1].text(kMaxValueBytes);
        if (!name || !value) {
            reason = "a field is not text or is too long";
            return false;
        }
        auto take = [&](bool& seen, std::string& into) {
            if (seen) return false;
            seen = true;
            into = std::string(*value);
            return true;
        };
        bool fresh = true;
        if (*name == "t") {
            // A second t fails on seenKind before kindOf runs, so it cannot replace the first
            // kind.
            fresh = !seenKind && kindOf(*value, parsed.kind);
            seenKind = true;
        } else if (*name == "room") {
            fresh = take(seenRoom, parsed.room);
        } else if (*name == "from") {
            fresh = take(seenFrom, parsed.from);
        } else if (*name == "invite") {
            fresh = take(seenInvite, parsed.invite);
        } else if (*name == "msg") {
            fresh = take(seenMsg, parsed.msg);
        } else if (*name == "data") {
            fresh = take(seenData, parsed.data);
        } else {
            reason = "unknown field '" + std::string(*name) + "'";
            return false;
        }
        if (!fresh) {
            reason = "field '" + std::string(*name) + "' repeated or of an unknown kind";
            return false;
        }
    }
    if (!seenKind) {
        reason = "no kind";
        return false;
    }
    if (!seenFrom || !isPlayerId(parsed.from)) {
        reason = "no valid sender";
        return false;
    }
    const bool needsRoom = parsed.kind != InboxEntry::Kind::Invite;
    // The inequality catches both mistakes at once: a room missing from a room, msg or closed
    // entry, and a room given in an invite entry.
    if (needsRoom != seenRoom || (seenRoom && !isRandomId(parsed.room))) {
        reason = needsRoom ? "no valid room id" : "a room id where none belongs";
        return false;
    }
    const bool mayInvite = parsed.kind == InboxEntry::Kind::Room || parsed.kind == InboxEntry::Kind::Invite;
    const bool needsInvite = parsed.kind == InboxEntry::Kind::Invite;
    if ((seenInvite && (!mayInvite || !isRandomId(parsed.invite))) || (needsInvite && !seenInvite)) {
        reason = "no valid invitation id";
        return false;
    }
    const bool isMessage = parsed.kind == InboxEntry::Kind::Message;
    if (isMessage != seenMsg || isMessage != seenData) {
        reason = isMessage ? "a message without its name or data" : "message fields where none belong";
        return false;
    }
    if (isMessage && (!isMessageName(parsed.msg) || !isMessageData(parsed.data))) {
        reason = "a message name or data no game sends";
        return false;
    }
    // out is written only here, so a refused entry leaves the caller's value as it was.
    out = std::move(parsed);
    return true;
}

}  // namespace vqhost::redis
