/*
 * Builds the benchmark scene in code and supplies the helpers the benchmark harness needs around
 * it. GenerateScene picks a box or a sphere for the requested triangle count and fixes its winding
 * with WindOutwards, which relies on the mesh being centred on the origin. It then lays copies on
 * a square grid, sets the camera distance from the grid size, fills a checker texture, scatters
 * particles from a fixed-seed generator and can mirror the whole scene in z. ParseRunOptions turns
 * flags into parameters, and the last three functions report timings and compare a frame with the
 * clear colour.
 */
#include "bench/scene/SceneGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace SceneBench {
namespace {

constexpr float Pi = 3.14159265358979f;

void AddVertex(Mesh& mesh, float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    mesh.vertices.push_back(MeshVertex{{x, y, z}, {nx, ny, nz}, {u, v}});
}

// Orders every triangle counter-clockwise seen from outside (right-handed),
// judged against the direction from the centre; degenerate triangles stay.
void WindOutwards(Mesh& mesh)
{
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const float* a = mesh.vertices[mesh.indices[t]].position;
        const float* b = mesh.vertices[mesh.indices[t + 1]].position;
        const float* c = mesh.vertices[mesh.indices[t + 2]].position;
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // The summed corners are three times the centroid, and its dot product with the
        // cross-product normal is negative when the normal points towards the origin; swapping two
        // corners turns it round.
        const float centre[3] = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
        if (n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] < 0)
            std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

Mesh MakeBox()
{
    Mesh mesh;
    // Each face: its normal and two in-plane axes.
    const float faces[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},  {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 1, 0, 0, 0, 0, 1},
        {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, 1, 0, 0, 0, 1, 0},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        // Four vertices per face keep each face's own normal and UVs, giving 24 vertices and 36
        // indices, the 12 triangles that K = 12 asks for.
        const std::uint16_t base = static_cast<std::uint16_t>(mesh.vertices.size());
        for (const auto& c : corners) {
            // A corner is the face normal plus ±1 along each in-plane axis, scaled by 0.8: the +X
            // face at corner (-1, -1) gives (0.8, -0.8, -0.8), so the box spans ±0.8.
            const float x = 0.8f * (f[0] + c[0] * f[3] + c[1] * f[6]);
            const float y = 0.8f * (f[1] + c[0] * f[4] + c[1] * f[7]);
            const float z = 0.8f * (f[2] + c[0] * f[5] + c[1] * f[8]);
            AddVertex(mesh, x, y, z, f[0], f[1], f[2], (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f);
        }
        // The winding is left to WindOutwards, because the face axes do not give every face the
        // same handedness: this order faces outwards on +X but inwards on -X.
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (std::uint16_t q : quad)
            mesh.indices.push_back(static_cast<std::uint16_t>(base + q));
    }
    WindOutwards(mesh);
    return mesh;
}

Mesh MakeSphere(int stacks, int slices)
{
    Mesh mesh;
    // theta runs from the pole at y = 1 (i = 0) to y = -1 (i = stacks); the radius is 1, so the
    // position doubles as the unit normal.
    for (int i = 0; i <= stacks; ++i) {
        const float theta = Pi * static_cast<float>(i) / static_cast<float>(stacks);
        // j runs to slices inclusive, duplicating the seam at phi = 2π so its u can reach 1; each
        // ring holds slices + 1 vertices.
        for (int j = 0; j <= slices; ++j) {
            const float phi = 2 * Pi * static_cast<float>(j) / static_cast<float>(slices);
            const float x = std::sin(theta) * std::cos(phi);
            const float y = std::cos(theta);
            const float z = std::sin(theta) * std::sin(phi);
            AddVertex(mesh, x, y, z, x, y, z, static_cast<float>(j) / static_cast<float>(slices),
                      static_cast<float>(i) / static_cast<float>(stacks));
        }
    }
    const int row = slices + 1;
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            // a and d lie on ring i, and b and c lie on ring i + 1. On the polar rings two of the
            // four coincide, so one triangle per cell has zero area; it is kept, holding the count
            // at 2 x stacks x slices.
            const std::uint16_t a = static_cast<std::uint16_t>(i * row + j);
            const std::uint16_t b = static_cast<std::uint16_t>((i + 1) * row + j);
            const std::uint16_t c = static_cast<std::uint16_t>((i + 1) * row + j + 1);
            const std::uint16_t d = static_cast<std::uint16_t>(i * row + j + 1);
            const std::uint16_t tris[6] = {a, b, c, a, c, d};
            mesh.indices.insert(mesh.indices.end(), tris, tris + 6);
        }
    }
    WindOutwards(mesh);
    return mesh;
}

