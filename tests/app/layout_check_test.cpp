// The layout check on small hand-made scenes: each fault it knows, and the
// look-alikes it must leave alone (hidden, transparent, behind, clipped away,
// allowed).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "engine/base/Ref.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/font/FontFace.h"
#include "foundation/Button.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using app::layout::Fault;
using app::layout::Finding;
using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

// Real glyph widths decide whether texts cross, stick out or fit, so the positions and font sizes
// in these tests depend on this font.
const std::string kFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
// The visible area for every check. Positions, masks, faders and full-size pictures below are
// chosen to match its 400 x 300.
const Size kFrame(400.f, 300.f);

// Gives each test its own empty scene, which is handed to the check directly and never run by a
// director.
class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override { scene = engine::Scene::create(); }
    // Drops the loaded font faces so that no test depends on what an earlier one left in the
    // cache.
    void TearDown() override { engine::FontFace::clearCache(); }

    // Without a parent the label goes straight into the scene. The returned pointer is not owning:
    // the label lives as long as its parent holds it.
    engine::Label* label(const std::string& text, const Vec2& at, Node* parent = nullptr, float size = 30.f) {
        engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
        l->setPosition(at);
        (parent ? parent : scene.get())->addChild(l);
        return l;
    }

    /// A w x h picture: opaque red, or opaque only in its left half.
    static engine::Sprite* picture(float w, float h, bool leftHalfOnly = false) {
        const int iw = static_cast<int>(w), ih = static_cast<int>(h);
        // Starts as all zeros, which is fully transparent, so only the inked pixels need values.
        std::vector<uint8_t> rgba(static_cast<size_t>(iw) * ih * 4, 0);
        for (int y = 0; y < ih; ++y) {
            for (int x = 0; x < iw; ++x) {
                // Four bytes per pixel, row by row: in a picture 200 wide, pixel x = 100, y = 1
                // starts at byte (200 + 100) * 4 = 1200.
                uint8_t* p = &rgba[(static_cast<size_t>(y) * iw + x) * 4];
                // With leftHalfOnly a width of 200 makes columns 0 to 99 opaque and leaves 100 to
                // 199 transparent.
                const bool ink = !leftHalfOnly || x < iw / 2;
                p[0] = ink ? 200 : 0;
                p[3] = ink ? 255 : 0;
            }
        }
        return engine::Sprite::createWithTexture(engine::Texture2D::createWithRGBA(rgba.data(), iw, ih));
    }

    // Without a shot the check works on the scene tree alone; only the legibility test passes one.
    std::vector<Finding> check(const engine::Image* shot = nullptr) { return app::layout::check(scene.get(), kFrame, shot); }

    // Keeps just the kinds, in the order reported. Comparing the whole list also fails on an
    // additional finding, and makes findings[0] valid after an ASSERT_EQ with one entry.
    static std::vector<Fault> faults(const std::vector<Finding>& findings) {
        std::vector<Fault> out;
        for (const Finding& f : findings) out.push_back(f.fault);
        return out;
    }

    engine::RefPtr<engine::Scene> scene;
};

TEST_F(LayoutCheckTest, LabelsApartInsideTheFrameAreFine) {
    label("Hallo", Vec2(100.f, 200.f));
    label("Welt", Vec2(300.f, 100.f));
    // The message is only evaluated on failure, so the second check costs nothing when the test
    // passes.
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
}

TEST_F(LayoutCheckTest, ALabelHalfOutOfTheFrameIsReportedWithItsBoxesAndOneWhollyOutsideIsNot) {
    // Placed 5 units from the right edge at 400, so part of the text is inside and part outside.
    // That cut is the fault; a label parked wholly outside is taken as intended.
    engine::Label* cut = label("Abgeschnitten", Vec2(395.f, 150.f));
    cut->setName("cut");
    label("Draussen", Vec2(-300.f, 150.f));
    const std::vector<Finding> findings = check();
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::OffFrame});
    const Finding& f = findings[0];
    EXPECT_EQ(f.scene, "Scene");
    EXPECT_EQ(f.path, "cut");
    EXPECT_EQ(f.text, "Abgeschnitten");
    EXPECT_GT(f.box.getMaxX(), kFrame.width);
    // For an off-frame label the other box is the frame itself, as there is no second node to
    // name.
    EXPECT_EQ(f.otherBox, engine::Rect(Vec2::ZERO, kFrame));
    const std::string line = f.describe();
    for (const char* part : {"Scene", "off-frame", "cut", "\"Abgeschnitten\"", "[0,0 400x300]"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
}

TEST_F(LayoutCheckTest, ATextWiderThanItsButtonLeavesItsBox) {
    engine::Sprite* look = picture(100.f, 40.f);
    Button* button = Button::create(nullptr, look, Button::PressBehaviour{}, -1);
    button->setName("ok");
    button->setPosition(200.f, 150.f);
    scene->addChild(button);
    // A child of the 100 x 40 picture, placed at its middle, so the picture is the box the text
    // has to fit into.
    engine::Label* text = label("Zum Bonusspiel!", Vec2(50.f, 20.f), look, 24.f);
    text->setColor(engine::Color3B::WHITE);
    std::vector<Finding> findings = check();
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::OutOfBox}) << app::layout::describe(findings);
    // The picture is found under the button's inner nodes, so the path ends in "_content" and not
    // in a name given here.
    EXPECT_EQ(findings[0].otherPath, "ok/_container/_content");
    EXPECT_NEAR(findings[0].otherBox.size.width, 100.f, 0.5f);

    // Same label, place and font size: only the shorter text makes the finding go away.
    text->setString("OK");
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
}

