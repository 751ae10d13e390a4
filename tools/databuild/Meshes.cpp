/*
 * Builds triangle meshes in code and turns them into model files written with a material beside
 * them. Mesh gathers vertices and indices: Quad and Add append while shifting indices past the
 * vertices already present, and Transform moves the whole mesh in place. HexPrism and Plane build
 * shapes out of those calls. StaticModel and AnimatedModel copy one or several meshes into a
 * ModelFile and add one bounding box per mesh. WriteModel then writes the model and its material
 * as a pair, and TextureMaterial builds a one-stage material that is alpha blended when an opacity
 * picture is given.
 */
#include "tools/databuild/Meshes.h"

#include <algorithm>
#include <cmath>

namespace DataBuild {

using DataWriters::FileVertex;

void Mesh::Add(const Mesh& other) {
    // The other mesh's indices count from its own first vertex, so each one is shifted by the
    // vertex count held before the insert: with 4 vertices already present, its index 2 becomes 6.
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (std::uint32_t index : other.indices)
        indices.push_back(base + index);
}

void Mesh::Quad(const FileVertex& a, const FileVertex& b, const FileVertex& c, const FileVertex& d) {
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // The corners form two triangles, a-b-c and a-c-d, sharing the diagonal a-c; with base 8 the
    // indices are 8, 9, 10, 8, 10, 11.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Scales all three coordinates, then rotates x and y about the z axis by angleZ in radians, then
// translates. Normals are only rotated: they are neither scaled nor moved, and nz is left as it is
// because the turn is about z.
void Mesh::Transform(float scale, float angleZ, float dx, float dy, float dz) {
    const float c = std::cos(angleZ), s = std::sin(angleZ);
    for (FileVertex& v : vertices) {
        const float x = v.px * scale, y = v.py * scale;
        v.px = x * c - y * s + dx;
        v.py = x * s + y * c + dy;
        v.pz = v.pz * scale + dz;
        // The old normal is copied first because nx is overwritten before ny's new value is
        // computed from it.
        const float nx = v.nx, ny = v.ny;
        v.nx = nx * c - ny * s;
        v.ny = nx * s + ny * c;
    }
}

// The top is a fan of six triangles, each with its own copy of the centre, so it uses 18 vertices.
// Each side is a separate quad, and no bottom face is built.
Mesh HexPrism(float radius, float z0, float z1) {
    Mesh mesh;
    const float pi = 3.14159265f;
    FileVertex centre{0.5f, 0.5f, 0, 0, 1, 0, 0, z1};
    for (int i = 0; i < 6; ++i) {
        // Corner i lies at angle i times 60 degrees, so the first corner is on the +x axis and the
        // sixth edge closes back at 2π.
        const float a0 = pi / 3 * i, a1 = pi / 3 * (i + 1);
        const float x0 = radius * std::cos(a0), y0 = radius * std::sin(a0);
        const float x1 = radius * std::cos(a1), y1 = radius * std::sin(a1);
        const std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(centre);
        // The top's texture coordinates map the unit circle onto the picture, with the centre at
        // 0.5, 0.5 and the corners on its inscribed circle.
        mesh.vertices.push_back({0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0), 0, 0, 1, x0, y0, z1});
        mesh.vertices.push_back({0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1), 0, 0, 1, x1, y1, z1});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
        // Each side's normal points at the middle of its edge, for example 30 degrees for i = 0.
        // All four corners share it, so each side shades flat.
        const float am = (a0 + a1) / 2, nx = std::cos(am), ny = std::sin(am);
        // The six sides wrap u once around the prism in sixths, and v runs only from 0 to 0.12,
        // the picture's bottom strip.
        const float u0 = i / 6.0f, u1 = (i + 1) / 6.0f;
        mesh.Quad({u0, 0, nx, ny, 0, x0, y0, z0}, {u1, 0, nx, ny, 0, x1, y1, z0}, {u1, 0.12f, nx, ny, 0, x1, y1, z1},
                  {u0, 0.12f, nx, ny, 0, x0, y0, z1});
    }
    return mesh;
}

Mesh Plane(float x0, float y0, float x1, float y1, float z) {
    Mesh mesh;
    mesh.Quad({0, 0, 0, 0, 1, x0, y0, z}, {1, 0, 0, 0, 1, x1, y0, z}, {1, 1, 0, 0, 1, x1, y1, z},
              {0, 1, 0, 0, 1, x0, y1, z});
    return mesh;
}

namespace {

void Bounds(const Mesh& mesh, std::vector<float>& out) {
    // Starts inverted, so a mesh with no vertices appends a box with low at 1e9 and high at -1e9.
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (const FileVertex& v : mesh.vertices) {
        const float p[3] = {v.px, v.py, v.pz};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    // Appends six floats per call, the minimum x, y, z and then the maximum x, y, z, so repeated
    // calls stack one box per mesh.
    out.insert(out.end(), {low[0], low[1], low[2], high[0], high[1], high[2]});
}

}  // namespace

DataWriters::ModelFile StaticModel(const Mesh& mesh, std::uint32_t flags) {
    DataWriters::ModelFile model;
    model.flags = flags;
    model.vertices = mesh.vertices;
    model.indices = mesh.indices;
    // Bounds only appends, so the list is emptied before the single box is added.
    model.bounds.clear();
    Bounds(mesh, model.bounds);
    return model;
}

DataWriters::ModelFile AnimatedModel(const std::vector<Mesh>& frames, float frameRate, std::uint32_t flags) {
    DataWriters::ModelFile model;
    // An animated model is never marked static, whatever flags the caller passes.
    model.flags = (flags & ~DataWriters::ModelStatic) | DataWriters::ModelVertexAnimated;
    model.frameCount = static_cast<std::uint32_t>(frames.size());
    model.frameRate = frameRate;
    // The triangles come from the first frame alone, so frames must hold at least one mesh.
    model.indices = frames.front().indices;
    model.bounds.clear();
    for (const Mesh& frame : frames) {
        // The frames' vertices are laid end to end, and each frame adds its own box: 16 frames
        // give 96 bound floats.
        model.vertices.insert(model.vertices.end(), frame.vertices.begin(), frame.vertices.end());
        Bounds(frame, model.bounds);
    }
    return model;
}

void WriteModel(GameFolder& folder, const std::string& name, const DataWriters::ModelFile& model,
                const DataWriters::MaterialRecord& material) {
    // The model and its material always share a stem, as name.mlf and name.srf.
    folder.WriteBinary(name + ".mlf", model.Bytes());
    folder.WriteBinary(name + ".srf", material.Bytes());
}

DataWriters::MaterialRecord TextureMaterial(const std::string& diffuse, const std::string& opacity) {
    DataWriters::MaterialRecord material;
    material.stages.push_back(DataWriters::SimpleStage(diffuse, opacity));
    if (!opacity.empty()) {
        // As the engine's own descriptors with an opacity picture: blended by
        // it (source alpha, inverse source alpha), so its clear parts show
        // what lies behind.
        material.flags |= 1;
        material.blendSource = 4;
        material.blendDestination = 5;
    }
    return material;
}

}  // namespace DataBuild
