/*
 * Holds parsed XML as a tree whose nodes own their children through raw pointers and their
 * attributes through unique_ptr, each kept both in document order and in a name-keyed map.
 * XMLValue keeps its text wide or narrow; the numeric conversions read whichever form it holds,
 * while AsString switches a wide value to narrow for good. Parent links are set or cleared only in
 * AddChild, Detach and ReleaseChildren, and the destructor uses ReleaseChildren to take a subtree
 * apart with an explicit work list.
 */
#include "gametools/XMLNode.h"

#include "engine/StringUtils.h"

#include <algorithm>

namespace GameTools {

using namespace Brassmoth;

void XMLValue::SetWide(const std::u16string& text) {
    wideText = text;
    kind = Wide;
}

float XMLValue::AsFloat() const {
    return kind == Wide ? TextToFloatW(wideText) : TextToFloat(narrowText);
}

std::int32_t XMLValue::AsInt() const {
    return kind == Wide ? TextToIntW(wideText, 10) : TextToInt(narrowText, 10);
}

bool XMLValue::AsBool() const {
    // Goes through the integer reading, so "0.5" reads as 0 and gives false, and text with no
    // number, such as "yes", also gives false.
    return AsInt() != 0;
}

// Not const, because it replaces the held form: after the first call GetKind reports Narrow and
// the wide text is no longer read by the conversions.
const std::string& XMLValue::AsString() {
    if (kind == Wide) {
        narrowText = ToNarrow(wideText);
        kind = Narrow;
    }
    return narrowText;
}

namespace {

template <typename Char>
bool IsNumberTokenCharacter(Char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

std::int32_t TokenToInt(const std::string& token) {
    return TextToInt(token, 10);
}

std::int32_t TokenToInt(const std::u16string& token) {
    return TextToIntW(token, 10);
}

template <typename String>
XMLIntPair ReadIntPair(const String& text) {
    std::int32_t numbers[2] = {0, 0};
    std::size_t filled = 0;
    String token;
    // Runs one step past the end so a token that reaches the end of the text is still converted.
    // Example: "1.5,2" gathers "1.5" (the dot is a token character), which reads as 1; the comma
    // ends it, and "2" is flushed at i == size, giving {1, 2}.
    for (std::size_t i = 0; i <= text.size() && filled < 2; ++i) {
        if (i < text.size() && IsNumberTokenCharacter(text[i])) {
            token += text[i];
        } else if (!token.empty()) {
            numbers[filled++] = TokenToInt(token);
            token.clear();
        }
    }
    return XMLIntPair{numbers[0], numbers[1]};
}

}  // namespace

XMLIntPair XMLValue::AsVector2() const {
    return kind == Wide ? ReadIntPair(wideText) : ReadIntPair(narrowText);
}

XMLNode::XMLNode(const std::string& name, XMLNode* parent) : name(name) {
    if (parent)
        parent->AddChild(this);
}

XMLNode::~XMLNode() {
    // Detaching first keeps the parent from holding a pointer to this node once it is freed.
    if (parent)
        parent->Detach(this);
    // Children are unhooked before they are deleted, so each delete below is
    // shallow and a deep tree is taken apart in a loop, not by recursion.
    std::vector<XMLNode*> pending;
    ReleaseChildren(pending);
    while (!pending.empty()) {
        XMLNode* node = pending.back();
        pending.pop_back();
        node->ReleaseChildren(pending);
        delete node;
    }
}

XMLNode* XMLNode::AddChild(XMLNode* node) {
    if (!node)
        return node;
    if (node == this)
        return node;
    // Only a node with children can be an ancestor of this one; checking
    // just those keeps building a deep tree linear.
    if (!node->children.empty())
        for (XMLNode* ancestor = parent; ancestor; ancestor = ancestor->parent)
            if (ancestor == node)
                return node;
    // Taking the node from its former parent first keeps it from being listed under two parents,
    // which would delete it twice.
    if (node->parent)
        node->parent->Detach(node);
    children.push_back(node);
    childrenByName.emplace(node->name, node);
    node->parent = this;
    return node;
}

void XMLNode::RemoveChild(XMLNode* node) {
    if (!node || node->parent != this)
        return;
    Detach(node);
    // Detach has cleared node's parent, so its destructor does not try to detach it again; it then
    // deletes node's whole subtree.
    delete node;
}

void XMLNode::Detach(XMLNode* child) {
    auto position = std::find(children.begin(), children.end(), child);
    if (position == children.end())
        return;
    children.erase(position);
    auto range = childrenByName.equal_range(child->name);
    // Matching by pointer inside the equal-name range removes only this child's entry, so a
    // sibling with the same name stays indexed.
    for (auto entry = range.first; entry != range.second; ++entry) {
        if (entry->second == child) {
            childrenByName.erase(entry);
            break;
        }
    }
    child->parent = nullptr;
}

void XMLNode::ReleaseChildren(std::vector<XMLNode*>& out) {
    for (XMLNode* child : children) {
        child->parent = nullptr;
        out.push_back(child);
    }
    children.clear();
    childrenByName.clear();
}

void XMLNode::SetAttribute(const std::string& name, const std::u16string& text) {
    // An existing attribute keeps its place in document order and its map entry; only its text
    // changes.
    if (XMLAttribute* existing = FindAttribute(name)) {
        existing->value.SetWide(text);
        return;
    }
    // Each attribute sits behind its own unique_ptr, so the raw pointer stored in attributesByName
    // stays valid when the vector grows.
    attributes.push_back(std::make_unique<XMLAttribute>());
    XMLAttribute* attribute = attributes.back().get();
    attribute->name = name;
    attribute->value.SetWide(text);
    attributesByName.emplace(name, attribute);
}

XMLAttribute* XMLNode::FindAttribute(const std::string& name) const {
    auto found = attributesByName.find(name);
    return found == attributesByName.end() ? nullptr : found->second;
}

XMLValue* XMLNode::GetAttributeValue(const std::string& name) const {
    XMLAttribute* attribute = FindAttribute(name);
    return attribute ? &attribute->value : nullptr;
}

bool XMLNode::HasAttribute(const std::string& name) const {
    return FindAttribute(name) != nullptr;
}

}  // namespace GameTools