TEST_F(LayoutCheckTest, CrossingLabelsOverlapUnlessOneIsHiddenOrTransparent) {
    engine::Label* first = label("Nussig", Vec2(200.f, 150.f));
    first->setName("first");
    // Shifted by just 5 and 2 units, so the two texts clearly cross. The one added first is
    // expected as path, the other as otherPath.
    engine::Label* second = label("Nussig!", Vec2(205.f, 152.f));
    second->setName("second");
    std::vector<Finding> findings = check();
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::Overlap});
    EXPECT_EQ(findings[0].path, "first");
    EXPECT_EQ(findings[0].otherPath, "second");
    EXPECT_EQ(findings[0].otherText, "Nussig!");

    second->setVisible(false);
    EXPECT_TRUE(check().empty());
    // Made visible again first, so that the zero opacity alone has to silence the finding.
    second->setVisible(true);
    second->setOpacity(0);
    EXPECT_TRUE(check().empty());
    // Hidden through an ancestor too.
    second->setOpacity(255);
    Node* holder = Node::create();
    scene->addChild(holder);
    // Removing the label drops its parent's reference. This extra one keeps it alive until holder
    // has taken it, and is given back after that.
    second->retain();
    second->removeFromParent();
    holder->addChild(second);
    second->release();
    // The label itself is visible and opaque again here, so only the hidden parent can explain an
    // empty result.
    holder->setVisible(false);
    EXPECT_TRUE(check().empty());
}

TEST_F(LayoutCheckTest, APictureDrawnAboveALabelCoversIt) {
    engine::Label* text = label("Verdeckt", Vec2(200.f, 150.f));
    text->setName("text");
    engine::Sprite* lid = picture(60.f, 60.f);
    lid->setName("lid");
    lid->setPosition(200.f, 150.f);
    // Local z 1 puts the picture above the label, which was added at the default 0.
    scene->addChild(lid, 1);
    std::vector<Finding> findings = check();
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::Covered});
    EXPECT_EQ(findings[0].path, "text");
    EXPECT_EQ(findings[0].otherPath, "lid");

    // Drawn first: below the text.
    lid->setLocalZOrder(-1);
    EXPECT_TRUE(check().empty());
    // Later in the tree but at a lower global z: below as well.
    lid->setLocalZOrder(1);
    // With local z back at 1 the picture would cover the text again; the global z has to outrank
    // it.
    lid->setGlobalZOrder(-1.f);
    EXPECT_TRUE(check().empty());
}

TEST_F(LayoutCheckTest, OnlyTheOpaquePixelsOfAPictureCover) {
    label("Halb", Vec2(150.f, 150.f));
    // 200 wide and opaque on the left only. Centred at x = 100 it spans 0 to 200, and its clear
    // half, 100 to 200, lies at the text around x = 150.
    engine::Sprite* lid = picture(200.f, 60.f, true);
    lid->setPosition(100.f, 150.f);  // its transparent right half lies over the text
    scene->addChild(lid, 1);
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
    // Now it spans 120 to 320 with the opaque half from 120 to 220, which lies over the middle of
    // the text.
    lid->setPosition(220.f, 150.f);
    EXPECT_EQ(faults(check()), std::vector<Fault>{Fault::Covered});
}

TEST_F(LayoutCheckTest, WhatAClippingNodeCutsAwayIsNotLookedAt) {
    engine::DrawNode* stencil = engine::DrawNode::create();
    // The mask lets through only the left half of the frame, x from 0 to 200.
    stencil->drawSolidRect(Vec2(0.f, 0.f), Vec2(200.f, 300.f), engine::Color4F(1.f, 1.f, 1.f, 1.f));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    scene->addChild(clip);
    // Off the frame on the right, but only where the mask already cuts it.
    label("Rechts draussen", Vec2(395.f, 150.f), clip);
    // Crossing a label that the mask hides entirely.
    label("Links", Vec2(100.f, 150.f), clip);
    // At x = 300 this lies beyond the mask, exactly where the unclipped label below stands. Were
    // clipping ignored, the pair would be reported as an overlap.
    engine::Label* masked = label("Links", Vec2(300.f, 150.f), clip);
    label("Links", Vec2(300.f, 150.f));
    (void)masked;
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
}

