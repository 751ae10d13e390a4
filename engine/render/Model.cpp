/*
 * Holds a model's vertex and index buffers, animation control, optional file animation and
 * skeleton, shader user, world matrix and bounding box. The constructors build these for a box, an
 * empty self-made mesh, a model file or a copy of another model. Update runs once per frame before
 * Render. It advances the animation and rebuilds the box from vertices, frame boxes or the
 * skeleton only when the inputs' bits change. It then tests the camera frustum, sets the sort
 * distance, and rewrites the vertices only when the frame state changed. Render draws only what
 * Update left in view; it sets camera, lighting and depth state, then draws in one or two cull
 * passes.
 */
#include "engine/render/Model.h"

#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelBasics.h"
#include "engine/render/Plane.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/Skeleton.h"
#include "engine/render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Brassmoth {

using namespace ModelFlag;

namespace {

// Starting bounds for IndexedBounds, and the distance Pick reports when it finds no hit.
constexpr float FarBound = 100000.0f;
// Two blend values closer than this count as the same frame state.
constexpr float BlendTolerance = 0.0001f;
// Half the edge of the placeholder box of a self-made model.
constexpr float SelfMadeExtent = 0.0001f;

// A model never has zero flags; none given means BufferHint alone.
std::uint32_t NonZeroFlags(std::uint32_t flags) { return flags == 0 ? BufferHint : flags; }

// The Colored flag alone picks the vertex record format.
std::uint32_t VertexFormatOf(std::uint32_t flags) {
    return (flags & Colored) ? VertexFormatColorVertex : VertexFormatVertex;
}

// Index i of an index buffer's memory, 32 or 16 bits wide.
inline std::uint32_t IndexIn(const std::uint8_t* indices, bool wide, std::uint32_t i) {
    // Reading through memcpy needs no alignment of the byte block.
    if (wide) {
        std::uint32_t value;
        std::memcpy(&value, indices + static_cast<std::size_t>(i) * 4, sizeof value);
        return value;
    }
    std::uint16_t value;
    std::memcpy(&value, indices + static_cast<std::size_t>(i) * 2, sizeof value);
    return value;
}

// The position of a vertex: it leads both vertex records.
inline const Vector3& PositionIn(const std::uint8_t* vertices, std::size_t stride, std::uint32_t vertex) {
    // Vertex records are stride bytes apart, so vertex 3 starts at 3 times the stride.
    return *reinterpret_cast<const Vector3*>(vertices + static_cast<std::size_t>(vertex) * stride);
}

}  // namespace

// Only stores the services; every other constructor delegates here, then builds buffers, animation
// and shader.
Model::Model(const ModelServices& services)
    : log(services.log),
      files(services.files),
      timers(services.timers),
      renderSystem(services.renderSystem),
      cameras(services.cameras),
      lights(services.lights),
      shaders(services.shaders) {}

Model::Model(const ModelServices& services, const Vector3& min, const Vector3& max, const ShaderDescriptor* material,
             Camera* camera, std::uint32_t extraFlags)
    : Model(services) {
    name = "box";
    flags = BoxFlags;
    // The caller's flags are merged into the box flags through ModelFlagsWithSet.
    SetFlags(extraFlags);
    animation = std::make_unique<AnimationControl>(log, timers, 1);
    // The buffers must exist before the geometry is written into them.
    CreateBuffers(BoxVertexCount, BoxIndexCount);
    Vertex vertices[BoxVertexCount];
    std::uint32_t indices[BoxIndexCount];
    BuildBoxGeometry(min, max, vertices, indices);
    WriteVertices(vertices, BoxVertexCount, *vertexBuffer);
    indexBuffer->SetIndices(0, BoxIndexCount, indices);
    // The box is measured from the indexed vertices in model space; no world transform is applied.
    UpdateBoundingBox(box, false);
    CreateShaderUser(material);
    SetCamera(camera);
    // Strip unless the flags ask for a triangle list; the primitive count below depends on this.
    strip = !(flags & TriangleList);
    UpdatePrimitiveCount();
}

