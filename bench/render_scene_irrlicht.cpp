// The benchmark scene drawn by Irrlicht 1.8 on OpenGL, for comparison with
// render_scene (the same scene through Brassmoth). The mesh arrays come from
// the shared generator; the particles are one mesh buffer of four vertices a
// particle, turned towards the camera on the CPU each frame and drawn in one
// call with additive blending.

#include "bench/scene/SceneGenerator.h"

#include <irrlicht.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

using namespace irr;

namespace {

// Irrlicht's SColor(u32) reads the value as A, R, G, B, the same packing the generator's colours
// use, so the value passes through unchanged.
video::SColor ToColor(std::uint32_t argb) { return video::SColor(argb); }

// Copies the generator's mesh into a new buffer with white vertex colours, so lighting and the
// texture alone set each pixel. The buffer comes back with one reference, which the caller must
// drop once a mesh holds it.
scene::SMeshBuffer* MakeMeshBuffer(const SceneBench::Mesh& mesh)
{
    auto* buffer = new scene::SMeshBuffer();
    buffer->Vertices.reallocate(static_cast<u32>(mesh.vertices.size()));
    for (const SceneBench::MeshVertex& v : mesh.vertices) {
        buffer->Vertices.push_back(video::S3DVertex(v.position[0], v.position[1], v.position[2], v.normal[0],
                                                    v.normal[1], v.normal[2], video::SColor(0xFFFFFFFF), v.uv[0],
                                                    v.uv[1]));
    }
    buffer->Indices.reallocate(static_cast<u32>(mesh.indices.size()));
    for (std::uint16_t index : mesh.indices)
        buffer->Indices.push_back(index);
    // The mesh's own box is computed from this buffer's box, so the buffer's box must be set
    // first.
    buffer->recalculateBoundingBox();
    return buffer;
}

}  // namespace

