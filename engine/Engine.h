#pragma once

// The engine object: built once by the framework from a filled EngineSettings
// record, it creates and owns exactly one of every engine manager, runs the
// engine's part of each frame in two steps (BeginFrame before the game's own
// update, EndFrame after it) and carries the quit request as the console
// command "exit". Everything else receives the manager pointers it needs from
// the accessors and never owns them.
//
// Construction order: settings copy, COM, log, files, timers, configuration
// (loaded), the window layer's resource folder (the file manager's root, so
// the icon and cursor images are found whatever the working folder), window,
// render system, cameras, lights, shaders, models, sprite groups, particle
// systems, screen capture, input, sound system and sound manager, GUI,
// random seed. Destruction saves the configuration (when the
// settings ask for it), then deletes the console, the GUI, the sound pieces,
// the input, the screen capture and the rest in reverse, the log last.
//
// Errors: the constructor lets every manager's exception through except an
// Error from the sound pieces, which leaves the engine silent (no sound
// system and no sound manager). What was built before a failure is released
// in reverse order, the log last. Main thread only.

#include "engine/EngineSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Brassmoth {

class CameraManager;
class Config;
class Console;
class Controls;
class FileManager;
class GUIManager;
class LightManager;
class MessageManager;
class ModelManager;
class ParticleSystemManager;
class RenderSystem;
class ScreenCapture;
class ShaderDescriptor;
class ShaderManager;
class SoundManager;
class SoundSystem;
class SpriteGroupManager;
class TimerManager;
class Window;

class Engine {
public:
    explicit Engine(const EngineSettings& settings);
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // title + " " + version / 100 + "." + version % 100 in two digits at least:
    // "Mossgarden 1.04".
    std::string MakeWindowTitle() const;
    static std::string MakeWindowTitle(const std::string& title, std::int32_t version);

    // Creates the in-game console over the engine's managers (an existing
    // console is not deleted first). The glyphs are the input cursor, the
    // prompt and the scroll marker.
    void CreateConsole(const std::string& title, const ShaderDescriptor& background, std::uint32_t fontId,
                       char16_t cursorGlyph, char16_t promptGlyph, char16_t scrollMarkerGlyph,
                       const std::string& keyName, float alpha, float size, float speed);

    // Configuration, timers, window, input, GUI input, console, log lines.
    void BeginFrame();
    // The managers' updates and the frame's one scene, an optional sleep,
    // present, the print-screen key, pressed keys cleared, screen capture,
    // changed flags cleared, and "\nExiting...\n" once "exit" has fired.
    void EndFrame(std::uint32_t sleepMilliseconds);

    // "exit" has fired and nobody set it back.
    bool IsExitRequested() const;
    // Fires "exit"; the argument is not used.
    void RequestExit(std::int32_t unused);

    const EngineSettings* GetSettings() const { return settings.get(); }
    MessageManager* GetMessageManager() const { return messageManager; }
    FileManager* GetFileManager() const { return fileManager; }
    TimerManager* GetTimerManager() const { return timerManager; }
    Config* GetConfig() const { return config; }
    Window* GetWindow() const { return window; }
    RenderSystem* GetRenderSystem() const { return renderSystem; }
    CameraManager* GetCameraManager() const { return cameraManager; }
    LightManager* GetLightManager() const { return lightManager; }
    ShaderManager* GetShaderManager() const { return shaderManager; }
    ModelManager* GetModelManager() const { return modelManager; }
    SpriteGroupManager* GetSpriteGroupManager() const { return spriteGroupManager; }
    ParticleSystemManager* GetParticleSystemManager() const { return particleSystemManager; }
    Controls* GetControls() const { return controls; }
    SoundSystem* GetSoundSystem() const { return soundSystem; }      // null when silent
    SoundManager* GetSoundManager() const { return soundManager; }   // null when silent
    GUIManager* GetGUIManager() const { return guiManager; }
    ScreenCapture* GetScreenCapture() const { return screenCapture; }
    Console* GetConsole() const { return console; }                  // null until CreateConsole
    bool IsComInitialized() const { return comInitialized; }

    // Test hook: called with the name of every construction, destruction and
    // frame step as it runs ("Window", "~Window", "Controls::Update"...). A
    // throwing observer stands in for a failing manager. Null removes it.
    using StepObserver = std::function<void(const std::string& step)>;
    static void SetStepObserver(StepObserver observer);

private:
    // The managers' per-frame work, the scene drawn; called by EndFrame only.
    void UpdateManagers();
    // A fired screenshot or movie command, the screenshot key pressed this
    // frame, or a movie being recorded.
    bool FrameWillBeCaptured() const;
    void Construct();
    // Deletes what exists in the reverse of the construction order.
    void Destroy();

    std::unique_ptr<EngineSettings> settings;
    MessageManager* messageManager = nullptr;
    FileManager* fileManager = nullptr;
    TimerManager* timerManager = nullptr;
    Config* config = nullptr;
    Window* window = nullptr;
    RenderSystem* renderSystem = nullptr;
    CameraManager* cameraManager = nullptr;
    LightManager* lightManager = nullptr;
    ShaderManager* shaderManager = nullptr;
    ModelManager* modelManager = nullptr;
    SpriteGroupManager* spriteGroupManager = nullptr;
    ParticleSystemManager* particleSystemManager = nullptr;
    Controls* controls = nullptr;
    SoundSystem* soundSystem = nullptr;
    SoundManager* soundManager = nullptr;
    GUIManager* guiManager = nullptr;
    ScreenCapture* screenCapture = nullptr;
    Console* console = nullptr;
    bool comInitialized = false;
};

}  // namespace Brassmoth
