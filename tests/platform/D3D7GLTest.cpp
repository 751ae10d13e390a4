/*
 * Tests a Direct3D 7 style device that draws through OpenGL, using the GLDeviceTest fixture's
 * device, DirectDraw object, back buffer and helpers. The helpers clear, draw quads or indexed
 * triangles, and read pixels of the Size by Size target back. Each test sets states, draws, and
 * compares pixels with NearColor, so a wrong translation of depth, stencil, blending, culling,
 * addressing, texture stages or lighting shows as a wrong colour. Further tests cover refused
 * draws, device buffers, presenting, and the driver's lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/platform/D3D7TestDevice.h"

namespace {

using namespace D3D7Test;

// Opaque colours packed with alpha in the top byte.
constexpr std::uint32_t Black = 0xFF000000, Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, White = 0xFFFFFFFF;

TEST_F(GLDeviceTest, ClearFillsTheTargetWhateverTheWriteMasks) {
    // A frame that ended with depth writes off must still get its depth cleared.
    device->SetRenderState(RenderState::ZEnable, 1);
    device->SetRenderState(RenderState::ZFunc, CompareLess);
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.1f, Red), Ok);
    // Red at depth 0.1 stays in the depth buffer. With depth writes now off, Clear must still
    // reset depth, or green at 0.5 would fail the less-than test and the clear colour would
    // remain.
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    Clear(0xFF336699);
    EXPECT_TRUE(NearColor(Pixel(10, 10), 0x336699, 0));
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, Green), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Green));
}

TEST_F(GLDeviceTest, ReadBackIsTopRowFirst) {
    Clear(Blue);
    // Index 5 is in ReadBack's first row and (Size - 1) * Size starts its last row, so red first
    // and blue last shows that the top of the screen comes first.
    ASSERT_EQ(DrawQuad(-1, 0, 1, 1, 0.5f, Red), Ok);  // the upper half
    std::vector<std::uint32_t> pixels = ReadBack();
    EXPECT_TRUE(NearColor(pixels[5], Red));
    EXPECT_TRUE(NearColor(pixels[size_t(Size - 1) * Size + 5], Blue));
}

TEST_F(GLDeviceTest, CullModesKeepTheRightWinding) {
    struct Case {
        std::uint32_t cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {{CullNone, true, true}, {CullClockwise, false, true}, {CullCounterClockwise, true, false}};
    // Clockwise on screen (y up): bottom-left, top, bottom-right.
    std::vector<ColouredVertex> clockwise = {{-0.8f, -0.8f, 0.5f, 0, 0, -1, Red, 0, 0},
                                             {0, 0.8f, 0.5f, 0, 0, -1, Red, 0, 0},
                                             {0.8f, -0.8f, 0.5f, 0, 0, -1, Red, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        device->SetRenderState(RenderState::CullMode, c.cull);
        Clear(Black);
        // Indices 0, 1, 2 give the clockwise triangle and 0, 2, 1 the same triangle wound the
        // other way. The probe pixel lies inside it, so red there means that winding was not
        // culled.
        ASSERT_EQ(Draw(clockwise, {0, 1, 2}), Ok);
        EXPECT_EQ(NearColor(Pixel(32, 36), Red) == true, c.clockwiseDrawn);
        Clear(Black);
        ASSERT_EQ(Draw(clockwise, {0, 2, 1}), Ok);
        EXPECT_EQ(NearColor(Pixel(32, 36), Red) == true, c.counterClockwiseDrawn);
    }
}

TEST_F(GLDeviceTest, BlendPairsCombineSourceAndDestination) {
    // The source is 0x80FF0000, red with alpha 0x80, drawn over a blue clear. The alpha pair gives
    // 0x80 red and 0x7F blue, and One, One adds up to 0xFF00FF. Zero with source colour, and
    // destination colour with Zero, multiply red by blue channel by channel, giving black. One,
    // Zero leaves the source alone.
    struct Case {
        std::uint32_t source, destination, expected;
    } cases[] = {
        {BlendSourceAlpha, BlendInvSourceAlpha, 0x80007F},  // half red over 0x0000FF
        {BlendOne, BlendOne, 0xFF00FF},
        {BlendZero, BlendSourceColor, 0x000000},
        {BlendDestColor, BlendZero, 0x000000},
        {BlendOne, BlendZero, 0xFF0000},
    };
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    for (const Case& c : cases) {
        // The trace label folds both factor values into one number.
        SCOPED_TRACE(c.source * 100 + c.destination);
        ASSERT_EQ(device->SetRenderState(RenderState::SourceBlend, c.source), Ok);
        ASSERT_EQ(device->SetRenderState(RenderState::DestinationBlend, c.destination), Ok);
        Clear(Blue);
        ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, 0x80FF0000), Ok);
        EXPECT_TRUE(NearColor(Pixel(32, 32), c.expected, 4));
    }
}

TEST_F(GLDeviceTest, SaturatedDestinationFactorIsRefusedAndThePreviousPairKept) {
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SourceBlend, BlendOne);
    device->SetRenderState(RenderState::DestinationBlend, BlendOne);
    // The refused factor must leave One, One in force, so red over blue still adds up to 0xFF00FF.
    EXPECT_EQ(device->SetRenderState(RenderState::DestinationBlend, BlendSourceAlphaSat), ErrorInvalidParams);
    Clear(Blue);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, Red), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), 0xFF00FF));
}

TEST_F(GLDeviceTest, DepthTestAndDepthWrite) {
    device->SetRenderState(RenderState::ZEnable, 1);
    device->SetRenderState(RenderState::ZFunc, CompareLess);
    Clear(Black);
    // Green at 0.2 stays in front of red at 0.8 under the less-than test.
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.2f, Green), Ok);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.8f, Red), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Green));

    Clear(Black);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    // Green drawn with writes off leaves the cleared depth, so red at 0.8 passes and covers it.
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.2f, Green), Ok);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.8f, Red), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Red));
}

TEST_F(GLDeviceTest, DepthRangeMatchesTheDevice) {
    // Visible depths run from 0 to w, as on the device.
    struct Case {
        float z;
        bool drawn;
    } cases[] = {{-0.1f, false}, {0.0f, true}, {0.5f, true}, {0.99f, true}, {1.1f, false}};
    // Depths just outside 0 to 1 are clipped, while 0 itself and 0.99 are drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Clear(Black);
        ASSERT_EQ(DrawQuad(-1, -1, 1, 1, c.z, Red), Ok);
        EXPECT_EQ(NearColor(Pixel(32, 32), Red) == true, c.drawn);
    }
}

TEST_F(GLDeviceTest, StencilEqualZeroWithIncrementDrawsEachPixelOnce) {
    device->SetRenderState(RenderState::StencilEnable, 1);
    device->SetRenderState(RenderState::StencilFunc, CompareEqual);
    device->SetRenderState(RenderState::StencilRef, 0);
    device->SetRenderState(RenderState::StencilMask, 0xFFFFFFFF);
    device->SetRenderState(RenderState::StencilPass, StencilIncr);
    Clear(Black);
    // The red left half passes against the cleared stencil of 0 and raises it to 1. The full green
    // quad then passes only where the stencil is still 0, on the right half.
    ASSERT_EQ(DrawQuad(-1, -1, 0, 1, 0.5f, Red), Ok);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, Green), Ok);
    EXPECT_TRUE(NearColor(Pixel(10, 32), Red));
    EXPECT_TRUE(NearColor(Pixel(50, 32), Green));
}

TEST_F(GLDeviceTest, TextureRowZeroIsAtVZeroAndStagesModulate) {
    // 2 x 2: memory row 0 = red, green; row 1 = blue, white.
    Surface* texture = MakeTexture(2, 2, {Red, Green, Blue, White});
    ASSERT_EQ(device->SetTexture(0, texture), Ok);
    device->SetTextureStageState(0, TextureStageState::ColorOp, OpModulate);
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);  // v = 0 at the bottom edge
    // Pixel rows grow downward, so y 48 lies in the bottom half, where v is 0 and memory row 0 is
    // sampled.
    EXPECT_TRUE(NearColor(Pixel(16, 48), Red));
    EXPECT_TRUE(NearColor(Pixel(48, 48), Green));
    EXPECT_TRUE(NearColor(Pixel(16, 16), Blue));
    EXPECT_TRUE(NearColor(Pixel(48, 16), White));
    // Modulated by the vertex colour.
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, 0xFF808080), Ok);
    // The white texel at top right times the vertex colour 0x808080 gives 0x808080.
    EXPECT_TRUE(NearColor(Pixel(48, 16), 0x808080));
    ASSERT_EQ(device->SetTexture(0, nullptr), Ok);
    texture->Release();
}

TEST_F(GLDeviceTest, SecondStageWithAlphaDisabledPassesTheFirstStagesAlphaThrough) {
    // Stage 0: half-transparent red texture times the vertex colour; stage 1:
    // an opaque white texture modulating the colour, its alpha stage off.
    Surface* first = MakeTexture(1, 1, {0x80FF0000});
    Surface* second = MakeTexture(1, 1, {White});
    ASSERT_EQ(device->SetTexture(0, first), Ok);
    ASSERT_EQ(device->SetTexture(1, second), Ok);
    for (std::uint32_t stage : {0u, 1u}) {
        device->SetTextureStageState(stage, TextureStageState::ColorOp, OpModulate);
        device->SetTextureStageState(stage, TextureStageState::ColorArg1, ArgTexture);
        device->SetTextureStageState(stage, TextureStageState::ColorArg2, stage == 0 ? ArgDiffuse : ArgCurrent);
        device->SetTextureStageState(stage, TextureStageState::AlphaArg1, ArgTexture);
        device->SetTextureStageState(stage, TextureStageState::AlphaArg2, ArgDiffuse);
    }
    device->SetTextureStageState(0, TextureStageState::AlphaOp, OpModulate);
    // Stage 0 alpha is the texture's 0x80 times opaque diffuse, while stage 1's alpha arguments
    // are both opaque. Only a disabled stage 1 that passes 0x80 through gives 0x80007F over blue;
    // using stage 1's own arguments would give opaque red.
    device->SetTextureStageState(1, TextureStageState::AlphaOp, OpDisable);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SourceBlend, BlendSourceAlpha);
    device->SetRenderState(RenderState::DestinationBlend, BlendInvSourceAlpha);
    Clear(Blue);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), 0x80007F, 4));
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    first->Release();
    second->Release();
}

TEST_F(GLDeviceTest, TextureMatrixOffsetsShiftTheCoordinates) {
    Surface* texture = MakeTexture(2, 1, {Red, Green});
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransformCount2);
    Matrix16 m;  // scale 1, offset u 0.5: the texture's halves swap
    // With u shifted by 0.5, the left half samples u from 0.5 to 1, the green texel. The right
    // half samples 1 to 1.5, which wraps to red.
    m.m[8] = 0.5f;
    device->SetTransform(TransformState::Texture0, m);
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
    EXPECT_TRUE(NearColor(Pixel(16, 32), Green));
    EXPECT_TRUE(NearColor(Pixel(48, 32), Red));
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, ClampAddressingRepeatsTheEdgeTexels) {
    Surface* texture = MakeTexture(2, 1, {Red, Green});
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransformCount2);
    Matrix16 m;  // u runs 0..2 across the quad
    // The right half of the quad samples u from 1 to 2. Wrap repeats the texture there, while
    // clamp keeps returning the last texel, green.
    m.m[0] = 2;
    device->SetTransform(TransformState::Texture0, m);
    struct Case {
        std::uint32_t address, rightQuarter;
    } cases[] = {{AddressWrap, Green}, {AddressClamp, Green}};
    for (const Case& c : cases) {
        device->SetTextureStageState(0, TextureStageState::AddressU, c.address);
        Clear(Black);
        ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
        EXPECT_TRUE(NearColor(Pixel(56, 32), c.rightQuarter));
        // The third eighth: wraps back to red, or stays on the edge texel.
        EXPECT_TRUE(NearColor(Pixel(36, 32), c.address == AddressWrap ? Red : Green));
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, ADrawnTextureFreesItsMemoryAndALaterLockReadsItsLevelsBack) {
    // 2 x 2 with a 1 x 1 second level.
    Surface* texture = MakeTexture(2, 2, {Red, Green, Blue, White}, 2);
    SurfaceCaps next;
    next.caps = CapsTexture | CapsMipMap;
    Surface* second = nullptr;
    ASSERT_EQ(texture->GetAttachedSurface(next, &second), Ok);
    second->Release();  // members share the root's count
    SurfaceDesc locked;
    // The second level's only texel is written before the first draw, so the later read-back shows
    // whether that level reached GL.
    ASSERT_EQ(second->Lock(nullptr, &locked, LockWait), Ok);
    const std::uint32_t secondTexel = 0xFF123456;
    std::memcpy(locked.surface, &secondTexel, 4);
    second->Unlock(nullptr);
    // A 2 x 2 level of 16 bytes plus a 1 x 1 level of 4 bytes is the 20 bytes held in memory
    // before the first draw.
    EXPECT_EQ(TextureBytesInMemory(texture), 20u);

    ASSERT_EQ(device->SetTexture(0, texture), Ok);
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
    EXPECT_TRUE(NearColor(Pixel(16, 48), Red));
    // Once drawn, the memory copy is dropped and the levels exist only in GL.
    EXPECT_EQ(TextureBytesInMemory(texture), 0u);

    // Off the context's thread GL cannot be asked for the levels.
    Result elsewhere = Ok;
    // Locking from another thread, where the context is not current, is refused with
    // ErrorSurfaceLost.
    std::thread([&] { elsewhere = texture->Lock(nullptr, &locked, LockWait | LockReadOnly); }).join();
    EXPECT_EQ(elsewhere, ErrorSurfaceLost);

    // Read back on the context's thread, both levels as they were written.
    ASSERT_EQ(second->Lock(nullptr, &locked, LockWait | LockReadOnly), Ok);
    std::uint32_t texel = 0;
    std::memcpy(&texel, locked.surface, 4);
    EXPECT_EQ(texel, secondTexel);
    second->Unlock(nullptr);
    ASSERT_EQ(texture->Lock(nullptr, &locked, LockWait), Ok);
    std::uint32_t row[2] = {};
    // Row 1 starts one pitch in and must hold blue and white as first written.
    std::memcpy(row, static_cast<std::uint8_t*>(locked.surface) + locked.pitch, 8);
    EXPECT_EQ(row[0], Blue);
    EXPECT_EQ(row[1], White);
    // Written again: the change is drawn, and the texture keeps its memory.
    std::memcpy(locked.surface, &Green, 4);
    texture->Unlock(nullptr);
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
    EXPECT_TRUE(NearColor(Pixel(16, 48), Green));
    EXPECT_TRUE(NearColor(Pixel(16, 16), Blue));
    // After this lock and write, the texture keeps its 20 bytes through the draw, unlike after the
    // first draw.
    EXPECT_EQ(TextureBytesInMemory(texture), 20u);
    ASSERT_EQ(device->SetTexture(0, nullptr), Ok);
    texture->Release();
}

class GLLightingTest : public GLDeviceTest {
protected:
    // A lit white quad facing -z (the viewer) or +z, drawn in plain vertices.
    std::uint32_t LitCentre(float normalZ) {
        device->SetRenderState(RenderState::Lighting, 1);
        Material7 m;
        m.diffuse = {1, 1, 1, 1};
        device->SetMaterial(m);
        Clear(Black);
        std::vector<PlainVertex> v = {{-1, -1, 0.5f, 0, 0, normalZ, 0, 0},
                                      {1, -1, 0.5f, 0, 0, normalZ, 0, 0},
                                      {1, 1, 0.5f, 0, 0, normalZ, 0, 0},
                                      {-1, 1, 0.5f, 0, 0, normalZ, 0, 0}};
        std::vector<std::uint16_t> i = {0, 1, 2, 0, 2, 3};
        // Plain vertices carry no colour, so lighting alone sets the centre. Indices 0, 1, 2 and
        // 0, 2, 3 make the quad's two triangles from 2-byte indices.
        EXPECT_EQ(device->DrawIndexedPrimitive(Primitive::TriangleList, FvfVertex, v.data(), 4, i.data(), 6, 2, 0), Ok);
        return Pixel(32, 32);
    }
};

TEST_F(GLLightingTest, DirectionalLightShinesAlongItsDirection) {
    Light7 l;
    l.type = LightType::Directional;
    l.diffuse = {1, 1, 1, 1};
    struct Case {
        float directionZ, normalZ;
        bool lit;
    } cases[] = {{1, -1, true}, {-1, -1, false}, {-1, 1, true}};
    // A directional light lights faces whose normal points against its direction. Shining toward
    // +z lights the face with normal -z; shining toward -z does not, but lights the face with
    // normal +z.
    for (const Case& c : cases) {
        l.direction = {0, 0, c.directionZ};
        ASSERT_EQ(device->SetLight(0, l), Ok);
        ASSERT_EQ(device->LightEnable(0, true), Ok);
        EXPECT_TRUE(NearColor(LitCentre(c.normalZ), c.lit ? White : Black, 8)) << c.directionZ << " " << c.normalZ;
    }
}

TEST_F(GLLightingTest, PointLightLightsTheFaceTowardsIt) {
    Light7 l;
    l.type = LightType::Point;
    l.diffuse = {1, 1, 1, 1};
    l.position = {0, 0, -2};
    // A constant attenuation of 1 keeps the light at full strength whatever the distance.
    l.attenuation0 = 1;
    ASSERT_EQ(device->SetLight(1, l), Ok);
    ASSERT_EQ(device->LightEnable(1, true), Ok);
    EXPECT_GT(D3D7Test::Red(LitCentre(-1)), 200);
    // The +z face turns away from the light at z = -2 and stays black.
    EXPECT_TRUE(NearColor(LitCentre(1), Black, 2));
    // Moving the view moves the eye, not the world-space light.
    Matrix16 shifted;
    shifted.m[14] = 0.25f;
    device->SetTransform(TransformState::View, shifted);
    EXPECT_GT(D3D7Test::Red(LitCentre(-1)), 200);
}

TEST_F(GLLightingTest, MaterialAmbientAppliesWithoutVertexColours) {
    device->SetRenderState(RenderState::Ambient, 0xFFFFFFFF);
    Material7 m;
    m.ambient = {0.6f, 0.6f, 0.6f, 1};
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::ColorVertex, 1);
    device->SetRenderState(RenderState::AmbientMaterialSource, MaterialFromColor1);
    // First a coloured draw, so GL's colour tracking has overwritten the material.
    Clear(Black);
    ASSERT_EQ(DrawQuad(-1, -1, 1, 1, 0.5f, White), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), White, 3));
    device->SetMaterial(m);
    std::vector<PlainVertex> v = {{-1, -1, 0.5f, 0, 0, -1, 0, 0},
                                  {1, -1, 0.5f, 0, 0, -1, 0, 0},
                                  {1, 1, 0.5f, 0, 0, -1, 0, 0},
                                  {-1, 1, 0.5f, 0, 0, -1, 0, 0}};
    std::vector<std::uint16_t> i = {0, 1, 2, 0, 2, 3};
    Clear(Black);
    ASSERT_EQ(device->DrawIndexedPrimitive(Primitive::TriangleList, FvfVertex, v.data(), 4, i.data(), 6, 2, 0), Ok);
    // With white ambient and no vertex colour, the ambient comes from the material: 0.6 x 255 =
    // 153, so 0x99 in each channel.
    EXPECT_TRUE(NearColor(Pixel(32, 32), 0x999999, 3));
}

TEST_F(GLDeviceTest, DrawsAreCheckedBeforeAnyMemoryIsRead) {
    std::vector<ColouredVertex> v(3, ColouredVertex{0, 0, 0.5f, 0, 0, -1, Red, 0, 0});
    // 70000 does not fit in 16 bits, and read as 32 bits it is past the three vertices. The last
    // case, a valid draw with 4-byte indices, confirms that width is accepted.
    struct Case {
        std::uint32_t fvf, vertexCount, indexCount, indexSize;
        std::vector<std::uint32_t> indices;
        Result expected;
    } cases[] = {
        {FvfColorVertex, 3, 3, 2, {0, 1, 3}, ErrorInvalidParams},  // index past the vertices
        {FvfColorVertex, 3, 3, 4, {0, 1, 70000}, ErrorInvalidParams},
        {FvfColorVertex, 3, 0, 2, {0, 1, 2}, ErrorInvalidParams},  // nothing to draw
        {FvfColorVertex, 3, 3, 3, {0, 1, 2}, ErrorInvalidParams},  // no such index width
        {0x102, 3, 3, 2, {0, 1, 2}, ErrorInvalidVertexFormat},
        {FvfColorVertex, 3, 3, 4, {0, 1, 2}, Ok},
    };
    // Indices are packed in host byte order, cut to 2 or 4 bytes each; the 3-byte case still gets
    // 4 bytes each, since it must be refused before any are read.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> indexBytes;
        for (std::uint32_t i : c.indices) {
            indexBytes.insert(indexBytes.end(), reinterpret_cast<const std::uint8_t*>(&i),
                              reinterpret_cast<const std::uint8_t*>(&i) + (c.indexSize == 2 ? 2 : 4));
        }
        EXPECT_EQ(device->DrawIndexedPrimitive(Primitive::TriangleList, c.fvf, v.data(), c.vertexCount,
                                               indexBytes.data(), c.indexCount, c.indexSize, 0),
                  c.expected);
    }
    // Outside a scene even a valid draw fails with ErrorNotInScene; the scene is begun again
    // afterwards so the device is back as the test found it.
    ASSERT_EQ(device->EndScene(), Ok);
    std::uint16_t indices[3] = {0, 1, 2};
    EXPECT_EQ(device->DrawIndexedPrimitive(Primitive::TriangleList, FvfColorVertex, v.data(), 3, indices, 3, 2, 0),
              ErrorNotInScene);
    ASSERT_EQ(device->BeginScene(), Ok);
}

TEST_F(GLDeviceTest, DrawsReadDeviceBuffersInPlaceOfMemoryAndCheckTheBytesTheyHold) {
    std::vector<ColouredVertex> red = {{-1, -1, 0.5f, 0, 0, -1, Red, 0, 0},
                                       {1, -1, 0.5f, 0, 0, -1, Red, 1, 0},
                                       {1, 1, 0.5f, 0, 0, -1, Red, 1, 1},
                                       {-1, 1, 0.5f, 0, 0, -1, Red, 0, 1}};
    std::vector<std::uint16_t> quad = {0, 1, 2, 0, 2, 3};
    const std::uint32_t recordBytes = sizeof(ColouredVertex);
    DeviceBuffer* vertices = nullptr;
    DeviceBuffer* indices = nullptr;
    ASSERT_EQ(device->CreateBuffer(&vertices), Ok);
    ASSERT_EQ(device->CreateBuffer(&indices), Ok);
    // Each DrawSource carries both the memory pointer and an optional buffer; when the buffer is
    // given, the draw reads from it instead of memory.
    auto draw = [&](DeviceBuffer* vertexBuffer, DeviceBuffer* indexBuffer) {
        return device->DrawIndexedPrimitiveVB(Primitive::TriangleList, FvfColorVertex, DrawSource{red.data(), vertexBuffer},
                                              4, DrawSource{quad.data(), indexBuffer}, 6, 2, 0);
    };
    Clear(Black);
    EXPECT_EQ(draw(vertices, nullptr), ErrorInvalidParams) << "nothing uploaded yet";
    ASSERT_EQ(vertices->Upload(red.data(), 3 * recordBytes), Ok);
    EXPECT_EQ(draw(vertices, nullptr), ErrorInvalidParams) << "three records of four";
    ASSERT_EQ(indices->Upload(quad.data(), 4 * 2), Ok);
    EXPECT_EQ(draw(nullptr, indices), ErrorInvalidParams) << "four indices of six";
    EXPECT_TRUE(NearColor(Pixel(32, 32), Black)) << "a refused draw draws nothing";

    // Full uploads of four records and six 2-byte indices make both buffers large enough to draw.
    ASSERT_EQ(vertices->Upload(red.data(), 4 * recordBytes), Ok);
    ASSERT_EQ(indices->Upload(quad.data(), 6 * 2), Ok);
    // The memory now says green; the buffers still hold the red quad.
    for (ColouredVertex& v : red) v.color = Green;
    ASSERT_EQ(draw(vertices, indices), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Red));
    Clear(Black);
    ASSERT_EQ(draw(vertices, nullptr), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Red)) << "vertices from the buffer, indices from memory";
    Clear(Black);
    ASSERT_EQ(draw(nullptr, indices), Ok);
    EXPECT_TRUE(NearColor(Pixel(32, 32), Green)) << "vertices from memory, indices from the buffer";
    // The fixture's teardown finds the DirectDraw object free once the buffers go.
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
}

TEST_F(GLDeviceTest, LightIndicesBeyondTheDeviceAreRefused) {
    DeviceDesc caps;
    ASSERT_EQ(device->GetCaps(&caps), Ok);
    Light7 l;
    l.type = LightType::Point;
    // maxActiveLights is one past the last valid index; a light of type None is refused as well.
    EXPECT_EQ(device->SetLight(caps.maxActiveLights, l), ErrorInvalidParams);
    EXPECT_EQ(device->LightEnable(caps.maxActiveLights, true), ErrorInvalidParams);
    l.type = LightType::None;
    EXPECT_EQ(device->SetLight(0, l), ErrorInvalidParams);
}

TEST_F(GLDeviceTest, PresentingKeepsTheFrameReadable) {
    SurfaceDesc d;
    d.flags = DescCaps;
    d.caps.caps = CapsPrimarySurface;
    Surface* primary = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(d, &primary), Ok);
    Clear(Green);
    ASSERT_EQ(device->EndScene(), Ok);
    // Blitting the back buffer to the primary presents the frame; afterwards the back buffer must
    // still read exactly green, with tolerance 0.
    EXPECT_EQ(primary->Blt(nullptr, backBuffer, nullptr, BltWait), Ok);
    EXPECT_TRUE(NearColor(Pixel(3, 60), Green, 0));
    // Only the next present fails: that Blt reports ErrorSurfaceLost, and the one after it
    // succeeds.
    GetGLDriver().FailNextPresent(ErrorSurfaceLost);
    EXPECT_EQ(primary->Blt(nullptr, backBuffer, nullptr, BltWait), ErrorSurfaceLost);
    EXPECT_EQ(primary->Blt(nullptr, backBuffer, nullptr, BltWait), Ok);
    primary->Release();
    // Back inside a scene, as the test found the device.
    ASSERT_EQ(device->BeginScene(), Ok);
}

TEST(GLDriver, ListsADisplayWithModesAndTwoDevices) {
    GLDriver& driver = GetGLDriver();
    int adapters = 0;
    bool primaryFirst = false;
    driver.EnumerateAdapters([&](const AdapterInfo7& a) {
        // The first adapter listed must have a null guid, the primary display.
        if (adapters++ == 0) primaryFirst = a.guid == nullptr;
        return true;
    });
    EXPECT_GE(adapters, 1);
    EXPECT_TRUE(primaryFirst);
    DisplaySettings desktop;
    ASSERT_TRUE(driver.GetDesktopSettings(nullptr, &desktop));
    EXPECT_EQ(desktop.bitsPerPixel, 32u);  // a 24-bit X screen counts as 32

    DirectDraw* dd = nullptr;
    ASSERT_EQ(driver.CreateDirectDraw(nullptr, &dd), Ok);
    bool has640x480x16 = false, hasDesktop = false;
    dd->EnumDisplayModes([&](const SurfaceDesc& m) {
        has640x480x16 |= m.width == 640 && m.height == 480 && m.pixelFormat.rgbBitCount == 16;
        // The desktop's own size must be offered at 32 bits, matching the desktop settings read
        // above.
        hasDesktop |= m.width == desktop.width && m.height == desktop.height && m.pixelFormat.rgbBitCount == 32;
        return true;
    });
    EXPECT_TRUE(has640x480x16);
    EXPECT_TRUE(hasDesktop);
    Direct3D* d3d = nullptr;
    ASSERT_EQ(dd->QueryDirect3D(&d3d), Ok);
    std::vector<DeviceInfo7> devices;
    d3d->EnumDevices([&](const DeviceInfo7& d) {
        devices.push_back(d);
        return true;
    });
    // Two devices are listed: the first with hardware rasterization, the second without.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].desc.deviceCaps & DeviceHardwareRasterization);
    EXPECT_FALSE(devices[1].desc.deviceCaps & DeviceHardwareRasterization);
    EXPECT_GE(devices[0].desc.maxTextureWidth, 1024u);
    EXPECT_GE(devices[0].desc.maxSimultaneousTextures, 2u);
    std::vector<PixelFormat> depths;
    // Three depth formats for the TnL HAL device, the first with 16-bit depth and the last with
    // 8-bit stencil.
    d3d->EnumZBufferFormats(TnLHalDeviceGuid, [&](const PixelFormat& f) {
        depths.push_back(f);
        return true;
    });
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_EQ(depths[0].zBitDepth, 16u);
    EXPECT_EQ(depths[2].stencilBitDepth, 8u);
    // A 123 x 77 mode is refused with ErrorUnsupportedMode.
    EXPECT_EQ(dd->SetDisplayMode(123, 77, 32, 0, 0), ErrorUnsupportedMode);
    d3d->Release();
    // Released after the Direct3D interface, the DirectDraw object's count reaches zero.
    EXPECT_EQ(dd->Release(), 0u);
}

}  // namespace
