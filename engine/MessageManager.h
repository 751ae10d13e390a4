#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The engine's log: an HTML file with one coloured element per line, and the
// lines kept in memory for the in-game console until the engine clears them
// once per frame. Any thread may log (a loading thread logs while the main
// thread runs frames); every call is serialised by the manager's own lock.
// Every line is in the file when its call returns, so a process that is
// killed leaves its log behind. A log file that cannot be opened (also
// anything but a regular file at its name, which is never waited on) is
// named in one line on standard error: the game runs without one, and the
// lines are still kept.
namespace Brassmoth {

enum LogEntryType : std::uint32_t {
    LogMessage = 0,
    LogWarning = 2,
    LogError = 3,
    LogFatal = 4,
};

struct LogEntry {
    std::uint32_t type = LogMessage;
    std::string text;  // the framed text as written, newlines included
};

class MessageManager {
public:
    // The file is directory\fileName.html (fileName empty: name). An empty
    // directory means the executable's folder; a relative one lies below it.
    // The file is truncated, its folder created when missing, and the head
    // and start banner written. With reopenEachWrite the file is closed
    // between lines, so it is complete whenever the process dies.
    MessageManager(const std::string& name, bool enabled, bool reopenEachWrite, const std::string& directory,
                   const std::string& fileName);
    // Writes the end banner and closes the file.
    virtual ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    void Message(const std::string& text);
    void Warning(const std::string& text);
    void Error(const std::string& text);
    // Writes "PROGRAM ABORTING: " + text, then throws FatalError(text).
    [[noreturn]] void Fatal(const std::string& text);

    // Writes one already framed line in the colour of its type, and keeps it.
    void Write(std::uint32_t type, const std::string& text);

    // Appends one already framed line, in the colour of its type, to the
    // file of the last log that opened in this process, also when its
    // manager is gone (the loader's closing lines, written after the engine
    // has shut down). Nothing happens when no log has opened or the file
    // cannot be opened.
    static void AppendToLastLog(std::uint32_t type, const std::string& text);

    // Extra blank lines around messages, warnings and errors (on at start).
    void SetSpacing(bool spacing);

    std::int32_t GetMessageCount() const;
    // A copy of the kept line, so a concurrent clear cannot pull it away; an
    // index out of range gives an empty message.
    LogEntry GetMessage(std::int32_t index) const;
    void ClearMessages();

    // The file's name as the system writes it (backslash separators).
    const std::string& GetPath() const { return path; }

private:
    struct Color {
        float red, green, blue;
    };

    static std::string ColorToHex(const Color& color);
    static std::string OpeningTag(const Color& color);
    static std::string CurrentDate();
    // The line as the file holds it: in its type's colour, unless white.
    static std::string Coloured(std::uint32_t type, const std::string& text);
    // Newlines become "<BR>"; everything else stays as written.
    static std::string Html(const std::string& text);

    void Open(const char* mode);
    void Close();
    void WriteHtml(const std::string& text);
    void WriteBanner(const std::string& before, const std::string& label, const std::string& after);

    std::string name;
    std::atomic<bool> spacing{true};
    bool enabled;
    bool reopenEachWrite;
    bool usable = false;  // the first open succeeded; later reopens may still fail
    std::string path;
    std::string systemPath;
    std::FILE* file = nullptr;
    std::vector<LogEntry> entries;
    mutable std::mutex lock;
};

}  // namespace Brassmoth
