/*
 * Builds the GUI camera, the managers and the two service bundles, owns every widget through one
 * list per kind, and drives the widgets each frame. Factories construct a widget and add it to its
 * list under the recursive widget lock. Destroyers remove a widget under the same lock and delete
 * it only if its list held it. Update refreshes the cursors and then hands every widget the cursor
 * position and mouse state; Render draws cursors and widgets and then ends the font frame. The
 * default cursor is made in the constructor and destroyed first in the destructor; after that the
 * cursor position reads as the zero vector.
 */
#include "engine/gui/GUIManager.h"

#include "engine/Controls.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"

namespace Brassmoth {

namespace {

// The GUI camera's planes: near is the larger value, so the pair spans 1000 units across zero.
constexpr float CameraNear = 500.0f;
constexpr float CameraFar = -500.0f;

// Adds a widget that is already built to its list and hands it back; every caller already holds
// the widget lock.
template <typename T>
T* Register(ObjectManager<T>& list, T* widget) {
    list.Add(widget);
    return widget;
}

// Deletes the widget only when its list removed it, so a pointer the list does not hold is left
// alone. The lock is recursive, so a caller that already holds it, such as DestroyCursor, can
// still call in.
template <typename T>
void Unregister(std::recursive_mutex& lock, ObjectManager<T>& list, T* widget) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (list.Remove(widget))
        delete widget;
}

}  // namespace

GUIManager::GUIManager(MessageManager* log, FileManager* files, Window* window, TimerManager* timers,
                       CameraManager* cameras, ShaderManager* shaders, ModelManager* models, Controls* controls,
                       SoundManager* sounds)
    : log(log),
      files(files),
      window(window),
      timers(timers),
      cameras(cameras),
      shaders(shaders),
      models(models),
      controls(controls),
      cursors(std::make_unique<ObjectManager<GUICursor>>()),
      windows(std::make_unique<ObjectManager<GUIWindow>>()),
      buttons(std::make_unique<ObjectManager<GUIButton>>()),
      checkBoxes(std::make_unique<ObjectManager<GUICheckBox>>()),
      radioButtons(std::make_unique<ObjectManager<GUIRadioButton>>()),
      editBoxes(std::make_unique<ObjectManager<GUIEditBox>>()),
      sliders(std::make_unique<ObjectManager<GUISlider>>()),
      scrolls(std::make_unique<ObjectManager<GUIScroll>>()) {
    // The camera is made first because the font manager's services and the widget services both
    // carry its pointer.
    camera = cameras->CreateCamera(1);
    camera->nearPlane = CameraNear;
    camera->farPlane = CameraFar;
    textManager = std::make_unique<GUITextManager>(log, files);
    fontManager = std::make_unique<GUIFontManager>(GUIFontServices{log, files, shaders, models, camera});
    soundManager = std::make_unique<GUISoundManager>(timers, sounds);
    radioGroupManager = std::make_unique<GUIRadioGroupManager>();
    // Built after the text and font managers, whose pointers it carries; every widget factory
    // passes this bundle on.
    services = GUIServices{log, shaders, models, fontManager.get(), textManager.get(), camera};
    cursorServices = GUICursorServices{log, window, models, controls, camera};
    // Made through the factory, so it sits in the cursor list and is updated and rendered with the
    // others; its position is what GetCursorPosition returns.
    defaultCursor = CreateDefaultCursor(nullptr);
    defaultCursor->visible = false;
}

GUIManager::~GUIManager() {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // Goes through DestroyCursor so that defaultCursor is cleared before the cursor list is reset.
    DestroyCursor(defaultCursor);
    // The widgets go before the managers they were made with: a radio
    // button leaves its group as it is deleted.
    scrolls.reset();
    sliders.reset();
    editBoxes.reset();
    radioButtons.reset();
    checkBoxes.reset();
    buttons.reset();
    windows.reset();
    cursors.reset();
    textManager.reset();
    fontManager.reset();
    soundManager.reset();
    radioGroupManager.reset();
    // The camera goes last, after the font manager that was given its pointer.
    cameras->DestroyCamera(camera);
}

GUIWindow* GUIManager::CreateWindow(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                    const ShaderDescriptor* material, GUIWindow* parent,
                                    const Vector2& textureExtent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*windows, new GUIWindow(services, flags, position, size, material, parent, textureExtent));
}

GUIWindow* GUIManager::CreateModelWindow(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                         const std::string& modelFileName, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*windows, new GUIWindow(services, flags, position, size, modelFileName, parent));
}

GUIWindow* GUIManager::CreateWindowFromModel(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                             const Model* source, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*windows, new GUIWindow(services, flags, position, size, source, parent));
}

GUIButton* GUIManager::CreateButton(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                    const Model* source, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // Buttons, check boxes, scroll bars and edit boxes also get the GUI sound manager; plain
    // windows and cursors do not.
    return Register(*buttons, new GUIButton(services, soundManager.get(), flags, position, size, source, parent));
}

GUICheckBox* GUIManager::CreateCheckBox(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                        const Model* source, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*checkBoxes,
                    new GUICheckBox(services, soundManager.get(), flags, position, size, source, parent));
}

