// The profile screens on a real engine over the built data and the running
// menu background, driven as a player drives them: names typed as text
// events of one character a frame, ENTER and BACKSPACE pushed as key events,
// buttons, rows and the list's arrow clicked through the window layer.

#include "engine/StringUtils.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUISlider.h"
#include "engine/render/Model.h"
#include "game/ProfileManager.h"
#include "game/screens/GUIProfileWindows.h"
#include "game/screens/GUIProfilesWindow.h"
#include "tests/game/screens/MenuWindowDriver.h"
#include "tests/game/screens/ShotFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Quillmoor;
using Codes = std::vector<std::uint32_t>;

// Fixture for the profile screens: each test starts the menu world, builds the screen it needs,
// and drives it frame by frame through the driver's input helpers. Answers are read from the
// driver after each action. Profiles are checked both in the live manager and as a fresh manager
// reads them back from disk.
class ProfileWindowsTest : public ScreenTest::MenuWindowDriver {
protected:
    // Recording is the default drawing, so tests that read pixels back must use
    // ProfileWindowsPictureTest. Every test starts the world before its body runs.
    explicit ProfileWindowsTest(Drawing drawing = Drawing::Recording) : MenuWindowDriver(drawing) { StartWorld(true); }

    // The index defaults to -1 for plain keys. Numbered lines are fetched with an index, as in
    // Text("PROFILE_NAME_CONFLICT_TEXT_", 1).
    std::u16string Text(const std::string& key, std::int32_t index = -1) const {
        return gui->GetTextManager()->GetText(key, index);
    }

    // Every screen made here takes the same six constructor arguments. The name-conflict window
    // takes no profile manager, so the tests construct it directly.
    template <typename Screen>
    std::unique_ptr<Screen> Make() {
        return std::make_unique<Screen>(engine.get(), soundPlayer, resources, profiles.get(), menuManager,
                                        MenuParent());
    }

    // This always deletes the profile at index 0, by its display name, until the count reads zero.
    // The loop ends only because each DeleteProfile lowers the count. The fixture's profile
    // pointer is cleared so it refers to none of the deleted profiles.
    void RemoveEveryProfile() {
        while (profiles->GetProfileCount() > 0)
            profiles->DeleteProfile(profiles->GetProfile(0)->GetDisplayName());
        profile = nullptr;
    }

    std::u16string CurrentName() const {
        // "(none)" stands for no current profile, so an expectation can compare a name either way.
        const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
        return current != nullptr ? current->GetDisplayName() : u"(none)";
    }

    // The current profile as the next run reads it from the user folder.
    std::u16string StoredCurrentName() const {
        // A second manager is opened over the same user folder, with nullptr as its second
        // argument. It can only see what the first manager has already written, so a match proves
        // the change was saved and not just held in memory.
        ProfileManager stored(engine.get(), nullptr, profiles->GetUserDirectory());
        const GameFramework::ProfileBase* current = stored.GetCurrentProfile();
        return current != nullptr ? current->GetDisplayName() : u"(none)";
    }

    // The labels printed on the screen's buttons in the next frame.
    template <typename Screen>
    std::vector<std::u16string> LabelsOf(Screen& screen, const std::vector<const GUIControl*>& controls) {
        // The lambda captures labels by reference and is run during the next frame. Only
        // control->GetContentWindow() is read, so each label comes out in the order the controls
        // were passed.
        std::vector<std::u16string> labels;
        inspect = [&] {
            labels.clear();
            for (const GUIControl* control : controls)
                for (const std::u16string& label : Printed(control->GetContentWindow()))
                    labels.push_back(label);
        };
        // inspect is reset right after the frame so that later frames cannot write into labels
        // once this function has returned it.
        Frame(Updating(screen));
        inspect = nullptr;
        return labels;
    }

