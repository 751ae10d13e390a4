#pragma once

// Fonts of the GUI and their manager.
//
// A GUIFont is a glyph table with its layout parameters (GUIFontLayout: the
// public size, space width, spacing and monospace that the owner sets after
// loading) and one model that draws up to 1024 glyph quads per frame in one
// batch: four coloured vertices and six indices per quad, the vertex buffer
// locked at the frame's first glyph and written in place. The model lies in
// the GUI's back-to-front draw group at its font's depth.
//
// Text of a window is drawn at the window's depth - 0.005, so the manager
// keeps per-depth copies of each loaded font, made on demand and shared by
// every window at that depth; a copy that draws nothing in a frame is
// deleted at the end of that frame.
//
// A font file that cannot be read throws its FileError (see GUIFontFile.h)
// out of LoadFont; nothing else reports errors. Main thread only; the
// services are not owned, a font owns its model.

#include "engine/Vector2.h"
#include "engine/Vector4.h"
#include "engine/gui/GUIFontLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brassmoth {

class Camera;
class FileManager;
class GUIWindow;
class IndexBuffer;
class MessageManager;
class Model;
class ModelManager;
class ShaderDescriptor;
class ShaderManager;
class VertexBuffer;

struct GUIFontServices {
    MessageManager* log = nullptr;
    FileManager* files = nullptr;
    ShaderManager* shaders = nullptr;
    ModelManager* models = nullptr;
    Camera* camera = nullptr;  // the GUI's orthographic camera
};

class GUIFont : public GUIFontLayout {
public:
    static constexpr float MasterDepth = -9.0f;
    static constexpr std::uint32_t VertexCount = GUIGlyphBatch::MaxQuads * 4;
    static constexpr std::uint32_t IndexCount = GUIGlyphBatch::MaxQuads * 6;

    // Builds the batch model with the material and reads the font file
    // (through the file manager, the name as given). Throws FileError.
    GUIFont(const GUIFontServices& services, const ShaderDescriptor& material, const std::string& fileName);
    // A depth copy of a loaded font: its glyphs and parameters, a model of
    // its own copied from the master's.
    explicit GUIFont(GUIFont& master);
    virtual ~GUIFont();
    GUIFont(const GUIFont&) = delete;
    GUIFont& operator=(const GUIFont&) = delete;

    float GetDepth() const;
    void SetDepth(float depth);
    // One quad into this frame's batch: nothing for a line feed, white
    // space, a character without glyph, or a full batch.
    void AddGlyph(const Vector2& position, float angle, const Vector4& color, char16_t c);
    // The quads of a line; a copy first takes its master's size, space
    // width and spacing.
    void Print(const Vector2& position, float angle, const Vector4& color, const std::u16string& text);
    // Closes this frame's batch: a font that drew nothing draws nothing.
    void EndFrame();

    GUIFont* GetMaster() const { return master; }
    // Quads added in this frame.
    std::uint32_t GetGlyphCount() const { return batch.GetQuadCount(); }
    Model* GetModel() const { return model; }

private:
    // The batch written straight into the model's buffers.
    class ModelBatch : public GUIGlyphBatch {
    public:
        VertexBuffer* vertices = nullptr;
        IndexBuffer* indices = nullptr;
        ColorVertex* locked = nullptr;

    protected:
        ColorVertex* QuadStorage(std::uint32_t quad) override;
        void QuadsChanged(std::uint32_t count) override;
    };

    void CreateModel(const ShaderDescriptor& material);
    void AttachBuffers();

    GUIFontServices services;
    GUIFont* master = nullptr;
    Model* model = nullptr;
    ModelBatch batch;
};

class GUIFontManager {
public:
    explicit GUIFontManager(const GUIFontServices& services);
    // Deletes every loaded font, then every copy.
    virtual ~GUIFontManager();
    GUIFontManager(const GUIFontManager&) = delete;
    GUIFontManager& operator=(const GUIFontManager&) = delete;

    // A new font from the file, stored under id (a font already there is
    // replaced and deleted). Throws the font's FileError.
    GUIFont* LoadFont(std::uint32_t id, const ShaderDescriptor& material, const std::string& fileName);
    GUIFont* GetFont(std::uint32_t id) const;
    // The copy of font id for the window's text depth (window depth - 0.005),
    // made when there is none; null for an id without font.
    GUIFont* GetFontForDepth(std::uint32_t id, const GUIWindow* window);
    // Where a line starts on the window for the alignment flags (see
    // GUIFontLayout::AlignPosition); the area is the window's text rectangle
    // when it has one. (0, 0) for an id without font.
    Vector2 GetAlignedPosition(std::uint32_t alignment, std::uint32_t id, const GUIWindow* window,
                               const Vector2& offset, float angle, const std::u16string& text) const;
    // Prints the line on a visible window at its text depth.
    void DrawText(std::uint32_t alignment, std::uint32_t id, float angle, const GUIWindow* window,
                  const Vector2& offset, const Vector4& color, const std::u16string& text);
    // Deletes the copies that drew nothing this frame and closes every batch.
    void EndFrame();

    const std::vector<GUIFont*>& GetDepthCopies() const { return copies; }

private:
    GUIFontServices services;
    std::map<std::uint32_t, GUIFont*> fonts;
    std::vector<GUIFont*> copies;
};

}  // namespace Brassmoth
