// Label layout and drawing, from real FreeType metrics of the game's font family.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/render/Texture2D.h"
#include "engine/render/font/FontFace.h"
#include "engine/render/null/NullRenderer.h"

namespace {

using namespace engine;

// An absolute path, so the tests measure the font installed on the machine that runs them. The
// missing-font tests name other paths on purpose.
const std::string kFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
constexpr float kSize = 40.f;
// Slack for positions that are sums, differences or shares of floats. Values expected to come
// through unchanged are compared with EXPECT_FLOAT_EQ or EXPECT_EQ instead.
constexpr float kTolerance = 0.01f;

// One line without a line break, wider than 300 at kSize, so every extra line in a test comes from
// wrapping. TextWrapsInsideTheBoxWidth spells the same sentence again as UTF-32 to count its
// letters; change both together.
const std::string kParagraph =
    "Mehr Beeren-Energie ist nicht möglich! Leg los und löse die Rätsel, dann wächst dein Hörnchen.";

// Every test gets a new fixture, while the font face cache is shared by the whole process.
// Emptying it after each test keeps a face, or a remembered failure to load one, from reaching the
// next test.
class LabelTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the labels in _keep are still alive when
    // the cache is emptied.
    void TearDown() override { FontFace::clearCache(); }

    /// Labels are autoreleased; the test keeps them alive until its end.
    Label* make(const std::string& text, float size = kSize, const Size& box = Size::ZERO,
                TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP) {
        // EXPECT rather than ASSERT below, because the ASSERT macros work only in functions that
        // return void.
        Label* label = Label::createWithTTF(text, kFont, size, box, h, v);
        EXPECT_NE(label, nullptr);
        _keep.emplace_back(label);
        return label;
    }

    /// Commands a label emits when drawn on its own.
    std::vector<NullRenderer::Command> drawAlone(Label* label) {
        // The renderer lives only for this call, so the commands are returned by value. They are
        // read after endFrame, as those of the last finished frame.
        NullRenderer renderer;
        renderer.beginFrame();
        // The label has no parent here, so the identity is its parent transform and vertex
        // positions come out in the space the label is placed in.
        label->visit(renderer, Affine::identity(), Node::FLAGS_TRANSFORM_DIRTY);
        renderer.endFrame();
        return renderer.getLastFrameCommands();
    }

    std::vector<RefPtr<Label>> _keep;
};

/// Pixels of the glyph picture with any coverage.
int inkPixels(Label* label) {
    Texture2D* texture = label->getTextTexture();
    // A label without ink may have no picture at all; that counts as zero.
    if (!texture || !texture->getCpuPixels()) return 0;
    const std::vector<uint8_t>& px = *texture->getCpuPixels();
    int count = 0;
    // Four bytes a pixel, alpha last: starting at 3 and stepping by 4 reads the alpha bytes alone,
    // so the text colour has no influence on the count.
    for (size_t i = 3; i < px.size(); i += 4) count += px[i] > 0 ? 1 : 0;
    return count;
}

TEST_F(LabelTest, SameTextAndSizeGiveTheSameSizeEveryTime) {
    const Size first = make(kParagraph)->getContentSize();
    FontFace::clearCache();  // a fresh face from the file must measure the same
    const Size second = make(kParagraph)->getContentSize();
    EXPECT_EQ(first, second);
    EXPECT_GT(first.width, 0.f);
    EXPECT_EQ(make(kParagraph)->getLineCount(), 1);
    EXPECT_FLOAT_EQ(first.height, make(kParagraph)->getDefaultLineHeight());
}

TEST_F(LabelTest, WidthGrowsWithFontSizeAndText) {
    const float small = make("Quiz", 20.f)->getContentSize().width;
    const float large = make("Quiz", 40.f)->getContentSize().width;
    // Twice the font size gives twice the width only to within one unit, which leaves room for
    // rounding in the glyph metrics.
    EXPECT_NEAR(large, 2.f * small, 1.f);
    EXPECT_GT(make("Quizrunde", 20.f)->getContentSize().width, small);
}

