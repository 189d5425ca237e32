// What the redis game services read back from Redis: an input is the bytes a
// server would answer, read by hiredis into replies as on a real connection;
// each reply and everything nested in it is read as an inbox entry, and every
// text in it as a player id, stream id, icon URL, snapshot record and Redis
// address. A server (or another client writing into it) may answer anything;
// the backend must refuse what it cannot use, never crash on it, and what it
// accepts must be what it checks for.

#include <hiredis/hiredis.h>

#include "host/GameServicesBackend.h"
#include "host/RedisAddress.h"
#include "host/RedisConnection.h"
#include "host/RedisGameServices.h"
#include "host/RedisInbox.h"
#include "host/RedisKeys.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace vqhost::redis;

constexpr int kMaxDepth = 4;

void readText(std::string_view text) {
    std::string name;
    if (playerNameOf(text, name)) vqfuzz::check(playerIdOf(name) == text, "a player id is the id of its name");
    isStreamId(text);
    isRandomId(text);
    isMessageName(text);
    isMessageData(text);
    const std::string url = vqhost::RedisGameServices::checkedIconUrl(text);
    vqfuzz::check(url.empty() || url == text, "an icon URL passes unchanged or not at all");
    std::string saveText;
    vqhost::GameServicesBackend::saveTextOfRecord(std::string(text), saveText);
    vqhost::RedisAddress address;
    std::string error;
    vqhost::RedisAddress::parse(std::string(text), address, error);
}

void readReply(const ReplyView& reply, int depth) {
    std::string streamId;
    InboxEntry entry;
    std::string reason;
    if (parseInboxEntry(reply, streamId, entry, reason)) {
        vqfuzz::check(isStreamId(streamId) && isPlayerId(entry.from), "an accepted entry has an id and a sender");
        vqfuzz::check(entry.kind == InboxEntry::Kind::Invite ? isRandomId(entry.invite) : isRandomId(entry.room),
                      "an accepted entry names a room or an invitation by a well-formed id");
        if (entry.kind == InboxEntry::Kind::Message) {
            vqfuzz::check(isMessageName(entry.msg) && isMessageData(entry.data), "an accepted message is one a game sends");
        }
    }
    if (std::optional<std::string_view> text = reply.text()) readText(*text);
    reply.integer();
    reply.message();
    if (depth >= kMaxDepth) return;
    for (size_t i = 0; i < reply.size(); ++i) readReply(reply[i], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    redisReader* reader = redisReaderCreate();
    if (!reader) return 0;
    RedisConnection::limitReplies(reader);
    if (redisReaderFeed(reader, reinterpret_cast<const char*>(data), size) == REDIS_OK) {
        void* parsed = nullptr;
        while (redisReaderGetReply(reader, &parsed) == REDIS_OK && parsed) {
            const RedisReply reply(static_cast<redisReply*>(parsed));
            readReply(reply, 0);
            parsed = nullptr;
        }
    }
    redisReaderFree(reader);
    return 0;
}
