/*
 * Writes one HTML log file per manager and keeps every logged line in memory. The constructor
 * resolves and truncates the file, records its system path as the process's last log, and writes
 * the page head and start banner. Message, Warning and Error frame the text and pass it to Write,
 * which, under the manager's lock, writes it in its type's colour and appends it to the kept
 * entries. With reopenEachWrite, each write reopens the file for appending and closes it again.
 * AppendToLastLog reaches the last log through a process-wide path that outlives every manager.
 */
#include "engine/MessageManager.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/StringUtils.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace Brassmoth {

namespace {

// A channel above 1 minus this counts as full, so only pure white skips the font tag in Coloured.
constexpr float colorTolerance = 0.0001f;

// The file of the last log that opened, kept after its manager is gone.
std::mutex& LastLogLock() {
    // Function-local statics are built on first use, so the last-log path and its lock exist
    // before any manager opens.
    static std::mutex lock;
    return lock;
}
std::string& LastLogFile() {
    static std::string path;
    return path;
}

}  // namespace

MessageManager::MessageManager(const std::string& name, bool enabled, bool reopenEachWrite,
                               const std::string& directory, const std::string& fileName)
    : name(name), enabled(enabled), reopenEachWrite(reopenEachWrite) {
    if (!enabled)
        return;
    // Example: name "Engine", an empty fileName and directory "Logs" give "Logs\Engine.html",
    // which is then made absolute.
    const std::string leaf = (fileName.empty() ? name : fileName) + ".html";
    path = FileManager::GetAbsolutePath(directory.empty() ? leaf : directory + "\\" + leaf);

    // The first run has no user folder yet; the log must not be lost for that.
    systemPath = Platform::ResolvePath(path);
    // A failure to create the folder is ignored here; it shows up as the open below failing.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(systemPath).parent_path(), ignored);

    Open("w");
    if (!file) {
        const std::string why = Platform::OpenFailureText(errno);
        std::fprintf(stderr, "Log: \"%s\" cannot be written (%s); the game runs without it\n", systemPath.c_str(),
                     why.c_str());
        return;
    }
    // Only a successful first open lets later calls try the file; otherwise the manager just keeps
    // entries.
    usable = true;
    {
        std::lock_guard<std::mutex> guard(LastLogLock());
        LastLogFile() = systemPath;
    }
    const Color white{1, 1, 1};
    // The white font tag opened here stays open until the destructor's closing "</FONT>", and
    // white lines are written bare inside it.
    WriteHtml("<HTML><HEAD><TITLE>" + name + " Log</TITLE></HEAD><BODY bgcolor=\"" + ColorToHex({0, 0, 0}) + "\">" +
              OpeningTag(white));
    WriteBanner("======== ", name + " Log: " + CurrentDate(), " ========\n\n");
    if (reopenEachWrite)
        Close();
}

MessageManager::~MessageManager() {
    // This is the same lock as Write, so the end banner cannot land in the middle of another
    // thread's line.
    std::lock_guard<std::mutex> guard(lock);
    if (enabled && usable) {
        if (reopenEachWrite)
            Open("a");
        if (file) {
            WriteBanner("\n======== ", name + " Log end: " + CurrentDate(), " ========\n");
            WriteHtml("</FONT></BODY></HTML>");
        }
    }
    Close();
}

void MessageManager::Message(const std::string& text) {
    // With spacing on, "Loaded" becomes "Loaded\n", which the file shows as "Loaded<BR>".
    Write(LogMessage, spacing ? text + "\n" : text);
}

void MessageManager::Warning(const std::string& text) {
    // With spacing on, "Low memory" becomes "\nWarning: Low memory!\n\n", with a blank line before
    // and after.
    Write(LogWarning, spacing ? "\nWarning: " + text + "!\n\n" : "Warning: " + text + "!\n");
}

void MessageManager::Error(const std::string& text) {
    Write(LogError, spacing ? "\nError: " + text + "!\n\n" : "Error: " + text + "!\n");
}

void MessageManager::Fatal(const std::string& text) {
    // The line is written and kept before the throw, so the reason survives the abort.
    Write(LogFatal, "PROGRAM ABORTING: " + text + "\n");
    throw FatalError(text);
}

