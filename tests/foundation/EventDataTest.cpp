/*
 * Checks that an event keeps its name and parses its JSON text once, at construction, with a
 * fallback for text that does not parse.
 */
#include <gtest/gtest.h>

#include "foundation/EventData.h"
#include "FoundationFixture.h"

namespace {

class EventDataTest : public FoundationFixture {};

TEST_F(EventDataTest, KeepsTheNameAndTheParsedDocument) {
    const EventData data("onEnterForeground", "{}");
    EXPECT_EQ(data.getEvent(), "onEnterForeground");
    EXPECT_TRUE(data.getJson().IsObject());
    EXPECT_EQ(data.getJson().MemberCount(), 0u);

    const EventData state("onReceivedVideoState", R"({"state":"completed","n":3})");
    ASSERT_TRUE(state.getJson().HasMember("state"));
    EXPECT_STREQ(state.getJson()["state"].GetString(), "completed");
    EXPECT_EQ(state.getJson()["n"].GetInt(), 3);
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(EventDataTest, MalformedTextLeavesAnEmptyDocument) {
    for (const char* text : {"", "{", "{\"a\":}", "nonsense", "{\"a\":1} trailing"}) {
        // Emptied for each text, so that the count below belongs to this one parse.
        _log.clear();
        const EventData data("ads", text);
        EXPECT_EQ(data.getEvent(), "ads");
        // A failed parse leaves a null value, not an empty object, so IsObject tells the two apart
        // before any member lookup.
        EXPECT_TRUE(data.getJson().IsNull()) << text;
        EXPECT_FALSE(data.getJson().IsObject());
        EXPECT_EQ(problemCount(), 1) << text;
    }
}

}  // namespace
