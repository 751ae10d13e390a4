/*
 * Plays the splash sequence as a small state machine driven by Update. The constructor builds a
 * root window, a black full-screen backdrop and up to two hidden splash windows, then shows the
 * opening one at alpha 0. Each active frame, Update adds the frame's delta to timer and moves the
 * shown splash through fade-in, hold and fade-out, then hands over to the second splash or reports
 * done. Hide destroys the splash windows through the GUI manager, and the destructor destroys the
 * others the same way.
 */
#include "game/screens/GUILogosWindow.h"

#include "engine/Engine.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ShaderDescriptor.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Quillmoor {

using Brassmoth::GUIWindow;
using Brassmoth::Vector2;
using Brassmoth::Vector4;
namespace Flag = Brassmoth::GUIWindowFlag;

namespace {

const Vector2 ScreenSize(800.0f, 600.0f);

}  // namespace

GUILogosWindow::GUILogosWindow(Brassmoth::Engine* engine)
    : GUILogosWindowBase(engine), files(engine->GetFileManager()), gui(engine->GetGUIManager()) {
    root = gui->CreateWindowFromModel(Flag::Shown | Flag::DepthMiddle, Vector2(0, 0), Vector2(0, 0), nullptr,
                                      nullptr);
    secondSplash = MakeSplash("splash1.jpg");
    firstSplash = MakeSplash("splash2.jpg");
    // The logos go on without a missing picture; the log says which.
    const std::pair<const char*, GUIWindow*> made[] = {{"splash1.jpg", secondSplash}, {"splash2.jpg", firstSplash}};
    for (const auto& [name, window] : made)
        if (window == nullptr)
            engine->GetMessageManager()->Warning(std::string("Splash picture \"data\\") + name +
                                                 "\" not found: the logos go without it");
    // After the swap a lone picture always sits in secondSplash. With only splash2.jpg present,
    // secondSplash starts null and firstSplash holds the picture, so the swap leaves firstSplash
    // null. Update relies on this to treat secondSplash as the last splash.
    if (secondSplash == nullptr)
        std::swap(firstSplash, secondSplash);

    const Brassmoth::ShaderDescriptor black = Brassmoth::MakeSingleTextureShader("empty.tga", "32bit", true);
    backdrop = gui->CreateWindow(Flag::Shown | Flag::Colored, Vector2(0, 0), ScreenSize, &black, root,
                                 Vector2(1, 1));
    backdrop->SetColor(Vector4(0, 0, 0, 1));
    backdrop->AddFlags(Flag::Shown);
    backdrop->SetLayer(BackdropLayer);
    if (secondSplash != nullptr)
        secondSplash->SetLayer(SecondSplashLayer);
    if (firstSplash != nullptr)
        firstSplash->SetLayer(FirstSplashLayer);

    // Only the opening splash is shown; the other stays hidden until the first has faded out. Its
    // alpha starts at 0 so fade-in begins transparent.
    if (GUIWindow* opening = firstSplash != nullptr ? firstSplash : secondSplash) {
        opening->AddFlags(Flag::Shown);
        opening->SetColor(Vector4(1, 1, 1, 0));
    }
}

GUILogosWindow::~GUILogosWindow() {
    gui->DestroyWindow(firstSplash);
    gui->DestroyWindow(secondSplash);
    gui->DestroyWindow(backdrop);
    gui->DestroyWindow(root);
}

GUIWindow* GUILogosWindow::MakeSplash(const char* name) {
    if (!files->Exists(std::string("data\\") + name))
        return nullptr;
    const Brassmoth::ShaderDescriptor material = Brassmoth::MakeSingleTextureShader(name, "32bit", true);
    GUIWindow* splash = gui->CreateWindow(Flag::Shown | Flag::Colored | Flag::DepthMiddle, Vector2(0, 0),
                                          ScreenSize, &material, root, Vector2(1, 1));
    // The window is created with Shown and then cleared, so every splash starts hidden and only
    // the constructor or Update reveals one.
    splash->RemoveFlags(Flag::Shown);
    return splash;
}

bool GUILogosWindow::Showing(const GUIWindow* window) {
    return window != nullptr && (window->GetFlags() & Flag::Shown) != 0;
}

void GUILogosWindow::Show() {
    GUILogosWindowBase::Show();
    active = true;
}

void GUILogosWindow::Hide() {
    GUILogosWindowBase::Hide();
    active = false;
    gui->DestroyWindow(firstSplash);
    gui->DestroyWindow(secondSplash);
    firstSplash = nullptr;
    secondSplash = nullptr;
}

void GUILogosWindow::Update() {
    GUILogosWindowBase::Update();
    if (!active)
        return;
    // With no picture at all both fields are null from construction, so the first active frame
    // hides the backdrop and ends the screen.
    if (firstSplash == nullptr && secondSplash == nullptr) {
        backdrop->RemoveFlags(Flag::Shown);
        SetResult(GameFramework::ScreenResultDone);
        return;
    }
    timer += timers->GetDelta();
    // timer can pass one second within a frame, but a is clamped to [0, 1]. With 0.4 s frames,
    // timer goes 0.4, 0.8, 1.2 and a reaches 1.0 on the third frame; resetting timer to 0 drops
    // the 0.2 s overshoot.
    const float a = std::clamp(timer, 0.0f, FadeSeconds);

    const bool playingFirst = Showing(firstSplash);
    // Once the last splash is hidden neither splash is shown, so every later frame returns here.
    GUIWindow* splash = playingFirst ? firstSplash : Showing(secondSplash) ? secondSplash : nullptr;
    if (splash == nullptr)
        return;
    const bool last = splash == secondSplash || secondSplash == nullptr;
    switch (phase) {
    case FadeIn:
        splash->SetColor(Vector4(1, 1, 1, a));
        if (a >= FadeSeconds) {
            timer = 0.0f;
            phase = Hold;
            // The backdrop goes once the last splash is fully opaque, so that splash's fade-out
            // does not happen over black.
            if (last)
                backdrop->RemoveFlags(Flag::Shown);
        }
        break;
    case Hold:
        // Each full second of hold counts once; with HoldSeconds 2 the phase turns to FadeOut
        // after the second such second.
        if (a >= FadeSeconds) {
            timer = 0.0f;
            if (++holdCount == HoldSeconds)
                phase = FadeOut;
        }
        break;
    case FadeOut:
        splash->SetColor(Vector4(1, 1, 1, 1 - a));
        if (a >= FadeSeconds) {
            splash->RemoveFlags(Flag::Shown);
            // holdCount is reset only here, so the second splash counts its hold from zero again.
            if (playingFirst && secondSplash != nullptr) {
                secondSplash->AddFlags(Flag::Shown);
                secondSplash->SetColor(Vector4(1, 1, 1, 0));
                holdCount = 0;
                timer = 0.0f;
                phase = FadeIn;
            } else {
                timer = 0.0f;
                phase = Finished;
                SetResult(GameFramework::ScreenResultDone);
            }
        }
        break;
    default:
        break;
    }
}

}  // namespace Quillmoor
