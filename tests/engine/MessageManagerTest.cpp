/*
 * Tests MessageManager, which writes lines to an HTML log file and keeps them in memory for
 * GetMessage. Each test opens a log in a temporary folder and writes through Message, Warning,
 * Error, Fatal or Write. It then closes the log by leaving a scope, so the end banner is written,
 * and compares the file after WithoutDates swaps the two banner dates for DATE. Other cases cover
 * reopening the file for each line, a disabled log, folder and file naming, paths that cannot be
 * opened, and lines written from several threads.
 */
#include "engine/MessageManager.h"

#include "engine/Error.h"
#include "engine/StringUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace Brassmoth;

namespace {

// The font tags the log uses: white for the frame, green for the banner titles, grey for warnings
// and red for errors and fatal lines.
const std::string white = "<FONT color=\"#FFFFFF\">";
const std::string green = "<FONT color=\"#00FF00\">";
const std::string grey = "<FONT color=\"#7F7F7F\">";
const std::string red = "<FONT color=\"#FF0000\">";

// The whole file a log named `name` holds when `body` was written between its
// start and end; dates appear as DATE.
std::string ExpectedLog(const std::string& name, const std::string& body) {
    // The first white font stays open around the body and closes only after the end banner, so a
    // line with no colour of its own shows white.
    return "<HTML><HEAD><TITLE>" + name + " Log</TITLE></HEAD><BODY bgcolor=\"#000000\">" + white + white +
           "======== </FONT>" + green + name + " Log: DATE</FONT>" + white + " ========<BR><BR></FONT>" + body +
           white + "<BR>======== </FONT>" + green + name + " Log end: DATE</FONT>" + white +
           " ========<BR></FONT></FONT></BODY></HTML>";
}

// The ctime form: "Sat Dec  5 17:16:55 2026".
bool IsDate(const std::string& text) {
    // In the shape, digits are required at h, n, s and y and at d, while spaces and colons must
    // match exactly.
    const std::string shape = "Www Ooo dd hh:nn:ss yyyy";
    // A weekday counts only where it starts at a multiple of three, so a triple spanning two
    // names, such as "onT", is refused.
    if (text.size() != shape.size() || std::string("SunMonTueWedThuFriSat").find(text.substr(0, 3)) % 3 != 0)
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (std::string("hnsy").find(shape[i]) != std::string::npos && !digit)
            return false;
        // Position 8 may be a space, because ctime pads a one-digit day.
        if (shape[i] == 'd' && !digit && !(i == 8 && text[i] == ' '))
            return false;
        if ((shape[i] == ' ' || shape[i] == ':') && text[i] != shape[i])
            return false;
    }
    return true;
}

// The log with each banner's date replaced by DATE (left as it is when it is
// not a date, so the comparison fails).
std::string WithoutDates(std::string html) {
    // Only the first match of each label is replaced; the labels differ, so the start label never
    // matches the end banner.
    for (const std::string label : {" Log: ", " Log end: "}) {
        std::size_t at = html.find(label);
        // The 24 characters after the label are taken; near the end of the text substr gives
        // fewer, and IsDate rejects them for their length.
        if (at != std::string::npos && IsDate(html.substr(at + label.size(), 24)))
            html.replace(at + label.size(), 24, "DATE");
    }
    return html;
}

// One case of the colour test: a label for failure output, the calls that write, and the body the
// file must hold between its banners.
struct Lines {
    const char* what;
    std::function<void(MessageManager&)> write;
    std::string body;
};

