#pragma once

// The benchmark scene, generated in code so that both renderers draw exactly
// the same triangles: a grid of N meshes of K triangles each (a box for 12,
// else a latitude-longitude sphere), one 256 x 256 RGBA texture, one
// directional light with ambient, a fixed camera, and M particles.
//
// Coordinates are the engine's right-handed ones: the camera stands on the
// positive Z axis looking at the origin, the meshes lie in the plane z = 0.
// A left-handed renderer asks for the mirrored scene (z negated, triangles
// wound the other way), which projects to the same picture.

#include <cstdint>
#include <string>
#include <vector>

namespace SceneBench {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangle list
};

struct SceneParameters {
    int meshCount = 16;  // N
    int trianglesPerMesh = 200;  // K: 12 (box) or 2 x stacks x slices (sphere)
    int particleCount = 0;  // M
    bool mirrorZ = false;  // left-handed renderers
};

struct Scene {
    Mesh mesh;  // one mesh, placed at every grid position
    std::vector<std::vector<float>> meshPositions;  // x, y, z of each copy
    float meshScale = 1.0f;
    std::vector<std::uint32_t> texture;  // 256 x 256, 0xAARRGGBB, row 0 first
    static constexpr int textureSize = 256;
    // Camera: eye on the Z axis, looking at the origin, vertical field of
    // view in radians, near and far planes.
    float eye[3] = {0, 0, 10};
    float verticalFieldOfView = 1.0471976f;  // 60 degrees
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    // Directional light: where the light travels; colour and ambient.
    float lightDirection[3] = {-0.4f, -0.5f, -0.76811457f};
    float lightColor[3] = {1, 1, 1};
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    std::uint32_t clearColor = 0xFF203040;
    // Particles: centres, edge length and colour (additive blending).
    std::vector<float> particleCentres;  // x, y, z each
    float particleSize = 0.35f;
    std::uint32_t particleColor = 0xFF806030;
};

// The scene for the given parameters; throws std::invalid_argument when K
// cannot be made (K must be 12 or twice a product stacks x slices the
// generator picks).
Scene GenerateScene(const SceneParameters& parameters);

// Parses "--meshes N --triangles K --particles M --frames F --warmup W
// --write-frame FILE --hardware-buffers" style arguments; unknown arguments
// throw std::invalid_argument naming them.
struct RunOptions {
    SceneParameters scene;
    int warmupFrames = 60;
    int timedFrames = 600;
    std::string frameFile;  // the last frame as a binary PPM when set
    bool hardwareBuffers = false;  // Irrlicht only
};
RunOptions ParseRunOptions(int argc, char** argv);

// Median, mean and 95th percentile of the frame times, printed as one line.
std::string SummariseFrameTimes(std::vector<double> milliseconds);

// Writes an RGB picture (rows top to bottom, 3 bytes a pixel) as a binary
// PPM, and the fraction of its pixels that differ from the background by more
// than a small tolerance in any channel.
void WritePpm(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
double Coverage(int width, int height, const std::vector<std::uint8_t>& rgb, std::uint32_t background);

}  // namespace SceneBench