Model::Model(const ModelServices& services, std::uint32_t modelFlags, std::uint32_t vertexCount,
             std::uint32_t indexCount, std::uint32_t frameCount, const ShaderDescriptor* material, Camera* camera)
    : Model(services) {
    name = "self_made";
    // The buffers stay as created, to be filled by the caller.
    flags = NonZeroFlags(modelFlags);
    animation = std::make_unique<AnimationControl>(log, timers, frameCount);
    CreateBuffers(vertexCount, indexCount);
    // The empty buffers give no bounds, so a box of ±0.0001 stands in.
    box.SetBounds(Vector3(-SelfMadeExtent, -SelfMadeExtent, -SelfMadeExtent),
                  Vector3(SelfMadeExtent, SelfMadeExtent, SelfMadeExtent));
    CreateShaderUser(material);
    SetCamera(camera);
    strip = !(flags & TriangleList);
    UpdatePrimitiveCount();
}

Model::Model(const ModelServices& services, const std::string& fileName, Camera* camera, std::uint32_t extraFlags)
    : Model(services) {
    name = fileName;
    // ReadFile throws Error on a bad file, so the constructor fails before a shader is loaded.
    ReadFile(extraFlags);
    std::string material = name;
    // The material is looked up under the model's name with its extension changed to srf.
    FileManager::ChangeExtension(material, "srf");
    shaderUser = shaders->LoadShaderUser(material);
    SetCamera(camera);
    strip = !(flags & TriangleList);
    UpdatePrimitiveCount();
}

Model::Model(const Model& source, Camera* newCamera, std::uint32_t extraFlags)
    : Model(ModelServices{source.log, source.files, source.timers, source.renderSystem, source.cameras,
                          source.lights, source.shaders}) {
    name = source.name;
    flags = NonZeroFlags(source.flags | extraFlags);
    const std::uint32_t format = VertexFormatOf(flags);
    // A matching format copies the vertex buffer directly; otherwise the factory converts it to
    // the new format.
    if (format == source.vertexBuffer->GetFormat())
        vertexBuffer.reset(renderSystem->CreateVertexBuffer(*source.vertexBuffer));
    else
        vertexBuffer.reset(renderSystem->CreateVertexBuffer(source.vertexBuffer->GetCreatorFlag(), format,
                                                            *source.vertexBuffer));
    indexBuffer.reset(renderSystem->CreateIndexBuffer(*source.indexBuffer));
    // Animation timing and state are copied from the source.
    animation = std::make_unique<AnimationControl>(*source.animation);
    fileAnimation = source.fileAnimation;
    if (source.skeleton)
        skeleton = std::make_unique<Skeleton>(*source.skeleton);
    shaderUser = shaders->CreateShaderUser(*source.shaderUser);
    worldMatrix = source.worldMatrix;
    box = source.box;
    // The box is re-placed by the copied world matrix.
    box.SetMatrix(worldMatrix);
    sortDistance = source.sortDistance;
    sortBias = source.sortBias;
    strip = source.strip;
    // The source's last frame state is copied, so the copy's first Update rewrites vertices only
    // if the frame differs from the source's last.
    frameStateKnown = source.frameStateKnown;
    lastFrame = source.lastFrame;
    lastNextFrame = source.lastNextFrame;
    lastBlend = source.lastBlend;
    // A null camera keeps the source's camera; SetCamera falls back to the default if that is null
    // too.
    SetCamera(newCamera != nullptr ? newCamera : source.camera);
    UpdatePrimitiveCount();
    // Nothing is drawn until the copy's own Update sets this.
    primitivesInView = 0;
}

Model::~Model() {
    // A model whose shader user was never made releases nothing.
    if (shaderUser != nullptr)
        shaders->ReleaseShaderUser(shaderUser);
}

void Model::CreateBuffers(std::uint32_t vertexCount, std::uint32_t indexCount) {
    // The hint flags pick each buffer's creator flag; the index buffer's width follows indexCount.
    indexBuffer.reset(renderSystem->CreateIndexBuffer((flags & IndexHint) != 0, indexCount));
    vertexBuffer.reset(renderSystem->CreateVertexBuffer((flags & BufferHint) != 0, VertexFormatOf(flags), vertexCount));
}

void Model::CreateShaderUser(const ShaderDescriptor* material) {
    if (material != nullptr) {
        shaderUser = shaders->CreateShaderUser(*material);
    } else {
        // With no material, a default descriptor is used.
        const ShaderDescriptor defaults(0);
        shaderUser = shaders->CreateShaderUser(defaults);
    }
}