    // Pixels of the GUI rectangle in the last frame that differ from the
    // pixel at (groundX, groundY) by more than a little.
    int InkIn(int x0, int y0, int x1, int y1, int groundX, int groundY) {
        // The rectangle is half-open, [x0, x1) by [y0, y1), in the captured image's own rows and
        // columns. The ground pixel is read once and every other pixel is compared to it.
        const Brassmoth::Image& picture = Capture();
        auto at = [&](int x, int y) {
            return picture.GetData() + (std::size_t(y) * picture.GetWidth() + std::size_t(x)) * picture.GetBytesPerPixel();
        };
        const std::uint8_t* ground = at(groundX, groundY);
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = at(x, y);
                // A pixel counts when the summed channel distance from the ground exceeds 60. For
                // example, differences of 25, 25 and 15 sum to 65 and count, while 20, 20 and 20
                // sum to 60 and do not.
                count += std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 60;
            }
        return count;
    }

    // Once the title has been written out.
    template <typename Screen>
    void Shot(Screen& screen, const std::string& fileName) {
        // This waits at most 600 frames for the background's message to finish. It then draws
        // three more frames before saving, so the saved picture is taken from a settled screen.
        ASSERT_TRUE(RunUntil(Updating(screen), [&] { return background->IsMessageDone(); }, 600));
        for (int i = 0; i < 3; ++i)
            Frame(Updating(screen));
        SaveShot(fileName);
    }
};

// The tests that read their pictures back.
class ProfileWindowsPictureTest : public ProfileWindowsTest {
protected:
    ProfileWindowsPictureTest() : ProfileWindowsTest(Drawing::GL) {}
};

// --- The name-entry screens -----------------------------------------------

TEST_F(ProfileWindowsPictureTest, WelcomeTakesOnlyANameThatIsNotBlankAndMakesItTheFirstProfile) {
    // The welcome screen is shown only with no profile at all, so every profile is removed first.
    // The profile count checks below rely on starting from zero.
    RemoveEveryProfile();
    auto welcome = Make<GUIWelcomeWindow>();
    welcome->Show();
    EXPECT_EQ(welcome->GetTitle(), Text("WELCOME_TITLE"));
    ASSERT_TRUE(WaitOpen(*welcome));
    const NameEntryControls& entry = welcome->GetEntry();
    Brassmoth::GUIButton* ok = entry.GetOkControl()->GetButton();
    EXPECT_EQ(LabelsOf(*welcome, {entry.GetOkControl(), entry.GetCancelControl()}),
              (std::vector<std::u16string>{Text("OK"), Text("EXIT")}));
    EXPECT_FALSE(ok->IsEnabled());

    // Blanks only: OK stays disabled, ENTER and a click on OK do nothing.
    Type(*welcome, "   ");
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"   ");
    EXPECT_FALSE(ok->IsEnabled());
    // Earlier answers are cleared so that Answers() holds only what the ENTER press and the OK
    // click produced.
    results.clear();
    PressKey(*welcome, "Return");
    ClickOn(*welcome, entry.GetOkControl());
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(profiles->GetProfileCount(), 0u);

    // The typed name shows in the box.
    const Brassmoth::Model* editModel = resources->GetMenuModels().smallWindow.edit;
    // The measured rectangle is the edit model's box inset by 2 pixels on every side. The ground
    // pixel sits 5 pixels in from its right edge and 3 up from its bottom.
    const Brassmoth::Vector2 editCorner = GUIControl::GetModelCorner(editModel);
    const Brassmoth::Vector2 editSize = GUIControl::GetModelSize(editModel);
    const int x0 = int(editCorner.x) + 2, y0 = int(editCorner.y) + 2;
    const int x1 = int(editCorner.x + editSize.x) - 2, y1 = int(editCorner.y + editSize.y) - 2;
    // The same rectangle and ground are measured before and after typing, so the difference is
    // only what the typed name adds. The name must add more than 30 pixels of ink.
    const int inkBefore = InkIn(x0 + 60, y0, x1, y1, x1 - 5, y0 + 3);
    Type(*welcome, "Ada Quill ");
    // A trailing blank is typed deliberately. OK turns enabled for it, and the stored name below
    // comes out without it: "Ada Quill " becomes "Ada Quill".
    EXPECT_TRUE(ok->IsEnabled());
    Shot(*welcome, "welcome.png");
    EXPECT_GT(InkIn(x0 + 60, y0, x1, y1, x1 - 5, y0 + 3), inkBefore + 30) << "the name is drawn in the box";

    // ENTER confirms with the name trimmed at both ends.
    results.clear();
    PressKey(*welcome, "Return");
    // ENTER answers 3 here, the same answer the same-frame test expects when a name is taken.
    EXPECT_EQ(Answers(), Codes{3});
    ASSERT_EQ(profiles->GetProfileCount(), 1u);
    EXPECT_EQ(CurrentName(), u"Ada Quill");
    EXPECT_EQ(StoredCurrentName(), u"Ada Quill");
}

