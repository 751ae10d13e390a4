// The GL backend's device: the Direct3D 7 fixed-function states mapped onto
// OpenGL 2.1. Matrices arrive in the device's row-vector layout, which as
// memory is exactly a GL column-major matrix, so they load untransposed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/D3D7_GLInternal.h"

namespace Platform {
namespace D3D7 {

// ---- Textures --------------------------------------------------------------

namespace {

// The GL pixel layout a texture surface is uploaded with and read back with: internal is the
// storage GL keeps, while format and type describe the bytes as they lie in memory.
struct UploadFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Picks the upload layout for a surface's pixel format, or returns false when GL cannot take its
// bytes as they lie. Only RGB formats pass, and only at 32, 24 or 16 bits with one of the listed
// mask sets. Alpha storage is chosen only when the format both flags alpha and has a nonzero alpha
// mask. rgb565 says whether the context can store 5-6-5 texels as they are.
bool UploadFormatOf(const PixelFormat& f, bool rgb565, UploadFormat& out) {
    if (!(f.flags & PixelRGB)) return false;
    bool alpha = (f.flags & PixelAlpha) && f.alphaMask;
    switch (f.rgbBitCount) {
        case 32:
            out = {alpha ? GL_RGBA8 : GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
            // GL_BGRA with the reversed 8_8_8_8 type reads each texel as one 32-bit word with blue
            // in the low byte, so it matches red 0xFF0000, green 0xFF00 and blue 0xFF on any byte
            // order.
            return f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
        case 24:
            out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
            return f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
        case 16:
            if (f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F) {
                // The 5_6_5 type with GL_RGB puts red in the top five bits, matching mask 0xF800.
                // Without GL_RGB565 storage, GL_RGB5 is asked for, which may keep fewer green
                // bits; Bind then keeps the memory copy.
                out = {rgb565 ? GL_RGB565 : GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
                return true;
            }
            if (f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F) {
                // The reversed 1_5_5_5 type with BGRA puts blue in the low five bits and the alpha
                // bit on top, matching masks 0x7C00, 0x03E0 and 0x001F.
                out = {alpha ? GL_RGB5_A1 : GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
                return true;
            }
            if (f.redMask == 0x0F00 && f.greenMask == 0x00F0 && f.blueMask == 0x000F) {
                // The same reversed order for 4-4-4-4: blue in the low nibble, alpha in the top
                // one.
                out = {alpha ? GL_RGBA4 : GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

// Builds a texture surface and its mip chain through MemorySurface's chain builder, each level a
// GLTextureSurface. No GL call is made here, which is what lets a loading thread create textures.
MemorySurface* MakeGLTextureChain(GLDirectDraw* owner, const SurfaceDesc& desc) {
    return MemorySurface::MakeChain<GLTextureSurface>(owner, desc);
}

// Only a texture that was bound has a GL name. Deleting it needs the owner's context current on
// this thread. Otherwise the name is handed to the owner, whose DeletePendingObjects deletes it at
// the start of a later device Flush.
GLTextureSurface::~GLTextureSurface() {
    if (name == 0) return;
    auto* gl = static_cast<GLDirectDraw*>(owner);
    if (gl->IsCurrent())
        glDeleteTextures(1, &name);
    else
        gl->DeleteTextureLater(name);
}

// Runs after the texture's memory is written. Marks the root dirty so that the next Bind uploads
// every level again. Once a texture has been uploaded and then written, keepLevels stops Bind from
// freeing its memory from then on, so a texture that keeps changing is not read back from GL each
// time.
void GLTextureSurface::Written() {
    std::lock_guard<std::mutex> guard(PixelLock());
    auto* root = static_cast<GLTextureSurface*>(Root());
    root->dirty = true;
    if (root->uploaded) root->keepLevels = true;
}

// Sums the pixel bytes held in memory over the whole chain from the root, under the same pixel
// lock that Written takes.
std::size_t GLTextureSurface::MemoryBytes() {
    std::lock_guard<std::mutex> guard(PixelLock());
    std::size_t bytes = 0;
    for (MemorySurface* s = Root(); s; s = s->NextLevel()) bytes += static_cast<GLTextureSurface*>(s)->pixels.size();
    return bytes;
}

// Walks from this surface down the chain, so when it is called on the root it covers every level.
bool GLTextureSurface::AnyLevelLocked() const {
    for (const MemorySurface* s = this; s; s = s->NextLevel())
        if (static_cast<const GLTextureSurface*>(s)->locked) return true;
    return false;
}

// Drops the memory copy of every level from this surface down and marks this surface freed. Bind
// calls it on the root, which is where HoldPixels looks for the flag.
void GLTextureSurface::FreeLevels() {
    for (MemorySurface* s = this; s; s = s->NextLevel())
        static_cast<GLTextureSurface*>(s)->pixels = UninitialisedBytes();
    freed = true;
}

// Makes the memory copy usable before a Lock or Blt touches it. Nothing is done while the root
// still holds its levels; otherwise they are read back from GL.
Result GLTextureSurface::HoldPixels() {
    auto* root = static_cast<GLTextureSurface*>(Root());
    if (!root->freed) return Ok;
    // GL can be asked only on the context's own thread.
    if (!static_cast<GLDirectDraw*>(root->owner)->IsCurrent()) return ErrorSurfaceLost;
    return root->ReadLevelsBack();
}

// Reads every level from GL into fresh buffers of pitch × height bytes, the level index counting
// up along the chain. The active unit's texture binding is saved and put back, so a device's
// record of its units stays true. An unsupported format reports the surface as lost.
Result GLTextureSurface::ReadLevelsBack() {
    UploadFormat upload;
    if (!UploadFormatOf(desc.pixelFormat, static_cast<GLDirectDraw*>(owner)->HasRgb565(), upload))
        return ErrorSurfaceLost;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed with no padding and no row-length override, so each level lands at the start
    // of its buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    GLint level = 0;
    for (MemorySurface* s = this; s; s = s->NextLevel(), ++level) {
        auto* surface = static_cast<GLTextureSurface*>(s);
        surface->pixels = UninitialisedBytes(size_t(surface->desc.pitch) * surface->desc.height, 0);
        glGetTexImage(GL_TEXTURE_2D, level, upload.format, upload.type, surface->pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // The flag is cleared only after all levels are filled; any pending GL error becomes the
    // result.
    freed = false;
    return TakeGLError();
}

// Makes the texture's GL object current on the active unit, creating and uploading it as needed.
// Returns false for a texture of another DirectDraw object or an unsupported format. Any level
// binds the whole texture through its root. On true the texture stays bound, which the device's
// sampler and environment calls rely on.
bool GLTextureSurface::Bind(GLDirectDraw* context) {
    auto* root = static_cast<GLTextureSurface*>(Root());
    if (root != this) return root->Bind(context);
    if (context != owner) return false;
    UploadFormat upload;
    if (!UploadFormatOf(desc.pixelFormat, context->HasRgb565(), upload)) return false;
    std::lock_guard<std::mutex> guard(PixelLock());
    if (name == 0) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The level range is limited to the chain's length: with mipMapCount 1 the maximum level
        // is 0, so a texture without mip levels is complete for GL.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(desc.mipMapCount - 1));
        // A new name has no storage yet, so the first bind uploads.
        dirty = true;
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (dirty) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Memory row 0 is the row at v = 0, which is GL's first row.
        GLint level = 0;
        // Level n of GL's texture is the nth surface down the chain, each uploaded from its own
        // memory at its own size.
        for (MemorySurface* s = this; s; s = s->NextLevel(), ++level)
            glTexImage2D(GL_TEXTURE_2D, level, upload.internal, GLsizei(s->Desc().width), GLsizei(s->Desc().height), 0,
                         upload.format, upload.type, s->Pixels());
        dirty = false;
        uploaded = true;
        // 5-6-5 texels stored as 5-5-5 would not read back as they were.
        const bool readsBackExactly = !(upload.type == GL_UNSIGNED_SHORT_5_6_5 && upload.internal != GL_RGB565);
        // Memory is freed only when the texture has not been written after an upload, GL's copy
        // reproduces the bytes, and no level is locked, since a locked level's memory is in the
        // caller's hands.
        if (!keepLevels && readsBackExactly && !AnyLevelLocked()) FreeLevels();
    }
    return true;
}

// ---- Device ------------------------------------------------------------------

namespace {

// The most units the device tracks; stageCount is the caps' simultaneous textures clamped to this.
constexpr std::uint32_t MaxStages = 8;
// Size of the render state table. A state's enum value indexes it directly, so values of 256 or
// more are refused.
constexpr std::uint32_t StateSlots = 256;
constexpr std::uint32_t StageStateSlots = 32;

// Maps the device's comparison value v onto GL's eight consecutive comparison enums: v = 1 gives
// GL_NEVER, v = 8 gives GL_ALWAYS. Callers check the range CompareNever..CompareAlways before
// storing a value.
GLenum CompareFunction(std::uint32_t v) { return GL_NEVER + (v - 1); }

// Any value not listed, such as BlendSourceAlphaSat, gives GL_SRC_ALPHA_SATURATE. The render state
// checks keep stored values inside the device's blend range.
GLenum BlendFunction(std::uint32_t v) {
    switch (v) {
        case BlendZero: return GL_ZERO;
        case BlendOne: return GL_ONE;
        case BlendSourceColor: return GL_SRC_COLOR;
        case BlendInvSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendSourceAlpha: return GL_SRC_ALPHA;
        case BlendInvSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha: return GL_DST_ALPHA;
        case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColor: return GL_DST_COLOR;
        case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        default: return GL_SRC_ALPHA_SATURATE;
    }
}

// The saturating device operations map to GL_INCR and GL_DECR, which clamp in GL; the wrapping
// ones map to the _WRAP forms. Unknown values keep the stencil.
GLenum StencilOperation(std::uint32_t v) {
    switch (v) {
        case StencilZero: return GL_ZERO;
        case StencilReplace: return GL_REPLACE;
        case StencilIncrSat: return GL_INCR;
        case StencilDecrSat: return GL_DECR;
        case StencilInvert: return GL_INVERT;
        case StencilIncr: return GL_INCR_WRAP;
        case StencilDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// Only the low four bits select the argument, so higher modifier bits are ignored. ArgCurrent and
// anything else read the previous unit's result, which on unit 0 is the primary colour.
GLenum TextureSource(std::uint32_t arg) {
    switch (arg & 0xF) {
        case ArgDiffuse: return GL_PRIMARY_COLOR;
        case ArgTexture: return GL_TEXTURE;
        default: return GL_PREVIOUS;
    }
}

void SetColor(GLenum pname, const Color4& c, GLenum light) {
    const GLfloat v[4] = {c.r, c.g, c.b, c.a};
    glLightfv(light, pname, v);
}

// One material serves both faces, since GL's two-sided lighting is off.
void SetMaterialColor(GLenum pname, const Color4& c) {
    const GLfloat v[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

// Both bounds are inclusive.
bool InRange(std::uint32_t v, std::uint32_t low, std::uint32_t high) { return v >= low && v <= high; }

// The Direct3D device over the owner's GL context. Most setters only record values and mark parts
// dirty, and Flush, run by each draw, brings the dirty parts to GL. Render states with a direct GL
// switch are applied at once, so they need the context current.
class GLDevice : public RefCounted<Device> {
public:
    // Holds a reference to the owner and to the target for its whole lifetime, and registers
    // itself as the owner's device.
    GLDevice(GLDirectDraw* owner, const DeviceDesc& desc, GLRenderTarget* target)
        : owner(owner), desc(desc), target(target) {
        owner->AddRef();
        target->AddRef();
        owner->device = this;
        stageCount = std::min<std::uint32_t>(desc.maxSimultaneousTextures, MaxStages);
        lights.resize(desc.maxActiveLights);
        // lights must be sized before SetDefaults, which resets one GL light per slot.
        SetDefaults();
    }

    // Releases the textures still bound. It unregisters only while the owner still names this
    // device, so a device registered since then is left in place.
    ~GLDevice() override {
        for (GLTextureSurface*& t : bound) {
            if (t) t->Release();
            t = nullptr;
        }
        if (owner->device == this) owner->device = nullptr;
        target->Release();
        owner->Release();
    }

    Result GetCaps(DeviceDesc* out) override {
        if (!out) return ErrorInvalidParams;
        *out = desc;
        return Ok;
    }

    // Refuses an empty viewport, one reaching past the render target, or a depth range outside
    // 0..1 or reversed. Example: for a 640 × 480 target, a viewport with y = 0 and height 240
    // gives GL y = 480 − 0 − 240 = 240, the top half.
    Result SetViewport(const Viewport7& v) override {
        if (v.width == 0 || v.height == 0 || v.x + v.width > target->Desc().width ||
            v.y + v.height > target->Desc().height || !(v.minZ >= 0 && v.maxZ <= 1 && v.minZ <= v.maxZ))
            return ErrorInvalidParams;
        if (!Current()) return ErrorGeneric;
        viewport = v;
        // The viewport counts from the top; the framebuffer's origin is bottom-left.
        glViewport(GLint(v.x), GLint(target->Desc().height - v.y - v.height), GLsizei(v.width), GLsizei(v.height));
        glDepthRange(v.minZ, v.maxZ);
        return TakeGLError();
    }

    // The new target is referenced before the old one is released, so setting the current target
    // again does not drop its last reference.
    Result SetRenderTarget(Surface* surface) override {
        auto* t = dynamic_cast<GLRenderTarget*>(surface);
        if (!t || t->Owner() != owner) return ErrorInvalidParams;
        if (!Current()) return ErrorGeneric;
        t->AddRef();
        target->Release();
        target = t;
        target->BindForDrawing();
        return TakeGLError();
    }

    // Refuses a depth or stencil clear when the target has no depth surface or that surface lacks
    // stencil. Colour channels come from argb as bytes over 255: 0x80FF0000 clears to red 1 with
    // alpha 128/255.
    Result Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override {
        if (!Current()) return ErrorGeneric;
        GLbitfield bits = 0;
        if (flags & ClearTarget) bits |= GL_COLOR_BUFFER_BIT;
        if (flags & (ClearZBuffer | ClearStencil)) {
            if (!target->Depth()) return DirectDrawCode(781);  // no depth buffer to clear
            if (flags & ClearZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
            if (flags & ClearStencil) {
                if (!target->Depth()->HasStencil()) return DirectDrawCode(786);  // no stencil buffer
                bits |= GL_STENCIL_BUFFER_BIT;
            }
        }
        target->BindForDrawing();
        // A frame drawn into the window uses the window's depth buffer, which
        // has stencil bits even when the device's depth surface has none.
        // Nothing reads those bits then, so they are cleared with the depth:
        // a clear of the depth alone would have to keep them, value by value,
        // which costs the software rasteriser a read of every depth value.
        if ((bits & GL_DEPTH_BUFFER_BIT) && target->InWindow() && !target->Depth()->HasStencil())
            bits |= GL_STENCIL_BUFFER_BIT;
        // A device clear ignores the depth write mask; GL obeys it. The layer
        // never masks colour or stencil writes nor turns the scissor on, and
        // keeps the depth mask in its render states, so nothing is read back.
        const bool depthWrites = Rs(RenderState::ZWriteEnable) != 0;
        // The mask is turned on just for the clear and off again after it, so a device with depth
        // writes disabled still gets its depth cleared and keeps its mask.
        if ((bits & GL_DEPTH_BUFFER_BIT) && !depthWrites) glDepthMask(GL_TRUE);
        glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        glClearDepth(z);
        glClearStencil(GLint(stencil));
        glClear(bits);
        if ((bits & GL_DEPTH_BUFFER_BIT) && !depthWrites) glDepthMask(GL_FALSE);
        return TakeGLError();
    }

    // An injected failure is taken first and leaves the scene state untouched.
    Result BeginScene() override {
        if (Result injected = owner->Driver().TakeBeginSceneResult(); Failed(injected)) return injected;
        if (inScene) return ErrorInScene;
        if (!Current()) return ErrorGeneric;
        inScene = true;
        target->BindForDrawing();
        return TakeGLError();
    }

    Result EndScene() override {
        if (!inScene) return ErrorNotInScene;
        inScene = false;
        return Ok;
    }

    // Only records the matrix and marks what Flush must reload, so no current context is needed.
    // Texture matrices are accepted for all eight stages, including those past stageCount.
    Result SetTransform(TransformState state, const Matrix16& m) override {
        std::uint32_t s = std::uint32_t(state);
        if (state == TransformState::World) {
            world = m;
            modelviewDirty = true;
        } else if (state == TransformState::View) {
            view = m;
            modelviewDirty = true;
            lightsDirty = true;  // GL keeps light positions in eye space
        } else if (state == TransformState::Projection) {
            projection = m;
            projectionDirty = true;
        } else if (s >= std::uint32_t(TransformState::Texture0) && s < std::uint32_t(TransformState::Texture0) + MaxStages) {
            std::uint32_t stage = s - std::uint32_t(TransformState::Texture0);
            textureMatrix[stage] = m;
            stages[stage].matrixDirty = true;
        } else {
            return ErrorInvalidParams;
        }
        return Ok;
    }

    // The value is stored before ApplyRenderState runs because the deferred states (blend,
    // stencil) are read back from the table in Flush. A refused value puts the previous one back,
    // so the table never keeps a rejected value.
    Result SetRenderState(RenderState state, std::uint32_t value) override {
        std::uint32_t s = std::uint32_t(state);
        if (s >= StateSlots) return ErrorInvalidParams;
        if (!Current()) return ErrorGeneric;
        std::uint32_t previous = rs[s];
        rs[s] = value;
        Result r = ApplyRenderState(state, value);
        if (Failed(r)) rs[s] = previous;
        return r;
    }

    // Checks the value for the states that have a GL meaning and marks which part of the stage
    // Flush must reapply. Any other state below 32 is stored unchecked and changes nothing in GL.
    Result SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override {
        std::uint32_t s = std::uint32_t(state);
        if (stage >= stageCount || s >= StageStateSlots) return ErrorInvalidParams;
        switch (state) {
            case TextureStageState::ColorOp:
            case TextureStageState::AlphaOp:
                if (!InRange(value, OpDisable, OpModulate)) return ErrorInvalidParams;
                stages[stage].envDirty = true;
                break;
            case TextureStageState::ColorArg1:
            case TextureStageState::ColorArg2:
            case TextureStageState::AlphaArg1:
            case TextureStageState::AlphaArg2:
                if ((value & 0xF) > ArgTexture) return ErrorInvalidParams;
                stages[stage].envDirty = true;
                break;
            case TextureStageState::AddressU:
            case TextureStageState::AddressV:
                if (!InRange(value, AddressWrap, AddressClamp)) return ErrorInvalidParams;
                stages[stage].samplerDirty = true;
                break;
            case TextureStageState::MagFilter:
            case TextureStageState::MinFilter:
            case TextureStageState::MipFilter:
            case TextureStageState::MaxAnisotropy:
                stages[stage].samplerDirty = true;
                break;
            case TextureStageState::TextureTransformFlags:
                if (value != TextureTransformDisable && value != TextureTransformCount2) return ErrorInvalidParams;
                stages[stage].matrixDirty = true;
                break;
            case TextureStageState::TexCoordIndex:
                // Both vertex formats carry one coordinate set; every unit reads it.
                break;
            default:
                break;
        }
        stages[stage].tss[s] = value;
        return Ok;
    }

    // The root of the chain is kept, whichever level was passed, since GL binds the whole texture.
    // The new texture is referenced before the old one is released, and both the sampler and the
    // environment are reapplied at the next draw.
    Result SetTexture(std::uint32_t stage, Surface* surface) override {
        if (stage >= stageCount) return ErrorInvalidParams;
        GLTextureSurface* texture = nullptr;
        if (surface) {
            texture = dynamic_cast<GLTextureSurface*>(surface);
            if (!texture || texture->Owner() != owner || !(texture->Desc().caps.caps & CapsTexture))
                return ErrorInvalidParams;
            texture = static_cast<GLTextureSurface*>(texture->Root());
            texture->AddRef();
        }
        if (bound[stage]) bound[stage]->Release();
        bound[stage] = texture;
        stages[stage].samplerDirty = true;
        stages[stage].envDirty = true;
        return Ok;
    }

    Result SetMaterial(const Material7& m) override {
        material = m;
        materialDirty = true;
        return Ok;
    }

    // Only point, spot and directional lights are taken. The index is bounded by the caps' active
    // light count.
    Result SetLight(std::uint32_t index, const Light7& l) override {
        if (index >= lights.size()) return ErrorInvalidParams;
        if (l.type != LightType::Point && l.type != LightType::Spot && l.type != LightType::Directional)
            return ErrorInvalidParams;
        lights[index].light = l;
        lights[index].set = true;
        lightsDirty = true;
        return Ok;
    }

    Result LightEnable(std::uint32_t index, bool enable) override {
        if (index >= lights.size()) return ErrorInvalidParams;
        LightSlot& slot = lights[index];
        if (enable && !slot.set) {
            // An unset light comes on as a white light shining along +z.
            slot.light = Light7{};
            slot.light.type = LightType::Directional;
            slot.light.diffuse = Color4{1, 1, 1, 0};
            slot.light.direction = Vector3f{0, 0, 1};
            slot.set = true;
        }
        slot.enabled = enable;
        lightsDirty = true;
        return Ok;
    }

    // Both vertices and indices come from client memory.
    Result DrawIndexedPrimitive(Primitive primitive, std::uint32_t fvf, const void* vertices, std::uint32_t vertexCount,
                                const void* indices, std::uint32_t indexCount, std::uint32_t indexSize,
                                std::uint32_t flags) override {
        return DrawIndexedPrimitiveVB(primitive, fvf, DrawSource{vertices, nullptr}, vertexCount,
                                      DrawSource{indices, nullptr}, indexCount, indexSize, flags);
    }

    Result CreateBuffer(DeviceBuffer** out) override {
        if (!out) return ErrorInvalidParams;
        *out = new GLDeviceBuffer(owner);
        return Ok;
    }

    // Scene and draw checks, then buffer sizes, all run before the context is needed. Sizes are
    // multiplied in 64 bits, so a large count times a stride cannot wrap a 32-bit product and slip
    // past the size test.
    Result DrawIndexedPrimitiveVB(Primitive primitive, std::uint32_t fvf, const DrawSource& vertices,
                                  std::uint32_t vertexCount, const DrawSource& indices, std::uint32_t indexCount,
                                  std::uint32_t indexSize, std::uint32_t) override {
        if (!inScene) return ErrorNotInScene;
        if (Result r = ValidateDraw(primitive, fvf, vertices.memory, vertexCount, indices.memory, indexCount, indexSize);
            Failed(r))
            return r;
        GLuint vertexName = 0, indexName = 0;
        if (!BufferFor(vertices.buffer, std::uint64_t(vertexCount) * VertexStride(fvf), vertexName) ||
            !BufferFor(indices.buffer, std::uint64_t(indexCount) * indexSize, indexName))
            return ErrorInvalidParams;
        if (!Current()) return ErrorGeneric;
        // Drops any error left from earlier calls so that the result reflects this draw only.
        TakeGLError();
        Flush(fvf);
        // From a buffer object the pointers are offsets into it.
        owner->BindBuffer(GL_ARRAY_BUFFER, vertexName);
        owner->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
        auto field = [&](std::uintptr_t offset) -> const void* {
            if (vertexName) return reinterpret_cast<const void*>(offset);
            return static_cast<const std::uint8_t*>(vertices.memory) + offset;
        };
        // With an index buffer, the indices start at offset 0 inside it.
        const void* indexStart = indexName ? nullptr : indices.memory;
        GLsizei stride = GLsizei(VertexStride(fvf));
        // Vertex layout: position floats at 0 and the normal at 12. The coloured format then has a
        // BGRA byte colour at 24 and u,v at 28; the other format has u,v at 24.
        glVertexPointer(3, GL_FLOAT, stride, field(0));
        glNormalPointer(GL_FLOAT, stride, field(12));
        const bool colors = fvf == FvfColorVertex;
        if (colors != colorArray) colors ? glEnableClientState(GL_COLOR_ARRAY) : glDisableClientState(GL_COLOR_ARRAY);
        colorArray = colors;
        if (colors) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, field(24));
            // Marked not white, so the next draw without colours loads white again.
            currentColorWhite = false;
        }
        const void* uv = field(colors ? 28 : 24);
        // The client unit selected is 0 outside this function.
        const GL::Functions& gl = GL::Get();
        std::uint32_t selected = 0;
        // Units below enabledUnits, as Flush left it, get the coordinate array. Units that had the
        // array but no longer texture lose it. Units with neither are skipped without being
        // selected.
        for (std::uint32_t u = 0; u < stageCount; ++u) {
            const bool wanted = u < enabledUnits;
            if (!wanted && !unitCoordinates[u]) continue;
            if (u != selected) gl.ClientActiveTexture(GL_TEXTURE0 + u);
            selected = u;
            if (wanted != unitCoordinates[u])
                wanted ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            unitCoordinates[u] = wanted;
            if (wanted) glTexCoordPointer(2, GL_FLOAT, stride, uv);
        }
        if (selected != 0) gl.ClientActiveTexture(GL_TEXTURE0);
        // The range 0..vertexCount−1 tells GL which vertices the indices may reach.
        gl.DrawRangeElements(primitive == Primitive::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 0,
                             vertexCount - 1, GLsizei(indexCount), indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             indexStart);
        owner->Driver().CountDraw(vertexName != 0);
        return TakeGLError();
    }

    // Stops at the first callback that returns false.
    Result EnumTextureFormats(const FormatCallback& callback) override {
        for (const PixelFormat& f : GLTextureFormats())
            if (!callback(f)) break;
        return Ok;
    }

private:
    // All three dirty flags start set, so the first draw applies every part of a stage.
    struct Stage {
        std::uint32_t tss[StageStateSlots] = {};
        bool envDirty = true;
        bool samplerDirty = true;
        bool matrixDirty = true;
    };
    // set means the slot holds a light, given or defaulted. enabled is kept apart, so a light can
    // be turned off and on again with its values kept.
    struct LightSlot {
        Light7 light;
        bool set = false;
        bool enabled = false;
    };

    // Makes the owner's context current on this thread; false when that fails.
    bool Current() { return owner->MakeCurrent(); }

    // The buffer object a draw reads `bytes` bytes of a block from (0 when
    // the block comes from memory); false for a buffer of another context or
    // one that holds fewer bytes.
    bool BufferFor(DeviceBuffer* buffer, std::uint64_t bytes, GLuint& name) const {
        name = 0;
        if (!buffer) return true;
        auto* gl = dynamic_cast<GLDeviceBuffer*>(buffer);
        // A buffer of another DirectDraw object, or one with no GL name yet, cannot feed this
        // draw.
        if (!gl || gl->Owner() != owner || gl->Name() == 0 || gl->Size() < bytes) return false;
        name = gl->Name();
        return true;
    }

    std::uint32_t& Tss(std::uint32_t stage, TextureStageState s) { return stages[stage].tss[std::uint32_t(s)]; }
    std::uint32_t Rs(RenderState s) const { return rs[std::uint32_t(s)]; }

    // The device's initial state, on the device and in GL.
    void SetDefaults() {
        // Does nothing when the context cannot be made current.
        if (!Current()) return;
        rs[std::uint32_t(RenderState::ZEnable)] = 0;
        rs[std::uint32_t(RenderState::ZWriteEnable)] = 1;
        rs[std::uint32_t(RenderState::ZFunc)] = CompareLessEqual;
        rs[std::uint32_t(RenderState::AlphaBlendEnable)] = 0;
        rs[std::uint32_t(RenderState::SourceBlend)] = BlendOne;
        rs[std::uint32_t(RenderState::DestinationBlend)] = BlendZero;
        rs[std::uint32_t(RenderState::CullMode)] = CullCounterClockwise;
        rs[std::uint32_t(RenderState::Lighting)] = 1;
        rs[std::uint32_t(RenderState::Ambient)] = 0;
        rs[std::uint32_t(RenderState::NormalizeNormals)] = 0;
        rs[std::uint32_t(RenderState::ColorVertex)] = 1;
        rs[std::uint32_t(RenderState::DiffuseMaterialSource)] = MaterialFromColor1;
        rs[std::uint32_t(RenderState::AmbientMaterialSource)] = MaterialFromMaterial;
        rs[std::uint32_t(RenderState::StencilEnable)] = 0;
        rs[std::uint32_t(RenderState::StencilFunc)] = CompareAlways;
        rs[std::uint32_t(RenderState::StencilRef)] = 0;
        rs[std::uint32_t(RenderState::StencilMask)] = 0xFFFFFFFF;
        rs[std::uint32_t(RenderState::StencilFail)] = StencilKeep;
        rs[std::uint32_t(RenderState::StencilZFail)] = StencilKeep;
        rs[std::uint32_t(RenderState::StencilPass)] = StencilKeep;
        // All eight stages get defaults, even beyond stageCount. Stage 0 modulates the texture by
        // the current colour and takes the texture's alpha; the others are disabled.
        for (std::uint32_t s = 0; s < MaxStages; ++s) {
            Tss(s, TextureStageState::ColorOp) = s == 0 ? OpModulate : OpDisable;
            Tss(s, TextureStageState::ColorArg1) = ArgTexture;
            Tss(s, TextureStageState::ColorArg2) = ArgCurrent;
            Tss(s, TextureStageState::AlphaOp) = s == 0 ? OpSelectArg1 : OpDisable;
            Tss(s, TextureStageState::AlphaArg1) = ArgTexture;
            Tss(s, TextureStageState::AlphaArg2) = ArgCurrent;
            Tss(s, TextureStageState::TexCoordIndex) = s;
            Tss(s, TextureStageState::AddressU) = AddressWrap;
            Tss(s, TextureStageState::AddressV) = AddressWrap;
            Tss(s, TextureStageState::MagFilter) = MagPoint;
            Tss(s, TextureStageState::MinFilter) = MinPoint;
            Tss(s, TextureStageState::MipFilter) = MipNone;
            Tss(s, TextureStageState::MaxAnisotropy) = 1;
            Tss(s, TextureStageState::TextureTransformFlags) = TextureTransformDisable;
        }
        glDisable(GL_DITHER);
        glShadeModel(GL_SMOOTH);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        glClearDepth(1.0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // The context may come from an earlier device: every unit starts
        // without texturing and coordinates, as the cached states say.
        glDisableClientState(GL_COLOR_ARRAY);
        for (std::uint32_t u = 0; u < stageCount; ++u) {
            GL::Get().ActiveTexture(GL_TEXTURE0 + u);
            GL::Get().ClientActiveTexture(GL_TEXTURE0 + u);
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        GL::Get().ActiveTexture(GL_TEXTURE0);
        GL::Get().ClientActiveTexture(GL_TEXTURE0);
        glDisable(GL_COLOR_MATERIAL);
        const GLfloat black[4] = {0, 0, 0, 0};
        // Each light slot is turned off and blackened in GL, so no light of an earlier device
        // shows through.
        for (std::uint32_t i = 0; i < lights.size(); ++i) {
            glDisable(GL_LIGHT0 + i);
            glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, black);
            glLightfv(GL_LIGHT0 + i, GL_SPECULAR, black);
            glLightfv(GL_LIGHT0 + i, GL_AMBIENT, black);
        }
        // Only states with a direct GL switch are applied here. Blend and stencil go out with the
        // first Flush, since their dirty flags start set.
        for (RenderState s : {RenderState::ZEnable, RenderState::ZWriteEnable, RenderState::ZFunc,
                              RenderState::AlphaBlendEnable, RenderState::CullMode, RenderState::Lighting,
                              RenderState::Ambient, RenderState::NormalizeNormals, RenderState::StencilEnable})
            ApplyRenderState(s, Rs(s));
        // White diffuse material, sent by the first Flush because materialDirty starts set.
        material.diffuse = Color4{1, 1, 1, 1};
        // Draws into the target's framebuffer over the whole target with the full depth range, as
        // a viewport that was never set would.
        GL::Get().BindFramebuffer(GL_FRAMEBUFFER, target->DrawFramebuffer());
        glViewport(0, 0, GLsizei(target->Desc().width), GLsizei(target->Desc().height));
        glDepthRange(0, 1);
        TakeGLError();
    }

    // Returns ErrorInvalidParams for an out-of-range value without touching GL. States applied at
    // draw time only mark their part dirty here.
    Result ApplyRenderState(RenderState state, std::uint32_t value) {
        auto toggle = [](GLenum cap, std::uint32_t on) { on ? glEnable(cap) : glDisable(cap); };
        switch (state) {
            case RenderState::ZEnable: toggle(GL_DEPTH_TEST, value); break;
            case RenderState::ZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
            case RenderState::ZFunc:
            case RenderState::StencilFunc:
                if (!InRange(value, CompareNever, CompareAlways)) return ErrorInvalidParams;
                if (state == RenderState::ZFunc)
                    glDepthFunc(CompareFunction(value));
                else
                    stencilDirty = true;
                break;
            case RenderState::AlphaBlendEnable: toggle(GL_BLEND, value); break;
            case RenderState::SourceBlend:
                if (!InRange(value, BlendZero, BlendSourceAlphaSat)) return ErrorInvalidParams;
                blendDirty = true;
                break;
            case RenderState::DestinationBlend:
                // GL 2.1 cannot saturate the destination factor.
                if (!InRange(value, BlendZero, BlendInvDestColor)) return ErrorInvalidParams;
                blendDirty = true;
                break;
            case RenderState::CullMode:
                if (value == CullClockwise || value == CullCounterClockwise) {
                    // Clip space matches the device's, so on-screen winding does too:
                    // culling clockwise keeps counter-clockwise faces.
                    glEnable(GL_CULL_FACE);
                    glFrontFace(value == CullClockwise ? GL_CCW : GL_CW);
                    glCullFace(GL_BACK);
                } else if (value == CullNone) {
                    glDisable(GL_CULL_FACE);
                } else {
                    return ErrorInvalidParams;
                }
                break;
            case RenderState::Lighting: toggle(GL_LIGHTING, value); break;
            case RenderState::Ambient: {
                // Packed ARGB like the clear colour: 0xFF404040 gives 64/255 ≈ 0.25 in each colour
                // channel, with alpha 1.
                const GLfloat c[4] = {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                                      float(value & 0xFF) / 255.0f, float(value >> 24) / 255.0f};
                glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
                break;
            }
            case RenderState::NormalizeNormals: toggle(GL_NORMALIZE, value); break;
            case RenderState::ColorVertex:
            case RenderState::DiffuseMaterialSource:
            case RenderState::AmbientMaterialSource:
                // ColorVertex takes any value; a material source above MaterialFromColor2 is
                // refused.
                if (state != RenderState::ColorVertex && value > MaterialFromColor2) return ErrorInvalidParams;
                break;  // applied at draw, with the vertex format
            case RenderState::StencilEnable: toggle(GL_STENCIL_TEST, value); break;
            case RenderState::StencilRef:
            case RenderState::StencilMask: stencilDirty = true; break;
            case RenderState::StencilFail:
            case RenderState::StencilZFail:
            case RenderState::StencilPass:
                if (!InRange(value, StencilKeep, StencilDecr)) return ErrorInvalidParams;
                stencilDirty = true;
                break;
            default: return Ok;  // kept, nothing in GL follows it
        }
        return TakeGLError();
    }

    // Sets slot i's GL light from its values, or disables it when it is off. Flush calls it with
    // the modelview holding only the view, so GL keeps the position and direction in eye space.
    void ApplyLight(std::uint32_t i) {
        const GLenum id = GL_LIGHT0 + i;
        const LightSlot& slot = lights[i];
        if (!slot.enabled) {
            glDisable(id);
            return;
        }
        const Light7& l = slot.light;
        SetColor(GL_AMBIENT, l.ambient, id);
        SetColor(GL_DIFFUSE, l.diffuse, id);
        SetColor(GL_SPECULAR, l.specular, id);
        if (l.type == LightType::Directional) {
            // The device's direction is where the light travels; GL wants the way to it.
            const GLfloat p[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0};
            glLightfv(id, GL_POSITION, p);
            // w = 0 makes the light directional. A cutoff of 180 and constant attenuation 1 undo
            // any cone or falloff that an earlier type left on the same GL light.
            glLightf(id, GL_SPOT_CUTOFF, 180);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1);
            glLightf(id, GL_LINEAR_ATTENUATION, 0);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0);
        } else {
            const GLfloat p[4] = {l.position.x, l.position.y, l.position.z, 1};
            glLightfv(id, GL_POSITION, p);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
            if (l.type == LightType::Spot) {
                const GLfloat d[3] = {l.direction.x, l.direction.y, l.direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, d);
                // phi is the full cone angle in radians, while GL wants half of it in degrees,
                // limited to 0..90. Example: phi = 1.0 gives 28.6°; phi = 4 gives 114.6°, held at
                // 90.
                float cutoff = std::min(90.0f, l.phi * 0.5f * 57.29578f);
                glLightf(id, GL_SPOT_CUTOFF, std::max(0.0f, cutoff));
                // With exponent 0 the light is even across the cone, so theta and falloff have no
                // effect.
                glLightf(id, GL_SPOT_EXPONENT, 0);
            } else {
                glLightf(id, GL_SPOT_CUTOFF, 180);
            }
        }
        glEnable(id);
    }

    void ApplyMaterial() {
        SetMaterialColor(GL_AMBIENT, material.ambient);
        SetMaterialColor(GL_DIFFUSE, material.diffuse);
        SetMaterialColor(GL_SPECULAR, material.specular);
        SetMaterialColor(GL_EMISSION, material.emissive);
        // Shininess is clamped to GL's 0..128: power 200 gives 128, and a negative power gives 0.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, material.power)));
    }

    // Acts on the texture bound to the active unit, so it must run right after that unit's Bind.
    // Example: MinFilter linear with MipFilter point gives GL_LINEAR_MIPMAP_NEAREST. MipNone gives
    // plain GL_LINEAR, which samples level 0 only.
    void ApplySampler(std::uint32_t stage) {
        const std::uint32_t mag = Tss(stage, TextureStageState::MagFilter);
        const std::uint32_t min = Tss(stage, TextureStageState::MinFilter);
        const std::uint32_t mip = Tss(stage, TextureStageState::MipFilter);
        const bool pointMin = min == MinPoint;
        GLint minFilter;
        if (mip == MipPoint)
            minFilter = pointMin ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
        else if (mip == MipLinear)
            minFilter = pointMin ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        else
            minFilter = pointMin ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == MagPoint ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        // Any address mode other than clamp or mirror wraps.
        auto wrap = [](std::uint32_t a) -> GLint {
            if (a == AddressClamp) return GL_CLAMP_TO_EDGE;
            if (a == AddressMirror) return GL_MIRRORED_REPEAT;
            return GL_REPEAT;
        };
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(Tss(stage, TextureStageState::AddressU)));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(Tss(stage, TextureStageState::AddressV)));
        // Set only when the caps allow anisotropy. It is then set on every apply, back to 1 for a
        // non-anisotropic filter, since the value stays in the texture object. Example:
        // MaxAnisotropy 16 with caps of 8 gives 8, and 0 gives 1.
        if (desc.maxAnisotropy > 1) {
            float n = 1;
            if (min == MinAnisotropic)
                n = float(std::min(std::max(Tss(stage, TextureStageState::MaxAnisotropy), 1u), desc.maxAnisotropy));
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, n);
        }
    }

    // Maps a stage onto GL_COMBINE. Modulate multiplies arg1 by arg2. Every other op replaces the
    // result with one source: arg1, arg2, or the previous result for a disabled op.
    void ApplyEnvironment(std::uint32_t stage) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        auto combine = [&](GLenum mode, GLenum source0, GLenum source1, GLenum operand, std::uint32_t op, std::uint32_t a1,
                           std::uint32_t a2) {
            if (op == OpModulate) {
                glTexEnvi(GL_TEXTURE_ENV, mode, GL_MODULATE);
                glTexEnvi(GL_TEXTURE_ENV, source0, GLint(TextureSource(a1)));
                glTexEnvi(GL_TEXTURE_ENV, source1, GLint(TextureSource(a2)));
            } else {
                glTexEnvi(GL_TEXTURE_ENV, mode, GL_REPLACE);
                GLenum source = GL_PREVIOUS;  // a disabled alpha stage passes alpha through
                if (op == OpSelectArg1) source = TextureSource(a1);
                if (op == OpSelectArg2) source = TextureSource(a2);
                glTexEnvi(GL_TEXTURE_ENV, source0, GLint(source));
            }
            // Both operands read colour in the RGB combiner and alpha in the alpha one. operand +
            // 1 is the second operand enum, which GL numbers right after the first.
            glTexEnvi(GL_TEXTURE_ENV, operand, operand == GL_OPERAND0_RGB ? GL_SRC_COLOR : GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, operand + 1, operand == GL_OPERAND0_RGB ? GL_SRC_COLOR : GL_SRC_ALPHA);
        };
        combine(GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_OPERAND0_RGB, Tss(stage, TextureStageState::ColorOp),
                Tss(stage, TextureStageState::ColorArg1), Tss(stage, TextureStageState::ColorArg2));
        combine(GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_OPERAND0_ALPHA,
                Tss(stage, TextureStageState::AlphaOp), Tss(stage, TextureStageState::AlphaArg1),
                Tss(stage, TextureStageState::AlphaArg2));
    }

    // Loads the stage's matrix onto the active unit's texture stack, or identity when the
    // transform is off. Example: a device matrix with m[8] = 0.5 moves every u by 0.5.
    void ApplyTextureMatrix(std::uint32_t stage) {
        MatrixMode(GL_TEXTURE);
        if (Tss(stage, TextureStageState::TextureTransformFlags) == TextureTransformCount2) {
            // The device feeds (u, v, 1), so its offsets sit in the third row;
            // GL feeds (s, t, 0, 1) and wants them in the fourth column.
            const Matrix16& d = textureMatrix[stage];
            const GLfloat m[16] = {d.m[0], d.m[1], 0, 0, d.m[4], d.m[5], 0, 0, 0, 0, 1, 0, d.m[8], d.m[9], 0, 1};
            glLoadMatrixf(m);
        } else {
            glLoadIdentity();
        }
    }

    // Brings the lazily kept states to GL before a draw.
    void Flush(std::uint32_t fvf) {
        // Deletes texture names that were freed while the context was not current, now that it is.
        owner->DeletePendingObjects();
        if (projectionDirty) {
            // z_gl = 2 z - w gives GL's -w..w the device's 0..w clip range.
            static const GLfloat depthRemap[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
            MatrixMode(GL_PROJECTION);
            // Loading the remap first and multiplying by the projection applies the remap after
            // the projection. Example: device z = 0 becomes −w, GL's near plane, and z = w stays
            // w, GL's far plane.
            glLoadMatrixf(depthRemap);
            glMultMatrixf(projection.m);
            projectionDirty = false;
        }
        if (lightsDirty) {
            // Light positions are world-space: specify them under the view alone.
            MatrixMode(GL_MODELVIEW);
            glLoadMatrixf(view.m);
            for (std::uint32_t i = 0; i < lights.size(); ++i) ApplyLight(i);
            lightsDirty = false;
            // Setting the lights left only the view on the modelview stack, so the world matrix
            // must be put back.
            modelviewDirty = true;
        }
        if (modelviewDirty) {
            MatrixMode(GL_MODELVIEW);
            glLoadMatrixf(view.m);
            glMultMatrixf(world.m);
            modelviewDirty = false;
        }
        if (blendDirty) {
            glBlendFunc(BlendFunction(Rs(RenderState::SourceBlend)), BlendFunction(Rs(RenderState::DestinationBlend)));
            blendDirty = false;
        }
        if (stencilDirty) {
            glStencilFunc(CompareFunction(Rs(RenderState::StencilFunc)), GLint(Rs(RenderState::StencilRef)),
                          Rs(RenderState::StencilMask));
            glStencilOp(StencilOperation(Rs(RenderState::StencilFail)), StencilOperation(Rs(RenderState::StencilZFail)),
                        StencilOperation(Rs(RenderState::StencilPass)));
            stencilDirty = false;
        }
        // Vertex colours stand in for the material only when the format has them.
        GLenum tracking = 0;
        if (fvf == FvfColorVertex && Rs(RenderState::ColorVertex)) {
            // Only the first vertex colour can track; a source of Color2 or the material leaves
            // that part to the material. Example: diffuse from Color1 with ambient from the
            // material gives GL_DIFFUSE.
            bool diffuse = Rs(RenderState::DiffuseMaterialSource) == MaterialFromColor1;
            bool ambient = Rs(RenderState::AmbientMaterialSource) == MaterialFromColor1;
            tracking = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE : diffuse ? GL_DIFFUSE : ambient ? GL_AMBIENT : 0;
        }
        if (tracking != colorTracking) {
            if (tracking) {
                glColorMaterial(GL_FRONT_AND_BACK, tracking);
                glEnable(GL_COLOR_MATERIAL);
            } else {
                glDisable(GL_COLOR_MATERIAL);
            }
            // GL's tracking overwrote the material; the untracked parts come from it.
            materialDirty = true;
            colorTracking = tracking;
        }
        if (materialDirty) {
            ApplyMaterial();
            materialDirty = false;
        }
        // GL's current colour is undefined after a draw that read colours
        // from an array.
        if (fvf != FvfColorVertex && !currentColorWhite) {
            glColor4f(1, 1, 1, 1);
            currentColorWhite = true;
        }

        // Only the units that texture this draw, or did the last one, are
        // visited; the active unit is 0 outside this function.
        const GL::Functions& gl = GL::Get();
        std::uint32_t selected = 0;
        auto select = [&](std::uint32_t u) {
            if (u != selected) gl.ActiveTexture(GL_TEXTURE0 + u);
            selected = u;
        };
        // active counts the leading stages whose colour op is on; the first disabled stage ends
        // the cascade. With ops modulate, disable, modulate, only unit 0 textures.
        std::uint32_t active = 0;
        while (active < stageCount && Tss(active, TextureStageState::ColorOp) != OpDisable) ++active;
        enabledUnits = 0;
        for (std::uint32_t u = 0; u < stageCount; ++u) {
            Stage& stage = stages[u];
            GLTextureSurface* texture = u < active ? bound[u] : nullptr;
            // A unit with nothing to texture now that was not texturing before needs no GL call.
            // appliedTexture is reset so that a later bind reapplies its sampler.
            if (!texture && !unitTexturing[u]) {
                appliedTexture[u] = 0;
                continue;
            }
            select(u);
            // A texture that cannot bind, because of another owner or an unsupported format, is
            // treated as an empty stage.
            if (texture && texture->Bind(owner)) {
                if (!unitTexturing[u]) glEnable(GL_TEXTURE_2D);
                unitTexturing[u] = true;
                // Sampler state lives in the texture object: re-apply after every bind change.
                if (stage.samplerDirty || texture->Name() != appliedTexture[u]) ApplySampler(u);
                stage.samplerDirty = false;
                appliedTexture[u] = texture->Name();
                if (stage.envDirty) ApplyEnvironment(u);
                stage.envDirty = false;
                if (stage.matrixDirty) ApplyTextureMatrix(u);
                stage.matrixDirty = false;
                // enabledUnits ends one past the highest textured unit. With unit 0 empty and unit
                // 1 textured it is 2, and the draw then gives coordinates to both units.
                enabledUnits = u + 1;
            } else {
                // An empty stage passes the previous colour on, like a white texture under MODULATE.
                if (unitTexturing[u]) glDisable(GL_TEXTURE_2D);
                unitTexturing[u] = false;
                appliedTexture[u] = 0;
            }
        }
        // Leaves unit 0 active, as the rest of the device expects.
        select(0);
    }

    // Selects the matrix stack that the next load changes.
    void MatrixMode(GLenum mode) {
        // matrixMode starts at 0, which equals no GL matrix mode, so the first call selects a
        // mode.
        if (mode != matrixMode) glMatrixMode(mode);
        matrixMode = mode;
    }

    GLDirectDraw* owner;
    DeviceDesc desc;
    GLRenderTarget* target;
    std::uint32_t stageCount = 0;
    bool inScene = false;
    Viewport7 viewport;
    // Render states indexed by enum value, each holding its last accepted value.
    std::uint32_t rs[StateSlots] = {};
    Stage stages[MaxStages];
    // The device's references to texture roots, one per stage, released on replacement or in the
    // destructor.
    GLTextureSurface* bound[MaxStages] = {};
    // The GL name whose sampler state was last set on each unit, or 0 when none was.
    GLuint appliedTexture[MaxStages] = {};
    // Set by Flush and read by the draw to choose which units get coordinates.
    std::uint32_t enabledUnits = 0;
    // What this device last set in GL, so that unchanged state is not set
    // again: texturing and coordinate arrays per unit, the colour array, a
    // white current colour and the matrix stack selected (0: not known).
    bool unitTexturing[MaxStages] = {};
    bool unitCoordinates[MaxStages] = {};
    bool colorArray = false;
    bool currentColorWhite = false;
    GLenum matrixMode = 0;
    Matrix16 world, view, projection, textureMatrix[MaxStages];
    Material7 material;
    std::vector<LightSlot> lights;
    bool modelviewDirty = true;
    bool projectionDirty = true;
    bool lightsDirty = true;
    bool materialDirty = true;
    bool blendDirty = true;
    bool stencilDirty = true;
    // GL_NONE + 1 equals neither 0 nor any tracking mode, so the first Flush sets GL's colour
    // tracking whatever it turns out to be.
    GLenum colorTracking = GL_NONE + 1;  // unknown until the first draw
};

}  // namespace

// The constructor sets GL's defaults at once, so the owner's context should be available to this
// thread when the device is made.
Device* MakeGLDevice(GLDirectDraw* owner, const DeviceDesc& desc, GLRenderTarget* target) {
    return new GLDevice(owner, desc, target);
}

}  // namespace D3D7
}  // namespace Platform