const Model::FileAnimation& Model::Animation() const {
    // Models without file data share this one empty animation.
    static const FileAnimation none;
    return fileAnimation ? *fileAnimation : none;
}

void Model::ReadFile(std::uint32_t extraFlags) {
    ModelFileData data;
    auto animationData = std::make_shared<FileAnimation>();
    try {
        data = ReadModelFile(files, log, name, extraFlags);
        flags = data.flags;
        // The index buffer is sized to the file's index list, so it is filled completely.
        CreateBuffers(data.vertexCount, static_cast<std::uint32_t>(data.indices.size()));
        indexBuffer->SetIndices(0, static_cast<std::uint32_t>(data.indices.size()), data.indices.data());
        // Static vertices are written once. Vertex-animated frames are kept in memory and written
        // by Update. Skinned models write their texture coordinates now.
        if (flags & Static) {
            WriteVertices(data.vertices.data(), data.vertexCount, *vertexBuffer);
        } else if (flags & VertexAnimated) {
            animationData->frameVertices = std::move(data.vertices);
        } else if (flags & Skinned) {
            // The file gives only the texture coordinates; the pose gives the rest.
            WriteVertices(data.vertices.data(), data.vertexCount, *vertexBuffer);
            animationData->skin = std::move(data.skin);
        }
        if (flags & VertexAnimated) {
            std::vector<BoundingBox>& frameBoxes = animationData->frameBoxes;
            frameBoxes.reserve(data.bounds.size());
            for (const ModelBounds& bounds : data.bounds)
                frameBoxes.emplace_back(bounds.min, bounds.max);
            // Until the first Update, the box is frame 0's box.
            box = frameBoxes.front();
        } else {
            box.SetBounds(data.bounds.front().min, data.bounds.front().max);
        }
    } catch (const FileError& error) {
        log->Error(error.GetMessage());
        throw Error(error.GetMessage());
    } catch (const std::bad_alloc&) {
        // The counts were checked against the file: the machine is short of
        // memory. The model still fails as one the manager can replace.
        const std::string text = "Incorrect \"" + name + "\" file format: not enough memory for its data";
        log->Error(text);
        throw Error(text);
    }
    // Reached only when the file was read; the file animation is installed as one finished object.
    skeleton = std::move(data.skeleton);
    animationData->keys = std::move(data.keys);
    fileAnimation = std::move(animationData);
    animation = std::make_unique<AnimationControl>(log, timers, data.frameCount);
    // The animation control gets the file's frame count and frame rate.
    animation->SetSpeed(data.frameRate);
}

void Model::SetFlags(std::uint32_t bits) { flags = ModelFlagsWithSet(flags, bits); }

void Model::ClearFlags(std::uint32_t bits) { flags = ModelFlagsWithCleared(flags, bits); }

void Model::SetCamera(Camera* newCamera) {
    // Not the current camera: that is whichever camera drew last (the GUI's
    // after a frame that showed a window), not the scene's.
    if (newCamera == nullptr && cameras != nullptr)
        newCamera = cameras->GetDefaultCamera();
    camera = newCamera;
}

void Model::SetShader(const ShaderDescriptor& descriptor) {
    ShaderUser* old = shaderUser;
    // The new user is made before the old one is released.
    shaderUser = shaders->CreateShaderUser(descriptor);
    shaders->ReleaseShaderUser(old);
}

void Model::SetColor(const Vector4& color) { vertexBuffer->SetColor(color); }

Vector4 Model::GetColor() const {
    Vector4 color(1.0f, 1.0f, 1.0f, 1.0f);
    // The colour is read from vertex 0; an empty buffer gives white.
    if (vertexBuffer->GetVertexCount() > 0)
        vertexBuffer->GetColor(color, 0);
    return color;
}

Matrix4 Model::GetWorldMatrix() const {
    // An attached camera carries the model: its post transform times the world matrix times its
    // pre transform.
    if (camera != nullptr && camera->IsAttached())
        return camera->GetAttachPostTransform().Multiply(worldMatrix.Multiply(camera->GetAttachPreTransform()));
    return worldMatrix;
}

std::uint32_t Model::GetFrameCount() const { return animation->GetFrameCount(); }

BoundingBox Model::GetBoxOverFrames() const {
    // Starts from the current box and merges every frame box.
    BoundingBox over(box.GetMin(), box.GetMax());
    for (const BoundingBox& frame : GetFrameBoxes())
        over.Merge(frame);
    return over;
}

