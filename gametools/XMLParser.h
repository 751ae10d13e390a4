#pragma once

#include "gametools/XMLNode.h"

#include <string>

namespace Brassmoth {
class FileManager;
}

// Reads the resource lists' small XML dialect into an XMLNode tree.
//
// The dialect: elements with quoted attributes and text. "<?...>" is skipped;
// a tag whose name is "!--" followed by a blank is a comment up to its '>'
// (quotes inside it still pair up). Entities and CDATA are not decoded. A
// self-closing element needs a blank before its '/' ("<a />"; "<a/>" opens an
// element named "a/"). Element text is kept as it stands, line breaks and
// blanks included.
//
// A syntax error throws FileError "XML format error at line N: code K". Every
// node the failed parse created is deleted again, also those already hung
// under a root the caller gave, whose own text is put back; the caller's
// root stays valid and belongs to the caller. Errors of the file layer pass
// through unchanged. The parser keeps no state between calls, so each loader
// thread may use its own.
namespace GameTools {

class XMLParser {
public:
    explicit XMLParser(Brassmoth::FileManager& files);
    virtual ~XMLParser() = default;

    // Parses the file; its top-level elements become children of root, in
    // document order.
    void Load(XMLNode& root, const std::string& fileName);
    // With an empty root pointer the document's one top-level element becomes
    // the root and is stored into it (the caller then owns it); with a node,
    // that node takes the top-level elements as Load does.
    void Parse(XMLNode*& root, const std::string& fileName);

    // The parse itself, over text already read; same contract as Parse.
    static void ParseText(XMLNode*& root, const std::u16string& text);

private:
    Brassmoth::FileManager* files;
};

}  // namespace GameTools
