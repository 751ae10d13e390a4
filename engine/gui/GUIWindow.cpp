/*
 * Implements the window tree. Each constructor builds, loads or copies the model and then runs
 * Initialize. Flag, parent and layer changes push depth and visibility down the subtree. Each
 * frame ProcessInput hit-tests the cursor, and Render places the model and draws the texts queued
 * since the last Render.
 */
#include "engine/gui/GUIWindow.h"

#include "engine/gui/GUIFont.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/VertexBuffer.h"

#include <algorithm>

namespace Brassmoth {

namespace {

constexpr std::uint32_t QuadModelFlags = 0xC11;  // Static, strip, DrawLast, FixedSortDistance
constexpr std::uint32_t LoadedModelFlagsOn = ModelFlag::DrawLast | ModelFlag::FixedSortDistance;
constexpr std::uint32_t LoadedModelFlagsOff = ModelFlag::Visible | ModelFlag::ZTest | ModelFlag::Lighting;

std::uint32_t ExtraModelFlags(std::uint32_t windowFlags) {
    return (windowFlags & GUIWindowFlag::Colored) ? ModelFlag::Colored : 0;
}

}  // namespace

Matrix4 GUIPlacement(const Matrix4& base, const Vector2& scale, const Vector2& position) {
    // Only the x and y diagonal entries are set. Following the header, an identity base with scale
    // (200, 50) and position (10, 20) stretches the unit quad over (10, 20) to (210, 70).
    Matrix4 scaling;
    scaling[0] = scale.x;
    scaling[5] = scale.y;
    return MatrixTranslation(Vector3(position.x, position.y, 0.0f)).Multiply(scaling).Multiply(base);
}

void SetTextureFrame(ShaderUser& user, std::uint32_t frame) {
    if (user.GetStageCount() == 0)
        return;
    // The stage's clock counts frames; the cell follows it.
    user.SetAnimationTime(0, static_cast<float>(frame));
    user.Advance(0.0f);
}

GUIWindow::GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
                     const ShaderDescriptor* material, GUIWindow* parent, const Vector2& textureExtent)
    : services(services) {
    model = services.models->CreateSelfMadeModel(QuadModelFlags | ExtraModelFlags(flags), 4, 4, 1, material,
                                                 services.camera);
    if (model != nullptr) {
        // In strip order, corners 0-1-2 and 1-2-3 form the two triangles of the unit square, which
        // GUIPlacement later stretches to the window's size.
        const float corners[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
        const float texture[4][2] = {{textureExtent.x, 0.0f}, {textureExtent.x, textureExtent.y}, {0.0f, 0.0f},
                                     {0.0f, textureExtent.y}};
        VertexBuffer* vertices = model->GetVertexBuffer();
        if (flags & GUIWindowFlag::Colored) {
            ColorVertex* v = vertices->LockColorVertices(0, 4);
            const std::uint32_t white = vertices->PackColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            for (int i = 0; i < 4; ++i) {
                v[i].position = Vector3(corners[i][0], corners[i][1], 0.0f);
                v[i].color = white;
                v[i].u = texture[i][0];
                v[i].v = texture[i][1];
            }
        } else {
            Vertex* v = vertices->LockVertices(0, 4);
            for (int i = 0; i < 4; ++i) {
                v[i].position = Vector3(corners[i][0], corners[i][1], 0.0f);
                v[i].u = texture[i][0];
                v[i].v = texture[i][1];
            }
        }
        vertices->Unlock();
        const std::uint32_t indices[4] = {0, 1, 2, 3};
        model->GetIndexBuffer()->SetIndices(0, 4, indices);
        model->UpdateBoundingBox(model->GetBox(), false);
    }
    Initialize(flags, position, size, parent);
}

GUIWindow::GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
                     const std::string& modelFileName, GUIWindow* parent)
    : services(services) {
    model = services.models->CreateModelFromFile(modelFileName, services.camera, ExtraModelFlags(flags));
    PrepareLoadedModel();
    Initialize(flags, position, size, parent);
}

GUIWindow::GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
                     const Model* source, GUIWindow* parent)
    : services(services) {
    // Without a source the window has no model. Every model use below checks for null, so such a
    // window still hit-tests and draws its text.
    if (source != nullptr)
        model = services.models->CreateModelInstance(source, services.camera, ExtraModelFlags(flags));
    PrepareLoadedModel();
    Initialize(flags, position, size, parent);
}

