/*
 * Turns a document's text into XMLNode elements with DocumentReader, which walks the text once and
 * attaches each element as soon as it is made. Outside a tag, characters gather as the current
 * element's text. Inside, they gather until an unquoted '>'; EndTag then either closes the current
 * element or hands the tag to ReadTagContent, which creates the element and its attributes.
 * current names the open element; it is null before the first element when no root was given, and
 * again after that element closes. ParseText runs the reader and, on any exception, removes what
 * it built before rethrowing.
 */
#include "gametools/XMLParser.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/StringUtils.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>

namespace GameTools {

using namespace Brassmoth;

namespace {

// A syntax error of the document; its number is the code of the message.
struct SyntaxError {
    int code;
};

// Rejects the space, DEL, the C1 control range and whatever the platform counts as a space unit;
// these characters end a name or separate attributes in ReadTagContent.
bool IsVisible(char16_t c) {
    return c > 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && !Platform::IsSpaceUnit(c);
}

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

// One pass over the document. Line feeds are counted everywhere; text
// outside tags gathers in one buffer and the inside of a tag in another.
class DocumentReader {
public:
    // current starts at the caller's root, so top-level elements hang under it. callerRoot is kept
    // so that a closing tag can never pop past it.
    DocumentReader(XMLNode*& root, const std::u16string& text) : root(root), text(text) {
        current = root;
        callerRoot = root;
    }

    void Read();
    std::uint32_t GetLine() const { return line; }

private:
    void ReadOutsideTag(char16_t c);
    void ReadInsideTag(std::size_t& index);
    void EnterTag();
    void EndTag();
    void ReadTagContent(const std::u16string& tag);
    XMLNode* CreateElement(const std::u16string& name, XMLNode* parent);

