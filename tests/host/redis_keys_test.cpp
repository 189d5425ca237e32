// What the redis game services let into a key or take back out of Redis: the
// address, player names and ids, room and invitation ids, inbox entries and
// icon URLs. No server is needed.

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <string>

#include "host/HostConfig.h"
#include "host/RedisAddress.h"
#include "host/RedisConnection.h"
#include "host/RedisGameServices.h"
#include "host/RedisInbox.h"
#include "host/RedisKeys.h"
#include "tests/support/engine/LogCapture.h"

namespace vqhost::testing {
namespace {

using namespace vqhost::redis;

TEST(RedisAddressTest, ReadsHostPortAndPrefixAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
        const char* prefix;
    };
    // Port 65536 is one more than 16 bits can hold, and port 0 is refused too. Colons, braces and
    // slashes are kept out of the prefix because keys are put together as prefix:{id}:name, where
    // they would blur the borders between the parts.
    const Case cases[] = {
        {"redis://127.0.0.1:6390", true, "127.0.0.1", 6390, "vq"},
        {"redis://duel-server.lan:7000/klasse5b", true, "duel-server.lan", 7000, "klasse5b"},
        {"redis://localhost", true, "localhost", 6379, "vq"},
        {"redis://[::1]:6400/x", true, "::1", 6400, "x"},
        {"redis://host:0", false, "", 0, ""},
        {"redis://host:65536", false, "", 0, ""},
        {"redis://host:", false, "", 0, ""},
        {"redis://host:12ab", false, "", 0, ""},
        {"redis://:secret@host:6379", false, "", 0, ""},
        {"redis://host:6379/", false, "", 0, ""},
        {"redis://host:6379/a:b", false, "", 0, ""},
        {"redis://host:6379/{p:x}", false, "", 0, ""},
        {"redis://host:6379/a/b", false, "", 0, ""},
        {"redis:///vq", false, "", 0, ""},
        {"rediss://host", false, "", 0, ""},
        {"local", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RedisAddress address;
        std::string error;
        EXPECT_EQ(RedisAddress::parse(c.text, address, error), c.ok) << error;
        // A refusal must come with a reason. The remaining columns of such a row are blank and
        // promise nothing about the address, so they are not compared.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.prefix, c.prefix);
    }
    RedisAddress ipv6;
    std::string error;
    ASSERT_TRUE(RedisAddress::parse("redis://[::1]:6400", ipv6, error));
    // The brackets dropped from the host on parsing are written again, and the default prefix is
    // spelled out. Without brackets the colons of the IPv6 address could not be told from the one
    // before the port.
    EXPECT_EQ(ipv6.str(), "redis://[::1]:6400/vq");
}

TEST(RedisNamesTest, NamesAreLengthLimitedPrintableUtf8) {
    // The last name has 32 characters, the longest allowed; the list below has one of 33. Braces
    // and colons are fine in a name because playerIdOf escapes them before they reach a key.
    for (const char* good : {"Anna", "Jörg", "Dr. Eichhorn", "x", "{p:Ben}:inbox", "12345678901234567890123456789012"}) {
        EXPECT_TRUE(isValidPlayerName(good)) << good;
    }
    // The name with a NUL needs its length given, or the literal would end after "A" and be a good
    // name. The byte sequences are broken UTF-8: a lead byte alone, an overlong form and an
    // encoded surrogate.
    const std::string bad[] = {"", " Anna", "Anna ", "An\nna", std::string("A\0b", 3), "\x7f", "\xc3", "\xc0\xaf",
                               "123456789012345678901234567890123", "\xed\xa0\x80"};
    for (const std::string& name : bad) {
        std::string reason;
        EXPECT_FALSE(isValidPlayerName(name, &reason)) << name;
        EXPECT_FALSE(reason.empty());
    }
}

TEST(RedisNamesTest, AnIdIsTheNameEscapedAndOnlyThatIdGivesTheNameBack) {
    EXPECT_EQ(playerIdOf("Anna"), "Anna");
    // Escaping works on bytes, not characters: ö is two bytes in UTF-8 and becomes two escapes.
    EXPECT_EQ(playerIdOf("Jörg"), "J%C3%B6rg");
    EXPECT_EQ(playerIdOf("{p:Ben}:inbox x"), "%7Bp%3ABen%7D%3Ainbox%20x");
    // "100%" is here because the escape sign itself has to be escaped. Left bare it would read as
    // a broken escape on the way back.
    for (const char* name : {"Anna", "Jörg", "{p:Ben}:inbox x", "100%"}) {
        std::string back;
        ASSERT_TRUE(playerNameOf(playerIdOf(name), back)) << name;
        EXPECT_EQ(back, name);
    }
    // Only what playerIdOf writes: no lower-case or needless escapes, no stray bytes, no broken escapes.
    for (const char* notAnId : {"J%c3%b6rg", "%41nna", "An na", "Ann{", "Anna%", "Anna%4", "%0A", ""}) {
        EXPECT_FALSE(isPlayerId(notAnId)) << notAnId;
    }
}

TEST(RedisKeysTest, EveryKeyCarriesItsIdInBracesAndNothingEscapesThem) {
    const RedisKeys keys("vq");
    EXPECT_EQ(keys.inbox("Anna"), "vq:{p:Anna}:inbox");
    EXPECT_EQ(keys.room("0123456789abcdef0123456789abcdef"), "vq:{r:0123456789abcdef0123456789abcdef}:room");
    // Redis Cluster picks the slot from the text in the braces. The queue and the alive set share
    // {mm}, so a script may use both in one call.
    EXPECT_EQ(keys.queue(), "vq:{mm}:queue");
    EXPECT_EQ(keys.alive(), "vq:{mm}:alive");
    EXPECT_EQ(keys.leaderboard("level"), "vq:{lb:level}:board");
    EXPECT_EQ(keys.leaderboard("a}:b"), "vq:{lb:a%7D%3Ab}:board");
    const std::string key = keys.snapshot(playerIdOf("}x{"));
    // The first and the last closing brace are at the same place, so the name added none of its
    // own to the one that ends the tag.
    EXPECT_EQ(key.find('}'), key.rfind('}'));
}

TEST(RedisKeysTest, RandomIdsAreFreshHexAndStreamIdsHaveTheirShape) {
    const std::string a = newId();
    EXPECT_TRUE(isRandomId(a));
    EXPECT_NE(a, newId());
    // One id has capitals, one has 31 digits, and one has the right length but ends in "g", which
    // is not a hex digit.
    for (const char* bad : {"", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdeg", "../../../../etc/passwd/aaaaaaaaaa"}) {
        EXPECT_FALSE(isRandomId(bad)) << bad;
    }
    EXPECT_TRUE(isStreamId("1700000000000-0"));
    // "$" and ">" mean something special to the Redis stream commands but are not the id of an
    // entry.
    for (const char* bad : {"", "-1", "1-", "1", "1-2-3", "a-1", "$", ">"}) EXPECT_FALSE(isStreamId(bad)) << bad;
}

TEST(RedisIconUrlTest, OnlyWebPicturesAndAnotherCopysIconFilePass) {
    EXPECT_EQ(RedisGameServices::checkedIconUrl("https://pics.example/a.png"), "https://pics.example/a.png");
    EXPECT_EQ(RedisGameServices::checkedIconUrl("file:///home/j%C3%B6rg/.local/share/varnokquiz/player_icon.png"),
              "file:///home/j%C3%B6rg/.local/share/varnokquiz/player_icon.png");
    for (const char* bad : {"file:///etc/passwd", "file:///dev/zero", "file:///x/../etc/player_icon.png",
                            "file:///x/%2E%2E/y/player_icon.png", "file:///x/player_icon.png%00.txt",
                            "javascript:alert(1)", "ftp://x/player_icon.png", "https://a.example/\"onload",
                            "https://a.example/ b", "https://a.example/\x01"}) {
        EXPECT_EQ(RedisGameServices::checkedIconUrl(bad), "") << bad;
    }
    // Nothing but the length, 618 characters, can be the reason here.
    EXPECT_EQ(RedisGameServices::checkedIconUrl("https://a.example/" + std::string(600, 'a')), "");
}

TEST(RedisMessagesTest, NamesAndDataAreWhatTheDuelSends) {
    EXPECT_TRUE(isMessageName("initMPOkay"));
    EXPECT_TRUE(isMessageData(""));
    EXPECT_TRUE(isMessageData("-1"));
    EXPECT_TRUE(isMessageData("QUJD+/8="));
    for (const char* bad : {"", "init MP", "msg\"", "ünicode", "123456789012345678901234567890123"}) {
        EXPECT_FALSE(isMessageName(bad)) << bad;
    }
    EXPECT_FALSE(isMessageData("a b"));
    EXPECT_FALSE(isMessageData("\"}"));
    // The data is made of a letter that is otherwise accepted, so the one byte above the limit
    // decides.
    EXPECT_FALSE(isMessageData(std::string(MAX_MESSAGE_DATA_BYTES + 1, 'A')));
}

TEST(RedisRepliesTest, AnArrayAnnouncingMoreThanAnyReplyHoldsFailsBeforeAnythingIsReserved) {
    struct Case {
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"*2\r\n$4\r\nAnna\r\n:7\r\n", true},
        {"*0\r\n", true},
        {"*-1\r\n", true},  // a nil array
        {"*1012345678\r\n", false},
        {"*65537\r\n", false},
        {"*-2\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        redisReader* reader = redisReaderCreate();
        ASSERT_NE(reader, nullptr);
        // The limit has to be set before the reader parses anything, since it is applied while the
        // array header is read.
        RedisConnection::limitReplies(reader);
        // Feeding only stores the bytes, so it succeeds for the bad rows too. The verdict comes
        // from redisReaderGetReply.
        ASSERT_EQ(redisReaderFeed(reader, c.bytes.data(), c.bytes.size()), REDIS_OK);
        void* reply = nullptr;
        // For an incomplete reply hiredis returns REDIS_OK with a null pointer. A null pointer
        // alone would therefore not show a refusal; the status must be an error as well.
        const int status = redisReaderGetReply(reader, &reply);
        // Refused at the header: an error at once, not a reply still waiting for its elements.
        EXPECT_EQ(status, c.ok ? REDIS_OK : REDIS_ERR);
        EXPECT_EQ(reply != nullptr, c.ok);
        if (reply) {
            // hiredis hands a finished reply over to the caller, so it needs an owner of its own
            // besides the reader, which is freed separately below.
            const RedisReply owned(static_cast<redisReply*>(reply));
            if (c.bytes.rfind("*2", 0) == 0) {
                EXPECT_EQ(owned[0].text(), "Anna");
                EXPECT_EQ(owned[1].integer(), 7);
                // An index past the end gives a reply that does not exist, so callers can test for
                // a missing element.
                EXPECT_FALSE(owned[2].exists());
            }
        }
        redisReaderFree(reader);
    }
}

TEST(RedisSettingsTest, ServicesPlayerAndInviteAreCheckedAndThePasswordNeverShows) {
    HostConfig config;
    engine::testing::LogCapture log;
    EXPECT_TRUE(config.apply("services=redis://10.0.0.5:6400/klasse"));
    EXPECT_TRUE(config.apply("player=Jörg"));
    EXPECT_TRUE(config.apply("invite=Anna"));
    EXPECT_EQ(config.services, "redis://10.0.0.5:6400/klasse");
    EXPECT_EQ(config.playerName, "Jörg");
    EXPECT_EQ(config.inviteName, "Anna");
    EXPECT_EQ(log.warnings(), 0u);

    EXPECT_FALSE(config.apply("services=mongodb://x"));
    EXPECT_FALSE(config.apply("player=" + std::string(40, 'x')));
    EXPECT_FALSE(config.apply("invite="));
    // A refused setting leaves the earlier value in place, and each of the three refusals logs one
    // warning.
    EXPECT_EQ(config.services, "redis://10.0.0.5:6400/klasse");
    EXPECT_EQ(config.playerName, "Jörg");
    EXPECT_EQ(log.warnings(), 3u);

    EXPECT_TRUE(config.apply("redis_password=s3cr3t-Eichel"));
    EXPECT_EQ(config.redisPassword, "s3cr3t-Eichel");
    // The refused value contains the very word the next check looks for, so a warning that quoted
    // it would be found.
    EXPECT_FALSE(config.apply(std::string("redis_password=bad\x01secret")));
    EXPECT_FALSE(log.contains("secret")) << log.joined();
    EXPECT_EQ(config.redisPassword, "s3cr3t-Eichel");
}

}  // namespace
}  // namespace vqhost::testing
