/*
 * Sums event points into a running score through a table that keeps the first entry for each
 * event.
 */
#include "framework/ScoreKeeper.h"

namespace GameFramework {

ScoreKeeper::ScoreKeeper(std::uint32_t initialScore) : score(initialScore) {}

void ScoreKeeper::SetPoints(std::uint32_t event, std::uint32_t points) {
    // emplace does not overwrite, so an event entered twice keeps its first points.
    pointsByEvent.emplace(event, points);
}

std::uint32_t ScoreKeeper::GetPoints(std::uint32_t event) const {
    auto found = pointsByEvent.find(event);
    // An unknown event gives 0, whatever the multiplier.
    return found == pointsByEvent.end() ? 0 : found->second * multiplier;
}

void ScoreKeeper::AddScore(std::uint32_t points) {
    score += points;
}

}  // namespace GameFramework