std::uint32_t Model::IndexAt(std::uint32_t i) const {
    return IndexIn(indexBuffer->GetMemory(), indexBuffer->IsWide(), i);
}

const Vector3& Model::PositionOf(const std::uint8_t* memory, std::uint32_t vertex) const {
    return PositionIn(memory, vertexBuffer->GetStride(), vertex);
}

void Model::IndexedBounds(Vector3& min, Vector3& max) const {
    min = Vector3(FarBound, FarBound, FarBound);
    max = Vector3(-FarBound, -FarBound, -FarBound);
    // A count set past the capacity is capped at the slots that exist.
    const std::uint32_t indexCount = std::min(indexBuffer->GetIndexCount(), indexBuffer->GetCapacity());
    if (indexCount == 0)
        return;
    // Sprite groups walk their quads here in every frame: the buffers' fields
    // are read once, and each axis takes the smaller or larger value exactly
    // as std::min and std::max would (a NaN never replaces a bound).
    const std::uint8_t* memory = vertexBuffer->GetMemory();
    const std::uint32_t vertexCount = vertexBuffer->GetVertexCount();
    const std::size_t stride = vertexBuffer->GetStride();
    const std::uint8_t* indices = indexBuffer->GetMemory();
    const bool wide = indexBuffer->IsWide();
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        const std::uint32_t vertex = IndexIn(indices, wide, i);
        if (vertex >= vertexCount)
            continue;  // a caller's index past its vertices names no position
        const Vector3& position = PositionIn(memory, stride, vertex);
        if (position.x < min.x) min.x = position.x;
        if (position.y < min.y) min.y = position.y;
        if (position.z < min.z) min.z = position.z;
        if (max.x < position.x) max.x = position.x;
        if (max.y < position.y) max.y = position.y;
        if (max.z < position.z) max.z = position.z;
    }
}

void Model::UpdateBoundingBox(BoundingBox& target, bool transform) {
    Vector3 min, max;
    IndexedBounds(min, max);
    // Only the two corners are moved by the world matrix.
    if (transform) {
        min = worldMatrix.MultiplyPoint(min);
        max = worldMatrix.MultiplyPoint(max);
    }
    target.SetBounds(min, max);
}

// The primitive count follows the strip mode and the index count.
void Model::UpdatePrimitiveCount() { primitiveCount = PrimitiveCountOf(strip, indexBuffer->GetIndexCount()); }

bool Model::Pick(const Ray& ray, float* distance) {
    const Matrix4 world = GetWorldMatrix();
    if (camera != nullptr && camera->IsAttached()) {
        // An attached camera moves the model, so the carried box is tested instead of the plain
        // box.
        if (!CarriedBox().IntersectsSegment(ray))
            return false;
    } else if (!box.IntersectsSegment(ray)) {
        return false;
    }

    Matrix4 inverse = world;
    inverse.Invert();
    // The ray is brought into model space with a unit direction, so t is a distance in model
    // space.
    Ray local = inverse.TransformRay(ray);
    local.direction.Normalize(1.0f);

    const std::uint8_t* memory = vertexBuffer->GetMemory();
    const std::uint32_t vertexCount = vertexBuffer->GetVertexCount();
    const std::uint32_t indexCount = std::min(indexBuffer->GetIndexCount(), indexBuffer->GetCapacity());
    float nearest = FarBound;
    bool hit = false;
    for (std::uint32_t p = 0; p < primitiveCount; ++p) {
        // Triangle p starts at index p in a strip and at 3p in a list. For p = 2 that is indices
        // 2, 3, 4 or 6, 7, 8.
        const std::uint32_t first = strip ? p : 3 * p;
        // Stops before a triangle would read past the indices in use.
        if (first + 2 >= indexCount)
            break;
        const std::uint32_t a = IndexAt(first), b = IndexAt(first + 1), c = IndexAt(first + 2);
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3& pa = PositionOf(memory, a);
        const Vector3& pb = PositionOf(memory, b);
        const Vector3& pc = PositionOf(memory, c);
        Plane plane;
        plane.SetFromPoints(pa, pb, pc);
        float t = 0.0f;
        if (!plane.IntersectRay(local, t))
            continue;
        const Vector3 point = local.origin.Add(local.direction * t);
        if (!IsPointInTriangle(plane, pa, pb, pc, point))
            continue;
        hit = true;
        nearest = std::min(nearest, t);
        // Without a distance to report, the first hit ends the search.
        if (distance == nullptr)
            break;
    }
    // With no hit, the reported distance is FarBound.
    if (distance != nullptr)
        *distance = nearest;
    return hit;
}