void GUIWindow::PrepareLoadedModel() {
    if (model == nullptr)
        return;
    // Visible is cleared so the model stays hidden until UpdateVisibility finds the window shown.
    model->ClearFlags(LoadedModelFlagsOff);
    model->SetFlags(LoadedModelFlagsOn);
}

void GUIWindow::Initialize(std::uint32_t initialFlags, const Vector2& initialPosition, const Vector2& initialSize,
                           GUIWindow* initialParent) {
    // The model's own transform is kept as the base, so Render rebuilds the placement from it each
    // frame instead of compounding it.
    if (model != nullptr)
        baseTransform = model->WorldMatrix();
    // flags is zeroed because AddFlags returns early when a requested bit is already set. With
    // parent still null, this also applies the depth class's top-level depth, which SetParent then
    // replaces for a child.
    flags = 0;
    AddFlags(initialFlags);
    layer = 1;
    SetParent(initialParent);
    position = initialPosition;
    size = initialSize;
}

GUIWindow::~GUIWindow() {
    // Detaching a child changes this list, so walk a copy.
    const std::vector<GUIWindow*> orphans = children;
    for (GUIWindow* child : orphans) {
        // parent is cleared first so the child's SetParent does not remove it from this list
        // again. The child then gets top-level depth and recomputes its visibility.
        child->parent = nullptr;
        child->SetParent(nullptr);
    }
    children.clear();
    if (parent != nullptr)
        parent->RemoveChild(this);
    services.models->DestroyModel(model);
}

float GUIWindow::TopLevelDepth() const {
    // Back is tested first, so with several class flags set, flags 4 | 16 give -10.
    if (flags & GUIWindowFlag::DepthBack)
        return -10.0f;
    if (flags & GUIWindowFlag::DepthMiddle)
        return -20.0f;
    if (flags & GUIWindowFlag::DepthFront)
        return -30.0f;
    return DefaultDepth;
}

void GUIWindow::SetDepth(float newDepth) {
    depth = newDepth;
    if (model != nullptr)
        model->SetSortBias(depth);
    // Children keep standing in front of their parent, whatever moved it.
    for (GUIWindow* child : children)
        child->SetLayer(child->layer);
}

void GUIWindow::AddFlags(std::uint32_t bits) {
    if (flags & bits)
        return;
    flags |= bits;
    if (bits & GUIWindowFlag::Shown)
        UpdateVisibility();
    // A child's depth is left to its layer, whatever depth class is added.
    if (parent == nullptr)
        SetDepth(TopLevelDepth());
}

void GUIWindow::RemoveFlags(std::uint32_t bits) {
    if (!(flags & bits))
        return;
    flags &= ~bits;
    if (bits & GUIWindowFlag::Shown)
        UpdateVisibility();
    if (bits & GUIWindowFlag::DepthClasses)
        SetDepth(DefaultDepth);
}

void GUIWindow::SetParent(GUIWindow* newParent) {
    if (parent != nullptr)
        parent->RemoveChild(this);
    parent = newParent;
    if (parent != nullptr) {
        parent->AddChild(this);
        // A child drops any depth class and takes its parent's depth minus LayerStep per layer: a
        // parent at -20 with layer 1 gives -20.01.
        RemoveFlags(GUIWindowFlag::DepthClasses);
        SetLayer(layer);
    } else if (!(flags & GUIWindowFlag::DepthClasses)) {
        SetDepth(DefaultDepth);
    }
    UpdateVisibility();
}

void GUIWindow::AddChild(GUIWindow* child) {
    children.push_back(child);
}

void GUIWindow::RemoveChild(GUIWindow* child) {
    const auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
        children.erase(found);
}

void GUIWindow::SetLayer(std::uint32_t newLayer) {
    layer = newLayer;
    // A top-level window keeps its depth, but SetDepth still runs to refresh every descendant's
    // depth.
    SetDepth(parent != nullptr ? parent->depth - LayerStep * static_cast<float>(layer) : depth);
}

void GUIWindow::UpdateVisibility() {
    const bool wasVisible = visible;
    // A window is visible only while it is shown and every ancestor is visible. The recursion
    // below carries a change through the whole subtree.
    visible = (parent == nullptr || parent->visible) && (flags & GUIWindowFlag::Shown);
    if (visible && !wasVisible)
        hovered = false;
    if (model != nullptr) {
        if (visible)
            model->SetFlags(ModelFlag::Visible);
        else
            model->ClearFlags(ModelFlag::Visible);
    }
    for (GUIWindow* child : children)
        child->UpdateVisibility();
}

