/*
 * Draws GUI text in batches of glyph quads written straight into one model per font, and keeps
 * per-depth copies of each loaded font in the manager. A font locks its vertex buffer when the
 * first quad of a frame is written, and grows the index count with each quad. EndFrame unlocks the
 * buffer and resets the batch for the next frame. The manager maps ids to master fonts, hands out
 * or creates the copy matching a window's text depth, and deletes copies that drew nothing once
 * their frame's counts are known.
 */
#include "engine/gui/GUIFont.h"

#include "engine/gui/GUIWindow.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Brassmoth {

namespace {

// Static, triangle list, coloured vertices, DrawLast, FixedSortDistance,
// tracked bounds, visible, buffer hint.
constexpr std::uint32_t FontModelFlags = 0x248C29;
// Absolute difference under which a copy's depth counts as matching a window's text depth.
constexpr float DepthTolerance = 0.0001f;

}  // namespace

ColorVertex* GUIFont::ModelBatch::QuadStorage(std::uint32_t quad) {
    if (locked == nullptr)
        locked = vertices->LockColorVertices(0, VertexCount);
    return locked + static_cast<std::size_t>(quad) * 4;
}

void GUIFont::ModelBatch::QuadsChanged(std::uint32_t count) {
    // Only written quads draw: 3 quads give 18 indices.
    indices->SetIndexCount(count * 6);
}

GUIFont::GUIFont(const GUIFontServices& services, const ShaderDescriptor& material, const std::string& fileName)
    : services(services) {
    CreateModel(material);
    try {
        SetGlyphs(ReadFontFile(services.files, fileName));
    } catch (...) {
        services.models->DestroyModel(model);
        throw;
    }
}

void GUIFont::CreateModel(const ShaderDescriptor& material) {
    model = services.models->CreateSelfMadeModel(FontModelFlags, VertexCount, IndexCount, 1, &material,
                                                 services.camera);
    if (model == nullptr)
        return;
    model->SetName("font_model");
    std::vector<std::uint32_t> indices(IndexCount);
    for (std::uint32_t quad = 0; quad < GUIGlyphBatch::MaxQuads; ++quad) {
        const std::uint32_t first = quad * 4;
        // The corners follow the order TurnedBox produces (top-left, bottom-left, top-right,
        // bottom-right) and are split into triangles 0-1-2 and 2-1-3; quad 2 gets 8, 9, 10, 10, 9,
        // 11.
        const std::uint32_t corners[6] = {first, first + 1, first + 2, first + 2, first + 1, first + 3};
        for (int i = 0; i < 6; ++i)
            indices[quad * 6 + i] = corners[i];
    }
    model->GetIndexBuffer()->SetIndices(0, IndexCount, indices.data());
    // The indices are all written, but the count starts at 0 so nothing draws until quads are
    // added.
    model->GetIndexBuffer()->SetIndexCount(0);
    model->SetSortBias(MasterDepth);
    AttachBuffers();
}

GUIFont::GUIFont(GUIFont& source) : GUIFontLayout(source), services(source.services), master(&source) {
    // GUIFontLayout(source) copies the glyph table and parameters. With a null instance the batch
    // keeps null buffers, which is why AddGlyph, Print and EndFrame test model first.
    model = services.models->CreateModelInstance(source.model, services.camera, 0);
    if (model != nullptr) {
        model->SetFlags(ModelFlag::Visible);
        model->GetIndexBuffer()->SetIndexCount(0);
        model->SetSortBias(MasterDepth);
        AttachBuffers();
    }
}

void GUIFont::AttachBuffers() {
    batch.vertices = model->GetVertexBuffer();
    batch.indices = model->GetIndexBuffer();
}

GUIFont::~GUIFont() {
    if (batch.locked != nullptr)
        batch.vertices->Unlock();
    services.models->DestroyModel(model);
}

float GUIFont::GetDepth() const {
    return model != nullptr ? model->GetSortBias() : MasterDepth;
}

void GUIFont::SetDepth(float depth) {
    if (model != nullptr)
        model->SetSortBias(depth);
}

void GUIFont::AddGlyph(const Vector2& position, float angle, const Vector4& color, char16_t c) {
    if (model == nullptr || GetGlyphCount() >= GUIGlyphBatch::MaxQuads || !DrawsGlyph(c))
        return;
    batch.AddGlyph(*this, position, angle, batch.vertices->PackColor(color), c);
}