void MessageManager::Write(std::uint32_t type, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    if (enabled && usable) {
        if (reopenEachWrite)
            Open("a");
        // A failed reopen drops the line from the file only; it is still kept below.
        if (file)
            WriteHtml(Coloured(type, text));
        if (reopenEachWrite)
            Close();
    }
    // The entry is kept even when the manager is disabled or its file unusable, so the console
    // still sees every line.
    entries.push_back({type, text});
}

void MessageManager::AppendToLastLog(std::uint32_t type, const std::string& text) {
    // The lock is held through the write, so the path cannot change underneath it; this stream is
    // separate from any manager's own file.
    std::lock_guard<std::mutex> guard(LastLogLock());
    if (LastLogFile().empty())
        return;
    std::FILE* file = Platform::OpenRegularStream(LastLogFile(), "a");
    if (!file)
        return;
    const std::string html = Html(Coloured(type, text));
    std::fwrite(html.data(), 1, html.size(), file);
    std::fclose(file);
}

std::string MessageManager::Coloured(std::uint32_t type, const std::string& text) {
    // Messages and any unknown type stay white, warnings are grey and errors and fatal lines are
    // red.
    Color color{1, 1, 1};
    if (type == LogWarning)
        color = {0.5f, 0.5f, 0.5f};
    else if (type == LogError || type == LogFatal)
        color = {1, 0, 0};
    const bool white =
        color.red > 1 - colorTolerance && color.green > 1 - colorTolerance && color.blue > 1 - colorTolerance;
    return white ? text : OpeningTag(color) + text + "</FONT>";
}

void MessageManager::SetSpacing(bool on) {
    spacing = on;
}

std::int32_t MessageManager::GetMessageCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::int32_t>(entries.size());
}

LogEntry MessageManager::GetMessage(std::int32_t index) const {
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return LogEntry();
    return entries[static_cast<std::size_t>(index)];
}

void MessageManager::ClearMessages() {
    std::lock_guard<std::mutex> guard(lock);
    entries.clear();
}

std::string MessageManager::ColorToHex(const Color& color) {
    std::string hex = "#";
    for (float channel : {color.red, color.green, color.blue}) {
        // The channel is truncated, then clamped to 0..255: 0.5 gives 127, so grey is "#7F7F7F",
        // and 1 gives "FF".
        int value = static_cast<int>(channel * 255);
        hex += HexToText(static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value), 2);
    }
    return hex;
}

std::string MessageManager::OpeningTag(const Color& color) {
    return "<FONT color=\"" + ColorToHex(color) + "\">";
}

// The C library's ctime form without its newline ("Sat Dec  5 17:16:55 2026"),
// in English whatever the locale.
std::string MessageManager::CurrentDate() {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be read, the date is empty and the banners carry no date.
    if (!localtime_r(&now, &local))
        return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), "%s %s %2d %02d:%02d:%02d %d", weekdays[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

void MessageManager::Open(const char* mode) {
    // On failure file stays null, which every writer checks.
    file = Platform::OpenRegularStream(systemPath, mode);
}

void MessageManager::Close() {
    if (file)
        std::fclose(file);
    file = nullptr;
}

// Everything reaches the file as written, markup included; only newlines
// become "<BR>", so the file itself holds no line breaks. Each piece is
// handed to the system before the call returns: a crash or a kill must not
// take the lines that led to it along (the log is small).
void MessageManager::WriteHtml(const std::string& text) {
    if (!file)
        return;
    const std::string html = Html(text);
    std::fwrite(html.data(), 1, html.size(), file);
    std::fflush(file);
}

std::string MessageManager::Html(const std::string& text) {
    std::string html;
    html.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            html += "<BR>";
        else
            html += c;
    }
    return html;
}

void MessageManager::WriteBanner(const std::string& before, const std::string& label, const std::string& after) {
    const Color white{1, 1, 1};
    // The label is green ("#00FF00") between white framing, and each piece closes its own font
    // tag.
    WriteHtml(OpeningTag(white) + before + "</FONT>" + OpeningTag({0, 1, 0}) + label + "</FONT>" + OpeningTag(white) +
              after + "</FONT>");
}

}  // namespace Brassmoth