TEST_F(ProfileWindowsTest, WelcomeExitAsksToQuitButAConfirmationInTheSameFrameWins) {
    // A click on EXIT alone answers 4 and makes no profile.
    RemoveEveryProfile();
    auto welcome = Make<GUIWelcomeWindow>();
    welcome->Show();
    ASSERT_TRUE(WaitOpen(*welcome));
    ClickOn(*welcome, welcome->GetEntry().GetCancelControl());
    EXPECT_EQ(Answers(), Codes{4});
    EXPECT_EQ(profiles->GetProfileCount(), 0u);

    // EXIT released and ENTER pressed in one frame: the name is taken.
    Type(*welcome, "Bo");
    // The button is pressed over EXIT in one frame. Its release and the ENTER key-down are then
    // queued before the same frame, so both reach the screen together. The expected answer 3 shows
    // the confirmation wins over the 4 that EXIT alone gives.
    results.clear();
    MoveCursorOver(welcome->GetEntry().GetCancelControl()->GetContentWindow());
    Frame(Updating(*welcome));
    SetButton(true);
    Frame(Updating(*welcome));
    SetButton(false);
    Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), "Return", true);
    Frame(Updating(*welcome));
    Platform::PushKeyEvent(engine->GetWindow()->GetHandle(), "Return", false);
    Frame(Updating(*welcome));
    EXPECT_EQ(Answers(), Codes{3});
    EXPECT_EQ(CurrentName(), u"Bo");

    // Shown again (after the quit question's NO), the box is empty.
    welcome->Hide();
    // The screen must be fully closed before Show is called again, so that the reopening clears
    // the box.
    ASSERT_TRUE(WaitClosed(*welcome));
    welcome->Show();
    ASSERT_TRUE(WaitOpen(*welcome));
    EXPECT_EQ(welcome->GetEntry().GetEditBox()->GetText(), u"");
}

TEST_F(ProfileWindowsTest, NewProfileAnswersFiveOrTheConflictWhichReturnsWithTheTypedName) {
    // The fixture's existing profile is named Wren, as the count of 1 and the conflict below show.
    auto newProfile = Make<GUINewProfileWindow>();
    auto conflict = std::make_unique<GUIProfileNameConflictWindow>(engine.get(), soundPlayer, resources,
                                                                   menuManager, MenuParent());
    const NameEntryControls& entry = newProfile->GetEntry();
    // Origin 1 is the list. With a profile present, the cancel button reads CANCEL and answers 5.
    newProfile->Show(1);
    EXPECT_EQ(newProfile->GetTitle(), Text("NEW_PROFILE_TITLE"));
    ASSERT_TRUE(WaitOpen(*newProfile));
    EXPECT_FALSE(newProfile->IsWithoutProfile());
    EXPECT_EQ(LabelsOf(*newProfile, {entry.GetCancelControl()}), std::vector<std::u16string>{Text("CANCEL")});
    ClickOn(*newProfile, entry.GetCancelControl());
    EXPECT_EQ(Answers(), Codes{5});

    // "wREN" is Wren in other letter case: the conflict, nothing made.
    Type(*newProfile, "wREN");
    // The name matches Wren without regard to letter case, so answer 9 is given and the profile
    // count stays at 1.
    ClickOn(*newProfile, entry.GetOkControl());
    EXPECT_EQ(Answers(), Codes{9});
    EXPECT_EQ(profiles->GetProfileCount(), 1u);
    Shot(*newProfile, "new-profile.png");
    newProfile->Hide();
    ASSERT_TRUE(WaitClosed(*newProfile));

    // The number given to Show selects the conflict window's answer. Shown with 3 it answers 6;
    // the rename test shows it with 4 and gets 7.
    conflict->Show(3);
    EXPECT_EQ(conflict->GetTitle(), Text("PROFILE_NAME_CONFLICT_TITLE"));
    ASSERT_TRUE(WaitOpen(*conflict));
    std::vector<std::u16string> lines;
    // This reads the two printed text lines of the conflict's frame window during one frame.
    // Indices 0 and 1 of the numbered key are expected in that order.
    inspect = [&] { lines = Printed(conflict->GetFrameWindow()); };
    Frame(Updating(*conflict));
    inspect = nullptr;
    EXPECT_EQ(lines, (std::vector<std::u16string>{Text("PROFILE_NAME_CONFLICT_TEXT_", 0),
                                                  Text("PROFILE_NAME_CONFLICT_TEXT_", 1)}));
    Shot(*conflict, "profile-name-conflict.png");
    ClickOn(*conflict, conflict->GetOkControl());
    EXPECT_EQ(Answers(), Codes{6});
    conflict->Hide();
    ASSERT_TRUE(WaitClosed(*conflict));

    // Back from the conflict (origin 0) the typed name is kept; from the
    // list (origin 1) the box is cleared.
    newProfile->Show(0);
    // Origin 0 means back from the conflict, and the edit box keeps "wREN". Showing it again with
    // origin 1 clears the box.
    ASSERT_TRUE(WaitOpen(*newProfile));
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"wREN");
    newProfile->Hide();
    ASSERT_TRUE(WaitClosed(*newProfile));
    newProfile->Show(1);
    ASSERT_TRUE(WaitOpen(*newProfile));
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"");

    Type(*newProfile, "Bob");
    results.clear();
    PressKey(*newProfile, "Return");
    // A new, unique name also answers 5, becomes current at once, and is written to disk.
    EXPECT_EQ(Answers(), Codes{5});
    EXPECT_EQ(profiles->GetProfileCount(), 2u);
    EXPECT_EQ(CurrentName(), u"Bob");
    EXPECT_EQ(StoredCurrentName(), u"Bob");
}

