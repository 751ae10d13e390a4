/*
 * Exercises the game tools' XML reader, where XMLParser::ParseText builds a tree of XMLNode either
 * under a root the caller passes in or, when the passed pointer is null, under a root the parser
 * allocates and hands back. The tests check names, attributes, untrimmed text and parent links,
 * then a set of dialect rules that differ from standard XML. They check the numbered syntax errors
 * thrown as FileError with their line, and that a failed parse leaves the caller's root as it was.
 * A fixture then reads UTF-16 and 8-bit files through FileManager, with Load filling a given root
 * and Parse making one.
 */
#include "gametools/XMLParser.h"

#include "tests/gametools/XMLChildNames.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GameTools::XMLNode;
using GameTools::XMLParser;

// Parses into a root the parser makes; fails the test on a syntax error.
std::unique_ptr<XMLNode> ParseDocument(const std::u16string& text) {
    // A null root asks ParseText to create the root; after an error it stays null (see the syntax
    // cases), so the returned pointer is then empty and the caller's ASSERT_TRUE stops the test.
    XMLNode* root = nullptr;
    try {
        XMLParser::ParseText(root, text);
    } catch (const Brassmoth::FileError& error) {
        // ADD_FAILURE instead of a fatal assertion, because gtest's ASSERT macros can only be used
        // in functions returning void.
        ADD_FAILURE() << error.GetMessage();
    }
    return std::unique_ptr<XMLNode>(root);
}

// Attributes keep document order, either quote style is accepted, and the element text keeps its
// surrounding blanks.
TEST(XMLParser, ReadsElementsAttributesAndUntrimmedText) {
    auto root = ParseDocument(u"<a x=\"1\" y='2'>  text  </a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "a");
    EXPECT_EQ(root->GetParent(), nullptr);
    ASSERT_EQ(root->GetAttributes().size(), 2u);
    EXPECT_EQ(root->GetAttributes()[0]->name, "x");
    EXPECT_EQ(root->GetAttributes()[1]->name, "y");
    // The same attribute value can be read as a number ("1" gives 1) or as a string.
    EXPECT_EQ(root->GetAttributeValue("x")->AsInt(), 1);
    EXPECT_EQ(root->GetAttributeValue("y")->AsString(), "2");
    EXPECT_EQ(root->GetValue().GetWide(), u"  text  ");
    // Attribute lookup is case-sensitive: "X" does not find "x".
    EXPECT_FALSE(root->HasAttribute("X"));
}

// A run of only blanks between tags is not given to the element before it. It is held and put in
// front of the next non-blank text run, so b receives CR LF followed by "5". The CR LF before </a>
// has no text after it and reaches no node, leaving a empty.
TEST(XMLParser, BlankRunsWaitForTheNextTextRun) {
    auto root = ParseDocument(u"<a>\r\n<b>5</b>\r\n</a>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren()[0]->GetValue().GetWide(), u"\r\n5");
    EXPECT_EQ(root->GetValue().GetWide(), u"");
}

// The declaration and a comment are skipped. The comment ends at its first '>', with no "-->"
// needed. Blanks around '=' and a blank before "/>" are accepted.
TEST(XMLParser, BuildsNestedTreeInDocumentOrder) {
    auto root = ParseDocument(
        u"<?xml version='1.0'?>\r\n"
        u"<!-- resources of the menu >\r\n"
        u"<resources>\r\n"
        u"  <menu>\r\n"
        u"    <model name='button' file_name = 'b.mlf' />\r\n"
        u"    <shader name='glow' net_size='4 4' />\r\n"
        u"  </menu>\r\n"
        u"  <model name='x' />\r\n"
        u"</resources>\r\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "resources");
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"menu", "model"}));
    const XMLNode* menu = root->GetChildren()[0];
    // Each child points back to the node that contains it.
    EXPECT_EQ(menu->GetParent(), root.get());
    ASSERT_EQ(ChildNames(*menu), (std::vector<std::string>{"model", "shader"}));
    const XMLNode* model = menu->GetChildren()[0];
    EXPECT_EQ(model->GetAttributeValue("file_name")->AsString(), "b.mlf");
    EXPECT_TRUE(model->GetChildren().empty());
}

TEST(XMLParser, DialectQuirks) {
    // A quote inside a comment pairs up, so the comment swallows the first '>'.
    auto root = ParseDocument(u"<a><!-- it's > here' --><b /></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b"}));

    // Blanks around '=' are allowed; blanks inside an attribute name vanish;
    // a '>' inside quotes does not end the tag.
    root = ParseDocument(u"<a x = '1' p q='2' r='3>4' />");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetAttributeValue("x")->AsString(), "1");
    EXPECT_EQ(root->GetAttributeValue("pq")->AsString(), "2");
    EXPECT_EQ(root->GetAttributeValue("r")->AsString(), "3>4");

    // Without a blank before '/' the element stays open: "<b/>" is "b/".
    root = ParseDocument(u"<a><b/></b/></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b/"}));

    // A comment needs a blank after "!--"; otherwise it is an element.
    root = ParseDocument(u"<a><!--note--></!--note--></a>");
    ASSERT_TRUE(root);
    // The matching closing tag </!--note--> is what lets this parse; left open, the same text is
    // error code 2 (OpenCommentLikeElement below).
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"!--note--"}));

    // No entities: the text comes through as written.
    root = ParseDocument(u"<a>&lt;&amp;</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetValue().GetWide(), u"&lt;&amp;");
}

