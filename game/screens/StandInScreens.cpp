#include "game/screens/StandInScreens.h"

#include "engine/StringUtils.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "game/Profile.h"

namespace Quillmoor {

using namespace GameFramework;

namespace {

// The game's profile list holds only the game's profiles.
Profile* CurrentProfile(ProfileManagerBase* profiles) {
    return profiles ? static_cast<Profile*>(profiles->GetCurrentProfile()) : nullptr;
}

}  // namespace

StandIn* StandInBook::Find(const std::string& name) const {
    const auto found = standIns.find(name);
    return found == standIns.end() ? nullptr : found->second;
}

// The body uses this->book because the parameter named book has already been moved from.
StandIn::StandIn(std::shared_ptr<StandInBook> book, std::string name) : book(std::move(book)), name(std::move(name)) {
    this->book->Register(this->name, this);
}

StandIn::~StandIn() { book->Unregister(name); }

void StandIn::Shown(const std::string& verb, const std::string& arguments) {
    // The arguments carry their own leading spaces, so Open with mode 2 records "Open upgrade 2".
    book->Add(verb + " " + name + arguments);
    shown = true;
    // Setting turn arms the single default answer that TakeAnswer gives in the next update, and
    // Hidden disarms it.
    turn = true;
}

void StandIn::Hidden(const std::string& verb) {
    book->Add(verb + " " + name);
    shown = false;
    turn = false;
}

std::string StandIn::Text(std::uint32_t value) { return Brassmoth::UnsignedToText(value); }
std::string StandIn::Text(bool value) { return value ? "1" : "0"; }
std::string StandIn::Text(float value) { return Brassmoth::FloatToText(value, 1); }
std::string StandIn::Text(const std::u16string& value) { return "\"" + Brassmoth::ToNarrow(value) + "\""; }

std::string StandIn::Text(GameLogicBase* logic) { return logic ? "logic" : "none"; }

ScreenResult StandInWelcome::DefaultAnswer() {
    // As if "Player" had been typed and confirmed.
    CreateProfile(u"Player");
    return ScreenResultMainMenu;
}

ScreenResult StandInMainMenu::DefaultAnswer() {
    const Profile* profile = CurrentProfile(profiles);
    return profile && profile->introductionPending ? ScreenResultGameIntroduction : ScreenResultPlay;
}

ScreenResult StandInNameConflict::DefaultAnswer() {
    return GetOrigin() == NameConflictFromNewProfile ? ScreenResultNewProfile : ScreenResultRenameProfile;
}

ScreenResult StandInLevelComplete::DefaultAnswer() {
    // For a stage with 5 levels, level 4 gives 4 + 1 >= 5, so the game upgrade follows. Without a
    // level manager the answer is always to start a level.
    const bool lastOfStage = levels && GetLevel() + 1 >= levels->GetLevelCount(GetStage());
    return lastOfStage ? ScreenResultGameUpgrade : ScreenResultStartLevel;
}

ScreenResult StandInStageComplete::DefaultAnswer() {
    const bool lastStage = levels && GetStage() + 1 >= levels->GetStageCount();
    return lastStage ? ScreenResultGameComplete : ScreenResultStartLevel;
}

void StandInUpgrade::Update() {
    // The result is cleared before each answer, so an answer is seen for one update only.
    result = ScreenResultNone;
    TakeAnswer(result, [this] { return mode == FromMainMenu ? ScreenResultMainMenu : ScreenResultStageComplete; });
}

void StandInUpgrade::Open(std::uint32_t openMode) {
    // The mode is kept for the default answer of the next Update.
    mode = openMode;
    Shown("Open", " " + Text(openMode));
}

void StandInUpgrade::Close() { Hidden("Close"); }

}  // namespace Quillmoor
