#pragma once

#include <cstdint>
#include <string>

// Free functions over the program's two string kinds: narrow strings (bytes in
// the current language's code page: names, paths, keys, console text) and wide
// strings (UTF-16: every text shown to the player). Functions named ...Copy
// return a new string; the others change the string they are given. White
// space and case are those of the current code page (platform/CodePage.h),
// never of the process locale. Nothing here throws or logs.
namespace Brassmoth {

// Text to number. Reading stops at the first zero; leading white space is
// skipped; reading ends at the first character that does not fit; text
// without a number gives 0. Out-of-range values are clamped to the type's
// range, as the C library's conversions do.
std::int32_t TextToInt(const std::string& text, int base = 10);
std::uint32_t TextToUnsigned(const std::string& text, int base = 10);
float TextToFloat(const std::string& text);
// "1" and "2" are true; any text that does not read as a non-zero number
// (including the word "true") is false.
bool TextToBool(const std::string& text);
std::int32_t TextToIntW(const std::u16string& text, int base = 10);
float TextToFloatW(const std::u16string& text);
bool TextToBoolW(const std::u16string& text);
// Whether the whole text is one decimal number, as the game's text data
// writes numbers: an optional sign, then digits ("12", "-3", "+7"); a real
// number may also have a fraction and an exponent ("1.300", ".5", "2.",
// "1e-3"). Blanks, "inf", "nan", hexadecimal and anything after the number
// make it no number ("12abc", "1.5 ").
bool IsIntText(const std::string& text);
bool IsFloatText(const std::string& text);

// Number to text. digits > 0 is a minimum digit count filled with leading
// zeros (7 with 3 digits is "007", -5 is "-005"); 0 (or less) adds none.
// HexToText writes upper-case digits without a prefix. FloatToText writes
// exactly `decimals` decimals, rounded, and always with '.'.
std::string IntToText(std::int32_t value, int digits = 0);
std::string UnsignedToText(std::uint32_t value, int digits = 0);
std::string HexToText(std::uint32_t value, int digits = 0);
std::string FloatToText(float value, int decimals);
std::string BoolToText(bool value);  // "1" or "0"
std::u16string IntToTextW(std::int32_t value, int digits = 0);
std::u16string UnsignedToTextW(std::uint32_t value, int digits = 0);

// Case, one byte or one UTF-16 unit at a time.
void ToLower(std::string& text);
void ToUpper(std::string& text);
std::string ToLowerCopy(const std::string& text);
std::string ToUpperCopy(const std::string& text);
void ToLowerW(std::u16string& text);
std::u16string ToLowerCopyW(const std::u16string& text);

// Trimming of white space (or of one given character) at either end.
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
void TrimLeftChar(std::string& text, char character);
void TrimLeftW(std::u16string& text);
void TrimRightW(std::u16string& text);
std::u16string TrimLeftCopyW(const std::u16string& text);
std::u16string TrimRightCopyW(const std::u16string& text);
std::string TrimRightCopy(const std::string& text);
std::u16string TrimCopyW(const std::u16string& text);

// Replaces every occurrence of search, left to right; the search resumes
// after the inserted replacement, so a replacement that holds the search text
// is not replaced again ("a" -> "aa" turns "aaa" into "aaaaaa"). An empty
// search text leaves the text unchanged.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement);
std::u16string ReplaceAllCopyW(const std::u16string& text, const std::u16string& search,
                               const std::u16string& replacement);
// Finds occurrences regardless of case; the rest of the text keeps its case
// and the replacement is inserted as given.
void ReplaceAllNoCaseW(std::u16string& text, const std::u16string& search, const std::u16string& replacement);
void EraseAll(std::string& text, const std::string& search);
std::u16string EraseAllCopyW(const std::u16string& text, const std::u16string& search);

// Conversions through the current code page, up to the first zero. A byte the
// page does not define is skipped; a unit the page cannot hold is dropped.
void NarrowToWide(const std::string& narrow, std::u16string& wide);
std::u16string ToWide(const std::string& narrow);
void WideToNarrow(const std::u16string& wide, std::string& narrow);
std::string ToNarrow(const std::u16string& wide);

// The folder of the running executable, without a trailing separator (the
// root folder stays "/").
std::string GetExeDirectory();

}  // namespace Brassmoth
