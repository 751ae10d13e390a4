// The benchmark scene drawn by Brassmoth, for comparison with
// render_scene_irrlicht. Everything goes through the engine's own managers,
// as the game draws: the texture is a TGA file the program writes under a
// temporary root folder and reaches through a material, every mesh copy is a
// self-made model holding the generator's vertices and indices, the light
// comes from the light manager, and the particles are one particle system
// read from a particle file (box emitter, long-lived, motionless, additive)
// whose sprites are moved onto the generator's particle centres after the
// first frame's burst, so that both programs draw the same picture, and whose
// sprite group is depth-sorted every frame as in the game. A frame is
// the game's frame: BeginFrame, EndFrame(0) (render and present), then waiting
// for GL to finish drawing. The last frame is marked captured before it is
// drawn (its picture is read back, as Irrlicht's is read before its swap).

#include "bench/scene/SceneGenerator.h"

#include "engine/Engine.h"
#include "engine/EngineSettings.h"
#include "engine/Error.h"
#include "engine/Matrix4.h"
#include "engine/Random.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/VertexBuffer.h"
#include "platform/D3D7_GL.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Brassmoth;

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
const char* const TextureName = "bench\\texture.tga";
const char* const ParticleName = "bench\\particles.psf";

// Little-endian byte strings for the files the program writes.
std::string U8(std::uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }
std::string U16(std::uint32_t value) { return U8(value) + U8(value >> 8); }
std::string U32(std::uint32_t value) { return U16(value) + U16(value >> 16); }
std::string F32(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A 32-bit uncompressed TGA, rows stored bottom first: the generator's row 0
// is the picture's top row.
std::string TextureTga(const SceneBench::Scene& scene)
{
    const int size = SceneBench::Scene::textureSize;
    std::string bytes = U8(0) + U8(0) + U8(2) + U16(0) + U16(0) + U8(0) + U16(0) + U16(0) + U16(size) + U16(size) +
                        U8(32) + U8(8);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = scene.texture[static_cast<size_t>(y * size + x)];
            bytes += U8(argb) + U8(argb >> 8) + U8(argb >> 16) + U8(argb >> 24);  // B, G, R, A
        }
    }
    return bytes;
}

