/*
 * Builds the engine's managers one by one in Construct, each handed the ones made before it, and
 * takes them down in the opposite order in Destroy, which also cleans up after a constructor that
 * threw. Each construction, destruction and frame step is first named to one process-wide observer
 * shared by every Engine. A frame is BeginFrame, the game's own update, then EndFrame, which draws
 * through UpdateManagers and presents. A console command counts as fired while its state is 0;
 * exit and the screenshot and movie commands are read and set that way.
 */
#include "engine/Engine.h"

#include "engine/Config.h"
#include "engine/Console.h"
#include "engine/Controls_DI7.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/Window.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderSystem_D3D7.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem_DS7.h"
#include "platform/Clock.h"
#include "platform/Com.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Brassmoth {

namespace {

// A function-local static, so the observer exists before any engine and is shared by all of them;
// it starts empty, so Step does nothing until SetStepObserver is called.
Engine::StepObserver& Observer() {
    static Engine::StepObserver observer;
    return observer;
}

// The name becomes a string only for an observer: the frame's steps run
// unobserved every frame.
void Step(const char* name) {
    if (Observer()) {
        Observer()(name);
    }
}

// Deletes an owned member and leaves it null; the step is reported first.
template <typename T>
void Release(T*& member, const char* step) {
    // Only built members are reported and deleted. Every pointer starts null, so Destroy can run
    // over a half-built engine.
    if (member != nullptr) {
        Step(step);
        delete member;
        member = nullptr;
    }
}

}  // namespace

void Engine::SetStepObserver(StepObserver observer) {
    Observer() = std::move(observer);
}

// With no title the engine names itself and takes version 67, which MakeWindowTitle shows as
// "Brassmoth 0.67". A given title keeps its own version.
Engine::Engine(const EngineSettings& settingsToCopy) : settings(new EngineSettings(settingsToCopy)) {
    if (settings->title.empty()) {
        settings->title = "Brassmoth";
        settings->version = 67;
    }
    // A throwing constructor never runs the destructor, so whatever Construct had built is
    // released here before the exception goes on.
    try {
        Construct();
    } catch (...) {
        Destroy();
        throw;
    }
}

void Engine::Construct() {
    const EngineSettings& s = *settings;
    // Kept so that Destroy undoes COM only when this call set it up.
    comInitialized = Platform::InitializeCom();

    Step("MessageManager");
    messageManager = new MessageManager(s.title, s.logEnabled, s.logReopenEachWrite, s.logDirectory, s.logName);
    Step("FileManager");
    fileManager = new FileManager(messageManager, s.rootDirectory, s.packDirectory);
    Step("TimerManager");
    timerManager = new TimerManager();
    Step("Config");
    config = new Config(messageManager, fileManager, s.configDirectory, s.configName, s.videoModeOverridesConfig,
                        s.videoMode, s.fullscreenOverridesConfig, s.fullscreen);
    // Loaded before "v_mode" is read, so the window gets the value from the file, or the settings'
    // default when they override it.
    config->Load();

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ParseVideoMode(config->GetValue("v_mode"), &width, &height, nullptr);
    // The window's icon and cursor resources are image files under the
    // root folder, not under whatever folder the process was started from.
    Platform::SetResourceFolder(Platform::ToNativePath(fileManager->GetRootDirectory()));
    Step("Window");
    window = new Window(messageManager, config, MakeWindowTitle(), s.parentWindow, s.iconId, s.minimizeOnFocusLoss,
                        width, height, config->fullscreen != 0, s.centerWindow, s.windowPosition);
    Step("RenderSystem");
    renderSystem = new RenderSystem_D3D7(messageManager, config, window, s.stencilBuffer,
                                         s.allowWindowLargerThanDesktop);
    Step("CameraManager");
    cameraManager = new CameraManager(messageManager, window, renderSystem);
    Step("LightManager");
    lightManager = new LightManager(messageManager, renderSystem);
    Step("ShaderManager");
    shaderManager = new ShaderManager(messageManager, fileManager, timerManager, config, renderSystem);
    Step("ModelManager");
    modelManager = new ModelManager(messageManager, fileManager, timerManager, renderSystem, cameraManager,
                                    lightManager, shaderManager);
    Step("SpriteGroupManager");
    spriteGroupManager = new SpriteGroupManager(messageManager, cameraManager, shaderManager, modelManager);
    Step("ParticleSystemManager");
    particleSystemManager =
        new ParticleSystemManager(messageManager, fileManager, timerManager, shaderManager, spriteGroupManager);
    Step("ScreenCapture");
    screenCapture = new ScreenCapture(messageManager, fileManager, config, window);

    Step("Controls");
    // The last argument asks for buffered devices. Controls_DI7 falls back to immediate reads when
    // a buffer cannot be set.
    controls = new Controls_DI7(messageManager, timerManager, config, window, 1);

    // Without a sound device the game runs silent; the sound system has
    // already logged why. The two objects stay together or not at all.
    try {
        Step("SoundSystem");
        soundSystem = new SoundSystem_DS7(messageManager, fileManager, timerManager, config, window, s.sound3D);
        Step("SoundManager");
        soundManager = new SoundManager(messageManager, fileManager, soundSystem);
    } catch (const Error&) {
        Release(soundManager, "~SoundManager");
        Release(soundSystem, "~SoundSystem");
    }

    Step("GUIManager");
    // The GUI takes soundManager as it stands, which is null in a silent engine.
    guiManager = new GUIManager(messageManager, fileManager, window, timerManager, cameraManager, shaderManager,
                                modelManager, controls, soundManager);

    SetRandomSeed(Platform::GetMilliseconds());
}