std::uint32_t Lcg(std::uint32_t& state)
{
    // The arithmetic wraps modulo 2^32; only the top 24 bits are returned, since the low bits of
    // such a generator cycle quickly.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

Scene GenerateScene(const SceneParameters& parameters)
{
    if (parameters.meshCount < 0 || parameters.particleCount < 0)
        throw std::invalid_argument("counts must not be negative");
    Scene scene;
    const int k = parameters.trianglesPerMesh;
    if (k == 12) {
        scene.mesh = MakeBox();
    } else {
        if (k < 2 || k % 2 != 0)
            throw std::invalid_argument("the triangle count must be 12 or an even number of sphere triangles");
        const int cells = k / 2;
        int stacks = 1;
        // stacks becomes the largest divisor of cells not above its square root: K = 200 gives 10
        // x 10 (121 vertices), and K = 60 gives stacks 5, slices 6.
        for (int s = 1; s * s <= cells; ++s)
            if (cells % s == 0)
                stacks = s;
        const int slices = cells / stacks;
        // A prime cells count, such as K = 14, leaves stacks at 1, which would give only pole
        // rows.
        if (stacks < 2)
            throw std::invalid_argument("the sphere's triangle count must be 2 x stacks x slices with stacks >= 2");
        if ((stacks + 1) * (slices + 1) > 65535)
            throw std::invalid_argument("too many triangles for 16-bit indices");
        scene.mesh = MakeSphere(stacks, slices);
    }

    const int n = parameters.meshCount;
    // side is the smallest square grid holding n copies, and is at least 1 so that n = 0 still
    // places the camera.
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const float spacing = 2.5f;
    for (int m = 0; m < n; ++m) {
        // Copies fill rows from the bottom, centred on the full square: n = 16 gives side 4 and
        // coordinates -3.75, -1.25, 1.25, 3.75; with n = 5 the top row stays empty.
        const float x = (static_cast<float>(m % side) - static_cast<float>(side - 1) * 0.5f) * spacing;
        const float y = (static_cast<float>(m / side) - static_cast<float>(side - 1) * 0.5f) * spacing;
        scene.meshPositions.push_back({x, y, 0.0f});
    }
    // Far enough that the grid's height fills about nine tenths of the view.
    const float halfHeight = static_cast<float>(side) * spacing * 0.5f;
    // For n = 16, halfHeight is 5 and tan 30° ≈ 0.577, so the eye stands at about 9.62.
    scene.eye[2] = halfHeight / std::tan(scene.verticalFieldOfView * 0.5f) / 0.9f;

    scene.texture.resize(Scene::textureSize * Scene::textureSize);
    for (int y = 0; y < Scene::textureSize; ++y) {
        for (int x = 0; x < Scene::textureSize; ++x) {
            // 32-pixel squares make an 8 x 8 checker. The dark squares ramp red with x and green
            // with y from 60 to 123.
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            const std::uint32_t r = light ? 230u : static_cast<std::uint32_t>(60 + x / 4);
            const std::uint32_t g = light ? 200u : static_cast<std::uint32_t>(60 + y / 4);
            const std::uint32_t b = light ? 120u : 160u;
            scene.texture[static_cast<size_t>(y * Scene::textureSize + x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }

    std::uint32_t seed = 12345;
    const float spread = halfHeight * 0.9f;
    for (int p = 0; p < parameters.particleCount; ++p) {
        // Lcg % 10000 / 5000 - 1 lies in [-1, 0.9998]. Each particle takes two draws, x first.
        const float x = (static_cast<float>(Lcg(seed) % 10000) / 5000.0f - 1.0f) * spread * 4.0f / 3.0f;
        const float y = (static_cast<float>(Lcg(seed) % 10000) / 5000.0f - 1.0f) * spread;
        // z = 1.5 lies in front of every mesh surface, on the camera's side.
        scene.particleCentres.insert(scene.particleCentres.end(), {x, y, 1.5f});
    }

    if (parameters.mirrorZ) {
        // The mirrored scene seen by the left-handed renderer projects to
        // the same picture, so every front face still turns counter-clockwise
        // on the screen; a left-handed renderer's fronts turn clockwise, so
        // every triangle is wound the other way as well.
        for (size_t t = 0; t + 2 < scene.mesh.indices.size(); t += 3)
            std::swap(scene.mesh.indices[t + 1], scene.mesh.indices[t + 2]);
        for (MeshVertex& v : scene.mesh.vertices) {
            v.position[2] = -v.position[2];
            v.normal[2] = -v.normal[2];
        }
        for (auto& position : scene.meshPositions)
            position[2] = -position[2];
        for (size_t i = 2; i < scene.particleCentres.size(); i += 3)
            scene.particleCentres[i] = -scene.particleCentres[i];
        scene.eye[2] = -scene.eye[2];
        scene.lightDirection[2] = -scene.lightDirection[2];
    }
    return scene;
}

RunOptions ParseRunOptions(int argc, char** argv)
{
    RunOptions options;
    // Advances i past the value and accepts only a whole decimal from 0 to 10 000 000, so "12x"
    // and "-1" throw.
    auto number = [&](int& i) {
        if (i + 1 >= argc)
            throw std::invalid_argument(std::string(argv[i]) + " needs a value");
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 0 || value > 10000000)
            throw std::invalid_argument(std::string("bad number: ") + argv[i]);
        return static_cast<int>(value);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--meshes")
            options.scene.meshCount = number(i);
        else if (arg == "--triangles")
            options.scene.trianglesPerMesh = number(i);
        else if (arg == "--particles")
            options.scene.particleCount = number(i);
        else if (arg == "--frames")
            options.timedFrames = std::max(1, number(i));
        else if (arg == "--warmup")
            options.warmupFrames = number(i);
        else if (arg == "--write-frame" && i + 1 < argc)
            options.frameFile = argv[++i];
        else if (arg == "--hardware-buffers")
            options.hardwareBuffers = true;
        else
            throw std::invalid_argument("unknown argument: " + arg);
    }
    return options;
}

std::string SummariseFrameTimes(std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return "no frames";
    std::sort(milliseconds.begin(), milliseconds.end());
    const size_t count = milliseconds.size();
    const double median = count % 2 ? milliseconds[count / 2]
                                    : 0.5 * (milliseconds[count / 2 - 1] + milliseconds[count / 2]);
    const double mean = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / static_cast<double>(count);
    // Takes rank ceil(0.95 x count), clamped to the last value: 10 frames give rank 10, the
    // slowest.
    const double p95 = milliseconds[std::min(count - 1, static_cast<size_t>(std::ceil(0.95 * count)) - 1)];
    char line[160];
    std::snprintf(line, sizeof line, "frames %zu median_ms %.3f mean_ms %.3f p95_ms %.3f", count, median, mean, p95);
    return line;
}

void WritePpm(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

double Coverage(int width, int height, const std::vector<std::uint8_t>& rgb, std::uint32_t background)
{
    const int br = static_cast<int>((background >> 16) & 0xFF);
    const int bg = static_cast<int>((background >> 8) & 0xFF);
    const int bb = static_cast<int>(background & 0xFF);
    size_t covered = 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // With a short rgb the count stops early, and the missing pixels still count in the
    // denominator.
    for (size_t i = 0; i < pixels && 3 * i + 2 < rgb.size(); ++i) {
        const int dr = std::abs(rgb[3 * i] - br);
        const int dg = std::abs(rgb[3 * i + 1] - bg);
        const int db = std::abs(rgb[3 * i + 2] - bb);
        // Against 0xFF203040, which is (32, 48, 64), the pixel (40, 48, 64) counts as background
        // and (41, 48, 64) counts as covered.
        if (std::max(dr, std::max(dg, db)) > 8)
            ++covered;
    }
    return pixels ? static_cast<double>(covered) / static_cast<double>(pixels) : 0.0;
}

}  // namespace SceneBench