TEST_F(ProfileWindowsTest, NewProfileWithoutAnyProfileOffersExitWhichAsksToQuit) {
    // With no profile, the screen reports that it is without a profile. The cancel button then
    // reads EXIT and answers 4 instead of 5.
    RemoveEveryProfile();
    auto newProfile = Make<GUINewProfileWindow>();
    newProfile->Show(1);
    ASSERT_TRUE(WaitOpen(*newProfile));
    EXPECT_TRUE(newProfile->IsWithoutProfile());
    EXPECT_EQ(LabelsOf(*newProfile, {newProfile->GetEntry().GetCancelControl()}),
              std::vector<std::u16string>{Text("EXIT")});
    ClickOn(*newProfile, newProfile->GetEntry().GetCancelControl());
    EXPECT_EQ(Answers(), Codes{4});
}

TEST_F(ProfileWindowsTest, RenameAnswersFiveOrTheConflictWhichReturnsToRenamingWithTheTypedName) {
    // With Bob added beside Wren, the name "bob" typed below clashes with Bob.
    profiles->AddProfile(u"Bob");
    auto rename = Make<GUIRenameProfileWindow>();
    auto conflict = std::make_unique<GUIProfileNameConflictWindow>(engine.get(), soundPlayer, resources,
                                                                   menuManager, MenuParent());
    const NameEntryControls& entry = rename->GetEntry();
    // true with a name starts a fresh rename that fills the box with the old name.
    rename->Show(true, u"Wren");
    EXPECT_EQ(rename->GetTitle(), Text("RENAME_PROFILE_TITLE"));
    ASSERT_TRUE(WaitOpen(*rename));
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"Wren");
    EXPECT_EQ(LabelsOf(*rename, {entry.GetOkControl(), entry.GetCancelControl()}),
              (std::vector<std::u16string>{Text("OK"), Text("CANCEL")}));
    Shot(*rename, "rename-profile.png");
    ClickOn(*rename, entry.GetCancelControl());
    EXPECT_EQ(Answers(), Codes{5});

    // Four backspaces clear the four letters of "Wren". Once the box is empty, OK turns disabled.
    for (int i = 0; i < 4; ++i)
        PressKey(*rename, "Backspace");
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"");
    EXPECT_FALSE(entry.GetOkControl()->GetButton()->IsEnabled());
    Type(*rename, "bob");
    ClickOn(*rename, entry.GetOkControl());
    EXPECT_EQ(Answers(), Codes{9});
    // The clash answers 9 and renames nothing, so Wren must still exist.
    ASSERT_NE(profiles->FindProfile(u"Wren"), nullptr) << "nothing renamed";
    rename->Hide();
    ASSERT_TRUE(WaitClosed(*rename));

    // Shown with 4, ENTER on the conflict answers 7, which sends the player back to renaming.
    conflict->Show(4);
    ASSERT_TRUE(WaitOpen(*conflict));
    results.clear();
    PressKey(*conflict, "Return");
    EXPECT_EQ(Answers(), Codes{7});
    conflict->Hide();
    ASSERT_TRUE(WaitClosed(*conflict));

    // false with an empty name returns to renaming. The typed "bob" stays in the box and the old
    // name stays Wren.
    rename->Show(false, std::u16string());
    ASSERT_TRUE(WaitOpen(*rename));
    EXPECT_EQ(entry.GetEditBox()->GetText(), u"bob");
    EXPECT_EQ(rename->GetOldName(), u"Wren");
    // Three backspaces clear "bob" before the free name "Ivy" is typed.
    for (int i = 0; i < 3; ++i)
        PressKey(*rename, "Backspace");
    Type(*rename, "Ivy");
    ClickOn(*rename, entry.GetOkControl());
    EXPECT_EQ(Answers(), Codes{5});
    // A successful rename leaves no profile under the old name, makes the new name current, and
    // saves it.
    EXPECT_EQ(profiles->FindProfile(u"Wren"), nullptr);
    ASSERT_NE(profiles->FindProfile(u"Ivy"), nullptr);
    EXPECT_EQ(CurrentName(), u"Ivy");
    EXPECT_EQ(StoredCurrentName(), u"Ivy");
}

