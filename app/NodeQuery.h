#pragma once
// Finding nodes the way scripts and tests name them.

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace app {

/// The node and all its ancestors are visible.
bool isEffectivelyVisible(const engine::Node* node);
/// The first node named name in pre-order below (and including) root, not
/// looking into invisible subtrees; null when none.
engine::Node* findVisibleNodeByName(engine::Node* root, const std::string& name);
/// "a/b/c": root's child "a", its child "b", its child "c" (visible or not); null when a step is missing.
engine::Node* findNodeByPath(engine::Node* root, const std::string& path);
/// "@NAME" as findVisibleNodeByName, anything else as findNodeByPath.
engine::Node* resolveNodeReference(engine::Node* root, const std::string& reference);
/// The first effectively visible label below root showing exactly text.
engine::Label* findVisibleLabelWithText(engine::Node* root, const std::string& text);
/// Centre of the node's content rectangle in world coordinates.
engine::Vec2 worldCentre(const engine::Node* node);
/// Where a finger taps the node: a game Button at the centre of its touch zone
/// (the button's own origin), any other node at worldCentre.
engine::Vec2 tapPoint(const engine::Node* node);
/// Why a finger could not tap node at point: the node or one of its ancestors
/// is hidden, or the point lies outside the frame (0..width, 0..height). The
/// reason names the node (and the hidden ancestor) and the point; "" when a
/// finger could make the tap.
std::string untappableReason(const engine::Node* node, const engine::Vec2& point, const engine::Size& frame);
/// The subtree as JSON: type, name, world position ("x", "y" of the position
/// point), content size, visible, opacity, a label's "text" (other nodes'
/// getDescription() as "description"), children in drawing order.
std::string dumpNodeTree(const engine::Node* root);

}  // namespace app
