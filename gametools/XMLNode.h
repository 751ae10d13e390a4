#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The tree that XMLParser builds: elements with text, attributes and children.
//
// A node owns its attributes and its children; a child's parent link is a
// plain back pointer. Deleting a node first detaches it from its parent, then
// deletes its whole subtree without recursion, so no nesting depth can exhaust
// the stack. Single-threaded: a tree belongs to the thread that built it.
namespace GameTools {

// Two integers read from a value such as "4 4" or "1.5,2".
struct XMLIntPair {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The text of an attribute or an element, held in the form it was given.
class XMLValue {
public:
    enum Kind : std::uint32_t { Wide = 1, Narrow = 2 };

    XMLValue() = default;
    virtual ~XMLValue() = default;
    XMLValue(const XMLValue&) = default;
    XMLValue& operator=(const XMLValue&) = default;

    // Stores wide text; the value then holds the wide form.
    void SetWide(const std::u16string& text);

    std::uint32_t GetKind() const { return kind; }
    const std::u16string& GetWide() const { return wideText; }

    // Conversions read the form the value holds. The numbers are lenient, as
    // the C library is: leading blanks are skipped, reading stops at the
    // first character that does not fit, and text without a number gives 0.
    float AsFloat() const;
    std::int32_t AsInt() const;
    bool AsBool() const;
    // Converts a wide value to narrow once (units the code page cannot hold
    // are dropped); the value holds the narrow form from then on.
    const std::string& AsString();
    // The first two numbers of the text: runs of letters, digits, '+', '-'
    // and '.' read as base-10 integers, any other character separating them;
    // missing numbers are 0.
    XMLIntPair AsVector2() const;

private:
    std::uint32_t kind = Narrow;
    std::string narrowText;
    std::u16string wideText;
};

struct XMLAttribute {
    std::string name;
    XMLValue value;
};

class XMLNode {
public:
    XMLNode() = default;
    // With a parent, the new node is appended to the parent's children.
    XMLNode(const std::string& name, XMLNode* parent);
    virtual ~XMLNode();
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    // Appends node (taking it from its former parent without deleting it) and
    // returns it. A node cannot become a child of itself or of one of its own
    // descendants: such a call changes nothing.
    XMLNode* AddChild(XMLNode* node);
    // Deletes node when it is a child of this node; otherwise does nothing.
    void RemoveChild(XMLNode* node);

    // Replaces the text of the attribute of that name, or appends a new one.
    void SetAttribute(const std::string& name, const std::u16string& text);
    // Look-ups by exact name; none when the node has no such attribute.
    XMLAttribute* FindAttribute(const std::string& name) const;
    XMLValue* GetAttributeValue(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;

    const std::string& GetName() const { return name; }
    XMLValue& GetValue() { return value; }
    const XMLValue& GetValue() const { return value; }
    XMLNode* GetParent() const { return parent; }
    // Attributes and children in document order.
    const std::vector<std::unique_ptr<XMLAttribute>>& GetAttributes() const { return attributes; }
    const std::vector<XMLNode*>& GetChildren() const { return children; }

private:
    // Takes child out of this node's lists without deleting it.
    void Detach(XMLNode* child);
    // Moves every child into out, clearing the lists and the children's parent links.
    void ReleaseChildren(std::vector<XMLNode*>& out);

    std::string name;
    XMLValue value;
    std::vector<std::unique_ptr<XMLAttribute>> attributes;
    std::map<std::string, XMLAttribute*> attributesByName;
    std::vector<XMLNode*> children;
    // Equal names keep their insertion order.
    std::multimap<std::string, XMLNode*> childrenByName;
    XMLNode* parent = nullptr;
};

}  // namespace GameTools
