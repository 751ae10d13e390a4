#pragma once

// Owner and driver of everything of the GUI: the GUI's orthographic camera
// over the virtual screen (origin bottom-left, y up; the framework sets
// 800 x 600), the text, font, sound and radio-group managers, one owning
// list per widget kind and a default cursor without model whose position is
// the GUI cursor.
//
// It is the only factory and destroyer of widgets. Once per frame Update
// (from the engine's begin-frame step) maps the cursors and gives every
// widget the cursor and the left mouse button ("MOUSE1" down and pressed),
// and Render (before the ModelManager draws) lets every widget place its
// model and turn its queued texts into glyph quads, then closes the fonts'
// batches. Lists are walked in the order windows, buttons, check boxes,
// radio buttons, edit boxes, sliders, scroll bars, each in slot order;
// every widget is tested, none hides the cursor from another. What is drawn
// in front is decided by depth, not by list order; a widget that must not
// act on a click meant for one in front of it asks IsFrontMostUnderCursor.
//
// The SoundManager may be null (sound failed to start): the GUI then plays
// nothing. The services are not owned.
//
// Threads: a resource set makes its layer windows on its loading thread
// while the main thread runs frames, so the factories, the destroyers and
// the per-frame walks (Update, Render) take the manager's widget lock; a
// factory builds and registers its widget under it. A widget made on a
// loading thread is used by nobody else there until that loading has been
// joined. Everything else (the screen size, the list accessors) is main
// thread only.

#include "engine/ObjectManager.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/gui/GUITextManager.h"
#include "engine/gui/GUIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Brassmoth {

class CameraManager;
class Controls;
class FileManager;
class SoundManager;
class TimerManager;

class GUIManager {
public:
    GUIManager(MessageManager* log, FileManager* files, Window* window, TimerManager* timers,
               CameraManager* cameras, ShaderManager* shaders, ModelManager* models, Controls* controls,
               SoundManager* sounds);
    // Deletes every widget still held, then the managers and the camera.
    virtual ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Factories: the widget belongs to the manager until its destroyer is
    // called; the caller keeps the pointer but never deletes it.
    GUIWindow* CreateWindow(std::uint32_t flags, const Vector2& position, const Vector2& size,
                            const ShaderDescriptor* material, GUIWindow* parent, const Vector2& textureExtent);
    GUIWindow* CreateModelWindow(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                 const std::string& modelFileName, GUIWindow* parent);
    GUIWindow* CreateWindowFromModel(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                     const Model* source, GUIWindow* parent);
    GUIButton* CreateButton(std::uint32_t flags, const Vector2& position, const Vector2& size, const Model* source,
                            GUIWindow* parent);
    GUICheckBox* CreateCheckBox(std::uint32_t flags, const Vector2& position, const Vector2& size,
                                const Model* source, GUIWindow* parent);
    GUIScroll* CreateScroll(std::uint32_t flags, const Vector2& position, const Vector2& size, const Model* track,
                            std::uint32_t orientation, const Vector2& trackStart, const Vector2& trackEnd,
                            std::uint32_t stepCount, GUIWindow* parent);
    GUIEditBox* CreateEditBox(std::uint32_t flags, const Vector2& position, const Vector2& size, const Model* source,
                              std::uint32_t fontId, const Vector4& color, const Vector2& textOffset,
                              std::uint32_t maxLength, float maxWidth, float visibleWidth, char16_t caret,
                              GUIWindow* parent);
    GUICursor* CreateCursor(const ShaderDescriptor* material, float size);
    GUICursor* CreateDefaultCursor(const Model* source);

    // Each removes the widget from its list and deletes it; a widget not in
    // the list, or null, is ignored.
    void DestroyWindow(GUIWindow* window);
    void DestroyButton(GUIButton* button);
    void DestroyCheckBox(GUICheckBox* checkBox);
    void DestroyEditBox(GUIEditBox* editBox);
    void DestroyScroll(GUIScroll* scroll);
    void DestroyCursor(GUICursor* cursor);

    void Update();
    void Render();
    // Calls visit with every widget, lists in the update order, under the
    // widget lock (a resource set may be making widgets on its loading
    // thread meanwhile).
    void VisitWidgets(const std::function<void(const GUIWindow& widget)>& visit);
    // Whether the cursor is on the window as the player sees it: the window
    // was hovered at the last Update and no other hovered window drawn in
    // front of it (a depth more negative) shows something there (a model of
    // some opacity), so a click lands on the front-most of them only.
    bool IsFrontMostUnderCursor(const GUIWindow& window);

    void SetScreenSize(float width, float height);
    float GetScreenWidth() const;
    float GetScreenHeight() const;
    // The default cursor's position on the virtual screen.
    Vector2 GetCursorPosition() const;

    GUITextManager* GetTextManager() const { return textManager.get(); }
    GUIFontManager* GetFontManager() const { return fontManager.get(); }
    GUISoundManager* GetSoundManager() const { return soundManager.get(); }
    GUIRadioGroupManager* GetRadioGroupManager() const { return radioGroupManager.get(); }
    Camera* GetCamera() const { return camera; }
    GUICursor* GetDefaultCursor() const { return defaultCursor; }
    const GUIServices& GetServices() const { return services; }

    const ObjectManager<GUICursor>& GetCursors() const { return *cursors; }
    const ObjectManager<GUIWindow>& GetWindows() const { return *windows; }
    const ObjectManager<GUIButton>& GetButtons() const { return *buttons; }
    const ObjectManager<GUICheckBox>& GetCheckBoxes() const { return *checkBoxes; }
    const ObjectManager<GUIRadioButton>& GetRadioButtons() const { return *radioButtons; }
    const ObjectManager<GUIEditBox>& GetEditBoxes() const { return *editBoxes; }
    const ObjectManager<GUISlider>& GetSliders() const { return *sliders; }
    const ObjectManager<GUIScroll>& GetScrolls() const { return *scrolls; }

private:
    // Calls visit(widget) for every widget, lists in the update order.
    template <typename Visit>
    void ForEachWidget(Visit visit);

    [[maybe_unused]] MessageManager* log;
    [[maybe_unused]] FileManager* files;
    [[maybe_unused]] Window* window;
    TimerManager* timers;
    CameraManager* cameras;
    [[maybe_unused]] ShaderManager* shaders;
    [[maybe_unused]] ModelManager* models;
    Controls* controls;
    std::unique_ptr<ObjectManager<GUICursor>> cursors;
    std::unique_ptr<ObjectManager<GUIWindow>> windows;
    std::unique_ptr<ObjectManager<GUIButton>> buttons;
    std::unique_ptr<ObjectManager<GUICheckBox>> checkBoxes;
    std::unique_ptr<ObjectManager<GUIRadioButton>> radioButtons;
    std::unique_ptr<ObjectManager<GUIEditBox>> editBoxes;
    std::unique_ptr<ObjectManager<GUISlider>> sliders;
    std::unique_ptr<ObjectManager<GUIScroll>> scrolls;
    Camera* camera = nullptr;
    std::unique_ptr<GUITextManager> textManager;
    std::unique_ptr<GUIFontManager> fontManager;
    std::unique_ptr<GUISoundManager> soundManager;
    std::unique_ptr<GUIRadioGroupManager> radioGroupManager;
    GUIServices services;
    GUICursorServices cursorServices;
    GUICursor* defaultCursor = nullptr;
    // Guards the widget lists. Recursive, so that a widget may call a
    // factory or a destroyer from within a walk on the same thread.
    std::recursive_mutex widgetLock;
};

}  // namespace Brassmoth