TEST_F(LabelTest, GermanLettersAreRealGlyphs) {
    FontFace* face = FontFace::get(kFont, kSize);
    ASSERT_NE(face, nullptr);
    // Each special letter against its base letter: same advance in this font
    // family, and never the fallback box.
    const struct { const char* special; const char* base; } pairs[] = {
        {"ä", "a"}, {"ö", "o"}, {"ü", "u"}, {"Ä", "A"}, {"Ö", "O"}, {"Ü", "U"}};
    // The three bytes are UTF-8 for U+4E00, the character hasGlyph must deny at the end of this
    // test. The width is therefore that of the fallback box.
    const float boxWidth = make("\xe4\xb8\x80")->getContentSize().width;  // a CJK sign: not in the font
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.special);
        const float special = make(p.special)->getContentSize().width;
        EXPECT_NEAR(special, make(p.base)->getContentSize().width, 0.5f);
        EXPECT_NE(special, boxWidth);
        // The dots are ink the base letter does not have.
        EXPECT_GT(inkPixels(make(p.special)), inkPixels(make(p.base)));
    }
    // Going through a u32string leaves out the literal's terminating zero, which a loop over the
    // bare array would also visit.
    for (char32_t c : std::u32string(U"äöüÄÖÜß´„“”‚‘’–…")) {
        EXPECT_TRUE(face->hasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_FALSE(face->hasGlyph(U'\u4e00'));
}

TEST_F(LabelTest, TextWrapsInsideTheBoxWidth) {
    const float width = 300.f;
    Label* free = make(kParagraph);
    // A height of 0 leaves the height open: the width stays at the box's 300 while the height
    // follows the number of lines.
    Label* boxed = make(kParagraph, kSize, Size(width, 0.f));
    // Without this the wrapping checks below would prove nothing.
    ASSERT_GT(free->getContentSize().width, width);
    EXPECT_GT(boxed->getLineCount(), 2);
    EXPECT_EQ(boxed->getStringNumLines(), boxed->getLineCount());
    EXPECT_FLOAT_EQ(boxed->getContentSize().width, width);
    EXPECT_FLOAT_EQ(boxed->getContentSize().height, boxed->getLineCount() * boxed->getLineHeight());
    for (const TextLine& line : boxed->getLayout().lines) EXPECT_LE(line.width, width);
    // Wrapping drops only the blanks at the breaks.
    size_t letters = 0;
    // Counted in UTF-32, where ö is one unit, not the two bytes it takes in UTF-8. The layout
    // holds one glyph for each character except blanks, so hyphen, comma and full stop count too.
    for (char32_t c : std::u32string(U"Mehr Beeren-Energie ist nicht möglich! Leg los und löse die Rätsel, dann wächst dein Hörnchen.")) {
        letters += c == U' ' ? 0 : 1;
    }
    EXPECT_EQ(boxed->getLayout().glyphs.size(), letters);
}

TEST_F(LabelTest, ShrinkToFitMakesATooTallTextFitItsBoxAndLeavesAFittingOneAlone) {
    const Size box(300.f, 120.f);
    Label* spilling = make(kParagraph, kSize, box);
    ASSERT_GT(spilling->getLayout().height, box.height) << "the paragraph is too tall for the box at full size";
    spilling->setShrinkToFit(true);
    EXPECT_LE(spilling->getLayout().height, box.height);
    EXPECT_LT(spilling->getShownFontSize(), kSize);
    // Shrinking is expected to stop at half the size asked for, here 20.
    EXPECT_GE(spilling->getShownFontSize(), 0.5f * kSize);
    EXPECT_FLOAT_EQ(spilling->getShownFontSize(), std::floor(spilling->getShownFontSize())) << "whole pixels";
    EXPECT_FLOAT_EQ(spilling->getFontSize(), kSize) << "the size asked for stays";
    EXPECT_EQ(spilling->getContentSize(), box);
    // One pixel larger would not have fitted.
    Label* larger = make(kParagraph, spilling->getShownFontSize() + 1.f, box);
    EXPECT_GT(larger->getLayout().height, box.height);
    // Drawn in the shown size: the picture's ink stays inside the box.
    ASSERT_NE(spilling->getTextTexture(), nullptr);
    EXPECT_LE(spilling->getTextureRect().size.height, box.height);

    Label* fitting = make("Hallo!", kSize, box);
    fitting->setShrinkToFit(true);
    EXPECT_FLOAT_EQ(fitting->getShownFontSize(), kSize);
    // Longer text later shrinks, shorter text grows back.
    fitting->setString(kParagraph);
    EXPECT_LT(fitting->getShownFontSize(), kSize);
    fitting->setString("Hallo!");
    EXPECT_FLOAT_EQ(fitting->getShownFontSize(), kSize);
}

TEST_F(LabelTest, MaxLineWidthWrapsWithoutFixingTheWidth) {
    Label* label = make(kParagraph);
    label->setMaxLineWidth(300.f);
    EXPECT_GT(label->getLineCount(), 2);
    EXPECT_LE(label->getContentSize().width, 300.f);
    // Unlike a box, which reports its own width, a maximum line width only limits the lines: the
    // label is as wide as its widest line.
    EXPECT_FLOAT_EQ(label->getContentSize().width, label->getLayout().width);
}

TEST_F(LabelTest, AWordWiderThanTheBoxBreaksBetweenLetters) {
    const std::string word = "Donaudampfschifffahrtsgesellschaftskapitän";
    Label* label = make(word, kSize, Size(150.f, 0.f));
    EXPECT_GT(label->getLineCount(), 3);
    for (const TextLine& line : label->getLayout().lines) {
        EXPECT_LE(line.width, 150.f);
        EXPECT_GT(line.glyphCount, 0u);
    }
    // The count matches the word's letters exactly, so a break inside a word neither loses a
    // letter nor adds a hyphen.
    EXPECT_EQ(label->getLayout().glyphs.size(), std::u32string(U"Donaudampfschifffahrtsgesellschaftskapitän").size());

    // Narrower than a single letter: one letter a line, nothing lost, no endless loop.
    Label* tiny = make("Nuss", kSize, Size(2.f, 0.f));
    EXPECT_EQ(tiny->getLineCount(), 4);
}

TEST_F(LabelTest, LineBreaksAndLineHeight) {
    Label* label = make("Eins\nZwei\n\nVier");
    // The empty line between the two breaks counts as a line of full height.
    EXPECT_EQ(label->getLineCount(), 4);
    const float normal = label->getLineHeight();
    EXPECT_FLOAT_EQ(label->getContentSize().height, 4.f * normal);

    label->setLineHeight(1.5f * normal);
    // Four lines at 1.5 times the normal height make 6 times the normal height.
    EXPECT_FLOAT_EQ(label->getContentSize().height, 6.f * normal);
    // Zero means the font's own line height again, not lines of no height.
    label->setLineHeight(0.f);
    EXPECT_FLOAT_EQ(label->getLineHeight(), normal);

    EXPECT_EQ(make("")->getLineCount(), 0);
    EXPECT_EQ(make("")->getContentSize(), Size::ZERO);
    // A trailing break opens a second, empty line, whereas an empty text has no line at all.
    EXPECT_EQ(make("Zeile\n")->getLineCount(), 2);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInsideTheBox) {
    const Size box(400.f, 300.f);
    // Y points up, so TOP leaves all the free height below the text and has a yShare of 1. For a
    // block of 100 by 50 in this box, CENTER expects its lower left corner at (150, 125) and RIGHT
    // with BOTTOM at (300, 0).
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float xShare;  // of the free width left of the text
        float yShare;  // of the free height below the text
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.f, 1.f},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 0.5f, 0.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 1.f, 0.f},
    };
    for (const Case& c : cases) {
        Label* label = make("Hallo", kSize, box, c.h, c.v);
        EXPECT_EQ(label->getContentSize(), box);
        const Rect block = label->getTextBlockRect();
        EXPECT_NEAR(block.getMinX(), (box.width - block.size.width) * c.xShare, kTolerance);
        EXPECT_NEAR(block.getMinY(), (box.height - block.size.height) * c.yShare, kTolerance);
    }

    // Lines of one block align one by one.
    Label* lines = make("Ein langer Satz\nkurz", kSize, Size::ZERO, TextHAlignment::RIGHT);
    // With no box the widest line sets the width: both lines end at the same x, and the shorter
    // one starts further right.
    const auto& l = lines->getLayout().lines;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(l[0].x + l[0].width, l[1].x + l[1].width, kTolerance);
    EXPECT_GT(l[1].x, l[0].x);
}

