/*
 * Scripts and tests reach scene nodes through these functions: a lookup turns a name, path or text
 * into a pointer into the live tree, null when nothing matches. That node can then go to tapPoint
 * for a world position, and both to untappableReason, whose empty result means the tap can go
 * ahead. The name and text searches look at visibility only from the given root downwards, while
 * isEffectivelyVisible and untappableReason climb all the way to the top. dumpNodeTree writes a
 * whole subtree, hidden nodes included.
 */
#include "app/NodeQuery.h"

#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/core/Node.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"

namespace app {

using engine::Label;
using engine::Node;

// Null counts as not visible: the loop is skipped and the last line returns false.
bool isEffectivelyVisible(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return node != nullptr;
}

Node* findVisibleNodeByName(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->getName() == name) return root;
    // Sorting first makes the order of siblings current, so which of several nodes with the same
    // name is found does not depend on whether a frame has been drawn since they changed.
    root->sortAllChildren();
    for (Node* child : root->getChildren()) {
        if (Node* found = findVisibleNodeByName(child, name)) return found;
    }
    return nullptr;
}

Node* findNodeByPath(Node* root, const std::string& path) {
    Node* node = root;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash still gets its turn: for "a/" start
    // becomes 2, the step is empty and the result is null. An empty path, a leading slash or a
    // double slash ends the same way.
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        // For "a/bc" the first slash is at 1, giving "a"; start moves to 2, no slash follows, and
        // the rest, "bc", is the last step.
        const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step.empty()) return nullptr;
        node = node->getChildByName(step);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

Node* resolveNodeReference(Node* root, const std::string& reference) {
    if (!reference.empty() && reference[0] == '@') return findVisibleNodeByName(root, reference.substr(1));
    return findNodeByPath(root, reference);
}

Label* findVisibleLabelWithText(Node* root, const std::string& text) {
    if (!root || !root->isVisible()) return nullptr;
    if (auto* label = dynamic_cast<Label*>(root); label && label->getString() == text) return label;
    for (Node* child : root->getChildren()) {
        if (Label* found = findVisibleLabelWithText(child, text)) return found;
    }
    return nullptr;
}

engine::Vec2 worldCentre(const Node* node) {
    const engine::Size& size = node->getContentSize();
    // The middle is taken in the node's own space, (50, 20) for a 100 by 40 node, and only then
    // converted to world space.
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

engine::Vec2 tapPoint(const Node* node) {
    if (dynamic_cast<const Button*>(node)) return node->convertToWorldSpace(engine::Vec2::ZERO);
    return worldCentre(node);
}

namespace {

std::string describe(const Node* node) {
    const std::string name = node->getName().empty() ? "(unnamed)" : node->getName();
    return node->getTypeName() + " '" + name + "'";
}

std::string describe(const engine::Vec2& point) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(point.x), static_cast<double>(point.y));
    return text;
}

}  // namespace

std::string untappableReason(const Node* node, const engine::Vec2& point, const engine::Size& frame) {
    if (!node) return "there is no node";
    // Climbing from the node upwards names the nearest hidden ancestor, and a hidden node is
    // reported as such even when the point is also outside the frame.
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->isVisible()) continue;
        if (n == node) return describe(node) + " at " + describe(point) + " is hidden";
        return describe(node) + " at " + describe(point) + " is inside the hidden " + describe(n);
    }
    // The edges belong to the frame: in one 960 wide, x = 960 still passes.
    if (point.x < 0.f || point.y < 0.f || point.x > frame.width || point.y > frame.height) {
        char size[48];
        std::snprintf(size, sizeof size, "%gx%g", static_cast<double>(frame.width), static_cast<double>(frame.height));
        return describe(node) + " at " + describe(point) + " lies outside the " + size + " frame";
    }
    return "";
}

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void writeNode(Writer& w, const Node* node) {
    w.StartObject();
    w.Key("type");
    w.String(node->getTypeName().c_str());
    w.Key("name");
    w.String(node->getName().c_str());
    // A position is given in the parent's space, so the parent converts it; a node without a
    // parent has its position written unchanged.
    const engine::Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    w.Key("x");
    w.Double(world.x);
    w.Key("y");
    w.Double(world.y);
    w.Key("width");
    w.Double(node->getContentSize().width);
    w.Key("height");
    w.Double(node->getContentSize().height);
    w.Key("visible");
    w.Bool(node->isVisible());
    w.Key("opacity");
    w.Uint(node->getOpacity());
    if (const auto* label = dynamic_cast<const Label*>(node)) {
        w.Key("text");
        // Passing the length keeps text after an embedded zero character, where a plain C string
        // would end.
        w.String(label->getString().c_str(), static_cast<rapidjson::SizeType>(label->getString().size()));
    } else if (const std::string description = node->getDescription(); !description.empty()) {
        w.Key("description");
        w.String(description.c_str(), static_cast<rapidjson::SizeType>(description.size()));
    }
    if (!node->getChildren().empty()) {
        w.Key("children");
        w.StartArray();
        for (const Node* child : node->getChildren()) writeNode(w, child);
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace

std::string dumpNodeTree(const Node* root) {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    if (root) {
        writeNode(writer, root);
    } else {
        writer.Null();
    }
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace app
