// An amount and its coin on one line: centred as a pair, the coin after the
// label's end, and nothing moved when either node is missing.

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "foundation/Utils.h"
#include "tests/support/engine/EngineHarness.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

class UtilsAmountCoinTest : public engine::testing::EngineTest {
protected:
    Node* sized(float width, float height) {
        Node* node = Node::create();
        node->setContentSize(Size(width, height));
        return node;
    }
};

TEST_F(UtilsAmountCoinTest, ThePairIsCentredAndTheCoinFollowsTheLabel) {
    struct Case {
        float gap;
        float span;
        float labelX;
        float coinX;
    };
    // Label 40 wide, coin 20 wide, centred on x = 100.
    const Case cases[] = {
        {0.5f, 1.f, 70.f, 120.f},   // the pair spans label + coin: 60
        {0.6f, 0.9f, 71.f, 123.f},  // a little less than the coin counts
        {0.f, 0.f, 80.f, 120.f},    // only the label is centred; the coin centre on its end
    };
    for (const Case& c : cases) {
        Node* label = sized(40.f, 10.f);
        Node* coin = sized(20.f, 20.f);
        coin->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        Utils::placeAmountAndCoin(label, coin, Vec2(100.f, 50.f), c.gap, c.span);
        EXPECT_EQ(label->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_LEFT);
        EXPECT_FLOAT_EQ(label->getPosition().x, c.labelX) << c.gap << "/" << c.span;
        EXPECT_FLOAT_EQ(coin->getPosition().x, c.coinX) << c.gap << "/" << c.span;
        EXPECT_FLOAT_EQ(label->getPosition().y, 50.f);
        EXPECT_FLOAT_EQ(coin->getPosition().y, 50.f);
    }
}

TEST_F(UtilsAmountCoinTest, AMissingNodeLeavesTheOtherWhereItWas) {
    Node* label = sized(40.f, 10.f);
    label->setPosition(Vec2(5.f, 6.f));
    Utils::placeAmountAndCoin(label, nullptr, Vec2(100.f, 50.f), 0.5f, 1.f);
    EXPECT_EQ(label->getPosition(), Vec2(5.f, 6.f));
    Node* coin = sized(20.f, 20.f);
    Utils::placeAmountAndCoin(nullptr, coin, Vec2(100.f, 50.f), 0.5f, 1.f);
    EXPECT_EQ(coin->getPosition(), Vec2::ZERO);
}

}  // namespace