TEST_F(LabelTest, OutlineGrowsTheLabelAndDrawsInItsColour) {
    Label* plain = make("Virazu");
    Label* outlined = make("Virazu");
    outlined->enableOutline(Color4B::BLACK, 2.f);
    // An outline of 2 is added on both sides, hence 4 in width and 4 in height.
    EXPECT_NEAR(outlined->getContentSize().width, plain->getContentSize().width + 4.f, kTolerance);
    EXPECT_NEAR(outlined->getContentSize().height, plain->getContentSize().height + 4.f, kTolerance);

    // White text over a black ring: dark opaque pixels appear only with the outline.
    auto darkOpaque = [](Label* label) {
        const std::vector<uint8_t>& px = *label->getTextTexture()->getCpuPixels();
        int count = 0;
        // Only fully opaque pixels count. The soft edges of white text are dark too when
        // premultiplied, but their alpha is below 255.
        for (size_t i = 0; i < px.size(); i += 4) count += (px[i + 3] == 255 && px[i] < 64) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(darkOpaque(plain), 0);
    EXPECT_GT(darkOpaque(outlined), 0);

    outlined->disableOutline();
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());
}

TEST_F(LabelTest, DrawsOneQuadTintedByTextAndNodeColour) {
    Label* label = make("Quiz");
    label->setTextColor(Color4B(105, 46, 32, 255));
    label->setColor(Color3B(255, 0, 255));
    label->setOpacity(128);
    const auto commands = drawAlone(label);
    ASSERT_EQ(commands.size(), 1u);
    const auto& cmd = commands[0];
    EXPECT_EQ(cmd.texture, label->getTextTexture());
    ASSERT_EQ(cmd.vertices.size(), 4u);
    EXPECT_EQ(cmd.indices.size(), 6u);
    // Premultiplied node tint: colour × opacity.
    EXPECT_EQ(cmd.vertices[0].color, Color4B(128, 0, 128, 128));

    // The text colour lives in the picture (premultiplied, so never above alpha).
    const std::vector<uint8_t>& px = *label->getTextTexture()->getCpuPixels();
    bool sawFullInk = false;
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_LE(px[i], px[i + 3]);
        // Only where alpha is 255 does a premultiplied pixel hold the text colour unchanged; on
        // soft edges it is scaled down with the alpha.
        if (px[i + 3] == 255) {
            sawFullInk = true;
            EXPECT_EQ(px[i], 105);
            EXPECT_EQ(px[i + 1], 46);
            EXPECT_EQ(px[i + 2], 32);
        }
    }
    EXPECT_TRUE(sawFullInk);

    // The quad is the ink's bounds: inside the text, give or take a pixel of overhang.
    const Rect& r = label->getTextureRect();
    // The first vertex is the lower left corner of the ink's rectangle, moved by the anchor point
    // because the label sits at the origin.
    EXPECT_EQ(cmd.vertices[0].position, Vec2(r.getMinX(), r.getMinY()) - label->getAnchorPointInPoints());
    EXPECT_GE(r.getMinX(), -1.f);
    EXPECT_LE(r.getMaxX(), label->getContentSize().width + 1.f);
    EXPECT_GT(r.size.width, 0.5f * label->getContentSize().width);

    // A short text in a big box makes a small picture, placed by the alignment.
    Label* boxed = make("Hi", kSize, Size(700.f, 1200.f), TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    ASSERT_NE(boxed->getTextTexture(), nullptr);
    // The picture covers the ink, not the box of 700 by 1200. RIGHT and BOTTOM then put it beyond
    // x = 600 and below y = 100.
    EXPECT_LT(boxed->getTextTexture()->getPixelsWide(), 100);
    EXPECT_LT(boxed->getTextTexture()->getPixelsHigh(), 100);
    EXPECT_GT(boxed->getTextureRect().getMinX(), 600.f);
    EXPECT_LT(boxed->getTextureRect().getMaxY(), 100.f);

    EXPECT_TRUE(drawAlone(make("")).empty());
    // Blanks take up width but leave no ink, so there is nothing to draw.
    EXPECT_TRUE(drawAlone(make("   ")).empty());
}