TEST(MessageManager, FramesEachKindOfLineInItsColour) {
    // Message turns each \n into <BR> and ends with <BR> while spacing is on; spaced warnings and
    // errors add a <BR> before and an extra one after; text is not escaped; Write with types 1 and
    // 9 adds neither a colour nor a line end; SetSpacing affects only the lines after it.
    const Lines cases[] = {
        {"message", [](MessageManager& log) { log.Message("one\ntwo"); }, "one<BR>two<BR>"},
        {"message unspaced", [](MessageManager& log) { log.SetSpacing(false); log.Message("m"); }, "m"},
        {"warning", [](MessageManager& log) { log.Warning("disk"); }, grey + "<BR>Warning: disk!<BR><BR></FONT>"},
        {"warning unspaced", [](MessageManager& log) { log.SetSpacing(false); log.Warning("disk"); },
         grey + "Warning: disk!<BR></FONT>"},
        {"error", [](MessageManager& log) { log.Error("e"); }, red + "<BR>Error: e!<BR><BR></FONT>"},
        {"error unspaced", [](MessageManager& log) { log.SetSpacing(false); log.Error("e"); },
         red + "Error: e!<BR></FONT>"},
        {"spacing back on",
         [](MessageManager& log) { log.SetSpacing(false); log.Message("a"); log.SetSpacing(true); log.Message("b"); },
         "ab<BR>"},
        {"markup unescaped", [](MessageManager& log) { log.Message("<b>&amp; \"q\""); }, "<b>&amp; \"q\"<BR>"},
        {"unknown types are white", [](MessageManager& log) { log.Write(1, "one"); log.Write(9, "nine"); }, "onenine"},
        {"several lines",
         [](MessageManager& log) { log.Message("start"); log.Warning("w"); log.Message("end"); },
         "start<BR>" + grey + "<BR>Warning: w!<BR><BR></FONT>end<BR>"},
    };
    // Each case runs with the file kept open and with it reopened for every line, and both must
    // give the same bytes.
    for (bool reopen : {false, true}) {
        for (const Lines& c : cases) {
            TestSupport::TempDir folder;
            {
                // The log lives only in this block; its destructor writes the end banner before
                // the file is read.
                MessageManager log("Game", true, reopen, folder.Path(), "log");
                c.write(log);
            }
            EXPECT_EQ(WithoutDates(folder.Read("log.html")), ExpectedLog("Game", c.body))
                << c.what << (reopen ? ", reopened for each line" : "");
        }
    }
}

TEST(MessageManager, KeepsTheFramedLinesUntilCleared) {
    TestSupport::TempDir folder;
    MessageManager log("Game", true, false, folder.Path(), "");
    log.Message("m");
    log.Warning("w");
    log.SetSpacing(false);
    log.Error("e");
    ASSERT_EQ(log.GetMessageCount(), 3);
    struct Kept {
        std::uint32_t type;
        std::string text;
    };
    // Kept texts use \n where the file has <BR> and follow the same spacing: the warning was
    // spaced, the error was not. Types are 0 for a message, 2 for a warning and 3 for an error.
    const Kept expected[] = {{0, "m\n"}, {2, "\nWarning: w!\n\n"}, {3, "Error: e!\n"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.GetMessage(i).type, expected[i].type);
        EXPECT_EQ(log.GetMessage(i).text, expected[i].text);
    }
    // An index past the end or below zero gives an empty text instead of failing.
    EXPECT_EQ(log.GetMessage(3).text, "");
    EXPECT_EQ(log.GetMessage(-1).text, "");
    log.ClearMessages();
    EXPECT_EQ(log.GetMessageCount(), 0);
    // After ClearMessages the count starts again from zero.
    log.Message("again");
    EXPECT_EQ(log.GetMessageCount(), 1);
}

TEST(MessageManager, FatalWritesItsLineThenThrowsTheBareText) {
    TestSupport::TempDir folder;
    {
        MessageManager log("Game", true, true, folder.Path(), "log");
        try {
            // Fatal must not return; it throws a FatalError that holds only the text, without the
            // PROGRAM ABORTING prefix.
            log.Fatal("x");
            FAIL() << "Fatal returned";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.GetMessage(), "x");
        }
        ASSERT_EQ(log.GetMessageCount(), 1);
        // Fatal lines are kept as type 4.
        EXPECT_EQ(log.GetMessage(0).type, 4u);
        EXPECT_EQ(log.GetMessage(0).text, "PROGRAM ABORTING: x\n");
        // The line is in the file before the exception leaves, banner or not.
        EXPECT_NE(folder.Read("log.html").find(red + "PROGRAM ABORTING: x<BR></FONT>"), std::string::npos);
    }
    // Once the log closes, the fatal line is the whole body between the banners.
    EXPECT_EQ(WithoutDates(folder.Read("log.html")), ExpectedLog("Game", red + "PROGRAM ABORTING: x<BR></FONT>"));
}