// Builds the same scene as the Brassmoth program from the shared generator, then runs warm-up
// frames and timed frames and prints one line. Bad arguments return 2, and a device that cannot be
// made returns 1.
int main(int argc, char** argv)
{
    SceneBench::RunOptions options;
    try {
        options = SceneBench::ParseRunOptions(argc, argv);
        options.scene.mirrorZ = true;  // Irrlicht is left-handed
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_scene_irrlicht: %s\n", e.what());
        return 2;
    }
    const SceneBench::Scene scene = SceneBench::GenerateScene(options.scene);
    const int width = 1024, height = 768;

    SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(width, height);
    parameters.Bits = 32;
    parameters.ZBufferBits = 24;
    parameters.Stencilbuffer = false;
    parameters.AntiAlias = 0;
    parameters.Vsync = false;
    // Vsync is off so that frame times are not held to the display's refresh rate.
    IrrlichtDevice* device = createDeviceEx(parameters);
    if (!device) {
        std::fprintf(stderr, "render_scene_irrlicht: cannot create the OpenGL device\n");
        return 1;
    }
    device->getLogger()->setLogLevel(ELL_ERROR);
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* sceneManager = device->getSceneManager();

    // Texture creation flags apply only when a texture is made, so they are set before addTexture.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
    driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
    // With ownForeignMemory true, the image uses this buffer without copying it. The generator's
    // ARGB texels already match A8R8G8B8, and the vector outlives the image because it lives until
    // main returns.
    std::vector<std::uint32_t> texels = scene.texture;
    video::IImage* image = driver->createImageFromData(
        video::ECF_A8R8G8B8, core::dimension2d<u32>(SceneBench::Scene::textureSize, SceneBench::Scene::textureSize),
        texels.data(), true, false);
    video::ITexture* texture = driver->addTexture("generated", image);
    image->drop();

    // A minimum count of 0 lets even a small buffer go to the GPU. With the static hint, the
    // buffer is uploaded once rather than sent every frame.
    if (options.hardwareBuffers)
        driver->setMinHardwareBufferVertexCount(0);
    scene::SMeshBuffer* buffer = MakeMeshBuffer(scene.mesh);
    if (options.hardwareBuffers)
        buffer->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX_AND_INDEX);
    // The mesh holds the buffer, and each scene node holds the mesh. After the two drops, the
    // nodes alone own them.
    auto* mesh = new scene::SMesh();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    // Each node shares the one mesh and differs only by its translation.
    for (const auto& position : scene.meshPositions) {
        scene::IMeshSceneNode* node =
            sceneManager->addMeshSceneNode(mesh, nullptr, -1, core::vector3df(position[0], position[1], position[2]));
        node->setMaterialTexture(0, texture);
        node->setMaterialFlag(video::EMF_LIGHTING, true);
        // Brassmoth renormalises the normals of every lit model.
        node->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
        // Trilinear, as the Brassmoth scene's mip-mapped material asks for.
        node->setMaterialFlag(video::EMF_BILINEAR_FILTER, false);
        node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
        node->setMaterialFlag(video::EMF_ANISOTROPIC_FILTER, false);
        node->setMaterialFlag(video::EMF_USE_MIP_MAPS, true);
    }
    mesh->drop();

    scene::ILightSceneNode* light = sceneManager->addLightSceneNode(
        nullptr, core::vector3df(0, 0, 0),
        video::SColorf(scene.lightColor[0], scene.lightColor[1], scene.lightColor[2]));
    light->setLightType(video::ELT_DIRECTIONAL);
    // A directional light shines along its node's rotation. getHorizontalAngle turns the direction
    // vector into that rotation, so the light's position plays no part.
    light->setRotation(
        core::vector3df(scene.lightDirection[0], scene.lightDirection[1], scene.lightDirection[2]).getHorizontalAngle());
    sceneManager->setAmbientLight(video::SColorf(scene.ambient[0], scene.ambient[1], scene.ambient[2]));

    // The camera looks at the origin. setFOV takes the vertical angle, unlike the Brassmoth
    // camera.
    scene::ICameraSceneNode* camera = sceneManager->addCameraSceneNode(
        nullptr, core::vector3df(scene.eye[0], scene.eye[1], scene.eye[2]), core::vector3df(0, 0, 0));
    camera->setFOV(scene.verticalFieldOfView);
    camera->setAspectRatio(static_cast<f32>(width) / static_cast<f32>(height));
    camera->setNearValue(scene.nearPlane);
    camera->setFarValue(scene.farPlane);

    // The particles: one buffer, four vertices and two triangles each.
    const size_t particleCount = scene.particleCentres.size() / 3;
    // This buffer belongs to no scene node and is drawn by hand after drawAll. The indices are
    // fixed once, and only the positions change each frame.
    scene::SMeshBuffer particles;
    particles.Vertices.set_used(static_cast<u32>(4 * particleCount));
    particles.Indices.set_used(static_cast<u32>(6 * particleCount));
    for (size_t p = 0; p < particleCount; ++p) {
        // Indices are 16-bit, so they can address vertex 65535 at most, which is 16384 particles.
        const u16 base = static_cast<u16>(4 * p);
        // For particle 2, base 8 gives 8, 9, 10, 8, 10, 11. The corners run bottom-left, top-left,
        // top-right, bottom-right, matching the UVs and the positions set in drawFrame.
        const u16 quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            particles.Indices[static_cast<u32>(6 * p + i)] = static_cast<u16>(base + quad[i]);
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            video::S3DVertex& v = particles.Vertices[static_cast<u32>(4 * p + i)];
            v.Color = ToColor(scene.particleColor);
            v.TCoords = core::vector2df(uv[i][0], uv[i][1]);
            v.Normal = core::vector3df(0, 0, -1);
        }
    }
    // Additive colour with no depth writes lets overlapping particles all add up, whatever their
    // order. Culling is off so that the quads' winding does not matter.
    video::SMaterial particleMaterial;
    particleMaterial.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
    particleMaterial.Lighting = false;
    particleMaterial.ZWriteEnable = false;
    particleMaterial.BackfaceCulling = false;

    std::vector<std::uint8_t> lastFrame;
    // Clears the frame, draws the mesh nodes, then the camera-facing particles. If asked, it reads
    // the picture back before endScene, and it waits for GL so the measured time covers the GPU's
    // work.
    auto drawFrame = [&](bool keepPicture) {
        driver->beginScene(true, true, ToColor(scene.clearColor));
        sceneManager->drawAll();
        if (particleCount) {
            const core::matrix4& view = camera->getViewMatrix();
            // The view matrix's rotation is the transpose of the camera's, so these entries give
            // the camera's right and up axes in world space. An unrotated camera gives (1,0,0) and
            // (0,1,0).
            const core::vector3df right(view[0], view[4], view[8]);
            const core::vector3df up(view[1], view[5], view[9]);
            // Each corner sits half the size from the centre along both axes, so a quad's edge
            // equals particleSize. For example, a size of 0.2 puts corners 0.1 away along right
            // and up.
            const float half = scene.particleSize * 0.5f;
            for (size_t p = 0; p < particleCount; ++p) {
                const core::vector3df centre(scene.particleCentres[3 * p], scene.particleCentres[3 * p + 1],
                                             scene.particleCentres[3 * p + 2]);
                video::S3DVertex* v = &particles.Vertices[static_cast<u32>(4 * p)];
                v[0].Pos = centre + (-right - up) * half;
                v[1].Pos = centre + (-right + up) * half;
                v[2].Pos = centre + (right + up) * half;
                v[3].Pos = centre + (right - up) * half;
            }
            // The corners are already world positions, so the world transform is reset from
            // whatever the last node left.
            driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
            driver->setMaterial(particleMaterial);
            driver->drawMeshBuffer(&particles);
        }
        if (keepPicture) {
            // Read before the swap: the back buffer is undefined after it.
            lastFrame.assign(static_cast<size_t>(width) * height * 3, 0);
            // With alignment 1, rows are packed with no padding for any width. At 1024 pixels, a
            // row is 3072 bytes either way.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, lastFrame.data());
        }
        driver->endScene();
        // glFinish matches the Brassmoth side's FinishDrawing, so both sides time the same work.
        glFinish();
    };

    // If the window closes, run() turns false and the loops end early, leaving fewer timings.
    for (int i = 0; i < options.warmupFrames && device->run(); ++i)
        drawFrame(false);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(options.timedFrames));
    for (int i = 0; i < options.timedFrames && device->run(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Only the last timed frame is read back, and only when a frame file was asked for.
        drawFrame(!options.frameFile.empty() && i + 1 == options.timedFrames);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }

    // Each mesh copy adds indices/3 triangles, and each particle adds 2. For example, 100 copies
    // of 960 indices plus 1000 particles give 32000 + 2000 = 34000.
    const size_t triangles = scene.meshPositions.size() * scene.mesh.indices.size() / 3 + 2 * particleCount;
    std::printf("irrlicht triangles %zu %s", triangles, SceneBench::SummariseFrameTimes(times).c_str());
    if (!options.frameFile.empty()) {
        // The rows are flipped to run top first, as the Brassmoth side's readback gives them.
        std::vector<std::uint8_t> rgb(lastFrame.size());
        const size_t row = static_cast<size_t>(width) * 3;
        for (int y = 0; y < height; ++y)  // GL rows run bottom to top
            std::copy_n(&lastFrame[(height - 1 - y) * row], row, &rgb[y * row]);
        SceneBench::WritePpm(options.frameFile, width, height, rgb);
        std::printf(" coverage %.4f", SceneBench::Coverage(width, height, rgb, scene.clearColor));
    }
    std::printf("\n");
    // Dropping the device releases the scene nodes, mesh and texture. The particle buffer is a
    // local object and ends with main.
    device->drop();
    return 0;
}
