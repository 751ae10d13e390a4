#include "game/screens/StandInScreens.h"

#include "engine/StringUtils.h"
#include "framework/HighScoresTable.h"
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

StandIn::StandIn(std::shared_ptr<StandInBook> book, std::string name) : book(std::move(book)), name(std::move(name)) {
    this->book->Register(this->name, this);
}

StandIn::~StandIn() { book->Unregister(name); }

void StandIn::Shown(const std::string& verb, const std::string& arguments) {
    book->Add(verb + " " + name + arguments);
    shown = true;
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
std::string StandIn::Text(const HighScoreEntry* entry) {
    return entry ? "entry " + Brassmoth::UnsignedToText(entry->score) : "none";
}

std::string StandIn::Text(GameLogicBase* logic) { return logic ? "logic" : "none"; }

ScreenResult StandInHighScores::DefaultAnswer() {
    Profile* profile = CurrentProfile(profiles);
    if (GetOrigin() == HighScoresAfterGameOver && profile && profile->relaxOfferPending && !profile->relaxMode) {
        profile->relaxOfferPending = 0;
        profile->Save();
        return ScreenResultGameRelax;
    }
    return ScreenResultMainMenu;
}

void StandInShownOverlay::Update() {
    result = ScreenResultNone;
    TakeAnswer(result, [this] { return answer; });
}

}  // namespace Quillmoor