Engine::~Engine() {
    // Saved before Destroy, while the configuration, the file manager and the log still exist.
    if (settings->saveConfigOnExit && config != nullptr) {
        config->Save();
    }
    Destroy();
}

void Engine::Destroy() {
    // The reverse of the construction order; the log goes last, so every
    // manager can still write its shutdown lines.
    Release(console, "~Console");
    Release(guiManager, "~GUIManager");
    Release(soundManager, "~SoundManager");
    Release(soundSystem, "~SoundSystem");
    Release(controls, "~Controls");
    Release(screenCapture, "~ScreenCapture");
    Release(particleSystemManager, "~ParticleSystemManager");
    Release(spriteGroupManager, "~SpriteGroupManager");
    Release(modelManager, "~ModelManager");
    Release(shaderManager, "~ShaderManager");
    Release(lightManager, "~LightManager");
    Release(cameraManager, "~CameraManager");
    Release(renderSystem, "~RenderSystem");
    Release(window, "~Window");
    Release(config, "~Config");
    Release(timerManager, "~TimerManager");
    Release(fileManager, "~FileManager");
    Release(messageManager, "~MessageManager");
    // The settings copy and COM go after every manager, the log included.
    settings.reset();
    if (comInitialized) {
        Platform::UninitializeCom();
        comInitialized = false;
    }
}

std::string Engine::MakeWindowTitle() const {
    return MakeWindowTitle(settings->title, settings->version);
}

std::string Engine::MakeWindowTitle(const std::string& title, std::int32_t version) {
    char minor[16];
    // Example: version 1207 gives the minor part "07" and the text "<title> 12.07"; version 7
    // gives "0.07".
    std::snprintf(minor, sizeof(minor), "%02d", static_cast<int>(version % 100));
    return title + " " + std::to_string(version / 100) + "." + minor;
}

void Engine::CreateConsole(const std::string& title, const ShaderDescriptor& background, std::uint32_t fontId,
                           char16_t cursorGlyph, char16_t promptGlyph, char16_t scrollMarkerGlyph,
                           const std::string& keyName, float alpha, float size, float speed) {
    // The console is built over controls and the GUI, so Destroy deletes it before either of them.
    console = new Console(messageManager, timerManager, config, controls, shaderManager, guiManager, title,
                          background, fontId, cursorGlyph, promptGlyph, scrollMarkerGlyph, keyName, alpha, size,
                          speed);
}