TEST(MessageManager, DisabledLogWritesNoFileButCountsLines) {
    TestSupport::TempDir folder;
    {
        // With the log disabled no file or folder is created, yet every line is still counted and
        // Fatal still throws.
        MessageManager log("Game", false, false, folder.Path(), "log");
        log.Message("a");
        log.Warning("b");
        log.Error("c");
        EXPECT_EQ(log.GetMessageCount(), 3);
        EXPECT_THROW(log.Fatal("d"), FatalError);
        EXPECT_EQ(log.GetMessageCount(), 4);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(MessageManager, FileNameAndFolderRules) {
    TestSupport::TempDir folder;
    const std::string exe = GetExeDirectory();
    // The process id keeps this name apart between test processes; being relative, it resolves
    // beside the executable and is removed at the end.
    const std::string relative = "log-test-" + std::to_string(getpid());
    std::string backslashed = folder.Path();
    ReplaceAll(backslashed, "/", "\\");
    struct Case {
        std::string directory, fileName, name;
        std::string path;  // as the system names it
        std::string onDisk;
    };
    // GetPath joins the directory and file name with a backslash and adds ".html"; an empty file
    // name takes the log name; missing folders are created; backslashes, even an extra leading
    // one, reach the same folder on disk; a relative or empty directory is placed under
    // GetExeDirectory.
    const Case cases[] = {
        {folder.Path(), "log", "Game", folder.Path() + "\\log.html", folder.File("log.html")},
        {folder.Path(), "", "Game", folder.Path() + "\\Game.html", folder.File("Game.html")},
        {folder.Path() + "/new/logs", "", "Game", folder.Path() + "/new/logs\\Game.html",
         folder.File("new/logs/Game.html")},
        {"\\" + backslashed, "twin", "Game", "\\" + backslashed + "\\twin.html", folder.File("twin.html")},
        {relative, "", "Game", exe + "\\" + relative + "\\Game.html", exe + "/" + relative + "/Game.html"},
        {"", relative, "Game", exe + "\\" + relative + ".html", exe + "/" + relative + ".html"},
    };
    for (const Case& c : cases) {
        {
            MessageManager log(c.name, true, false, c.directory, c.fileName);
            EXPECT_EQ(log.GetPath(), c.path);
            log.Message("here");
        }
        // The file is read after the log closes, at the path the disk uses.
        std::ifstream in(c.onDisk);
        std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find("here<BR>"), std::string::npos) << c.onDisk;
    }
    // These two land beside the executable, outside the temporary folder, so they are removed by
    // hand.
    std::filesystem::remove_all(exe + "/" + relative);
    std::filesystem::remove(exe + "/" + relative + ".html");
}

TEST(MessageManager, UnopenableFileKeepsLinesInMemoryOnly) {
    TestSupport::TempDir folder;
    // A plain file stands where the log folder must go, so the log cannot be opened.
    folder.Write("blocked", "a file where the log folder should be");
    for (bool reopen : {false, true}) {
        MessageManager log("Game", true, reopen, folder.File("blocked"), "log");
        log.Message("kept");
        // The line is still kept in memory in both reopen modes.
        EXPECT_EQ(log.GetMessageCount(), 1);
    }
    // The blocking file is left unchanged.
    EXPECT_EQ(folder.Read("blocked"), "a file where the log folder should be");

    // A folder in the way of the file itself.
    std::filesystem::create_directories(folder.File("taken.html"));
    {
        MessageManager log("Game", true, true, folder.Path(), "taken");
        log.Error("kept");
        EXPECT_EQ(log.GetMessageCount(), 1);
    }
    // The folder named like the log file stays a folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken.html")));
}

TEST(MessageManager, LinesFromAnotherThreadAreNeitherLostNorTorn) {
    TestSupport::TempDir folder;
    const int linesPerThread = 300;
    {
        MessageManager log("Game", true, false, folder.Path(), "log");
        auto writer = [&log](const std::string& text) {
            for (int i = 0; i < linesPerThread; ++i)
                log.Message(text);
        };
        std::thread loader(writer, "loader");
        std::thread other(writer, "other");
        // While the two threads write, this thread reads and clears the kept messages 200 times;
        // clearing empties memory only, not the file.
        for (int frame = 0; frame < 200; ++frame) {
            for (int i = 0, count = log.GetMessageCount(); i < count; ++i)
                log.GetMessage(i);
            log.ClearMessages();
        }
        loader.join();
        other.join();
    }
    std::string html = folder.Read("log.html");
    auto count = [&html](const std::string& line) {
        int found = 0;
        for (std::size_t at = html.find(line); at != std::string::npos; at = html.find(line, at + 1))
            ++found;
        return found;
    };
    // Each line must appear exactly 300 times: a lost line lowers the count, and a torn one breaks
    // the exact text being searched.
    EXPECT_EQ(count("loader<BR>"), linesPerThread);
    EXPECT_EQ(count("other<BR>"), linesPerThread);
}

}  // namespace
