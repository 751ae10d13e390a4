#pragma once

// The one drawable of the engine: an indexed triangle mesh in a vertex and an
// index buffer, with a material (a shader user), an animation control,
// optional per-frame vertices or a skeleton, a bounding box, a world matrix,
// the camera it is drawn with, and a flag word (ModelFlag) that decides how
// it is animated, culled, sorted and drawn.
//
// Made only by the ModelManager: from a model file, from caller geometry
// ("self_made"), as a box, or as a deep copy of another model. A model owns
// its buffers, animation control and skeleton; it holds its shader user
// from the shader manager and gives it back when deleted. The file's
// animation data (skin, bone keys, frame vertices and frame boxes) is never
// written after the load, so a model and its copies share it; nothing else
// is shared between them.
//
// Threads: a model is built on whichever thread asks the manager for it (the
// loading thread builds templates and registered models); once registered it
// is updated and drawn on the main thread only.

#include "engine/Matrix4.h"
#include "engine/Ray.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/ModelFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {

class AnimationControl;
class Camera;
class CameraManager;
class FileManager;
class IndexBuffer;
class LightManager;
class MessageManager;
class RenderSystem;
class ShaderDescriptor;
class ShaderManager;
class ShaderUser;
class Skeleton;
class TimerManager;
class VertexBuffer;

// The engine services every model uses; none is owned.
struct ModelServices {
    MessageManager* log = nullptr;
    FileManager* files = nullptr;
    TimerManager* timers = nullptr;  // the animation control's frame time
    RenderSystem* renderSystem = nullptr;
    CameraManager* cameras = nullptr;
    LightManager* lights = nullptr;
    ShaderManager* shaders = nullptr;
};

class Model {
public:
    // Flags of a box model before the caller's extra flags: Visible,
    // CullClockwise, DrawFirst, ZTest, Lighting, TriangleList, Static.
    static constexpr std::uint32_t BoxFlags = 0x422C9;

    // A box from min to max named "box": 24 vertices and 36 indices, one
    // frame, the box taken from the vertices. A null material is the
    // default descriptor.
    Model(const ModelServices& services, const Vector3& min, const Vector3& max, const ShaderDescriptor* material,
          Camera* camera, std::uint32_t extraFlags);
    // "self_made": zero-filled buffers of the given sizes for the caller to
    // fill, frameCount frames, a tiny box around the origin.
    Model(const ModelServices& services, std::uint32_t flags, std::uint32_t vertexCount, std::uint32_t indexCount,
          std::uint32_t frameCount, const ShaderDescriptor* material, Camera* camera);
    // Reads "data\\" + name; the material is name with the extension "srf".
    // A file fault is logged as an error and thrown as a plain Error with the
    // same text; nothing is built then.
    Model(const ModelServices& services, const std::string& name, Camera* camera, std::uint32_t extraFlags);
    // A deep copy carrying the source's flags ORed with extraFlags (no SetFlags
    // rules: both draw groups or cull modes may end up set); a null camera keeps the source's.
    Model(const Model& source, Camera* camera, std::uint32_t extraFlags);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    virtual ~Model();

    // ORs bits in, keeping DrawFirst/DrawLast and the three cull modes
    // exclusive.
    void SetFlags(std::uint32_t bits);
    // Clears bits; clearing DrawFirst or DrawLast selects the other one.
    void ClearFlags(std::uint32_t bits);
    std::uint32_t GetFlags() const { return flags; }
    bool HasFlags(std::uint32_t bits) const { return (flags & bits) == bits; }

    // Null selects the camera manager's default camera, the scene's camera
    // that the game camera drives and the board picks through.
    void SetCamera(Camera* newCamera);
    Camera* GetCamera() const { return camera; }
    // A new shader user for the descriptor; the old one is given back.
    void SetShader(const ShaderDescriptor& descriptor);
    ShaderUser* GetShaderUser() const { return shaderUser; }
    // Every vertex's colour (coloured buffers only) / vertex 0's colour.
    void SetColor(const Vector4& color);
    Vector4 GetColor() const;

    // The world matrix as drawn: through an attached camera, attach
    // post-transform x (world matrix x attach pre-transform).
    Matrix4 GetWorldMatrix() const;
    // The model's own placement, read and written by its users.
    Matrix4& WorldMatrix() { return worldMatrix; }
    const Matrix4& WorldMatrix() const { return worldMatrix; }
    void SetWorldMatrix(const Matrix4& matrix) { worldMatrix = matrix; }

    // target's bounds := min and max over every vertex the index buffer
    // names, its two corners through the world matrix when transform is set.
    void UpdateBoundingBox(BoundingBox& target, bool transform);
    void UpdatePrimitiveCount();

    // Whether the ray hits a triangle; the nearest hit's ray parameter (in
    // model space, along the normalised direction; 100000 when the box was
    // hit but no triangle) goes to distance when given.
    bool Pick(const Ray& ray, float* distance);

