#pragma once

// A cursor of the GUI: follows the system mouse cursor in virtual-screen
// coordinates and, when it has a model and is visible, draws that model
// with its top-left corner (the hot spot) at the cursor, in front of every
// window (depth -30.1).
//
// The GUIManager keeps one default cursor without model: its position is
// the one every widget is given. Drawn cursors come from
// GUIManager::CreateCursor; their owners set visible. Main thread only; the
// services are not owned, the model is.

#include "engine/Matrix4.h"
#include "engine/Vector2.h"

#include <cstdint>

namespace Brassmoth {

class Camera;
class Controls;
class MessageManager;
class Model;
class ModelManager;
class ShaderDescriptor;
class Window;

struct GUICursorServices {
    MessageManager* log = nullptr;
    Window* window = nullptr;
    ModelManager* models = nullptr;
    Controls* controls = nullptr;
    Camera* camera = nullptr;  // the GUI camera: its size is the virtual screen
};

class GUICursor {
public:
    static constexpr float Depth = -30.1f;

    // A quad of side size hanging down and to the right of the cursor point.
    GUICursor(const GUICursorServices& services, const ShaderDescriptor* material, float size);
    // A copy of source, or no model when source is null.
    GUICursor(const GUICursorServices& services, const Model* source);
    virtual ~GUICursor();
    GUICursor(const GUICursor&) = delete;
    GUICursor& operator=(const GUICursor&) = delete;

    // Maps the system cursor (client pixels, y down) to the virtual screen;
    // nothing clamps it.
    void Update();
    // Places the model at the position and shows it while visible.
    void Render();

    const Vector2& GetPosition() const { return position; }
    Model* GetModel() const { return model; }

    bool visible = false;

private:
    void Finish();

    GUICursorServices services;
    Model* model = nullptr;
    Matrix4 baseTransform;
    Vector2 position;
};

}  // namespace Brassmoth
