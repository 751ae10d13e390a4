#pragma once

// Stand-in screens for the screens the game does not draw yet. Each derives
// its framework base, shows nothing, writes its Show and Hide with their
// arguments into the game's stand-in book, and answers at once: in its
// first update after Show it reports the result the real screen gives on
// its default path, so the game flows on through the screens still
// missing. A test may choose the next answer instead (SetNextResult) to
// take another branch.
//
// Default answers: introduction 23; high scores 3, or 26 on the first exit
// after a game over while the relax offer is pending and relax is off (the
// offer is cleared and saved); relax 3; quit 22; options and help 3.
//
// Main thread only.

#include "framework/ScreenResult.h"
#include "framework/screens/GUIExitWindowBase.h"
#include "framework/screens/GUIHelpWindowBase.h"
#include "framework/screens/GUIHighScoresWindowBase.h"
#include "framework/screens/GUIOptionsWindowBase.h"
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
struct HighScoreEntry;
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
    static std::string Text(const GameFramework::HighScoreEntry* entry);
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

using StandInExit = FixedStandIn<GameFramework::GUIExitWindowBase, GameFramework::ScreenResultQuit, std::uint32_t>;
using StandInOptions = FixedStandIn<GameFramework::GUIOptionsWindowBase, GameFramework::ScreenResultMainMenu>;
using StandInHelp = FixedStandIn<GameFramework::GUIHelpWindowBase, GameFramework::ScreenResultMainMenu>;

class StandInHighScores : public StandInScreen<GameFramework::GUIHighScoresWindowBase, std::uint32_t, const GameFramework::HighScoreEntry*> {
public:
    StandInHighScores(std::shared_ptr<StandInBook> book, GameFramework::HighScoresTable* table, GameFramework::ProfileManagerBase* profiles)
        : StandInScreen(std::move(book), "high_scores", table), profiles(profiles) {}

protected:
    GameFramework::ScreenResult DefaultAnswer() override;

private:
    GameFramework::ProfileManagerBase* profiles;
};

// The introduction and relax overlays: a result of their own, cleared by
// their update.
class StandInShownOverlay : public ShownOverlay, public StandIn {
public:
    StandInShownOverlay(std::shared_ptr<StandInBook> book, std::string name, GameFramework::ScreenResult answer)
        : StandIn(std::move(book), std::move(name)), answer(answer) {}
    void Update() override;
    void Show() override { Shown("Show", ""); }
    void Hide() override { Hidden("Hide"); }
    GameFramework::ScreenResult GetResult() const override { return result; }
    void SetResult(GameFramework::ScreenResult code) override { result = code; }

private:
    GameFramework::ScreenResult answer;
    GameFramework::ScreenResult result = GameFramework::ScreenResultNone;
};

}  // namespace Quillmoor