// The particles' material: no texture, the vertex colour added the way
// Irrlicht's EMT_TRANSPARENT_ADD_COLOR adds it (one, one minus source colour).
std::string ParticleMaterial()
{
    std::string body = "QZSRF" + U32(ShaderDescriptor::FileVersion) + U32(ShaderDescriptor::AlphaBlend);
    for (int colour = 0; colour < 4; ++colour)
        body += F32(1) + F32(1) + F32(1) + F32(1);
    body += F32(0) + F32(0) + U32(BlendFactorOne) + U32(BlendFactorInvSourceColor) + U32(0);
    return U32(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

// A particle file whose emitter puts every particle at once, at a random
// place in the box around the generator's particle centres, and keeps them
// there (PlaceSprites then moves them onto the centres themselves): one
// burst of M on the first frame, lifetimes far beyond any run, no
// speed, no gravity, no floor, the generator's size (a sprite's size is half
// its edge) and colour.
std::string ParticleFile(const SceneBench::Scene& scene, std::uint32_t count)
{
    Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (size_t i = 0; i + 2 < scene.particleCentres.size(); i += 3) {
        const Vector3 p(scene.particleCentres[i], scene.particleCentres[i + 1], scene.particleCentres[i + 2]);
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const std::uint32_t c = scene.particleColor;
    const float colour[4] = {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f};
    const float period = 1.0e6f;
    std::string body = U32(count) + F32(period) + U8(0) + F32(0) + U8(0) + F32(0) + F32(0) + U8(0) + F32(0) + U8(0);
    for (std::uint32_t k = 0; k < 6; ++k) body += F32(k == 0 ? static_cast<float>(count) : 0.0f);  // emission
    for (int k = 0; k < 6; ++k) body += F32(1.0e9f);  // lifetime centre
    for (int k = 0; k < 6; ++k) body += F32(0);       // lifetime spread
    for (int k = 0; k < 6; ++k) body += F32(0) + F32(0) + F32(1);  // direction centre
    for (int k = 0; k < 6; ++k) body += F32(0) + F32(0) + F32(0);  // direction spread
    for (int k = 0; k < 6; ++k) body += F32(colour[0]) + F32(colour[1]) + F32(colour[2]) + F32(colour[3]);
    for (int k = 0; k < 6; ++k) body += F32(scene.particleSize * 0.5f);  // size
    for (int k = 0; k < 6; ++k) body += F32(0);  // speed centre
    for (int k = 0; k < 6; ++k) body += F32(0);  // speed spread
    body += U32(ParticleEmitterBox) + F32(low.x) + F32(low.y) + F32(low.z) + F32(high.x) + F32(high.y) + F32(high.z);
    return U32(static_cast<std::uint32_t>(body.size() + 13)) + "QZPSF" + U32(ParticleFileData::CurrentVersion) + body;
}

// Moves the burst's sprites onto the generator's particle centres, so that
// both sides draw the same picture; the motionless particles stay there.
void PlaceSprites(ParticleSystem& particles, const SceneBench::Scene& scene)
{
    SpritePool& pool = particles.GetSpriteGroup()->GetSprites();
    size_t next = 0;
    for (std::uint32_t i = 0; i < pool.GetCapacity(); ++i) {
        Sprite* sprite = pool.Get(i);
        if (sprite->free || next + 2 >= scene.particleCentres.size())
            continue;
        sprite->position = Vector3(scene.particleCentres[next], scene.particleCentres[next + 1],
                                   scene.particleCentres[next + 2]);
        next += 3;
    }
    if (next != scene.particleCentres.size())
        throw std::runtime_error("the particle burst did not give every particle");
}

// A temporary root folder, removed with everything in it.
class TemporaryRoot {
public:
    TemporaryRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "render_scene.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TemporaryRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;
    std::filesystem::path path;
};

void PumpMessages()
{
    Platform::WindowMessage message;
    while (Platform::PeekMessage(message))
        Platform::DispatchMessage(message);
}

void AddMeshModels(Engine& engine, const SceneBench::Scene& scene, const ShaderDescriptor& material)
{
    const SceneBench::Mesh& mesh = scene.mesh;
    const std::uint32_t vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
    const std::uint32_t indexCount = static_cast<std::uint32_t>(mesh.indices.size());
    const std::vector<std::uint32_t> indices(mesh.indices.begin(), mesh.indices.end());
    // Front faces wind counter-clockwise, as the generator makes them.
    const std::uint32_t flags = ModelFlag::Static | ModelFlag::TriangleList | ModelFlag::Visible | ModelFlag::ZTest |
                                ModelFlag::Lighting | ModelFlag::CullClockwise;
    ModelManager* models = engine.GetModelManager();
    for (const std::vector<float>& position : scene.meshPositions) {
        Model* model = models->CreateSelfMadeTemplate(flags, vertexCount, indexCount, 1, &material, nullptr);
        if (!model)
            throw std::runtime_error("cannot make a mesh model");
        Vertex* v = model->GetVertexBuffer()->LockVertices(0, vertexCount);
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            const SceneBench::MeshVertex& source = mesh.vertices[i];
            v[i].position = Vector3(source.position[0], source.position[1], source.position[2]);
            v[i].normal = Vector3(source.normal[0], source.normal[1], source.normal[2]);
            v[i].u = source.uv[0];
            v[i].v = source.uv[1];
        }
        model->GetVertexBuffer()->Unlock();
        model->GetIndexBuffer()->SetIndices(0, indexCount, indices.data());
        model->UpdateBoundingBox(model->GetBox(), false);
        model->SetWorldMatrix(MatrixTranslation(Vector3(position[0], position[1], position[2])));
        models->RegisterModel(model);
    }
}

// The picture just presented (marked captured, so it stays readable until
// the next frame is drawn), top row first, R, G, B.
std::vector<std::uint8_t> ReadFrame(Engine& engine)
{
    Image picture;
    engine.GetRenderSystem()->CaptureScreen(picture);
    const std::uint32_t bytes = picture.GetBytesPerPixel();
    if (picture.GetWidth() != static_cast<std::uint32_t>(Width) ||
        picture.GetHeight() != static_cast<std::uint32_t>(Height) || bytes < 3 || !picture.GetData())
        throw std::runtime_error("the captured frame is not 1024 x 768 RGB");
    std::vector<std::uint8_t> rgb(static_cast<size_t>(Width) * Height * 3);
    for (int y = 0; y < Height; ++y) {
        const std::uint8_t* in = picture.GetData() + static_cast<size_t>(Height - 1 - y) * Width * bytes;
        std::uint8_t* out = &rgb[static_cast<size_t>(y) * Width * 3];
        for (int x = 0; x < Width; ++x, in += bytes, out += 3) {
            out[0] = in[2];  // the capture's pixels are B, G, R(, A)
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return rgb;
}

int Run(const SceneBench::RunOptions& options)
{
    const SceneBench::Scene scene = SceneBench::GenerateScene(options.scene);
    const std::uint32_t particleCount = static_cast<std::uint32_t>(scene.particleCentres.size() / 3);
    if (particleCount > ParticleFileData::MaxCapacity)
        throw std::invalid_argument("at most " + std::to_string(ParticleFileData::MaxCapacity) + " particles");

    TemporaryRoot root;
    WriteFile(root.path / "bench.ini", "v_vsync 0\r\n");
    WriteFile(root.path / "data" / "bench" / "texture.tga", TextureTga(scene));
    if (particleCount) {
        WriteFile(root.path / "data" / "bench" / "particles.psf", ParticleFile(scene, particleCount));
        WriteFile(root.path / "data" / "bench" / "particles.srf", ParticleMaterial());
    }

    EngineSettings settings;
    settings.title = "render_scene";
    settings.version = 100;
    settings.rootDirectory = root.path.string();
    settings.configName = "bench";
    settings.packDirectory = "data";
    settings.videoModeOverridesConfig = true;
    settings.videoMode = "1024x768x32";
    settings.fullscreenOverridesConfig = true;
    settings.fullscreen = false;
    settings.centerWindow = true;
    auto engine = std::make_unique<Engine>(settings);
    SetRandomSeed(12345);  // the same particle places in every run

    Camera* camera = engine->GetCameraManager()->GetDefaultCamera();
    camera->SetPosition(Vector3(scene.eye[0], scene.eye[1], scene.eye[2]));
    // The camera's vertical half-angle is 4/3 x fieldOfView x 0.25.
    camera->fieldOfView = scene.verticalFieldOfView * 1.5f;
    camera->nearPlane = scene.nearPlane;
    camera->farPlane = scene.farPlane;

    LightManager* lights = engine->GetLightManager();
    Light* light = lights->CreateLight();
    light->type = Light::Directional;
    light->direction = Vector3(scene.lightDirection[0], scene.lightDirection[1], scene.lightDirection[2]);
    light->diffuse = Vector4(scene.lightColor[0], scene.lightColor[1], scene.lightColor[2], 1.0f);
    light->ambient = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    light->specular = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    lights->SetAmbientColor(Vector4(scene.ambient[0], scene.ambient[1], scene.ambient[2], 1.0f));

    const std::uint32_t clear = scene.clearColor;
    engine->GetRenderSystem()->SetClearColor(Vector4(static_cast<float>((clear >> 16) & 0xFF) / 255.0f,
                                                     static_cast<float>((clear >> 8) & 0xFF) / 255.0f,
                                                     static_cast<float>(clear & 0xFF) / 255.0f, 1.0f));

    const ShaderDescriptor material(true, TextureName, "", false);
    AddMeshModels(*engine, scene, material);

    ParticleSystemManager* particleSystems = engine->GetParticleSystemManager();
    std::unique_ptr<ParticleSystem> particleTemplate;
    ParticleSystem* particles = nullptr;
    if (particleCount) {
        particleTemplate.reset(particleSystems->LoadParticleSystem(ParticleName, nullptr));
        if (!particleTemplate || particleTemplate->GetName() != ParticleName ||
            particleTemplate->GetCapacity() != particleCount)
            throw std::runtime_error("the particle file was not taken");
        particles = particleSystems->CreateParticleSystemInstance(particleTemplate.get());
        if (!particles)
            throw std::runtime_error("cannot make the particle system");
        particles->Start();
    }

    auto frame = [&engine](bool captured) {
        // The last frame is read back after its present, as a screenshot is.
        if (captured)
            engine->GetRenderSystem()->MarkFrameCaptured();
        engine->BeginFrame();
        engine->EndFrame(0);
        Platform::D3D7::FinishDrawing();
    };
    if (particles) {
        // The burst's frame, before the warm-up.
        PumpMessages();
        frame(false);
        PlaceSprites(*particles, scene);
    }
    for (int i = 0; i < options.warmupFrames; ++i) {
        PumpMessages();
        frame(false);
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(options.timedFrames));
    for (int i = 0; i < options.timedFrames; ++i) {
        PumpMessages();
        const auto start = std::chrono::steady_clock::now();
        frame(!options.frameFile.empty() && i + 1 == options.timedFrames);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }

    const size_t triangles = scene.meshPositions.size() * scene.mesh.indices.size() / 3 + 2 * particleCount;
    std::printf("brassmoth triangles %zu %s", triangles, SceneBench::SummariseFrameTimes(times).c_str());
    if (!options.frameFile.empty()) {
        const std::vector<std::uint8_t> rgb = ReadFrame(*engine);
        SceneBench::WritePpm(options.frameFile, Width, Height, rgb);
        std::printf(" coverage %.4f", SceneBench::Coverage(Width, Height, rgb, scene.clearColor));
    }
    std::printf("\n");
    std::fflush(stdout);
    particleTemplate.reset();
    engine.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const SceneBench::RunOptions options = SceneBench::ParseRunOptions(argc, argv);
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_scene: %s\n", e.what());
        return 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "render_scene: %s\n", e.GetMessage().c_str());
        return 1;
    }
}
