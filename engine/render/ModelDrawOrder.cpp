/*
 * Turns a model's flags and distances into a draw group and a sort key, compares two models by
 * them, and picks the middle-group models that may be reordered without changing the picture.
 */
#include "engine/render/ModelDrawOrder.h"

#include "engine/render/ModelFile.h"

#include <cmath>
#include <limits>

namespace Brassmoth {

// A flag word with both DrawFirst and DrawLast falls in group 0, because DrawFirst is tested
// first.
std::uint32_t DrawGroupOf(std::uint32_t flags) {
    if (flags & ModelFlag::DrawFirst)
        return 0;
    if (flags & ModelFlag::DrawLast)
        return 2;
    return 1;
}

float DrawKeyOf(float sortDistance, float sortBias) {
    const float key = sortDistance + sortBias;
    return std::isnan(key) ? std::numeric_limits<float>::infinity() : key;
}

bool DrawsBefore(std::uint32_t flagsA, float keyA, std::uint32_t flagsB, float keyB) {
    const std::uint32_t groupA = DrawGroupOf(flagsA);
    const std::uint32_t groupB = DrawGroupOf(flagsB);
    if (groupA != groupB)
        return groupA < groupB;
    // Keys that are still NaN (a caller that skipped DrawKeyOf) count as +infinity too.
    if (std::isnan(keyA))
        keyA = std::numeric_limits<float>::infinity();
    if (std::isnan(keyB))
        keyB = std::numeric_limits<float>::infinity();
    // Near to far: DrawFirst keys 3 and 5 draw 3 first.
    if (groupA == 0)
        return keyA < keyB;
    // Far to near: DrawLast keys 3 and 5 draw 5 first.
    if (groupA == 2)
        return keyA > keyB;
    // Middle-group pairs never compare less in either direction, so a stable sort keeps their slot
    // order.
    return false;
}

bool DrawsOpaque(std::uint32_t flags, bool blends) {
    using namespace ModelFlag;
    return DrawGroupOf(flags) == 1 && (flags & ZTest) && !(flags & (NoZWrite | Stencil)) && !blends;
}

}  // namespace Brassmoth