void GUIFont::Print(const Vector2& position, float angle, const Vector4& color, const std::u16string& text) {
    if (model == nullptr)
        return;
    if (master != nullptr) {
        // Refreshed on every print, so parameters the owner sets on the master after the copy was
        // made still reach it.
        size = master->size;
        spaceWidth = master->spaceWidth;
        spacing = master->spacing;
    }
    AddLine(position, angle, batch.vertices->PackColor(color), text, batch);
}

void GUIFont::EndFrame() {
    if (model == nullptr)
        return;
    // QuadsChanged runs only when a quad is written, so a frame without quads would otherwise keep
    // the previous frame's index count.
    if (batch.GetQuadCount() == 0)
        batch.indices->SetIndexCount(0);
    batch.Reset();
    if (batch.locked != nullptr) {
        batch.vertices->Unlock();
        batch.locked = nullptr;
    }
}

GUIFontManager::GUIFontManager(const GUIFontServices& services) : services(services) {}

GUIFontManager::~GUIFontManager() {
    for (auto& entry : fonts)
        delete entry.second;
    for (GUIFont* copy : copies)
        delete copy;
}

GUIFont* GUIFontManager::LoadFont(std::uint32_t id, const ShaderDescriptor& material, const std::string& fileName) {
    // The font is built before the map is touched, so a throwing load leaves any old font under id
    // and its copies in place.
    GUIFont* font = new GUIFont(services, material, fileName);
    GUIFont*& slot = fonts[id];
    if (slot != nullptr) {
        // The copies of the replaced font go with it.
        for (GUIFont*& copy : copies) {
            if (copy->GetMaster() == slot) {
                delete copy;
                copy = nullptr;
            }
        }
        // Copies are first nulled and then removed in one pass, because erasing while iterating
        // would invalidate the loop.
        copies.erase(std::remove(copies.begin(), copies.end(), nullptr), copies.end());
        delete slot;
    }
    slot = font;
    return font;
}

GUIFont* GUIFontManager::GetFont(std::uint32_t id) const {
    const auto found = fonts.find(id);
    return found == fonts.end() ? nullptr : found->second;
}

GUIFont* GUIFontManager::GetFontForDepth(std::uint32_t id, const GUIWindow* window) {
    GUIFont* master = GetFont(id);
    if (master == nullptr)
        return nullptr;
    const float windowDepth = window->GetDepth();
    for (GUIFont* copy : copies) {
        // A copy stores windowDepth - TextDepthOffset, so adding the offset back compares against
        // the window's own depth.
        if (copy->GetMaster() == master &&
            std::fabs(copy->GetDepth() + GUIWindow::TextDepthOffset - windowDepth) < DepthTolerance)
            return copy;
    }
    GUIFont* copy = new GUIFont(*master);
    copy->SetDepth(windowDepth - GUIWindow::TextDepthOffset);
    copies.push_back(copy);
    return copy;
}

Vector2 GUIFontManager::GetAlignedPosition(std::uint32_t alignment, std::uint32_t id, const GUIWindow* window,
                                           const Vector2& offset, float angle, const std::u16string& text) const {
    const GUIFont* font = GetFont(id);
    if (font == nullptr)
        return Vector2();
    Vector2 base = window->GetAbsolutePosition();
    Vector2 area = window->size;
    if (window->hasTextRect) {
        base += window->textRectOffset;
        area = window->textRectSize;
    }
    // The size is measured with the master's parameters at its own size and the given angle.
    return GUIFontLayout::AlignPosition(alignment, base, area, font->GetTextSize(text, angle, -1.0f), angle,
                                        offset);
}

void GUIFontManager::DrawText(std::uint32_t alignment, std::uint32_t id, float angle, const GUIWindow* window,
                              const Vector2& offset, const Vector4& color, const std::u16string& text) {
    // An invisible window makes no copy and adds no quads.
    if (!window->IsVisible())
        return;
    GUIFont* copy = GetFontForDepth(id, window);
    if (copy == nullptr)
        return;
    copy->Print(GetAlignedPosition(alignment, id, window, offset, angle, text), angle, color, text);
}

void GUIFontManager::EndFrame() {
    for (GUIFont*& copy : copies) {
        // Runs before any font's EndFrame, while glyph counts still hold this frame's quads; in
        // the other order every count would be 0 and every copy deleted.
        if (copy->GetGlyphCount() == 0) {
            delete copy;
            copy = nullptr;
        }
    }
    copies.erase(std::remove(copies.begin(), copies.end(), nullptr), copies.end());
    for (auto& entry : fonts)
        entry.second->EndFrame();
    for (GUIFont* copy : copies)
        copy->EndFrame();
}

}  // namespace Brassmoth
