/*
 * GLDeviceTest's SetUp builds, in order, the DirectDraw, the back buffer with its depth surface
 * attached, the Direct3D and the device, and leaves a scene open. TearDown ends the scene and
 * releases in reverse, expecting the device and the DirectDraw to reach zero references. Tests
 * draw ColouredVertex data through Draw or DrawQuad, fill textures with MakeTexture, and check
 * results with ReadBack, Pixel and NearColor. Hooks on the GL driver are cleared at both ends so
 * none carries over to the next test.
 */
#pragma once

// A small GL device for the layer's pixel tests: a hidden window of the
// layer's own, a back buffer of Size x Size with a depth-stencil buffer,
// identity transforms (so positions are clip coordinates) and helpers to
// draw and to read the back buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/D3D7.h"
#include "platform/D3D7_GL.h"

namespace D3D7Test {

using namespace Platform::D3D7;

// Position, normal and one texture coordinate pair, with no colour.
struct PlainVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The layout Draw sends as FvfColorVertex: position, normal, packed ARGB colour, then one texture
// coordinate pair.
struct ColouredVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t color;
    float u, v;
};

// Channels of a packed ARGB or XRGB value; the byte cast drops the higher bits.
inline std::uint8_t Red(std::uint32_t p) { return std::uint8_t(p >> 16); }
inline std::uint8_t Green(std::uint32_t p) { return std::uint8_t(p >> 8); }
inline std::uint8_t Blue(std::uint32_t p) { return std::uint8_t(p); }

