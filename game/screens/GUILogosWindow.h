#pragma once

// The first screen of the program: up to two full-screen splash images fade
// in (1 s), hold (2 s) and fade out (1 s) one after the other over a black
// backdrop, then the screen reports result 1. Nothing skips them; without
// any image it reports 1 in its first shown frame.
//
// "data\\splash2.jpg" plays first and "data\\splash1.jpg" second; a lone
// image sits in the second-splash field and plays alone. Every window is
// made and destroyed through the engine's GUI manager; the splash windows
// are destroyed by Hide (the screen is never shown again), the root and the
// backdrop by the destructor. Main thread only.

#include "framework/screens/GUILogosWindowBase.h"

#include <cstdint>

namespace Brassmoth {
class Engine;
class FileManager;
class GUIManager;
class GUIWindow;
}  // namespace Brassmoth

namespace Quillmoor {

class GUILogosWindow : public GameFramework::GUILogosWindowBase {
public:
    static constexpr float FadeSeconds = 1.0f;
    static constexpr std::uint32_t HoldSeconds = 2;
    // Layers under the root, back to front: the black backdrop, the first
    // splash, the second splash over it.
    static constexpr std::uint32_t BackdropLayer = 100;
    static constexpr std::uint32_t FirstSplashLayer = 101;
    static constexpr std::uint32_t SecondSplashLayer = 102;

    explicit GUILogosWindow(Brassmoth::Engine* engine);
    ~GUILogosWindow() override;

    void Show() override;
    void Hide() override;
    void Update() override;

    Brassmoth::GUIWindow* GetFirstSplash() const { return firstSplash; }
    Brassmoth::GUIWindow* GetSecondSplash() const { return secondSplash; }
    Brassmoth::GUIWindow* GetBackdrop() const { return backdrop; }

private:
    enum Phase : std::uint32_t { FadeIn = 0, Hold = 1, FadeOut = 2, Finished = 3 };

    Brassmoth::GUIWindow* MakeSplash(const char* name);
    static bool Showing(const Brassmoth::GUIWindow* window);

    Brassmoth::FileManager* files;
    Brassmoth::GUIManager* gui;
    Brassmoth::GUIWindow* root = nullptr;
    Brassmoth::GUIWindow* secondSplash = nullptr;
    Brassmoth::GUIWindow* firstSplash = nullptr;
    Brassmoth::GUIWindow* backdrop = nullptr;
    bool active = false;
    float timer = 0.0f;
    std::uint32_t holdCount = 0;
    std::uint32_t phase = FadeIn;
};

}  // namespace Quillmoor