TEST_F(LabelTest, MissingFontWarnsKeepsASizeAndDrawsNothing) {
    std::vector<std::string> warnings;
    // The sink writes into a local vector, so the previous one is put back before the first
    // ASSERT, which could leave the test early.
    auto previous = setLogSink([&](LogLevel level, const std::string& line) {
        if (level >= LogLevel::Warning) warnings.push_back(line);
    });
    setLogToStderr(false);
    Label* label = Label::createWithTTF("Hallo\nWelt", "fonts/missing.otf", 20.f);
    setLogSink(previous);
    setLogToStderr(true);

    ASSERT_NE(label, nullptr);
    RefPtr<Label> keep(label);
    EXPECT_FALSE(label->isFontLoaded());
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("fonts/missing.otf"), std::string::npos);
    // Line breaks are still honoured without a font, and the size is not zero, so a layout built
    // around the label keeps its room.
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_GT(label->getContentSize().width, 0.f);
    EXPECT_GT(label->getContentSize().height, 0.f);
    EXPECT_TRUE(drawAlone(label).empty());
    label->setString("Neu");  // still safe to use
    EXPECT_EQ(label->getLineCount(), 1);
}

TEST_F(LabelTest, AMissingFontIsLookedForAndReportedOnceForAllItsLabels) {
    FontFace::clearCache();
    std::vector<std::string> warnings;
    auto previous = setLogSink([&](LogLevel level, const std::string& line) {
        if (level >= LogLevel::Warning) warnings.push_back(line);
    });
    setLogToStderr(false);
    std::vector<RefPtr<Label>> labels;
    for (int i = 0; i < 30; ++i) {
        // The sizes run through 10, 11 and 12, so the failure has to be remembered by path and not
        // by path and size.
        labels.emplace_back(Label::createWithTTF("Nuss " + std::to_string(i), "fonts/gone.otf", 10.f + i % 3));
    }
    // Taken before the cache is emptied, to tell the warning of the thirty labels from that of the
    // label after it.
    const size_t afterLabels = warnings.size();
    FontFace::clearCache();  // a new asset root: look again
    labels.emplace_back(Label::createWithTTF("Nuss", "fonts/gone.otf", 10.f));
    setLogSink(previous);
    setLogToStderr(true);

    EXPECT_EQ(afterLabels, 1u) << "one warning for thirty labels at three sizes";
    // One warning before clearCache and one after: emptying the cache also forgets which fonts
    // were missing.
    EXPECT_EQ(warnings.size(), 2u);
    for (const auto& label : labels) EXPECT_FALSE(label->isFontLoaded());
}

TEST_F(LabelTest, BrokenUtf8StillLaysOut) {
    // 0xff can never occur in UTF-8, while 0xc3 0xa4 is a valid ä. A decoder has to get past the
    // bad byte and still find the letter after it.
    Label* label = make(std::string("Quiz\xff\xc3") + "\xa4");
    EXPECT_EQ(label->getLineCount(), 1);
    EXPECT_GT(label->getContentSize().width, make("Quiz")->getContentSize().width);
    // The string comes back byte for byte; the bad byte is dealt with in the layout only.
    EXPECT_EQ(label->getString(), std::string("Quiz\xff\xc3\xa4"));
}

}  // namespace