// With a root passed in, every top-level element becomes its child rather than a second root being
// refused (code 12 with an own root). The text between them becomes the root's value.
TEST(XMLParser, GivenRootTakesEveryTopLevelElementAndTheTextBetween) {
    XMLNode root;
    XMLNode* rootPointer = &root;
    XMLParser::ParseText(rootPointer, u"<a /> between <b>1</b><a />");
    // A given root is used in place; the pointer is not replaced.
    EXPECT_EQ(rootPointer, &root);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(root.GetValue().GetWide(), u" between ");
    EXPECT_EQ(root.GetChildren()[1]->GetParent(), &root);
}

// name becomes the suffix of each test instance, givenRoot picks whether ParseText gets callerRoot
// or null, and message is the full expected error text.
struct SyntaxCase {
    const char* name;
    std::u16string text;
    bool givenRoot;
    std::string message;
};

class XMLSyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

// callerRoot is given a child and some text before the parse, so the test can show that an error
// removes everything the parse added and nothing the caller already had.
TEST_P(XMLSyntaxErrors, ReportLineAndCodeAndLeaveNothingBehind) {
    const SyntaxCase& c = GetParam();
    XMLNode callerRoot;
    // The constructor with a parent attaches the node to callerRoot, where ChildNames later
    // expects to find it.
    new XMLNode("kept", &callerRoot);
    callerRoot.GetValue().SetWide(u"own text");
    XMLNode* root = c.givenRoot ? &callerRoot : nullptr;
    try {
        XMLParser::ParseText(root, c.text);
        // Reached only if ParseText returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const Brassmoth::FileError& error) {
        EXPECT_EQ(error.GetMessage(), c.message);
    }
    // On failure the pointer is left as passed: the caller's root, or null with nothing allocated.
    if (c.givenRoot) {
        EXPECT_EQ(root, &callerRoot);
    } else {
        EXPECT_EQ(root, nullptr);
    }
    // Only the child and text set before the parse remain.
    EXPECT_EQ(ChildNames(callerRoot), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(callerRoot.GetValue().GetWide(), u"own text");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, XMLSyntaxErrors,
    ::testing::Values(
        SyntaxCase{"ClosingWithoutOpen", u"\r\n</a>", false, "XML format error at line 2: code 0"},
        SyntaxCase{"EmptyTag", u"<a>\r\n<>\r\n</a>", true, "XML format error at line 2: code 1"},
        SyntaxCase{"EmptyClosingTag", u"<a></>", true, "XML format error at line 1: code 1"},
        SyntaxCase{"ClosingNameDiffers", u"<a>\r\n<b>\r\n</a>", true, "XML format error at line 3: code 2"},
        SyntaxCase{"OpenCommentLikeElement", u"<a><!--note--></a>", true, "XML format error at line 1: code 2"},
        SyntaxCase{"ClosingTheCallerRoot", u"<a></a></x>", true, "XML format error at line 1: code 2"},
        SyntaxCase{"EqualsWithoutName", u"<a ='1'>", true, "XML format error at line 1: code 4"},
        SyntaxCase{"SlashNotLast", u"<a / b>", true, "XML format error at line 1: code 5"},
        SyntaxCase{"SlashInAttributeName", u"<a b/c>", true, "XML format error at line 1: code 6"},
        SyntaxCase{"RepeatedAttribute", u"<a x='1' x='2'>", true, "XML format error at line 1: code 7"},
        SyntaxCase{"UnquotedValue", u"<a x=1>", true, "XML format error at line 1: code 8"},
        SyntaxCase{"FirstElementFailsInItsOwnTag", u"<a x=1>", false, "XML format error at line 1: code 8"},
        SyntaxCase{"ElementWithoutName", u"<a><\x01></a>", true, "XML format error at line 1: code 9"},
        SyntaxCase{"NameWithoutEquals", u"<a x>", true, "XML format error at line 1: code 10"},
        SyntaxCase{"EqualsWithoutValue", u"<a x=>", true, "XML format error at line 1: code 11"},
        SyntaxCase{"SecondTopLevelElement", u"<a></a>\r\n<b></b>", false, "XML format error at line 2: code 12"},
        SyntaxCase{"TextOutsideElements", u"<a />\r\nword", false, "XML format error at line 2: code 13"},
        SyntaxCase{"TextBeforeRoot", u"x<a />", false, "XML format error at line 1: code 13"},
        SyntaxCase{"EndInsideTag", u"<a>\r\n<b x='1", true, "XML format error at line 2: code 14"},
        SyntaxCase{"EndInsideDeclaration", u"<a>\r\n<?xml\r\n", true, "XML format error at line 3: code 14"},
        SyntaxCase{"NoElement", u" \r\n<!-- nothing -->\r\n", false, "XML format error at line 3: code 15"},
        SyntaxCase{"DeepPartialTree", u"<a><b><c x='1'><d>t</d></c><e x></b></a>", true,
                   "XML format error at line 1: code 10"},
        SyntaxCase{"DeepPartialTreeOwnRoot", u"<a><b><c><d>t</d></c></b></a", false,
                   "XML format error at line 1: code 14"}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.name); });

