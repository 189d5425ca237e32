#pragma once
// The layout check: what a player would see wrong on the running screen.
//
// It draws the scene the way the renderer does, without a GPU: every visible
// node's own triangles (Node::draw into a capturing renderer) in the frame's
// order (global z, then tree order, clipping nodes as one group), with the
// pictures' real alpha and the labels' real glyphs. Only what is drawn
// counts: a node hidden itself or by an ancestor, drawn at opacity 0, or cut
// away by a clipping ancestor's mask is not looked at, nor is anything drawn
// before a layer that dims or covers the whole frame (the screen behind an
// open dialog). Labels wholly outside the frame (panels waiting beside the
// screen) are not on screen and not looked at either.
//
// It reports:
//   OffFrame        a label's glyphs are partly outside the frame;
//   OutOfBox        a label's glyphs leave the box it belongs to: the nearest
//                   ancestor that is a button (its content), a dialog (its
//                   frame picture), a speech bubble (its picture) or one of
//                   the tiles and panels named in the box table beside the
//                   check;
//   Overlap         the glyphs of two labels cross;
//   Covered         a picture drawn after a label hides some of its glyphs;
//   MissingPicture  a picture shows the engine's stand-in for a missing file;
//   Illegible       (with a picture of the frame) a label's text colour stands
//                   too little apart from the pixels around it, or the text is
//                   not where the scene says it is drawn.
//
// A finding the screen really means to show (listed once, with its reason,
// in the allow-list beside the check) is not reported.
//
//   const auto findings = layout::check(scene, frameSize, &picture);
//   if (!findings.empty()) fail(layout::describe(findings));

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace app::layout {

enum class Fault { OffFrame, OutOfBox, Overlap, Covered, MissingPicture, Illegible };

/// "off-frame", "out-of-box", ...
const char* faultName(Fault fault);

struct Finding {
    Fault fault = Fault::OffFrame;
    /// Type of the scene looked at ("Lobby").
    std::string scene;
    /// The label (or picture): path of names below the scene, an unnamed node
    /// as Type#index among its siblings ("_navi/_topBar/Label#3").
    std::string path;
    std::string text;
    /// World box of its drawn glyphs (or picture), origin bottom left.
    engine::Rect box;
    /// What it collides with: "frame", the box's node, the other label, the
    /// covering picture, or "background" for a contrast finding.
    std::string otherPath;
    std::string otherText;
    engine::Rect otherBox;
    /// How much: glyph pixels outside or covered, or the contrast ratio.
    float amount = 0.f;

    std::string describe() const;
};

/// Every finding on the scene as drawn now into a frame of that size, less
/// the allowed ones. With a picture of exactly that frame (top row first, as
/// screenshots are read back) the labels' legibility is checked as well.
std::vector<Finding> check(engine::Node* scene, const engine::Size& frame, const engine::Image* picture = nullptr);

/// One finding a line; "" for none.
std::string describe(const std::vector<Finding>& findings);

}  // namespace app::layout