GUIScroll* GUIManager::CreateScroll(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                    const Model* track, std::uint32_t orientation, const Vector2& trackStart,
                                    const Vector2& trackEnd, std::uint32_t stepCount, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // Scroll bars and edit boxes are the widgets given the timer manager; the scroll bar uses it
    // to time its repeat steps while an arrow is held.
    return Register(*scrolls, new GUIScroll(services, soundManager.get(), timers, flags, position, size, track,
                                            orientation, trackStart, trackEnd, stepCount, parent));
}

GUIEditBox* GUIManager::CreateEditBox(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                      const Model* source, std::uint32_t fontId, const Vector4& color,
                                      const Vector2& textOffset, std::uint32_t maxLength, float maxWidth,
                                      float visibleWidth, char16_t caret, GUIWindow* parent) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*editBoxes, new GUIEditBox(services, timers, soundManager.get(), controls, flags, position, size,
                                               source, fontId, color, textOffset, maxLength, maxWidth,
                                               visibleWidth, caret, parent));
}

GUICursor* GUIManager::CreateCursor(const ShaderDescriptor* material, float size) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*cursors, new GUICursor(cursorServices, material, size));
}

GUICursor* GUIManager::CreateDefaultCursor(const Model* source) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    return Register(*cursors, new GUICursor(cursorServices, source));
}

void GUIManager::DestroyWindow(GUIWindow* widget) { Unregister(widgetLock, *windows, widget); }
void GUIManager::DestroyButton(GUIButton* button) { Unregister(widgetLock, *buttons, button); }
void GUIManager::DestroyCheckBox(GUICheckBox* checkBox) { Unregister(widgetLock, *checkBoxes, checkBox); }
void GUIManager::DestroyEditBox(GUIEditBox* editBox) { Unregister(widgetLock, *editBoxes, editBox); }
void GUIManager::DestroyScroll(GUIScroll* scroll) { Unregister(widgetLock, *scrolls, scroll); }

void GUIManager::DestroyCursor(GUICursor* cursor) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // The default cursor is removed and deleted here so that defaultCursor becomes null;
    // GetCursorPosition then returns the zero vector instead of reading a deleted cursor. If the
    // list does not hold it, the code falls through to Unregister, which ignores it too.
    if (cursor == defaultCursor && cursors->Remove(cursor)) {
        delete cursor;
        defaultCursor = nullptr;
        return;
    }
    Unregister(widgetLock, *cursors, cursor);
}

template <typename Visit>
void GUIManager::ForEachWidget(Visit visit) {
    // Slots may hold null and are skipped. Every widget kind is reached as a GUIWindow; cursors
    // are not part of this walk.
    auto walk = [&](const auto& list) {
        for (auto* widget : list.GetSlots()) {
            if (widget != nullptr)
                visit(*widget);
        }
    };
    walk(*windows);
    walk(*buttons);
    walk(*checkBoxes);
    walk(*radioButtons);
    walk(*editBoxes);
    walk(*sliders);
    walk(*scrolls);
}

void GUIManager::Update() {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // Cursors are updated before the widgets, so the position read below is this frame's.
    for (GUICursor* cursor : cursors->GetSlots()) {
        if (cursor != nullptr)
            cursor->Update();
    }
    const Vector2 cursor = GetCursorPosition();
    // Both mouse states are read once, and every widget in the walk gets the same values.
    const bool mouseDown = controls->IsKeyDown("MOUSE1");
    const bool mousePressed = controls->IsKeyPressed("MOUSE1");
    ForEachWidget([&](GUIWindow& widget) { widget.ProcessInput(cursor, mouseDown, mousePressed); });
}

void GUIManager::Render() {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    for (GUICursor* cursor : cursors->GetSlots()) {
        if (cursor != nullptr)
            cursor->Render();
    }
    ForEachWidget([](GUIWindow& widget) { widget.Render(); });
    // The font frame ends only after every widget has rendered, so text queued by any widget this
    // frame is included.
    fontManager->EndFrame();
}

void GUIManager::VisitWidgets(const std::function<void(const GUIWindow& widget)>& visit) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    ForEachWidget([&](const GUIWindow& widget) { visit(widget); });
}

bool GUIManager::IsFrontMostUnderCursor(const GUIWindow& window) {
    std::lock_guard<std::recursive_mutex> guard(widgetLock);
    // A hidden or unhovered window is never front-most.
    if (!window.IsVisible() || !window.IsHovered())
        return false;
    bool covered = false;
    // Only a visible, hovered widget with a model and an alpha above zero can cover the window.
    // Once one has covered it, the rest are skipped, so a later widget cannot clear the result.
    ForEachWidget([&](const GUIWindow& other) {
        if (covered || &other == &window || !other.IsVisible() || !other.IsHovered() ||
            other.GetModel() == nullptr || other.GetColor().w <= 0.0f)
            return;
        // The comparison is strict: a window at -1 and another at -3 gives covered, while equal
        // depths do not cover.
        covered = other.GetDepth() < window.GetDepth();
    });
    return !covered;
}

void GUIManager::SetScreenSize(float width, float height) {
    // The virtual screen size is the camera's orthographic extent; the getters below read it back
    // from there.
    camera->orthographicWidth = width;
    camera->orthographicHeight = height;
}

float GUIManager::GetScreenWidth() const { return camera->orthographicWidth; }
float GUIManager::GetScreenHeight() const { return camera->orthographicHeight; }

Vector2 GUIManager::GetCursorPosition() const {
    return defaultCursor != nullptr ? defaultCursor->GetPosition() : Vector2();
}

}  // namespace Brassmoth
