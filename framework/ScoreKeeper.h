#pragma once

#include <cstdint>
#include <map>

// The running score of the level in play and the points each kind of scoring
// event is worth. The level's logic owns one, fills its table once and adds
// the points of every scoring step; the whole game's score lives in the
// player's profile. Main thread only; sums wrap as unsigned 32-bit numbers.
namespace GameFramework {

class ScoreKeeper {
public:
    explicit ScoreKeeper(std::uint32_t initialScore);
    virtual ~ScoreKeeper() = default;

    // Enters the points of an event; an event already entered keeps its first value.
    void SetPoints(std::uint32_t event, std::uint32_t points);
    // The event's points times the multiplier; 0 for an event never entered.
    std::uint32_t GetPoints(std::uint32_t event) const;
    void AddScore(std::uint32_t points);

    std::uint32_t GetScore() const { return score; }
    void SetScore(std::uint32_t value) { score = value; }

private:
    std::map<std::uint32_t, std::uint32_t> pointsByEvent;
    std::uint32_t multiplier = 1;
    std::uint32_t score;
};

}  // namespace GameFramework
