// Text tables, read as the GUI's text manager reads them: through the file
// manager as a text file in any of its encodings. Failures are logged, never
// thrown; the texts read are then looked up.

#include "engine/gui/GUITextManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        "[MAIN_MENU_START]\r\nStart the game\r\n[main_menu_quit] // a comment\r\n\r\n  Quit  \r\n",
        "\xEF\xBB\xBF[A]\n[B]\nx\n[]\n[C0]\ncounted \xC3\xA9\n[C1]\n\xE2\x80\x94 dash\n",
        FuzzSupport::Utf16(u"[A]\r\n\u0416\u0437\r\n[LONG]\r\n" + std::u16string(300, u'w') + u"\r\n", false),
        FuzzSupport::Utf16(u"[B]\n// only a comment\nB text\n[", true),
        "\xFF\xFE[",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    folder.Write("data/text/fuzz.txt", data, size);
    Brassmoth::GUITextManager texts(&folder.log, &folder.files);
    texts.LoadFile("data\\text\\fuzz.txt");
    // A key's text is the first non-empty line after it, so no text read
    // is empty (a missing key answers "UNKNOWN").
    for (const char* key : {"MAIN_MENU_START", "a", "B", "C", "LONG"})
        if (texts.GetText(key).empty() || texts.GetText(key, 0).empty())
            std::abort();
    texts.LoadFromMemory("fuzz.txt", data, size);
    texts.GetText("A", 0);
    return 0;
}