bool Model::InView() const {
    // With no camera there is nothing to cull against, so the model counts as in view.
    if (camera == nullptr)
        return true;
    if (camera->IsAttached())
        return camera->GetFrustum().ContainsSphere(CarriedBox());
    return camera->GetFrustum().ContainsSphere(box);
}

const BoundingBox& Model::CarriedBox() const {
    const Matrix4& pre = camera->GetAttachPreTransform();
    const Matrix4& post = camera->GetAttachPostTransform();
    // The carried box is rebuilt only when the world matrix, either attach transform or the box
    // differs bit for bit from the cached inputs.
    if (!carriedKnown || !HaveSameBits(&worldMatrix, &carriedWorld, sizeof worldMatrix) ||
        !HaveSameBits(&pre, &carriedPre, sizeof pre) || !HaveSameBits(&post, &carriedPost, sizeof post) ||
        !box.HasSameBits(carriedFrom)) {
        carriedFrom = box;
        carriedWorld = worldMatrix;
        carriedPre = pre;
        carriedPost = post;
        carried = box;
        carried.SetMatrix(GetWorldMatrix());
        carriedKnown = true;
    }
    return carried;
}

bool Model::KeepsBox(const BoxInputs& inputs) const {
    // Every field is four bytes wide: no padding to compare.
    static_assert(sizeof(BoxInputs) == 26 * sizeof(float), "BoxInputs has padding");
    // Bitwise comparison, so any change, even to a NaN or a signed zero, rebuilds the box.
    return HaveSameBits(&inputs, &builtFrom, sizeof inputs) && box.HasSameBits(builtBox);
}

void Model::RememberBox(const BoxInputs& inputs) {
    builtFrom = inputs;
    builtBox = box;
}