// Each text is refused with an own root (second top-level element, code 12; text outside elements,
// code 13; no element, code 15) but accepted with a given root.
TEST(XMLParser, GivenRootAcceptsWhatAnOwnRootRefuses) {
    for (const char16_t* text : {u"<a /><b />", u"text<a />", u"  "}) {
        XMLNode root;
        XMLNode* rootPointer = &root;
        EXPECT_NO_THROW(XMLParser::ParseText(rootPointer, text));
    }
}

// A chain of 100000 nested elements must parse, and must be freed when the unique_ptr goes out of
// scope at the end of the test.
TEST(XMLParser, DeeplyNestedDocumentParsesAndDeletes) {
    const int depth = 100000;
    std::u16string text;
    for (int i = 0; i < depth; ++i)
        text += u"<n>";
    for (int i = 0; i < depth; ++i)
        text += u"</n>";
    auto root = ParseDocument(text);
    ASSERT_TRUE(root);
    int levels = 1;
    // Each level has exactly one child, so following the first child counts the depth; levels
    // starts at 1 for the root.
    for (const XMLNode* node = root.get(); !node->GetChildren().empty(); node = node->GetChildren()[0])
        ++levels;
    EXPECT_EQ(levels, depth);
}

// Resource lists are read from files as wide text; UTF-16 with a byte-order
// mark reaches the tree unchanged, lines joined by CR LF.
class XMLParserFiles : public ::testing::Test {
protected:
    // The result begins with the byte-order mark FF FE, then each 16-bit unit low byte first, so
    // 'a' (0x0061) becomes 0x61, 0x00.
    static std::string Utf16LittleEndian(const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }

    // Members are built in declaration order: log must exist before files takes its address, and
    // files before parser is built from it.
    TestSupport::TempDir folder;
    Brassmoth::MessageManager log{"Test", false, false, "", ""};
    Brassmoth::FileManager files{&log, folder.Path(), ""};
    XMLParser parser{files};
};

TEST_F(XMLParserFiles, LoadReadsTheFileIntoTheGivenRoot) {
    folder.Write("data/list.xml",
                 Utf16LittleEndian(u"<model name='\u0434\u043E\u043C' />\n<text>a\nb</text>\n"));
    XMLNode root;
    // The file written as data/list.xml is opened through a backslash path.
    parser.Load(root, "data\\list.xml");
    ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"model", "text"}));
    // Characters outside ASCII in an attribute come back unchanged through GetWide.
    EXPECT_EQ(root.GetChildren()[0]->GetAttributeValue("name")->GetWide(), u"\u0434\u043E\u043C");
    // The blank run after the first element waits in the buffer and leads the text.
    EXPECT_EQ(root.GetChildren()[1]->GetValue().GetWide(), u"\r\na\r\nb");
}

TEST_F(XMLParserFiles, ParseMakesTheRootFromTheFile) {
    // A file without a byte-order mark, in 8-bit text, is read as well.
    folder.Write("list.xml", "<resources>\r\n  <loop count='2' />\r\n</resources>");
    XMLNode* root = nullptr;
    parser.Parse(root, "list.xml");
    // Ownership is taken before the assertion, so the tree is deleted even if the assertion stops
    // the test.
    std::unique_ptr<XMLNode> owned(root);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "resources");
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"loop"}));
}

TEST_F(XMLParserFiles, ErrorsNameTheLineAndFileErrorsPassThrough) {
    folder.Write("bad.xml", "<a>\n<b>\n</a>\n");
    XMLNode root;
    try {
        parser.Load(root, "bad.xml");
        ADD_FAILURE() << "no error";
    } catch (const Brassmoth::FileError& error) {
        EXPECT_EQ(error.GetMessage(), "XML format error at line 3: code 2");
    }
    // Load leaves the given root empty after a syntax error.
    EXPECT_TRUE(root.GetChildren().empty());

    try {
        parser.Load(root, "missing.xml");
        ADD_FAILURE() << "no error";
    } catch (const Brassmoth::FileError& error) {
        // rfind with position 0 checks only that the message starts with "Failed to open ".
        EXPECT_EQ(error.GetMessage().rfind("Failed to open ", 0), 0u) << error.GetMessage();
    }
}

}  // namespace