// --- Delete ---------------------------------------------------------------

TEST_F(ProfileWindowsTest, DeleteNamesTheProfileInQuotesAndAnswersFiveOrSixAfterTheLast) {
    // Bob is added so that deleting him still leaves Wren. Deleting a profile other than the last
    // answers 5.
    profiles->AddProfile(u"Bob");
    auto remove = Make<GUIDeleteProfileWindow>();
    remove->Show(u"Bob");
    EXPECT_EQ(remove->GetTitle(), Text("DELETE_PROFILE_TITLE"));
    ASSERT_TRUE(WaitOpen(*remove));
    Shot(*remove, "delete-profile.png");
    // The token is found in any letter case.
    gui->GetTextManager()->SetText("DELETE_PROFILE_TEXT_0", u"Forget %profile_Name% and %PROFILE_NAME%?");
    std::vector<std::u16string> lines;
    std::vector<float> heights;
    inspect = [&] {
        lines = Printed(remove->GetFrameWindow());
        heights.clear();
        for (std::uint32_t i = 0; i < remove->GetFrameWindow()->GetTextCount(); ++i)
            heights.push_back(PrintedRecord(remove->GetFrameWindow(), i)->position.y);
    };
    Frame(Updating(*remove));
    inspect = nullptr;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Forget \"Bob\" and \"Bob\"?");
    // The expected second line is built from the stored text with the same case-blind replacement,
    // so the check holds whatever that text says.
    std::u16string second = Text("DELETE_PROFILE_TEXT_", 1);
    Brassmoth::ReplaceAllNoCaseW(second, u"%PROFILE_NAME%", u"\"Bob\"");
    EXPECT_EQ(lines[1], second);
    EXPECT_NE(lines[1].find(u"\"Bob\""), std::u16string::npos);
    // The three lines are printed 23 units apart going down, at y 152, 129 and 106, since GUI y
    // grows upward.
    EXPECT_EQ(heights, (std::vector<float>{152.0f, 129.0f, 106.0f}));
    EXPECT_EQ(LabelsOf(*remove, {remove->GetYesControl(), remove->GetNoControl()}),
              (std::vector<std::u16string>{Text("YES"), Text("NO")}));

    // NO answers 5 and keeps Bob. YES also answers 5, because Wren remains after Bob is gone.
    ClickOn(*remove, remove->GetNoControl());
    EXPECT_EQ(Answers(), Codes{5});
    EXPECT_NE(profiles->FindProfile(u"Bob"), nullptr);
    ClickOn(*remove, remove->GetYesControl());
    EXPECT_EQ(Answers(), Codes{5});
    EXPECT_EQ(profiles->FindProfile(u"Bob"), nullptr);
    remove->Hide();
    ASSERT_TRUE(WaitClosed(*remove));

    // Wren is now the last profile. Deleting it answers 6 and leaves no profile.
    remove->Show(u"Wren");
    ASSERT_TRUE(WaitOpen(*remove));
    ClickOn(*remove, remove->GetYesControl());
    EXPECT_EQ(Answers(), Codes{6});
    EXPECT_EQ(profiles->GetProfileCount(), 0u);
}