void Model::Update(bool testView) {
    std::uint32_t frame = 0;
    std::uint32_t next = 0;
    float blend = 0.0f;
    // The animation advances even for an invisible model; visibility is tested only after.
    if (flags & (VertexAnimated | Skinned)) {
        animation->Update();
        const std::uint32_t frameCount = animation->GetFrameCount();
        // Frames are clamped to the frame count before any use.
        frame = ClampFrame(animation->GetFrame(), frameCount);
        next = ClampFrame(animation->GetNextFrame(), frameCount);
        blend = animation->GetBlend();
    }
    if (!(flags & Visible))
        return;

    // Static models that track bounds remeasure their vertices each frame; the box is rebuilt only
    // when the bounds or world matrix change.
    if ((flags & TrackBounds) && (flags & Static)) {
        BoxInputs inputs;
        inputs.source = BoxFromVertices;
        IndexedBounds(inputs.min, inputs.max);
        inputs.world = worldMatrix;
        if (!KeepsBox(inputs)) {
            box.SetBounds(inputs.min, inputs.max);
            box.SetMatrix(worldMatrix);
            RememberBox(inputs);
        }
    }
    const FileAnimation& fileData = Animation();
    const std::vector<BoundingBox>& frameBoxes = fileData.frameBoxes;
    const bool animatedFrames = (flags & VertexAnimated) && !frameBoxes.empty();
    // Frame boxes take precedence: skinning applies only to models without vertex-animated frames
    // and only with a skeleton.
    const bool skinned = !animatedFrames && (flags & Skinned) && skeleton != nullptr;
    if (animatedFrames) {
        const std::uint32_t boxCount = static_cast<std::uint32_t>(frameBoxes.size());
        BoxInputs inputs;
        inputs.source = BoxFromFrames;
        inputs.frame = ClampFrame(frame, boxCount);
        inputs.next = ClampFrame(next, boxCount);
        inputs.blend = blend;
        inputs.world = worldMatrix;
        if (!KeepsBox(inputs)) {
            // The box is interpolated between the two frames' boxes by the blend.
            box = BoundingBox::Lerp(frameBoxes[inputs.frame], frameBoxes[inputs.next], blend);
            box.SetMatrix(worldMatrix);
            RememberBox(inputs);
        }
    } else if (skinned) {
        // The skeleton is posed from the file's keys before its update and before its bounds are
        // read.
        skeleton->Pose(fileData.keys, frame, next, blend);
        skeleton->Update();
        BoxInputs inputs;
        inputs.source = BoxFromSkeleton;
        SkeletonBounds(*skeleton, inputs.min, inputs.max);
        inputs.world = worldMatrix;
        if (!KeepsBox(inputs)) {
            box.SetBounds(inputs.min, inputs.max);
            box.SetMatrix(worldMatrix);
            RememberBox(inputs);
        }
    }

    UpdatePrimitiveCount();
    // All primitives count as in view unless the frustum test below rejects the model.
    primitivesInView = primitiveCount;
    if (testView && !InView())
        primitivesInView = 0;
    if (primitivesInView == 0)
        return;

    if (!(flags & FixedSortDistance) && camera != nullptr)
        sortDistance = camera->GetZAxis().Dot(camera->GetPosition().Subtract(box.GetCenter()));

    // The first Update always counts as a change. Later frames count as unchanged when both frames
    // match and the blend moved less than 0.0001, for example 0.5 and 0.50005.
    const bool changed = !(frameStateKnown && lastFrame == frame && lastNextFrame == next &&
                           std::fabs(lastBlend - blend) < BlendTolerance);
    lastFrame = frame;
    lastNextFrame = next;
    lastBlend = blend;
    frameStateKnown = true;
    if (!changed)
        return;

    const std::uint32_t vertexCount = vertexBuffer->GetVertexCount();
    if (animatedFrames && vertexCount > 0) {
        const std::vector<Vertex>& frameVertices = fileData.frameVertices;
        // Frames are counted from the stored vertices: 300 vertices for a 100-vertex buffer make 3
        // frames.
        const std::uint32_t frameCount = static_cast<std::uint32_t>(frameVertices.size() / vertexCount);
        if (frameCount == 0)
            return;
        const Vertex* a = &frameVertices[static_cast<std::size_t>(ClampFrame(frame, frameCount)) * vertexCount];
        const Vertex* b = &frameVertices[static_cast<std::size_t>(ClampFrame(next, frameCount)) * vertexCount];
        WriteBlendedFrame(a, b, blend, vertexCount, *vertexBuffer);
    } else if (skinned && fileData.skin.size() <= vertexCount) {
        WriteSkinnedVertices(fileData.skin, *skeleton, *vertexBuffer);
    }
}

void Model::Render() {
    // Skips the draw when the model is hidden or out of view, or has no shader user, or its shader
    // needs more texture stages than the device has.
    if (!(flags & Visible) || primitivesInView == 0 || shaderUser == nullptr ||
        shaderUser->GetStageCount() > renderSystem->GetTextureStages())
        return;
    // A stencil model is skipped on a device without stencil.
    if ((flags & Stencil) && !renderSystem->HasStencil())
        return;

    // The ZBias flag is passed to the camera manager as 0 or 1.
    cameras->ApplyCamera(camera, (flags & ZBias) ? 1 : 0);
    const bool lit = (flags & Lighting) != 0;
    lights->Apply(lit ? 1 : 0);
    // Normals are renormalized only while lighting is on.
    renderSystem->SetNormalizeNormals(lit);
    renderSystem->SetWorldMatrix(GetWorldMatrix());
    renderSystem->SetZ((flags & ZTest) != 0);
    renderSystem->SetZWrite(!(flags & NoZWrite));
    renderSystem->SetStencil((flags & Stencil) != 0);

    // Two-pass culling draws counter-clockwise culled first, then clockwise.
    const std::uint32_t passes = (flags & CullTwoPass) ? 2 : 1;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        std::uint32_t cull = CullModeNone;
        if (flags & CullTwoPass)
            cull = pass == 0 ? CullModeCounterClockwise : CullModeClockwise;
        else if (flags & CullClockwise)
            cull = CullModeClockwise;
        else if (flags & CullCounterClockwise)
            cull = CullModeCounterClockwise;
        renderSystem->SetCullMode(cull);
        // Each pass applies the shader again before drawing.
        shaderUser->Apply();
        renderSystem->DrawIndexedPrimitive(strip, indexBuffer.get(), vertexBuffer.get(), primitiveCount);
    }
}

}  // namespace Brassmoth
