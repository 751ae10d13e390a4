#pragma once

// The base of every widget of the polled GUI: a rectangle of the GUI's
// virtual screen (origin bottom-left, y up) whose look is one Model drawn by
// the ModelManager through the GUI camera, plus the lines of text queued on
// it for the current frame.
//
// Windows form a tree: a child's position is relative to its parent's
// absolute position, its depth is its parent's minus 0.01 per layer, and it
// is shown only while its parent is. A top-level window's depth comes from
// its depth-class flag (4: -10, 8: -20, 16: -30, none: -15); the more
// negative depth is drawn later, in front. Windows never call back: owners
// read their state every frame.
//
// Every window is made and destroyed by the GUIManager, which runs its
// ProcessInput in GUIManager::Update and its Render in GUIManager::Render
// once per frame. A window owns its model and its pool of text records; its
// parent and children are not owned. Main thread only; nothing reports
// errors.

#include "engine/Matrix4.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class Camera;
class GUIFontManager;
class GUITextManager;
class MessageManager;
class Model;
class ModelManager;
class ShaderDescriptor;
class ShaderManager;
class ShaderUser;

// The services every window is handed at construction; none is owned.
struct GUIServices {
    MessageManager* log = nullptr;
    ShaderManager* shaders = nullptr;
    ModelManager* models = nullptr;
    GUIFontManager* fonts = nullptr;
    GUITextManager* texts = nullptr;
    Camera* camera = nullptr;  // the GUI's orthographic camera
};

namespace GUIWindowFlag {
constexpr std::uint32_t Shown = 1;
constexpr std::uint32_t Colored = 2;  // the model has coloured vertices
constexpr std::uint32_t DepthBack = 4;     // top-level depth -10
constexpr std::uint32_t DepthMiddle = 8;   // top-level depth -20
constexpr std::uint32_t DepthFront = 16;   // top-level depth -30
constexpr std::uint32_t DepthClasses = DepthBack | DepthMiddle | DepthFront;
}  // namespace GUIWindowFlag

// One line of text queued on a window for this frame.
struct GUITextRecord {
    std::uint32_t alignment = 0;  // GUIAlign flags
    std::uint32_t fontId = 0;
    float angle = 0.0f;  // radians, counter-clockwise
    float size = -1.0f;  // negative: the font's own size
    Vector2 position;    // offset from the window's absolute position
    Vector4 color;
    std::u16string text;
    std::string key;
    std::int32_t index = -1;
    bool byKey = false;  // the text is looked up from key and index at render time
};

// The model's base transform scaled by scale (x, y, 1) and moved to
// (position, 0): how windows, thumbs and cursors place their models.
Matrix4 GUIPlacement(const Matrix4& base, const Vector2& scale, const Vector2& position);

// Shows frame of the material's first texture stage (a cell of its grid).
void SetTextureFrame(ShaderUser& user, std::uint32_t frame);

class GUIWindow {
public:
    // Top-level depths of the depth classes, and the step per layer.
    static constexpr float DefaultDepth = -15.0f;
    static constexpr float LayerStep = 0.01f;
    // Text lies this far in front of its window.
    static constexpr float TextDepthOffset = 0.005f;