    XMLNode*& root;
    const std::u16string& text;
    XMLNode* callerRoot = nullptr;
    XMLNode* current = nullptr;
    std::uint32_t line = 1;
    bool inTag = false;
    bool closingTag = false;
    bool inQuote = false;
    char16_t quote = 0;
    std::u16string textBuffer;
    std::u16string tagBuffer;
};

void DocumentReader::Read() {
    for (std::size_t index = 0; index < text.size(); ++index) {
        char16_t c = text[index];
        // Lines are counted before dispatch, so an error raised at a line feed reports the line
        // after it; the declaration skip below counts its own line feeds, because it advances
        // index itself.
        if (c == u'\n')
            ++line;
        if (inTag)
            ReadInsideTag(index);
        else
            ReadOutsideTag(c);
    }
    if (inTag)
        throw SyntaxError{14};
    if (!root)
        throw SyntaxError{15};
}

void DocumentReader::ReadOutsideTag(char16_t c) {
    if (c == u'<') {
        EnterTag();
    } else if (!current) {
        if (IsVisible(c))
            throw SyntaxError{13};
    } else {
        textBuffer += c;
    }
}

void DocumentReader::EnterTag() {
    inTag = true;
    if (current) {
        // Blank-only runs stay in the buffer until a run with content comes.
        if (!TrimCopyW(EraseAllCopyW(textBuffer, u"\r\n")).empty()) {
            current->GetValue().SetWide(textBuffer);
            textBuffer.clear();
        }
    } else if (root) {
        throw SyntaxError{12};
    }
}

void DocumentReader::ReadInsideTag(std::size_t& index) {
    char16_t c = text[index];
    // A '/' counts as closing only as the first character of the tag, before any name.
    if (c == u'/' && tagBuffer.empty() && !inQuote) {
        closingTag = true;
        if (!current)
            throw SyntaxError{0};
    } else if (IsQuote(c) && !tagBuffer.empty()) {
        if (!inQuote) {
            inQuote = true;
            quote = c;
        } else if (c == quote) {
            inQuote = false;
        }
        tagBuffer += c;
    } else if (inQuote) {
        tagBuffer += c;
    } else if (c == u'?' && tagBuffer.empty()) {
        // A declaration: skipped up to and including its '>'; one that never
        // ends leaves the reader inside the tag.
        for (++index; index < text.size(); ++index) {
            if (text[index] == u'\n')
                ++line;
            if (text[index] == u'>') {
                inTag = false;
                closingTag = false;
                return;
            }
        }
    } else if (c == u'>') {
        EndTag();
    } else if (!Platform::IsSpaceUnit(c) || !tagBuffer.empty()) {
        // Leading blanks are dropped; a leading control character is kept and
        // later makes an element without a name.
        tagBuffer += c;
    }
}

void DocumentReader::EndTag() {
    if (tagBuffer.empty())
        throw SyntaxError{1};
    if (closingTag) {
        // The caller's root is never closed by the document.
        if (current == callerRoot || TrimRightCopy(ToNarrow(tagBuffer)) != current->GetName())
            throw SyntaxError{2};
        // Closing a top-level element without a caller root leaves current null, so any later
        // visible text or tag is an error.
        current = current->GetParent();
    } else {
        ReadTagContent(tagBuffer);
    }
    tagBuffer.clear();
    inTag = false;
    closingTag = false;
}

XMLNode* DocumentReader::CreateElement(const std::u16string& name, XMLNode* parent) {
    // Hung under its parent, or made the root, at once, so a later error
    // finds it for deletion.
    XMLNode* node = new XMLNode(ToNarrow(name), parent);
    if (!root)
        root = node;
    return node;
}

// Example "<a x='1' />": the blank after "a" creates element a, "x" gathers as an attribute name,
// '=' expects a value, the quotes delimit "1", and the final '/' marks the tag self-closing.
void DocumentReader::ReadTagContent(const std::u16string& tag) {
    XMLNode* parent = current;
    current = nullptr;
    XMLNode* node = nullptr;
    std::u16string name;
    bool nameComplete = false;
    std::u16string attributeName;
    std::u16string attributeValue;
    bool valueExpected = false;
    bool inValue = false;
    char16_t valueQuote = 0;
    bool selfClosing = false;

    for (std::size_t j = 0; j < tag.size(); ++j) {
        char16_t ch = tag[j];
        bool visible = IsVisible(ch);
        if (name.empty()) {
            if (visible)
                name += ch;
            continue;
        }
        if (!visible && !inValue) {
            if (!nameComplete) {
                nameComplete = true;
                // Only "!--" followed by a blank is a comment; current goes back to the parent and
                // the rest of the tag is ignored.
                if (name == u"!--") {
                    current = parent;
                    return;
                }
                // The element is made as soon as its name ends, so the attributes that follow can
                // be set on it.
                node = current = CreateElement(name, parent);
            }
            continue;
        }
        if (!nameComplete) {
            name += ch;
        } else if (valueExpected) {
            if (!inValue) {
                if (!IsQuote(ch))
                    throw SyntaxError{8};
                inValue = true;
                valueQuote = ch;
            } else if (ch == valueQuote) {
                std::string narrowName = ToNarrow(attributeName);
                // A second attribute with the same name in one tag is an error rather than an
                // overwrite.
                if (node->HasAttribute(narrowName))
                    throw SyntaxError{7};
                node->SetAttribute(narrowName, attributeValue);
                attributeName.clear();
                attributeValue.clear();
                valueExpected = false;
                inValue = false;
            } else {
                attributeValue += ch;
            }
        } else if (ch == u'=') {
            if (attributeName.empty())
                throw SyntaxError{4};
            valueExpected = true;
        } else if (ch == u'/') {
            if (!attributeName.empty())
                throw SyntaxError{6};
            // A '/' that is not the tag's last character is an error.
            if (j + 1 != tag.size())
                throw SyntaxError{5};
            selfClosing = true;
        } else {
            attributeName += ch;
        }
    }

    if (name.empty())
        throw SyntaxError{9};
    if (valueExpected)
        throw SyntaxError{11};
    if (!attributeName.empty())
        throw SyntaxError{10};
    // Reached when the name runs to the end of the tag, as in "<a>", so no blank created the
    // element earlier.
    if (!node)
        node = current = CreateElement(name, parent);
    if (!root)
        root = node;
    if (selfClosing)
        current = parent;
}

}  // namespace

XMLParser::XMLParser(FileManager& files) : files(&files) {}

void XMLParser::Load(XMLNode& root, const std::string& fileName) {
    XMLNode* rootPointer = &root;
    Parse(rootPointer, fileName);
}

void XMLParser::Parse(XMLNode*& root, const std::string& fileName) {
    std::u16string text;
    {
        // The file is closed when this block ends, before parsing starts.
        std::unique_ptr<FileTextual> file(files->OpenTextual(fileName, FileTextual::ModeRead, TextEncoding::Ansi));
        file->ReadAll(text, false);
    }
    ParseText(root, text);
}

void XMLParser::ParseText(XMLNode*& root, const std::u16string& text) {
    XMLNode* callerRoot = root;
    // A snapshot of the caller's root, so a failed parse can be rolled back to exactly this state.
    std::size_t callerChildren = callerRoot ? callerRoot->GetChildren().size() : 0;
    XMLValue callerValue = callerRoot ? callerRoot->GetValue() : XMLValue();

    // Everything this parse made is either the new root or hangs after the
    // children the caller's root already had.
    auto discardPartialTree = [&] {
        if (callerRoot) {
            while (callerRoot->GetChildren().size() > callerChildren)
                callerRoot->RemoveChild(callerRoot->GetChildren().back());
            // The reader may have stored top-level text on the caller's root, so the saved value
            // is put back.
            callerRoot->GetValue() = callerValue;
        } else {
            // Without a caller root, root holds the first element the reader made, or nothing;
            // deleting it frees the whole partial tree.
            delete root;
            root = nullptr;
        }
    };

    DocumentReader reader(root, text);
    try {
        reader.Read();
    } catch (const SyntaxError& error) {
        discardPartialTree();
        // The line is the reader's count where the error was thrown.
        throw FileError("XML format error at line " + UnsignedToText(reader.GetLine(), 0) + ": code " +
                        UnsignedToText(static_cast<std::uint32_t>(error.code), 0));
    } catch (...) {
        discardPartialTree();
        throw;
    }
}

}  // namespace GameTools