TEST_F(LayoutCheckTest, TheScreenBehindAFullScreenFaderIsNotLookedAt) {
    label("Unten", Vec2(200.f, 150.f));
    label("Unten!", Vec2(204.f, 151.f));
    // Only translucent, with alpha 150, but it fills the whole frame at z 5. The two crossing
    // labels at z 0 then count as the screen behind it and yield no finding.
    scene->addChild(engine::LayerColor::create(Color4B(0, 0, 0, 150), kFrame.width, kFrame.height), 5);
    // Lies above the fader and is still looked at; it is well placed, so the result stays empty.
    label("Oben", Vec2(200.f, 250.f))->setLocalZOrder(6);
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
}

TEST_F(LayoutCheckTest, AStandInForAMissingPictureIsReported) {
    engine::testing::LogCapture warnings;
    engine::Sprite* missing = engine::Sprite::create("pictures/that/are/not/there.png");
    missing->setName("missing");
    missing->setPosition(100.f, 100.f);
    scene->addChild(missing);
    const std::vector<Finding> findings = check();
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::MissingPicture});
    EXPECT_EQ(findings[0].path, "missing");
    // The texture cache is shared by the whole process, so the entry for this path is removed to
    // keep it out of later tests.
    engine::TextureCache::getInstance().removeTextureForKey("pictures/that/are/not/there.png");
}

TEST_F(LayoutCheckTest, WithAPictureTextTooCloseToItsBackgroundOrNotDrawnIsIllegible) {
    engine::Label* text = label("Blass", Vec2(200.f, 150.f));
    text->setColor(engine::Color3B(250, 250, 250));
    // The text drawn in its colour over a white background: there, but unreadable.
    engine::RefPtr<engine::Image> white(engine::Image::create(400, 300, engine::Image::rgba(250, 250, 250, 255)));
    // Text and picture are both 250 per channel, which gives the lowest possible contrast ratio,
    // 1, and so stays under the 1.5 expected below.
    std::vector<Finding> findings = check(white.get());
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::Illegible});
    EXPECT_LT(findings[0].amount, 1.5f) << "the contrast ratio";
    // A frame where nothing was drawn: the text is not where the scene says.
    engine::RefPtr<engine::Image> black(engine::Image::create(400, 300, engine::Image::rgba(0, 0, 0, 255)));
    // The label's colour occurs nowhere in the black picture. The fault is the same, so the
    // description has to tell "not drawn" from low contrast.
    findings = check(black.get());
    ASSERT_EQ(faults(findings), std::vector<Fault>{Fault::Illegible});
    EXPECT_NE(findings[0].describe().find("not drawn"), std::string::npos);
    // A picture of another size is not looked at.
    engine::RefPtr<engine::Image> small(engine::Image::create(40, 30, engine::Image::rgba(0, 0, 0, 255)));
    // 40 x 30 does not match the 400 x 300 frame, so its pixels cannot be matched to label
    // positions; no fault may be derived from it.
    EXPECT_TRUE(check(small.get()).empty());
}

TEST_F(LayoutCheckTest, AllowedStatesAreNotReported) {
    // A list's row under the bottom bar, as the shop's, the quests' and the achievements' lists are.
    Node* scroller = Node::create();
    // The names matter here: they rebuild the tree "list/_scroller" under "_navi/_bottomBG/sprite"
    // that the allowance is tested with.
    scroller->setName("_scroller");
    Node* list = Node::create();
    list->setName("list");
    list->addChild(scroller);
    scene->addChild(list);
    label("Letzte Zeile", Vec2(200.f, 20.f), scroller);
    Node* navi = Node::create();
    navi->setName("_navi");
    Node* bottom = Node::create();
    bottom->setName("_bottomBG");
    engine::Sprite* wood = picture(400.f, 30.f);
    wood->setName("sprite");
    // Covers the full width from y = 0 to 30, and so overlaps the row at y = 20. Being in navi at
    // z 10, it is drawn above the list.
    wood->setPosition(200.f, 15.f);
    bottom->addChild(wood);
    navi->addChild(bottom);
    scene->addChild(navi, 10);
    EXPECT_TRUE(check().empty()) << app::layout::describe(check());
    // The same picture over a label elsewhere is a finding.
    label("Knopf", Vec2(350.f, 15.f));
    // This label hangs directly in the scene and not in the scroller, so the allowance must not
    // extend to it. Exactly one finding also shows that the list row stays exempt.
    EXPECT_EQ(faults(check()), std::vector<Fault>{Fault::Covered});
}

}  // namespace