// Taps shorter than a frame, several in one frame: every letter reaches the
// name box, in order.
TEST_F(ProfileWindowsTest, TheNameBoxTakesEveryTapOfAFrame) {
    // For each letter, the key-down, text and key-up events are queued before the single frame
    // below. The key name is the letter in upper case ("K", "A", "I"), while the text event
    // carries the letter as typed.
    auto fresh = Make<GUINewProfileWindow>();
    fresh->Show(1);
    ASSERT_TRUE(WaitOpen(*fresh));
    const Platform::WindowHandle handle = engine->GetWindow()->GetHandle();
    for (const char* letter : {"K", "a", "i"}) {
        const std::string key(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))));
        Platform::PushKeyEvent(handle, key, true);
        Platform::PushTextEvent(handle, letter);
        Platform::PushKeyEvent(handle, key, false);
    }
    Frame(Updating(*fresh));
    EXPECT_EQ(fresh->GetEntry().GetEditBox()->GetText(), u"Kai");
}

// --- The profile list -----------------------------------------------------

TEST_F(ProfileWindowsTest, TheListShowsTheCurrentProfileFirstAndSlidesOverNineProfiles) {
    // Eight names are added in no order beside the fixture's Wren, for nine in all. The list shows
    // the current profile first and the rest in alphabetical order.
    for (const char16_t* name : {u"Hal", u"Ada", u"Gus", u"Bob", u"Fay", u"Cleo", u"Eli", u"Dov"})
        profiles->AddProfile(name);
    auto list = Make<GUIProfilesWindow>();
    list->Show();
    EXPECT_EQ(list->GetTitle(), Text("PROFILES_TITLE"));
    EXPECT_EQ(list->GetNames(), (std::vector<std::u16string>{u"Wren", u"Ada", u"Bob", u"Cleo", u"Dov", u"Eli",
                                                             u"Fay", u"Gus", u"Hal"}));
    ASSERT_TRUE(WaitOpen(*list));
    Brassmoth::GUIScroll* slider = list->GetSlider();
    ASSERT_NE(slider, nullptr);
    // With nine names the slider has 3 steps. Its position counts down from 2, which shows the
    // list's top.
    EXPECT_EQ(slider->GetStepCount(), 3u);
    EXPECT_EQ(slider->GetPosition(), 2u) << "the thumb at the top, over the list's top";
    EXPECT_TRUE(slider->IsVisible());
    for (std::uint32_t i = 0; i < GUIProfilesWindow::RowCount; ++i)
        EXPECT_TRUE(list->GetRowControl(i)->GetButton()->IsVisible()) << "row " << i;

    // The current profile's row in font 4 and disabled, the hovered row in
    // font 5, the others in font 3.
    MoveCursorOver(list->GetRowControl(2)->GetButton());
    // Two frames pass with the cursor resting over row 2 before the row fonts are read.
    Frame(Updating(*list));
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowName(0), u"Wren");
    EXPECT_EQ(list->GetRowName(2), u"Bob");
    EXPECT_EQ(list->GetRowFont(0), 4u);
    EXPECT_EQ(list->GetRowFont(2), 5u);
    EXPECT_EQ(list->GetRowFont(1), 3u);
    EXPECT_FALSE(list->GetRowControl(0)->GetButton()->IsEnabled());
    Shot(*list, "profiles.png");

    // A click on a row makes its profile current, saved at once.
    ClickOn(*list, list->GetRowControl(2)->GetButton());
    // The click makes Bob current and saves it. The list is not reordered while it is shown: Bob
    // stays in row 2, now drawn in font 4 and disabled, and Wren's row becomes clickable again.
    EXPECT_EQ(CurrentName(), u"Bob");
    EXPECT_EQ(StoredCurrentName(), u"Bob");
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowFont(2), 4u);
    EXPECT_TRUE(list->GetRowControl(0)->GetButton()->IsEnabled());
    EXPECT_FALSE(list->GetRowControl(2)->GetButton()->IsEnabled());

    // The down arrow moves on to later names.
    ClickOn(*list, slider->GetDecreaseButton());
    // The decrease button moves the position from 2 to 1. That scrolls the list down by one name,
    // so row 0 shows Ada and row 6 shows Gus.
    EXPECT_EQ(slider->GetPosition(), 1u);
    EXPECT_EQ(list->GetRowName(0), u"Ada");
    EXPECT_EQ(list->GetRowName(6), u"Gus");
    ClickOn(*list, list->GetRowControl(6)->GetButton());
    EXPECT_EQ(CurrentName(), u"Gus");

    // The buttons; rename and delete select the current profile's name.
    struct Case {
        GUIProfilesWindow::Button button;
        std::uint32_t answer;
        std::u16string selected;
    };
    // Each case pairs a button with its answer and the name it selects. New answers 6 and selects
    // nothing. Rename answers 7 and Delete 8, both selecting the current profile Gus. Done answers
    // 3.
    for (const Case& c : std::vector<Case>{{GUIProfilesWindow::New, 6, u""},
                                           {GUIProfilesWindow::Rename, 7, u"Gus"},
                                           {GUIProfilesWindow::Delete, 8, u"Gus"},
                                           {GUIProfilesWindow::Done, 3, u"Gus"}}) {
        ClickOn(*list, list->GetControl(c.button));
        EXPECT_EQ(Answers(), Codes{c.answer}) << "button " << c.button;
        EXPECT_EQ(list->GetSelectedName(), c.selected) << "button " << c.button;
    }

    // Shown again, the current profile heads the list.
    list->Hide();
    // The order is rebuilt only on Show: Gus, now current, heads the list, followed by the others
    // alphabetically, starting with Ada.
    ASSERT_TRUE(WaitClosed(*list));
    list->Show();
    EXPECT_EQ(list->GetNames().front(), u"Gus");
    EXPECT_EQ(list->GetNames()[1], u"Ada");
}