    // The frame's animation, bounds, view test, sort distance and, only for
    // a model in view whose frame changed, its blended or skinned vertices.
    void Update(bool testView);
    // Draws with the states the flags ask for, through the render-state
    // cache. Between BeginScene and EndScene, main thread.
    void Render();

    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }
    BoundingBox& GetBox() { return box; }
    const BoundingBox& GetBox() const { return box; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.get(); }
    AnimationControl* GetAnimationControl() const { return animation.get(); }
    Skeleton* GetSkeleton() const { return skeleton.get(); }
    const std::vector<BoneKey>& GetKeys() const { return Animation().keys; }
    const std::vector<SkinnedVertex>& GetSkin() const { return Animation().skin; }
    const std::vector<Vertex>& GetFrameVertices() const { return Animation().frameVertices; }
    const std::vector<BoundingBox>& GetFrameBoxes() const { return Animation().frameBoxes; }
    // The box over the model and every frame of its animation (an animated
    // model's box is its current frame's), without the world matrix.
    BoundingBox GetBoxOverFrames() const;
    std::uint32_t GetFrameCount() const;
    bool IsStrip() const { return strip; }
    float GetSortDistance() const { return sortDistance; }
    void SetSortDistance(float distance) { sortDistance = distance; }
    float GetSortBias() const { return sortBias; }
    void SetSortBias(float bias) { sortBias = bias; }
    std::uint32_t GetPrimitiveCount() const { return primitiveCount; }
    std::uint32_t GetPrimitivesInView() const { return primitivesInView; }

private:
    explicit Model(const ModelServices& services);
    void CreateBuffers(std::uint32_t vertexCount, std::uint32_t indexCount);
    void CreateShaderUser(const ShaderDescriptor* material);
    void ReadFile(std::uint32_t extraFlags);
    // The positions of the vertex buffer, one stride apart.
    const Vector3& PositionOf(const std::uint8_t* memory, std::uint32_t vertex) const;
    // min and max over every vertex the index buffer names, untransformed.
    void IndexedBounds(Vector3& min, Vector3& max) const;
    // Index i of the index buffer, read without locking.
    std::uint32_t IndexAt(std::uint32_t i) const;
    bool InView() const;
    // The box moved by the world matrix the attached camera carries the model
    // with; built again only when the box, the model's world matrix or the
    // camera's attach transforms changed.
    const BoundingBox& CarriedBox() const;

    // What the frame's update builds the box from. Building is a pure
    // function of these, so an update that meets the inputs of the last
    // build and finds the box as that build left it (callers may move the
    // box between frames) keeps the box instead of building it again.
    // The inputs that change most often come first.
    struct BoxInputs {
        float blend = 0.0f;        // the frame boxes blended
        std::uint32_t frame = 0;
        std::uint32_t next = 0;
        Vector3 min;               // the indexed vertices' bounds
        Vector3 max;
        std::uint32_t source = 0;  // BoxFrom...; 0 before the first build
        Matrix4 world;
    };
    static constexpr std::uint32_t BoxFromVertices = 1;
    static constexpr std::uint32_t BoxFromFrames = 2;
    static constexpr std::uint32_t BoxFromSkeleton = 3;
    bool KeepsBox(const BoxInputs& inputs) const;
    void RememberBox(const BoxInputs& inputs);

    MessageManager* log;
    FileManager* files;
    TimerManager* timers;
    RenderSystem* renderSystem;
    CameraManager* cameras;
    LightManager* lights;
    ShaderManager* shaders;
    std::string name;
    std::uint32_t flags = 0;
    bool strip = false;
    std::unique_ptr<IndexBuffer> indexBuffer;
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::unique_ptr<AnimationControl> animation;
    ShaderUser* shaderUser = nullptr;
    // The file's animation data, read-only once loaded and shared with copies.
    struct FileAnimation {
        std::vector<SkinnedVertex> skin;      // Skinned only
        std::vector<Vertex> frameVertices;    // frame-major, VertexAnimated only
        std::vector<BoneKey> keys;            // frame-major, Skinned only
        std::vector<BoundingBox> frameBoxes;  // VertexAnimated only
    };
    const FileAnimation& Animation() const;
    std::shared_ptr<const FileAnimation> fileAnimation;  // null: none
    std::unique_ptr<Skeleton> skeleton;
    Camera* camera = nullptr;
    Matrix4 worldMatrix;
    BoundingBox box;
    std::uint32_t primitiveCount = 0;
    std::uint32_t primitivesInView = 0;
    float sortDistance = 0.0f;
    float sortBias = 0.0f;
    bool frameStateKnown = false;
    std::uint32_t lastFrame = 0;
    std::uint32_t lastNextFrame = 0;
    float lastBlend = 0.0f;
    BoxInputs builtFrom;
    BoundingBox builtBox;
    // CarriedBox's last result and what it was built from.
    mutable bool carriedKnown = false;
    mutable Matrix4 carriedWorld;
    mutable Matrix4 carriedPre;
    mutable Matrix4 carriedPost;
    mutable BoundingBox carriedFrom;
    mutable BoundingBox carried;
};

}  // namespace Brassmoth
