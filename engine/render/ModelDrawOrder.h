#pragma once
// The order in which the model manager draws the models in view.
//
// Three groups, drawn one after the other: DrawFirst models near to far
// (key ascending), then models of neither group, then DrawLast models far to
// near (key descending). Within the middle group, runs of opaque models
// (DrawsOpaque) are drawn near to far, other models in slot order. The key is the sort distance plus the sort bias. A
// NaN key counts as +infinity, so the comparison is a strict weak ordering
// whatever the keys hold and any standard sort over it is defined; the
// manager sorts stably, so models that compare equal keep their slot order.
#include <cstdint>

namespace Brassmoth {

// 0 DrawFirst, 1 neither, 2 DrawLast.
std::uint32_t DrawGroupOf(std::uint32_t flags);

// sortDistance + sortBias, with NaN made +infinity.
float DrawKeyOf(float sortDistance, float sortBias);

// True when a model with flagsA and keyA is drawn before one with flagsB and
// keyB (keys as DrawKeyOf makes them).
bool DrawsBefore(std::uint32_t flagsA, float keyA, std::uint32_t flagsB, float keyB);

// Whether a model of the middle group may trade places with others of its
// kind without changing the picture: it tests and writes depth, and neither
// blends nor uses the stencil, so the depth test alone decides which of
// their fragments stays (ties aside). Runs of such models are drawn near to
// far, so that the rasteriser rejects hidden fragments early; every other
// model keeps its place.
bool DrawsOpaque(std::uint32_t flags, bool blends);

}  // namespace Brassmoth
