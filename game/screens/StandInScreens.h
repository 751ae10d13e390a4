#pragma once

// Stand-in screens for the screens the game does not draw yet. Each derives
// its framework base, shows nothing, writes its Show and Hide (Open and
// Close for the upgrade window) with their arguments into the game's
// stand-in book, and answers at once: in its first update after Show it
// reports the result the real screen gives on its default path, so the game
// flows from the start into level after level. A test may choose the next
// answer instead (SetNextResult) to take another branch.
//
// Default answers: logos 1; welcome makes the profile "Player" current, 3;
// main menu 25 while the profile's introduction is pending, else 23;
// continue 14; level map 23; level complete 13, or 24 after
// a stage's last level; upgrade 3 in mode 2, 20 in mode 8; stage complete 21
// after the last level of the last stage, else 13; game over and game
// complete 1; pause and the in-level menu 19; the confirmations as if
// confirmed (game exit 22, leave level 3, restart 13); profiles 3; new
// profile, rename and delete 5; name conflict 6 from the new-profile screen,
// else 7.
//
// Main thread only.

#include "framework/ScreenResult.h"
#include "framework/screens/GUIContinueGameLogicWindowBase.h"
#include "framework/screens/GUIGameCompleteWindowBase.h"
#include "framework/screens/GUIGameLogicGameExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuExitWindowBase.h"
#include "framework/screens/GUIGameLogicMenuWindowBase.h"
#include "framework/screens/GUIGameLogicPauseWindowBase.h"
#include "framework/screens/GUIGameLogicRestartWindowBase.h"
#include "framework/screens/GUIGameOverWindowBase.h"
#include "framework/screens/GUILevelCompleteWindowBase.h"
#include "framework/screens/GUILogosWindowBase.h"
#include "framework/screens/GUIMainMenuWindowBase.h"
#include "framework/screens/GUIProfileNameConflictWindowBase.h"
#include "framework/screens/GUIProfileWindowBases.h"
#include "framework/screens/GUIStageCompleteWindowBase.h"
#include "framework/screens/GUIStartGameLogicWindowBase.h"
#include "game/screens/GameScreenParts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace GameFramework {
class GameLogicBase;
class LevelManagerBase;
class ProfileManagerBase;
}

namespace Quillmoor {

class StandIn;

// What the stand-ins saw, in order ("Show main_menu", "Open upgrade 2"...),
// and the stand-ins by name.
class StandInBook {
public:
    void Add(const std::string& entry) { entries.push_back(entry); }
    const std::vector<std::string>& GetEntries() const { return entries; }
    void Register(const std::string& name, StandIn* standIn) { standIns[name] = standIn; }
    void Unregister(const std::string& name) { standIns.erase(name); }
    // Null when no stand-in of that name stands.
    StandIn* Find(const std::string& name) const;

private:
    std::vector<std::string> entries;
    std::map<std::string, StandIn*> standIns;
};

class StandIn {
public:
    StandIn(std::shared_ptr<StandInBook> book, std::string name);
    virtual ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The answer given at the next update while shown, instead of the
    // default one (once).
    void SetNextResult(GameFramework::ScreenResult code) { chosen = code; }
    bool IsShown() const { return shown; }
    const std::string& GetName() const { return name; }

protected:
    void Shown(const std::string& verb, const std::string& arguments);
    void Hidden(const std::string& verb);
    // The answer of this update while shown: the test's choice when one
    // waits, else the default in the first update after Show (or Open);
    // false when the stand-in says nothing this update.
    template <typename Default>
    bool TakeAnswer(GameFramework::ScreenResult& code, Default defaultAnswer) {
        if (!shown)
            return false;
        if (chosen) {
            code = *chosen;
            chosen.reset();
            turn = false;
            return true;
        }
        if (!turn)
            return false;
        turn = false;
        code = defaultAnswer();
        return true;
    }

    static std::string Text(std::uint32_t value);
    static std::string Text(bool value);
    static std::string Text(float value);
    static std::string Text(const std::u16string& value);
    static std::string Text(GameFramework::GameLogicBase* logic);

private:
    std::shared_ptr<StandInBook> book;
    std::string name;
    bool shown = false;
    bool turn = false;
    std::optional<GameFramework::ScreenResult> chosen;
};

// A stand-in over a framework screen base shown with ShowArguments.
template <typename Base, typename... ShowArguments>
class StandInScreen : public Base, public StandIn {
public:
    template <typename... BaseArguments>
    StandInScreen(std::shared_ptr<StandInBook> book, std::string name, BaseArguments&&... arguments)
        : Base(std::forward<BaseArguments>(arguments)...), StandIn(std::move(book), std::move(name)) {}