// The list, its thumb and its arrows move together as a player expects: the
// thumb at the top of its track shows the list's top, the lower arrow (down)
// scrolls on to later names with the thumb going down, the upper arrow back,
// and the thumb dragged to the bottom shows the list's end.
TEST_F(ProfileWindowsTest, TheListsThumbAndArrowsMoveWithTheList) {
    // Nine names plus Wren make ten, which gives the slider 4 steps. Row 0 can therefore show
    // Wren, Ada, Bob or Cleo.
    for (const char16_t* name : {u"Ada", u"Bob", u"Cleo", u"Dov", u"Eli", u"Fay", u"Gus", u"Hal", u"Ivo"})
        profiles->AddProfile(name);
    auto list = Make<GUIProfilesWindow>();
    list->Show();
    ASSERT_TRUE(WaitOpen(*list));
    Brassmoth::GUIScroll* slider = list->GetSlider();
    ASSERT_EQ(slider->GetStepCount(), 4u);
    Frame(Updating(*list));

    // thumbY is the bottom of the thumb's model box on screen. The arrows are compared by the
    // bottom of their hit rectangles.
    auto thumbY = [&] { return slider->GetThumb()->GetModel()->GetBox().GetScreenMin().y; };
    auto arrowY = [](const Brassmoth::GUIButton* arrow) {
        return arrow->GetAbsolutePosition().y + arrow->hitRectOffset.y;
    };
    Brassmoth::GUIButton* upper = slider->GetIncreaseButton();
    Brassmoth::GUIButton* lower = slider->GetDecreaseButton();
    // The arrows are told apart by their height on screen, not by which one increases. After the
    // swap, upper is always the one drawn higher, since y grows upward.
    if (arrowY(upper) < arrowY(lower))
        std::swap(upper, lower);
    const float top = thumbY();
    EXPECT_EQ(list->GetRowName(0), u"Wren");
    EXPECT_EQ(list->GetRowName(6), u"Fay");
    EXPECT_GT(top, arrowY(lower)) << "the thumb starts at the top of the track";

    ClickOn(*list, lower);
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowName(0), u"Ada") << "the down arrow scrolls on to later names";
    EXPECT_EQ(list->GetRowName(6), u"Gus");
    const float once = thumbY();
    EXPECT_LT(once, top) << "and the thumb goes down with them";
    // From Ada, only two positions remain. The three clicks go to Bob and then Cleo, and the third
    // changes nothing, leaving Cleo in row 0 and Ivo in row 6.
    ClickOn(*list, lower);
    ClickOn(*list, lower);
    ClickOn(*list, lower);
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowName(0), u"Cleo") << "down stops at the list's end";
    EXPECT_EQ(list->GetRowName(6), u"Ivo");
    const float bottom = thumbY();
    EXPECT_LT(bottom, once);

    ClickOn(*list, upper);
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowName(0), u"Bob") << "the up arrow scrolls back towards the top";
    EXPECT_GT(thumbY(), bottom);

    // The thumb dragged to the top and then to the bottom of its track.
    const Brassmoth::GUIButton* grip = slider->GetThumb();
    // The cursor is held at the horizontal middle of the thumb's hit rectangle. trackLow and
    // trackHigh are that rectangle's bottom and top.
    const float gripX = grip->GetAbsolutePosition().x + grip->hitRectOffset.x + grip->hitRectSize.x / 2;
    const float trackLow = grip->GetAbsolutePosition().y + grip->hitRectOffset.y;
    const float trackHigh = trackLow + grip->hitRectSize.y;
    // The press lands 5 units above the thumb's bottom, so it grabs the thumb and not the track.
    MoveCursor(gripX, thumbY() + 5.0f);
    Frame(Updating(*list));
    SetButton(true);
    Frame(Updating(*list));
    MoveCursor(gripX, trackHigh - 1.0f);
    Frame(Updating(*list));
    // Dragging to one unit below trackHigh shows the top of the list. Dragging to one unit above
    // trackLow shows the list's end, Cleo in row 0.
    EXPECT_EQ(list->GetRowName(0), u"Wren") << "dragged to the top";
    MoveCursor(gripX, trackLow + 1.0f);
    Frame(Updating(*list));
    EXPECT_EQ(list->GetRowName(0), u"Cleo") << "dragged to the bottom";
    SetButton(false);
    Frame(Updating(*list));
    // After the release, the thumb rests within half a unit of where the arrows left it at the
    // list's end.
    EXPECT_NEAR(thumbY(), bottom, 0.5f);
}

