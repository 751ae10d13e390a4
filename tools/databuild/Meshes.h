#pragma once

// Shapes built in code for the model files: triangle lists with texture
// coordinates (v = 0 at the bottom row of a picture) and normals, static or
// one mesh per frame of a vertex animation.

#include "tools/databuild/GameFolder.h"
#include "tools/writers/MaterialWriter.h"
#include "tools/writers/ModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuild {

constexpr double Pi = 3.14159265358979;
// The flags of a menu's model: drawn as a triangle list and shown.
constexpr std::uint32_t GuiFlags = DataWriters::ModelTriangleList | DataWriters::ModelVisible;

struct Mesh {
    std::vector<DataWriters::FileVertex> vertices;
    std::vector<std::uint32_t> indices;

    // Appends another mesh's triangles.
    void Add(const Mesh& other);
    // Corners in order around the face; the normal is the caller's.
    void Quad(const DataWriters::FileVertex& a, const DataWriters::FileVertex& b, const DataWriters::FileVertex& c,
              const DataWriters::FileVertex& d);
    void Transform(float scale, float angleZ, float dx, float dy, float dz);
};

// A flat-top hexagonal prism of circumradius radius from z0 to z1 around the
// origin; the top face maps the whole picture.
Mesh HexPrism(float radius, float z0, float z1);
// A flat rectangle in the plane z, u across x and v along y.
Mesh Plane(float x0, float y0, float x1, float y1, float z);

// A rectangle of the 800 x 600 GUI screen (origin bottom-left, y up).
struct GuiRect {
    float x0, y0, x1, y1;
};

// A colour of a picture or a material, each channel from 0 to 1.
struct Colour {
    double red, green, blue;
};

constexpr std::uint32_t SceneFlags = DataWriters::ModelStatic | DataWriters::ModelTriangleList |
                                     DataWriters::ModelVisible | DataWriters::ModelZTest | DataWriters::ModelLighting;

DataWriters::ModelFile StaticModel(const Mesh& mesh, std::uint32_t flags = SceneFlags);
// Every frame holds the same triangles over moved vertices.
DataWriters::ModelFile AnimatedModel(const std::vector<Mesh>& frames, float frameRate,
                                     std::uint32_t flags = SceneFlags);

// name + ".mlf" and name + ".srf" beside it.
void WriteModel(GameFolder& folder, const std::string& name, const DataWriters::ModelFile& model,
                const DataWriters::MaterialRecord& material);
// A material of one still stage; with an opacity picture it is alpha blended.
DataWriters::MaterialRecord TextureMaterial(const std::string& diffuse, const std::string& opacity = "");

}  // namespace DataBuild