// Each colour channel within tolerance.
inline ::testing::AssertionResult NearColor(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    // Alpha is never compared. With the default tolerance of 3, a channel of 0x83 against 0x80
    // passes and 0x84 fails.
    for (int shift : {0, 8, 16}) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char text[96];
            snprintf(text, sizeof text, "pixel 0x%06X, expected 0x%06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class GLDeviceTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t Size = 64;

    void SetUp() override {
        // Cleared before the first call so hooks left by an earlier test cannot affect setup.
        GetGLDriver().ClearHooks();
        ASSERT_EQ(GetGLDriver().CreateDirectDraw(nullptr, &directDraw), Ok);
        ASSERT_EQ(directDraw->SetCooperativeLevel(Platform::NoWindow, CooperativeNormal), Ok);
        SurfaceDesc back;
        back.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat;
        back.caps.caps = CapsOffscreenPlain | Caps3DDevice;
        back.width = back.height = Size;
        back.pixelFormat = MakeFormatX8R8G8B8();
        ASSERT_EQ(directDraw->CreateSurface(back, &backBuffer), Ok);
        // Copying back gives the depth surface the same size and flags; only its caps and format
        // change.
        SurfaceDesc z = back;
        z.caps.caps = CapsZBuffer | CapsVideoMemory;
        z.pixelFormat = MakeDepthFormat(32, 8);
        ASSERT_EQ(directDraw->CreateSurface(z, &depth), Ok);
        // Attached before CreateDevice so the device is made on a back buffer that already has its
        // depth surface.
        ASSERT_EQ(backBuffer->AddAttachedSurface(depth), Ok);
        ASSERT_EQ(directDraw->QueryDirect3D(&direct3D), Ok);
        ASSERT_EQ(direct3D->CreateDevice(TnLHalDeviceGuid, backBuffer, &device), Ok);
        Viewport7 v;
        v.width = v.height = Size;
        ASSERT_EQ(device->SetViewport(v), Ok);
        Matrix16 identity;
        device->SetTransform(TransformState::World, identity);
        device->SetTransform(TransformState::View, identity);
        device->SetTransform(TransformState::Projection, identity);
        // With lighting off the vertex colours reach the pixels unchanged, and with no culling the
        // winding of a triangle cannot hide it.
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::CullMode, CullNone);
        // Tests draw inside this open scene, and TearDown ends it.
        ASSERT_EQ(device->BeginScene(), Ok);
    }

    void TearDown() override {
        // Pointers stay null when an assertion in SetUp stops it early, so each is checked; the
        // DirectDraw goes last, after everything made from it.
        if (device) {
            device->EndScene();
            EXPECT_EQ(device->Release(), 0u);
        }
        if (direct3D) direct3D->Release();
        if (depth) depth->Release();
        if (backBuffer) backBuffer->Release();
        if (directDraw) {
            EXPECT_EQ(directDraw->Release(), 0u);
        }
        GetGLDriver().ClearHooks();
    }

    // The back buffer, top row first, as X8R8G8B8.
    std::vector<std::uint32_t> ReadBack() {
        // A system-memory A8R8G8B8 surface of the same size; the Blt from the back buffer converts
        // into it.
        SurfaceDesc d;
        d.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat;
        d.caps.caps = CapsOffscreenPlain | CapsSystemMemory;
        d.width = d.height = Size;
        d.pixelFormat = MakeFormatA8R8G8B8();
        Surface* capture = nullptr;
        std::vector<std::uint32_t> pixels;
        EXPECT_EQ(directDraw->CreateSurface(d, &capture), Ok);
        if (!capture) return pixels;
        EXPECT_EQ(capture->Blt(nullptr, backBuffer, nullptr, BltWait), Ok);
        SurfaceDesc locked;
        EXPECT_EQ(capture->Lock(nullptr, &locked, LockWait | LockReadOnly), Ok);
        pixels.resize(size_t(Size) * Size);
        // Rows are copied one at a time because the pitch can be wider than Size * 4 bytes.
        for (std::uint32_t y = 0; y < Size; ++y)
            std::memcpy(&pixels[size_t(y) * Size], static_cast<std::uint8_t*>(locked.surface) + size_t(y) * locked.pitch,
                        Size * 4);
        capture->Unlock(nullptr);
        capture->Release();
        return pixels;
    }

    // The pixel at (x, y), y from the top.
    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) { return ReadBack()[size_t(y) * Size + x]; }

    // Clears colour to argb, depth to 1.0 and stencil to 0.
    void Clear(std::uint32_t argb) { ASSERT_EQ(device->Clear(ClearTarget | ClearZBuffer | ClearStencil, argb, 1.0f, 0), Ok); }

    Result Draw(const std::vector<ColouredVertex>& vertices, const std::vector<std::uint16_t>& indices,
                Primitive primitive = Primitive::TriangleList) {
        return device->DrawIndexedPrimitive(primitive, FvfColorVertex, vertices.data(), std::uint32_t(vertices.size()),
                                            indices.data(), std::uint32_t(indices.size()), 2, 0);
    }

    // A quad from (x0, y0) to (x1, y1) in clip coordinates at depth z,
    // counter-clockwise on screen.
    Result DrawQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t argb) {
        // Corners in order (x0,y0), (x1,y0), (x1,y1), (x0,y1), with texture coordinates from 0 to
        // 1 and the normal along -z; triangles 0,1,2 and 0,2,3 cover the quad.
        std::vector<ColouredVertex> v = {{x0, y0, z, 0, 0, -1, argb, 0, 0},
                                         {x1, y0, z, 0, 0, -1, argb, 1, 0},
                                         {x1, y1, z, 0, 0, -1, argb, 1, 1},
                                         {x0, y1, z, 0, 0, -1, argb, 0, 1}};
        return Draw(v, {0, 1, 2, 0, 2, 3});
    }

    // argb is row-major, width by height; levels above 1 add the mip flags, but only the top level
    // is filled, row by row to honour the pitch.
    Surface* MakeTexture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb, std::uint32_t levels = 1) {
        SurfaceDesc d;
        d.flags = DescCaps | DescWidth | DescHeight | DescPixelFormat | DescTextureStage;
        d.caps.caps = CapsTexture;
        if (levels > 1) {
            d.flags |= DescMipMapCount;
            d.caps.caps |= CapsMipMap | CapsComplex;
            d.mipMapCount = levels;
        }
        d.width = width;
        d.height = height;
        d.pixelFormat = MakeFormatA8R8G8B8();
        Surface* texture = nullptr;
        EXPECT_EQ(directDraw->CreateSurface(d, &texture), Ok);
        SurfaceDesc locked;
        EXPECT_EQ(texture->Lock(nullptr, &locked, LockWait), Ok);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.surface) + size_t(y) * locked.pitch, &argb[size_t(y) * width],
                        width * 4);
        texture->Unlock(nullptr);
        return texture;
    }

    // Set in SetUp and released in TearDown.
    DirectDraw* directDraw = nullptr;
    Surface* backBuffer = nullptr;
    Surface* depth = nullptr;
    Direct3D* direct3D = nullptr;
    Device* device = nullptr;
};

}  // namespace D3D7Test