TEST_F(ProfileWindowsPictureTest, AShortListHidesTheSliderAndTheRowsWithoutAName) {
    profiles->AddProfile(u"Bob");
    profiles->AddProfile(u"Ada");
    auto list = Make<GUIProfilesWindow>();
    list->Show();
    ASSERT_TRUE(WaitOpen(*list));
    EXPECT_EQ(list->GetNames(), (std::vector<std::u16string>{u"Wren", u"Ada", u"Bob"}));
    // Three names give a slider of 2 steps that stays hidden. Only rows 0 to 2 are visible.
    EXPECT_EQ(list->GetSlider()->GetStepCount(), 2u);
    EXPECT_FALSE(list->GetSlider()->IsVisible());
    for (std::uint32_t i = 0; i < GUIProfilesWindow::RowCount; ++i)
        EXPECT_EQ(list->GetRowControl(i)->GetButton()->IsVisible(), i < 3) << "row " << i;

    // Names are drawn in the three rows and nothing where the others would be.
    Frame(Updating(*list));
    const Brassmoth::GUIButton* first = list->GetRowControl(0)->GetButton();
    const Brassmoth::GUIButton* fifth = list->GetRowControl(4)->GetButton();
    // The ground pixel is taken 2 units inside the corner of the profiles text panel. Ink is
    // counted over each row's full button rectangle.
    const Brassmoth::Vector2 panel = GUIControl::GetModelCorner(resources->GetMenuModels().profiles.text);
    const int groundX = int(panel.x) + 2, groundY = int(panel.y) + 2;
    auto inkOfRow = [&](const Brassmoth::GUIButton* row) {
        const Brassmoth::Vector2 at = row->GetAbsolutePosition();
        return InkIn(int(at.x), int(at.y), int(at.x + row->size.x), int(at.y + row->size.y), groundX, groundY);
    };
    // The first row must show more than 20 inked pixels, and the fifth, which has no name, exactly
    // none.
    EXPECT_GT(inkOfRow(first), 20);
    EXPECT_EQ(inkOfRow(fifth), 0);

    // A click where a hidden row lies changes nothing.
    ClickOn(*list, fifth);
    // A click where the hidden fifth row lies neither changes the current profile nor gives an
    // answer.
    EXPECT_EQ(CurrentName(), u"Wren");
    EXPECT_TRUE(Answers().empty());
}

}  // namespace
