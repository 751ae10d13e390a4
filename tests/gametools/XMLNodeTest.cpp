/*
 * Tests for the XML node tree and the XMLValue reader. A node built with a parent appends itself
 * to that parent's children, AddChild moves a node from its old parent to the end of the new one,
 * and adoptions that would make a cycle are refused. Heap-made children are never deleted by hand
 * here; the stack-held roots are left to dispose of them, and the deep-chain test deletes only its
 * top. XMLValue parses numbers from either wide or narrow text with the same results, and reading
 * it as a string turns a wide value narrow.
 */
#include "gametools/XMLNode.h"

#include "tests/gametools/XMLChildNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using GameTools::XMLNode;
using GameTools::XMLValue;

TEST(XMLNode, AddChildMovesANodeBetweenParents) {
    XMLNode first;
    XMLNode second;
    XMLNode* a = new XMLNode("a", &first);
    XMLNode* b = new XMLNode("b", &first);
    EXPECT_EQ(second.AddChild(a), a);
    EXPECT_EQ(a->GetParent(), &second);
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"b"}));
    EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"a"}));

    // Appending an existing child moves it to the end.
    new XMLNode("c", &first);
    first.AddChild(b);
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"c", "b"}));
}

TEST(XMLNode, CannotAdoptItselfOrAnAncestor) {
    XMLNode root;
    XMLNode* child = new XMLNode("child", &root);
    XMLNode* grandchild = new XMLNode("grandchild", child);
    // Adopting itself, its own ancestor root, or its parent child are all refused, and the tree is
    // left as built.
    child->AddChild(child);
    grandchild->AddChild(&root);
    grandchild->AddChild(child);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(child->GetParent(), &root);
    EXPECT_EQ(ChildNames(*child), (std::vector<std::string>{"grandchild"}));
    EXPECT_TRUE(grandchild->GetChildren().empty());
}

TEST(XMLNode, RemoveChildDeletesOnlyOwnChildren) {
    XMLNode root;
    XMLNode other;
    XMLNode* mine = new XMLNode("x", &root);
    XMLNode* theirs = new XMLNode("x", &other);
    root.RemoveChild(nullptr);
    // A node with another parent, like a null one, is ignored, so other keeps its child.
    root.RemoveChild(theirs);
    EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"x"}));
    root.RemoveChild(mine);
    EXPECT_TRUE(root.GetChildren().empty());
}

TEST(XMLNode, DeletedChildLeavesItsParent) {
    XMLNode root;
    XMLNode* a = new XMLNode("a", &root);
    new XMLNode("b", &root);
    new XMLNode("inner", a);
    delete a;
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b"}));
}

// A chain a million deep, each node the only child of the one before; the test passes if deleting
// the top frees it without running out of stack.
TEST(XMLNode, MillionNestedElementsDeleteWithoutRecursion) {
    XMLNode* top = new XMLNode("n", nullptr);
    XMLNode* node = top;
    for (int i = 1; i < 1000000; ++i)
        node = new XMLNode("n", node);
    delete top;
}

TEST(XMLNode, AttributesKeepOrderAndReplaceByName) {
    XMLNode node;
    node.SetAttribute("b", u"1");
    node.SetAttribute("a", u"2");
    // Setting an existing name replaces the value in place: b stays first, now holding 3.
    node.SetAttribute("b", u"3");
    ASSERT_EQ(node.GetAttributes().size(), 2u);
    EXPECT_EQ(node.GetAttributes()[0]->name, "b");
    EXPECT_EQ(node.GetAttributes()[0]->value.GetWide(), u"3");
    EXPECT_EQ(node.FindAttribute("a"), node.GetAttributes()[1].get());
    // Lookup is case-sensitive, so A does not find a.
    EXPECT_EQ(node.GetAttributeValue("A"), nullptr);
    EXPECT_FALSE(node.HasAttribute("c"));
}

struct NumberCase {
    std::u16string text;
    float asFloat;
    std::int32_t asInt;
    std::int32_t x;
    std::int32_t y;
};

class XMLValueNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(XMLValueNumbers, ReadLenientlyFromEitherForm) {
    const NumberCase& c = GetParam();
    XMLValue value;
    value.SetWide(c.text);
    // The first pass reads the wide text; AsString at its end converts the value to narrow, so the
    // second pass must read the same numbers from the narrow form.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "wide" : "narrow");
        EXPECT_FLOAT_EQ(value.AsFloat(), c.asFloat);
        EXPECT_EQ(value.AsInt(), c.asInt);
        EXPECT_EQ(value.AsBool(), c.asInt != 0);
        EXPECT_EQ(value.AsVector2().x, c.x);
        EXPECT_EQ(value.AsVector2().y, c.y);
        value.AsString();
        EXPECT_EQ(value.GetKind(), XMLValue::Narrow);
    }
}

// Parsing skips leading spaces and stops at the first character it cannot use: 1.5,2 gives float
// 1.5, int 1 (stopping at the point) and vector (1, 2); -3.25e1xyz gives -32.5 and -3; (+5, -6)
// gives 0 as a number, yet the vector reader skips ahead to 5 and -6; abc 12 gives only y as 12.
INSTANTIATE_TEST_SUITE_P(Cases, XMLValueNumbers,
                         ::testing::Values(NumberCase{u"4 4", 4.0f, 4, 4, 4},
                                           NumberCase{u"2", 2.0f, 2, 2, 0},
                                           NumberCase{u"1.5,2", 1.5f, 1, 1, 2},
                                           NumberCase{u"  -3.25e1xyz", -32.5f, -3, -3, 0},
                                           NumberCase{u"7;8;9", 7.0f, 7, 7, 8},
                                           NumberCase{u"(+5, -6)", 0.0f, 0, 5, -6},
                                           NumberCase{u"abc 12", 0.0f, 0, 0, 12},
                                           NumberCase{u"", 0.0f, 0, 0, 0}));

TEST(XMLValue, WideTextTurnsNarrowOnceRead) {
    XMLValue value;
    EXPECT_EQ(value.GetKind(), XMLValue::Narrow);
    value.SetWide(u"caf\u00E9 \u4E2D!");
    EXPECT_EQ(value.GetKind(), XMLValue::Wide);
    // The default code page holds e-acute but no Chinese character.
    EXPECT_EQ(value.AsString(), "caf\xE9 !");
    EXPECT_EQ(value.GetKind(), XMLValue::Narrow);
    // Setting wide text again puts the value back in the wide form until the next read.
    value.SetWide(u"1");
    EXPECT_EQ(value.GetKind(), XMLValue::Wide);
    EXPECT_EQ(value.AsString(), "1");
}

}  // namespace
