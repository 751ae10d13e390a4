/*
 * Builds a GUI cursor from a textured quad or a copy of a model, then moves it across the GUI
 * camera's virtual screen. Both constructors end in Finish, which sets the sort depth and records
 * the starting world matrix. Update maps the system cursor there, and Render places the model and
 * applies visible, so Update must come first for the model to follow the current cursor.
 */
#include "engine/gui/GUICursor.h"

#include "engine/Controls.h"
#include "engine/Window.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"

namespace Brassmoth {

namespace {

// Visible, Static, strip, DrawLast, FixedSortDistance.
constexpr std::uint32_t QuadCursorFlags = 0x48C11;

}  // namespace

GUICursor::GUICursor(const GUICursorServices& services, const ShaderDescriptor* material, float size)
    : services(services) {
    model = services.models->CreateSelfMadeModel(QuadCursorFlags, 4, 4, 1, material, services.camera);
    if (model != nullptr) {
        // The corners run right and down from the cursor point, and v is 1 along the top edge so
        // the picture is upright.
        const float corners[4][2] = {{size, -size}, {size, 0.0f}, {0.0f, -size}, {0.0f, 0.0f}};
        const float texture[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
        Vertex* v = model->GetVertexBuffer()->LockVertices(0, 4);
        for (int i = 0; i < 4; ++i) {
            v[i].position = Vector3(corners[i][0], corners[i][1], 0.0f);
            v[i].u = texture[i][0];
            v[i].v = texture[i][1];
        }
        model->GetVertexBuffer()->Unlock();
        const std::uint32_t indices[4] = {0, 1, 2, 3};
        model->GetIndexBuffer()->SetIndices(0, 4, indices);
        model->UpdateBoundingBox(model->GetBox(), false);
    }
    Finish();
}

GUICursor::GUICursor(const GUICursorServices& services, const Model* source) : services(services) {
    if (source != nullptr) {
        model = services.models->CreateModelInstance(source, services.camera, 0);
        if (model != nullptr) {
            // The model draws last, without depth test or lighting, and stays hidden until Render
            // finds visible set.
            model->SetFlags(ModelFlag::DrawLast | ModelFlag::FixedSortDistance);
            model->ClearFlags(ModelFlag::Visible | ModelFlag::ZTest | ModelFlag::Lighting);
            model->SetCamera(services.camera);
        }
    }
    Finish();
}

void GUICursor::Finish() {
    if (model != nullptr) {
        model->SetSortBias(Depth);
        // Render composes every placement from this matrix, so moves never accumulate.
        baseTransform = model->WorldMatrix();
    }
    visible = false;
}

GUICursor::~GUICursor() {
    services.models->DestroyModel(model);
}

void GUICursor::Update() {
    const float w = static_cast<float>(services.window->GetWidth());
    const float h = static_cast<float>(services.window->GetHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;  // a minimised window has no client area to map from
    const Vector2 pixel = services.controls->GetCursorPosition();
    // For example, an 800×600 client area with a 1024×768 camera maps pixel (400, 0) to x 512 and
    // y 768 × 599 / 600 = 766.72. Pixel rows count down while virtual y counts up.
    position.x = services.camera->orthographicWidth * pixel.x / w;
    position.y = services.camera->orthographicHeight * (h - pixel.y - 1.0f) / h;
}

void GUICursor::Render() {
    if (model == nullptr)
        return;
    model->SetWorldMatrix(GUIPlacement(baseTransform, Vector2(1.0f, 1.0f), position));
    model->GetBox().SetMatrix(model->WorldMatrix());
    if (visible)
        model->SetFlags(ModelFlag::Visible);
    else
        model->ClearFlags(ModelFlag::Visible);
}

}  // namespace Brassmoth
