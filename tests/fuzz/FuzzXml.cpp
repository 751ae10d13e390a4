// The XML parser over resource lists: once with no root (the document's one
// element becomes the root) and once into a root that already has a child,
// which a failed parse must leave as it was. Every value is converted as the
// resource loaders convert them.

#include "gametools/XMLParser.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using GameTools::XMLNode;

namespace {

// Visits the tree without recursion: a hostile file may nest deeply.
void ReadEveryValue(XMLNode& root) {
    std::vector<XMLNode*> pending{&root};
    while (!pending.empty()) {
        XMLNode* node = pending.back();
        pending.pop_back();
        node->GetValue().AsInt();
        node->GetValue().AsFloat();
        node->GetValue().AsVector2();
        node->GetValue().AsString();
        for (const auto& attribute : node->GetAttributes()) {
            attribute->value.AsBool();
            attribute->value.AsVector2();
        }
        for (XMLNode* child : node->GetChildren()) {
            if (child->GetParent() != node)
                std::abort();
            pending.push_back(child);
        }
    }
}

}  // namespace

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        "<?xml version=\"1.0\"?>\n<resources>\n  <texture name=\"stone\" size=\"4 4\" mip=\"1\" />\n"
        "  <sound name=\"click\" volume=\"0.5\">sounds\\click.wav</sound>\n</resources>\n",
        "<a><!-- a \"quoted > comment\" --><b x='1,2'>text\r\nmore</b><c /></a>",
        "<list><item>1</item><item>2.5e3</item><item>-7x</item></list><second/>",
        "\xEF\xBB\xBF<caf\xC3\xA9 v=\"\xC3\xA9t\xC3\xA9\">\xE2\x82\xAC</caf\xC3\xA9>",
        FuzzSupport::Utf16(u"<w a=\"\u0416\">\u0436</w>", false),
        "<a><b><c><d></c></b></a>",
        "<open attr=\"unterminated>",
        std::string(200, '<') + "x" + std::string(200, '>'),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("fuzz.xml", data, size);
    GameTools::XMLParser parser(folder.files);

    XMLNode* document = nullptr;
    if (FuzzSupport::Tolerate([&] { parser.Parse(document, "fuzz.xml"); }) && document) {
        ReadEveryValue(*document);
        delete document;
    }

    XMLNode root;
    XMLNode* kept = new XMLNode("kept", &root);
    bool parsed = FuzzSupport::Tolerate([&] { parser.Load(root, "fuzz.xml"); });
    if (root.GetChildren().empty() || root.GetChildren().front() != kept)
        std::abort();  // the caller's own child went missing
    if (!parsed && root.GetChildren().size() != 1)
        std::abort();  // a failed parse left part of its tree behind
    ReadEveryValue(root);
    return 0;
}
