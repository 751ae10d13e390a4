#pragma once

#include <string>

// The 8-bit text layer. Narrow text is bytes in the current language's
// Windows code page; wide text is UTF-16. Every narrow/wide conversion, every
// narrow case change and every narrow white-space test goes through here, so
// the results never depend on the process locale. The code page starts as
// Windows-1252 and is chosen once by the language manager at start-up; any
// thread may read through it afterwards.
namespace Platform {

// Makes codePage (1250, 1251 or 1252) the current one. Returns false, and
// keeps the current page, for a page this layer does not know.
bool SetCodePage(unsigned int codePage);
unsigned int GetCodePage();

// The UTF-16 unit a byte stands for; false for a byte the page leaves
// undefined (and for byte 0, which only ends a string).
bool DecodeByte(unsigned char byte, char16_t& unit);
// The byte that shows a unit; false for a unit the page cannot hold.
bool EncodeUnit(char16_t unit, unsigned char& byte);

// Character classes and case of single UTF-16 units, independent of any
// locale: white space as the C library's iswspace, simple one-to-one case
// mapping for the Latin, Greek and Cyrillic alphabets (other units keep
// their case).
bool IsSpaceUnit(char16_t unit);
char16_t ToLowerUnit(char16_t unit);
char16_t ToUpperUnit(char16_t unit);

// The same for bytes of the current code page; a byte whose other case the
// page cannot hold keeps its case.
// ASCII bytes are answered inline: names are looked up by their case-folded
// form many times a frame.
bool IsSpaceByte(unsigned char byte);
unsigned char ToLowerHighByte(unsigned char byte);  // bytes 0x80-0xFF
unsigned char ToUpperHighByte(unsigned char byte);  // bytes 0x80-0xFF
inline unsigned char ToLowerByte(unsigned char byte) {
    if (byte >= 0x80)
        return ToLowerHighByte(byte);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
inline unsigned char ToUpperByte(unsigned char byte) {
    if (byte >= 0x80)
        return ToUpperHighByte(byte);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

// Narrow text in the current code page as UTF-8, for the window system
// (window titles, message boxes). Undefined bytes are skipped; the result
// ends at the first zero byte.
std::string NarrowToUtf8(const std::string& narrow);

}  // namespace Platform
