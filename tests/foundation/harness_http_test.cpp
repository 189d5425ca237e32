// The game harness answers HTTP from its canned transport: a game test maps
// the picture URLs it needs and never reaches the network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Texture2D.h"
#include "tests/support/GameHarness.h"

namespace {

TEST_F(GameTest, PlayerPicturesComeFromTheHarnesssCannedAnswers) {
    // Bytes of a real picture file, so that the first answer can be decoded into a texture.
    const std::vector<uint8_t> png = engine::FileUtils::getInstance()->getDataFromFile("mp/icon_mulitplayer_solo.png");
    ASSERT_FALSE(png.empty());
    using Answer = engine::FakeHttpTransport::Answer;
    game.http().setAnswer("https://players.example/me.png", Answer::reply(200, std::string(png.begin(), png.end())));
    // The status is 200 here too, so the null picture expected below comes from the content and
    // not from the status.
    game.http().setAnswer("https://players.example/junk.png", Answer::reply(200, "no picture"));
    engine::Scene* scene = game.runningScene();
    std::vector<engine::Texture2D*> pictures;
    for (const char* url : {"https://players.example/me.png", "https://players.example/junk.png",
                            "https://players.example/nobody-mapped-this.png"}) {
        engine::HttpClient::getPicture(url, scene, [&](engine::Texture2D* picture) { pictures.push_back(picture); });
    }
    // The callbacks write into a local vector, so they have to run before the test ends; one frame
    // is enough for all three.
    game.frames(1);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0], nullptr);
    EXPECT_EQ(pictures[1], nullptr);
    EXPECT_EQ(pictures[2], nullptr) << "an unmapped URL is a 404, not a download";
    // The unmapped URL counts as well: the request is recorded even though no answer was set for
    // it.
    EXPECT_EQ(game.http().getRequestedUrls().size(), 3u);
}

}  // namespace