    // A unit quad (1, 0), (1, 1), (0, 0), (0, 1) drawn as one strip with the
    // material (null: the default), texture coordinates up to textureExtent.
    GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
              const ShaderDescriptor* material, GUIWindow* parent, const Vector2& textureExtent);
    // A model read from a model file (a box when it cannot be read).
    GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
              const std::string& modelFileName, GUIWindow* parent);
    // A copy of a loaded model; no model at all when source is null.
    GUIWindow(const GUIServices& services, std::uint32_t flags, const Vector2& position, const Vector2& size,
              const Model* source, GUIWindow* parent);
    // Children become top-level windows; the model is destroyed.
    virtual ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // The hit test of this frame: hovered when the cursor is strictly inside
    // the hit area. False when the window is not visible.
    virtual bool ProcessInput(const Vector2& cursor, bool mouseDown, bool mousePressed);
    // Places the model, turns the queued texts into glyphs and empties the
    // queue. False (the queue dropped) when the window is not visible.
    virtual bool Render();
    // Sets the layer and recomputes the depths of the whole subtree.
    virtual void SetLayer(std::uint32_t newLayer);
    // The colour of every vertex (coloured windows only).
    virtual void SetColor(const Vector4& color);
    // Recomputes the effective visibility of this window and its subtree.
    virtual void UpdateVisibility();

    Vector2 GetAbsolutePosition() const;
    // The sum of the positions of all ancestors.
    Vector2 GetParentOffset() const;
    // Nothing happens when any of the bits is already set.
    void AddFlags(std::uint32_t bits);
    // Nothing happens when none of the bits is set.
    void RemoveFlags(std::uint32_t bits);
    void SetParent(GUIWindow* newParent);
    void AddChild(GUIWindow* child);
    void RemoveChild(GUIWindow* child);
    // Vertex 0's colour; white without a model.
    Vector4 GetColor() const;
    ShaderUser* GetShaderUser() const;
    void SetShader(const ShaderDescriptor& material);
    // Queues a line for this frame; an empty text queues nothing.
    void PrintText(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset, const Vector4& color,
                   const std::u16string& text, float angle = 0.0f, float size = -1.0f);
    // Queues the text of the key (and index) as the text manager gives it
    // when the window renders.
    void PrintTextByKey(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset, const Vector4& color,
                        const std::string& key, std::int32_t index = -1, float angle = 0.0f, float size = -1.0f);

    std::uint32_t GetFlags() const { return flags; }
    bool IsVisible() const { return visible; }
    bool IsHovered() const { return hovered; }
    float GetDepth() const { return depth; }
    std::uint32_t GetLayer() const { return layer; }
    GUIWindow* GetParent() const { return parent; }
    const std::vector<GUIWindow*>& GetChildren() const { return children; }
    Model* GetModel() const { return model; }
    std::uint32_t GetTextCount() const { return textCount; }
    // The text records' pool: GetTextCount of them are queued.
    const std::vector<std::unique_ptr<GUITextRecord>>& GetTextRecords() const { return texts; }
    // The model's transform before placement.
    const Matrix4& GetBaseTransform() const { return baseTransform; }

    // Lower-left corner, relative to the parent's absolute position.
    Vector2 position;
    Vector2 size;
    // Hit testing in this rectangle (relative to the absolute position)
    // instead of the window's own.
    bool hasHitRect = false;
    Vector2 hitRectOffset;
    Vector2 hitRectSize;
    // Aligned text placed in this rectangle instead of the window's own.
    bool hasTextRect = false;
    Vector2 textRectOffset;
    Vector2 textRectSize;
    // Render places the model from position and size; cleared by an owner
    // that places the model itself.
    bool autoTransform = true;

protected:
    GUIServices services;
    bool hovered = false;
    Model* model = nullptr;

private:
    // The depth a top-level window takes from its depth-class flags.
    float TopLevelDepth() const;
    void SetDepth(float newDepth);
    void Initialize(std::uint32_t initialFlags, const Vector2& initialPosition, const Vector2& initialSize,
                    GUIWindow* initialParent);
    // Model flags of a file or copy window: drawn back to front at a fixed
    // sort distance, without depth test or lighting, hidden until shown.
    void PrepareLoadedModel();
    // The next record of the pool (a new one only when all are in use),
    // filled with the line's placement.
    GUITextRecord& QueueText(std::uint32_t alignment, std::uint32_t fontId, const Vector2& offset,
                             const Vector4& color, float angle, float size);

    std::uint32_t flags = 0;
    bool visible = false;
    GUIWindow* parent = nullptr;
    std::vector<GUIWindow*> children;
    std::uint32_t layer = 1;
    float depth = DefaultDepth;
    Matrix4 baseTransform;
    std::uint32_t textCount = 0;
    std::vector<std::unique_ptr<GUITextRecord>> texts;
};

}  // namespace Brassmoth