void Engine::BeginFrame() {
    Step("Config::Update");
    config->Update();
    Step("TimerManager::Update");
    timerManager->Update();
    Step("Window::Update");
    window->Update();
    Step("Controls::Update");
    controls->Update();
    // The GUI and the console run after Controls::Update, so they see this frame's key states.
    Step("GUIManager::Update");
    guiManager->Update();
    if (console != nullptr) {
        Step("Console::Update");
        console->Update();
    }
    Step("MessageManager::ClearMessages");
    messageManager->ClearMessages();
}

void Engine::EndFrame(std::uint32_t sleepMilliseconds) {
    // The scene is drawn before the optional sleep and presented after it.
    UpdateManagers();
    if (sleepMilliseconds > 0) {
        Step("Sleep");
        Platform::Sleep(sleepMilliseconds);
    }
    // Whether this frame's picture is read after its present: the render
    // system then presents it so that it stays readable.
    if (FrameWillBeCaptured()) renderSystem->MarkFrameCaptured();
    Step("ModelManager::Present");
    modelManager->Present();
    // The key fires the screenshot command only after the present. That is why FrameWillBeCaptured
    // also checks the key itself. ScreenCapture::Update and the clearing of changed flags still
    // come later in this same frame.
    if (controls->IsKeyPressed("PRINTSCRN")) {
        Step("sc_take_screenshot");
        config->SetCommandState("sc_take_screenshot", 0);
    }
    // The pressed flags are cleared only after the key check above. If they were cleared earlier,
    // PRINTSCRN would never be seen pressed.
    Step("Controls::ClearPressedKeys");
    controls->ClearPressedKeys();
    Step("ScreenCapture::Update");
    screenCapture->Update();
    Step("Config::ClearChangedFlags");
    config->ClearChangedFlags();
    // The line is written at every EndFrame while "exit" stays at 0.
    if (IsExitRequested()) {
        messageManager->Message("\nExiting...\n");
    }
}

void Engine::UpdateManagers() {
    // The render system is refreshed before any manager works. ModelManager::Render comes last,
    // after cameras, particles, sprite groups, the GUI, lights and shaders have done their work
    // for the frame.
    Step("RenderSystem::Refresh");
    renderSystem->Refresh();
    Step("CameraManager::Update");
    cameraManager->Update();
    Step("ParticleSystemManager::Update");
    particleSystemManager->Update();
    Step("SpriteGroupManager::Update");
    spriteGroupManager->Update();
    Step("GUIManager::Render");
    guiManager->Render();
    Step("LightManager::Update");
    lightManager->Update();
    Step("ShaderManager::Update");
    shaderManager->Update();
    Step("ModelManager::Render");
    modelManager->Render();
    // Both sound pointers are null in a silent engine, so each is checked.
    if (soundSystem != nullptr) {
        Step("SoundSystem::Refresh");
        soundSystem->Refresh();
    }
    if (soundManager != nullptr) {
        Step("SoundManager::Update");
        soundManager->Update(true);
    }
}

bool Engine::FrameWillBeCaptured() const {
    // Built once, on the first call. A command whose state is 0 has fired, and any one of them
    // marks the frame.
    static const std::string commands[] = {"sc_take_screenshot", "sc_take_screenshot_tga", "sc_take_screenshot_jpg",
                                           "sc_start_movie_record"};
    for (const std::string& command : commands)
        if (config->GetCommandState(command) == 0) return true;
    return controls->IsKeyPressed("PRINTSCRN") || screenCapture->IsRecording();
}

bool Engine::IsExitRequested() const {
    return config->GetCommandState("exit") == 0;
}

void Engine::RequestExit(std::int32_t) {
    config->SetCommandState("exit", 0);
}

}  // namespace Brassmoth