Vector2 GUIWindow::GetParentOffset() const {
    Vector2 offset;
    // Ancestors' positions are summed, so (5, 5) in a parent at (100, 40) inside a top-level
    // window at (10, 10) is absolute (115, 55).
    for (const GUIWindow* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
        offset += ancestor->position;
    return offset;
}

Vector2 GUIWindow::GetAbsolutePosition() const {
    Vector2 absolute = GetParentOffset();
    absolute += position;
    return absolute;
}

bool GUIWindow::ProcessInput(const Vector2& cursor, bool, bool) {
    hovered = false;
    if (!visible)
        return false;
    Vector2 low = GetAbsolutePosition();
    Vector2 extent = size;
    if (hasHitRect) {
        low += hitRectOffset;
        extent = hitRectSize;
    }
    // Strict comparisons leave the edges out: with low (10, 10) and extent (20, 5), a cursor at x
    // = 10 or x = 30 is not hovering.
    hovered = low.x < cursor.x && cursor.x < low.x + extent.x && low.y < cursor.y && cursor.y < low.y + extent.y;
    return true;
}

bool GUIWindow::Render() {
    if (!visible) {
        // A hidden window drops its queue so texts do not pile up while it is hidden.
        textCount = 0;
        return false;
    }
    // The placement is rebuilt every frame from the absolute position, so moving a parent moves
    // its children's models too.
    if (autoTransform && model != nullptr) {
        model->SetWorldMatrix(GUIPlacement(baseTransform, size, GetAbsolutePosition()));
        model->GetBox().SetMatrix(model->WorldMatrix());
    }
    for (std::uint32_t i = 0; i < textCount; ++i) {
        GUITextRecord& record = *texts[i];
        if (record.byKey)
            record.text = services.texts->GetText(record.key, record.index);
        // A non-negative size is written into the shared font for this line only, and the font's
        // own size is restored after drawing.
        GUIFont* font = record.size < 0.0f ? nullptr : services.fonts->GetFont(record.fontId);
        const float fontSize = font != nullptr ? font->size : 0.0f;
        if (font != nullptr)
            font->size = record.size;
        services.fonts->DrawText(record.alignment, record.fontId, record.angle, this, record.position, record.color,
                                 record.text);
        if (font != nullptr)
            font->size = fontSize;
    }
    textCount = 0;
    return true;
}

void GUIWindow::SetColor(const Vector4& color) {
    if (model != nullptr)
        model->SetColor(color);
}

Vector4 GUIWindow::GetColor() const {
    return model != nullptr ? model->GetColor() : Vector4(1.0f, 1.0f, 1.0f, 1.0f);
}

ShaderUser* GUIWindow::GetShaderUser() const {
    return model != nullptr ? model->GetShaderUser() : nullptr;
}

void GUIWindow::SetShader(const ShaderDescriptor& material) {
    if (model != nullptr)
        model->SetShader(material);
}

GUITextRecord& GUIWindow::QueueText(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset,
                                    const Vector4& color, float angle, float size) {
    // The pool grows only when every record is in use. Records are reused and never freed here, so
    // the pool matches the window's busiest frame.
    if (textCount == texts.size())
        texts.push_back(std::make_unique<GUITextRecord>());
    GUITextRecord& record = *texts[textCount++];
    record.alignment = alignment;
    record.fontId = fontId;
    record.angle = angle;
    record.size = size;
    record.position = offset;
    record.color = color;
    return record;
}

void GUIWindow::PrintText(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset, const Vector4& color,
                          const std::u16string& text, float angle, float size) {
    if (text.empty())
        return;
    GUITextRecord& record = QueueText(alignment, fontId, offset, color, angle, size);
    record.text = text;
    record.byKey = false;
}

void GUIWindow::PrintTextByKey(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset,
                               const Vector4& color, const std::string& key, std::int32_t index, float angle,
                               float size) {
    GUITextRecord& record = QueueText(alignment, fontId, offset, color, angle, size);
    // text keeps its old value here; Render overwrites it from the key before drawing.
    record.key = key;
    record.index = index;
    record.byKey = true;
}

}  // namespace Brassmoth