    void Update() override {
        Base::Update();
        GameFramework::ScreenResult code = GameFramework::ScreenResultNone;
        if (TakeAnswer(code, [this] { return DefaultAnswer(); }))
            this->SetResult(code);
    }
    void Show(ShowArguments... arguments) override {
        Base::Show(arguments...);
        std::string text;
        ((text += " " + Text(arguments)), ...);
        Shown("Show", text);
    }
    void Hide() override {
        Base::Hide();
        Hidden("Hide");
    }

protected:
    // The real screen's result on its default path, at this turn.
    virtual GameFramework::ScreenResult DefaultAnswer() = 0;
};

template <typename Base, GameFramework::ScreenResult Code, typename... ShowArguments>
class FixedStandIn : public StandInScreen<Base, ShowArguments...> {
public:
    using StandInScreen<Base, ShowArguments...>::StandInScreen;

protected:
    GameFramework::ScreenResult DefaultAnswer() override { return Code; }
};

using StandInLogos = FixedStandIn<GameFramework::GUILogosWindowBase, GameFramework::ScreenResultDone>;
using StandInProfiles = FixedStandIn<GameFramework::GUIProfilesWindowBase, GameFramework::ScreenResultMainMenu>;
using StandInNewProfile = FixedStandIn<GameFramework::GUINewProfileWindowBase, GameFramework::ScreenResultProfiles, std::uint32_t>;
using StandInRenameProfile =
    FixedStandIn<GameFramework::GUIRenameProfileWindowBase, GameFramework::ScreenResultProfiles, bool, const std::u16string&>;
using StandInDeleteProfile = FixedStandIn<GameFramework::GUIDeleteProfileWindowBase, GameFramework::ScreenResultProfiles, const std::u16string&>;
using StandInLevelMap = FixedStandIn<GameFramework::GUIStartGameLogicWindowBase, GameFramework::ScreenResultPlay, std::uint32_t>;
using StandInContinue = FixedStandIn<GameFramework::GUIContinueGameLogicWindowBase, GameFramework::ScreenResultContinueGame>;
using StandInPause = FixedStandIn<GameFramework::GUIGameLogicPauseWindowBase, GameFramework::ScreenResultResume>;
using StandInLevelMenu = FixedStandIn<GameFramework::GUIGameLogicMenuWindowBase, GameFramework::ScreenResultResume>;
using StandInLeaveLevel = FixedStandIn<GameFramework::GUIGameLogicMenuExitWindowBase, GameFramework::ScreenResultMainMenu>;
using StandInRestart = FixedStandIn<GameFramework::GUIGameLogicRestartWindowBase, GameFramework::ScreenResultStartLevel>;
using StandInGameExit = FixedStandIn<GameFramework::GUIGameLogicGameExitWindowBase, GameFramework::ScreenResultQuit>;
using StandInGameOver = FixedStandIn<GameFramework::GUIGameOverWindowBase, GameFramework::ScreenResultDone>;

class StandInWelcome : public StandInScreen<GameFramework::GUIWelcomeWindowBase> {
public:
    using StandInScreen::StandInScreen;

protected:
    GameFramework::ScreenResult DefaultAnswer() override;
};

// Needs the current profile to be the game's (Quillmoor::Profile).
class StandInMainMenu : public StandInScreen<GameFramework::GUIMainMenuWindowBase> {
public:
    StandInMainMenu(std::shared_ptr<StandInBook> book, GameFramework::ProfileManagerBase* profiles)
        : StandInScreen(std::move(book), "main_menu"), profiles(profiles) {}

protected:
    GameFramework::ScreenResult DefaultAnswer() override;

private:
    GameFramework::ProfileManagerBase* profiles;
};

class StandInNameConflict : public StandInScreen<GameFramework::GUIProfileNameConflictWindowBase, std::uint32_t> {
public:
    using StandInScreen::StandInScreen;

protected:
    GameFramework::ScreenResult DefaultAnswer() override;
};

class StandInLevelComplete : public StandInScreen<GameFramework::GUILevelCompleteWindowBase, std::uint32_t, std::uint32_t, float>,
                             public LevelCompleteDetails {
public:
    StandInLevelComplete(std::shared_ptr<StandInBook> book, Brassmoth::Engine* engine, GameFramework::LevelManagerBase* levels)
        : StandInScreen(std::move(book), "level_complete", engine, levels) {}

    void SetMaximumScore(std::uint32_t score) override { maximumScore = score; }
    void SetRelaxMode(bool relax) override { relaxMode = relax; }
    std::uint32_t GetMaximumScore() const { return maximumScore; }
    bool GetRelaxMode() const { return relaxMode; }

protected:
    GameFramework::ScreenResult DefaultAnswer() override;

private:
    std::uint32_t maximumScore = 0;
    bool relaxMode = false;
};

class StandInStageComplete : public StandInScreen<GameFramework::GUIStageCompleteWindowBase, std::uint32_t, std::uint32_t> {
public:
    StandInStageComplete(std::shared_ptr<StandInBook> book, Brassmoth::Engine* engine, GameFramework::LevelManagerBase* levels)
        : StandInScreen(std::move(book), "stage_complete", engine, levels) {}

protected:
    GameFramework::ScreenResult DefaultAnswer() override;
};

class StandInGameComplete : public StandInScreen<GameFramework::GUIGameCompleteWindowBase>, public GameCompleteDetails {
public:
    using StandInScreen::StandInScreen;

    void SetShowText(bool show) override { showText = show; }
    bool GetShowText() const { return showText; }

protected:
    GameFramework::ScreenResult DefaultAnswer() override { return GameFramework::ScreenResultDone; }

private:
    bool showText = false;
};

// The overlays: a result of their own, cleared by their update.
class StandInUpgrade : public UpgradeOverlay, public StandIn {
public:
    explicit StandInUpgrade(std::shared_ptr<StandInBook> book) : StandIn(std::move(book), "upgrade") {}
    void Update() override;
    void Open(std::uint32_t mode) override;
    void Close() override;
    GameFramework::ScreenResult GetResult() const override { return result; }
    void SetResult(GameFramework::ScreenResult code) override { result = code; }

private:
    std::uint32_t mode = 0;
    GameFramework::ScreenResult result = GameFramework::ScreenResultNone;
};

}  // namespace Quillmoor
