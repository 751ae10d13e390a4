/*
 * Converts between text and numbers, changes case, trims, replaces substrings and converts between
 * narrow and UTF-16 text, with white space, case and code conversion decided by Platform
 * functions. Narrow parsing skips leading white space and hands the rest to the C library's strto
 * functions. The wide parsers pass the ASCII prefix of the text through the narrow ones, and the
 * wide number writers widen the narrow output. Case and trim functions edit in place, and each
 * Copy variant runs them on a copy.
 */
#include "engine/StringUtils.h"

#include "platform/CodePage.h"
#include "platform/ExecutablePath.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Brassmoth {

namespace {

// The narrow text up to its first zero, without leading white space.
const char* SkipSpace(const std::string& text) {
    const char* start = text.c_str();
    while (*start != '\0' && Platform::IsSpaceByte(static_cast<unsigned char>(*start)))
        ++start;
    return start;
}

// Numbers are written in ASCII, so a wide number reads as the narrow text of
// its leading ASCII units (after wide white space).
std::string NumberPrefix(const std::u16string& text) {
    std::size_t start = 0;
    // Example: u"  42x" gives "42x". Reading stops at the first non-ASCII unit or zero, and the
    // strto functions ignore what follows the digits.
    while (start < text.size() && text[start] != 0 && Platform::IsSpaceUnit(text[start]))
        ++start;
    std::string ascii;
    for (std::size_t i = start; i < text.size() && text[i] != 0 && text[i] < 0x80; ++i)
        ascii += static_cast<char>(text[i]);
    return ascii;
}

std::u16string Widen(const std::string& ascii) {
    // Each byte becomes the unit of the same value; callers pass ASCII number text.
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // vsnprintf consumes the argument list, so the second pass needs its own copy.
    va_copy(again, arguments);
    // A null buffer of size 0 only measures the length; an error or an empty result leaves the
    // text empty.
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

template <typename Text>
void ReplaceAllIn(Text& text, const Text& search, const Text& replacement) {
    // An empty search would match at every position and never advance.
    if (search.empty())
        return;
    for (std::size_t at = text.find(search); at != Text::npos; at = text.find(search, at)) {
        text.replace(at, search.size(), replacement);
        // Skipping past the replacement keeps it from being searched again; replacing "a" with
        // "aa" would otherwise never end.
        at += replacement.size();
    }
}

template <typename Text, typename IsSpace>
void TrimLeftIn(Text& text, IsSpace isSpace) {
    std::size_t count = 0;
    while (count < text.size() && isSpace(text[count]))
        ++count;
    text.erase(0, count);
}

template <typename Text, typename IsSpace>
void TrimRightIn(Text& text, IsSpace isSpace) {
    std::size_t length = text.size();
    while (length > 0 && isSpace(text[length - 1]))
        --length;
    text.erase(length);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The position after the run of decimal digits that starts at `at`.
std::size_t SkipDigits(const std::string& text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// The position after an optional sign at `at`.
std::size_t SkipSign(const std::string& text, std::size_t at) {
    return at < text.size() && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
}

bool IsSpaceChar(char c) {
    return Platform::IsSpaceByte(static_cast<unsigned char>(c));
}

}  // namespace

std::int32_t TextToInt(const std::string& text, int base) {
    // strtol stops at the first character that cannot belong to the number, and no digits gives 0.
    // Where long is wider than 32 bits, the value is clamped below.
    long value = std::strtol(SkipSpace(text), nullptr, base);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t TextToUnsigned(const std::string& text, int base) {
    // As a 32-bit strtoul: an optional sign, a magnitude clamped to the type,
    // and a minus sign negating in unsigned arithmetic ("-1" is 4294967295).
    const char* start = SkipSpace(text);
    bool negative = *start == '-';
    if (*start == '-' || *start == '+')
        ++start;
    // A second sign is refused here, since strtoull would otherwise accept it: "+-5" and "--5"
    // give 0.
    if (*start == '-' || *start == '+')
        return 0;
    // errno is cleared so an overflow reported by strtoull is not confused with an older error.
    errno = 0;
    unsigned long long magnitude = std::strtoull(start, nullptr, base);
    // Example: "4294967296" fits the 64-bit magnitude but exceeds 32 bits, so it becomes
    // 4294967295.
    if (errno == ERANGE || magnitude > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    std::uint32_t value = static_cast<std::uint32_t>(magnitude);
    // Example: "-2" negates 2 in unsigned arithmetic to 4294967294.
    return negative ? 0u - value : value;
}

float TextToFloat(const std::string& text) {
    // Accepts whatever strtof does, exponents included; text that is not a number gives 0.
    return std::strtof(SkipSpace(text), nullptr);
}

bool IsIntText(const std::string& text) {
    // No white space is allowed, only an optional sign and digits: "-12" passes, while "+" and ""
    // do not.
    const std::size_t digits = SkipSign(text, 0);
    const std::size_t end = SkipDigits(text, digits);
    // end > digits demands at least one digit, and end == size rejects trailing text such as
    // "12a".
    return end > digits && end == text.size();
}

bool IsFloatText(const std::string& text) {
    const std::size_t whole = SkipSign(text, 0);
    std::size_t at = SkipDigits(text, whole);
    std::size_t digitCount = at - whole;
    // Digits before and after the point are counted together, so ".5" and "5." pass but "." does
    // not.
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = at + 1;
        at = SkipDigits(text, fraction);
        digitCount += at - fraction;
    }
    if (digitCount == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // An exponent needs at least one digit after its optional sign: "1e+3" passes and "1e"
        // fails.
        const std::size_t exponent = SkipSign(text, at + 1);
        at = SkipDigits(text, exponent);
        if (at == exponent)
            return false;
    }
    return at == text.size();
}

bool TextToBool(const std::string& text) {
    // Any non-zero integer prefix is true: "2" and " 1" are true, while "yes" and "0.9" are false.
    return TextToInt(text, 10) != 0;
}

std::int32_t TextToIntW(const std::u16string& text, int base) {
    // Leading wide white space and everything from the first non-ASCII unit on are removed before
    // the narrow parse.
    return TextToInt(NumberPrefix(text), base);
}

float TextToFloatW(const std::u16string& text) {
    return TextToFloat(NumberPrefix(text));
}

bool TextToBoolW(const std::u16string& text) {
    return TextToIntW(text, 10) != 0;
}

std::string IntToText(std::int32_t value, int digits) {
    // A positive digits value is a minimum width filled with leading zeros: IntToText(-7, 3) gives
    // "-007".
    return digits > 0 ? Format("%.*i", digits, static_cast<int>(value)) : Format("%i", static_cast<int>(value));
}

std::string UnsignedToText(std::uint32_t value, int digits) {
    return digits > 0 ? Format("%.*u", digits, static_cast<unsigned>(value)) : Format("%u", static_cast<unsigned>(value));
}

std::string HexToText(std::uint32_t value, int digits) {
    // The digits are upper case: HexToText(10, 2) gives "0A".
    return digits > 0 ? Format("%.*X", digits, static_cast<unsigned>(value)) : Format("%X", static_cast<unsigned>(value));
}

std::string FloatToText(float value, int decimals) {
    // Negative decimals count as 0, so the value is rounded to a whole number.
    return Format("%.*f", decimals > 0 ? decimals : 0, static_cast<double>(value));
}

std::string BoolToText(bool value) {
    return value ? "1" : "0";
}

std::u16string IntToTextW(std::int32_t value, int digits) {
    return Widen(IntToText(value, digits));
}

std::u16string UnsignedToTextW(std::uint32_t value, int digits) {
    return Widen(UnsignedToText(value, digits));
}

void ToLower(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(Platform::ToLowerByte(static_cast<unsigned char>(c)));
}

void ToUpper(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(Platform::ToUpperByte(static_cast<unsigned char>(c)));
}

std::string ToLowerCopy(const std::string& text) {
    std::string copy = text;
    ToLower(copy);
    return copy;
}

std::string ToUpperCopy(const std::string& text) {
    std::string copy = text;
    ToUpper(copy);
    return copy;
}

void ToLowerW(std::u16string& text) {
    for (char16_t& unit : text)
        unit = Platform::ToLowerUnit(unit);
}

std::u16string ToLowerCopyW(const std::u16string& text) {
    std::u16string copy = text;
    ToLowerW(copy);
    return copy;
}

void TrimLeft(std::string& text) {
    TrimLeftIn(text, IsSpaceChar);
}

void TrimRight(std::string& text) {
    TrimRightIn(text, IsSpaceChar);
}

void Trim(std::string& text) {
    TrimLeft(text);
    TrimRight(text);
}

void TrimLeftChar(std::string& text, char character) {
    // Only the given character is trimmed, not white space.
    TrimLeftIn(text, [character](char c) { return c == character; });
}

void TrimLeftW(std::u16string& text) {
    TrimLeftIn(text, Platform::IsSpaceUnit);
}

void TrimRightW(std::u16string& text) {
    TrimRightIn(text, Platform::IsSpaceUnit);
}

std::u16string TrimLeftCopyW(const std::u16string& text) {
    std::u16string copy = text;
    TrimLeftW(copy);
    return copy;
}

std::u16string TrimRightCopyW(const std::u16string& text) {
    std::u16string copy = text;
    TrimRightW(copy);
    return copy;
}

std::string TrimRightCopy(const std::string& text) {
    std::string copy = text;
    TrimRight(copy);
    return copy;
}

std::u16string TrimCopyW(const std::u16string& text) {
    std::u16string copy = text;
    // Trimming the right end first means the left trim moves fewer units.
    TrimRightW(copy);
    TrimLeftW(copy);
    return copy;
}

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
    ReplaceAllIn(text, search, replacement);
}

void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement) {
    ReplaceAllIn(text, search, replacement);
}

std::u16string ReplaceAllCopyW(const std::u16string& text, const std::u16string& search,
                               const std::u16string& replacement) {
    std::u16string copy = text;
    ReplaceAllW(copy, search, replacement);
    return copy;
}

void ReplaceAllNoCaseW(std::u16string& text, const std::u16string& search, const std::u16string& replacement) {
    // An empty search is refused, as in ReplaceAllIn.
    if (search.empty())
        return;
    // Case mapping keeps one unit per unit, so positions in the lower-cased
    // copy are positions in the text.
    std::u16string lowered = ToLowerCopyW(text);
    const std::u16string key = ToLowerCopyW(search);
    for (std::size_t at = lowered.find(key); at != std::u16string::npos; at = lowered.find(key, at)) {
        text.replace(at, key.size(), replacement);
        // The same replacement goes into the lowered copy, so both strings keep equal lengths and
        // matching positions.
        lowered.replace(at, key.size(), replacement);
        at += replacement.size();
    }
}

void EraseAll(std::string& text, const std::string& search) {
    ReplaceAll(text, search, std::string());
}

std::u16string EraseAllCopyW(const std::u16string& text, const std::u16string& search) {
    return ReplaceAllCopyW(text, search, std::u16string());
}

void NarrowToWide(const std::string& narrow, std::u16string& wide) {
    wide.clear();
    for (char c : narrow) {
        // Conversion stops at the first zero byte, as it would for a C string.
        if (c == '\0')
            break;
        char16_t unit;
        // A byte the platform cannot decode is dropped, not replaced.
        if (Platform::DecodeByte(static_cast<unsigned char>(c), unit))
            wide += unit;
    }
}

std::u16string ToWide(const std::string& narrow) {
    std::u16string wide;
    NarrowToWide(narrow, wide);
    return wide;
}

void WideToNarrow(const std::u16string& wide, std::string& narrow) {
    narrow.clear();
    for (char16_t unit : wide) {
        if (unit == 0)
            break;
        unsigned char byte;
        // A unit with no narrow encoding is dropped, so the narrow text may be shorter.
        if (Platform::EncodeUnit(unit, byte))
            narrow += static_cast<char>(byte);
    }
}

std::string ToNarrow(const std::u16string& wide) {
    std::string narrow;
    WideToNarrow(wide, narrow);
    return narrow;
}

std::string GetExeDirectory() {
    std::string path = Platform::GetExecutablePath();
    // Both separators are accepted: "/games/run" gives "/games" and "/run" gives "/".
    std::size_t separator = path.find_last_of("/\\");
    // With no separator, the whole path is returned unchanged.
    if (separator == std::string::npos)
        return path;
    // A program in the root folder keeps the root, which callers then extend.
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

}  // namespace Brassmoth
