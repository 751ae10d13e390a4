#pragma once

// The base of the loading screens: runs a resource keeper's load on a worker
// while the main thread keeps the program window alive. RunLoader pumps
// window messages one at a time, and between them re-presents the last
// frame (windowed only), updates the sounds without flushing their queued
// requests and sleeps 20 ms, until the load has ended. It renders no new
// frame and updates no GUI window or model list meanwhile; IsRunningLoader
// tells the frame that a load is under way.
//
// The load (LoadData) is the keeper's Load followed by its WaitLoaded, so it
// ends only once the keeper's own worker has ended. Whatever the load throws
// on the worker (a FatalError from a bad board file, say) is rethrown by
// RunLoader on the main thread after the worker is joined. When no worker
// can be started, the load runs inline first. Every thread is joined before
// RunLoader returns.
//
// Main thread only, apart from LoadData, which runs on the worker.

#include <atomic>
#include <cstdint>

namespace Brassmoth {
class Engine;
class MessageManager;
class RenderSystem;
class SoundManager;
class TimerManager;
class Window;
}

namespace GameFramework {

class DataKeeper;

class GUILoadingWindowBase {
public:
    // Milliseconds slept per idle pass of RunLoader.
    static constexpr std::uint32_t IdleSleepMilliseconds = 20;

    explicit GUILoadingWindowBase(Brassmoth::Engine* engine);
    virtual ~GUILoadingWindowBase();
    GUILoadingWindowBase(const GUILoadingWindowBase&) = delete;
    GUILoadingWindowBase& operator=(const GUILoadingWindowBase&) = delete;

    // Result := 0.
    virtual void Update();
    // The keeper to load next (not owned).
    virtual void Show(DataKeeper* keeper);
    // Forgets the keeper and clears done.
    virtual void Hide();

    // The keeper's load, waiting for its own worker; then done.
    void LoadData();
    // The worker's entry: LoadData on the window; 1.
    static std::uint32_t LoadThreadProc(GUILoadingWindowBase* window);
    // Loads the kept keeper and returns when it is loaded (see above).
    void RunLoader();

    bool IsDone() const { return done.load(std::memory_order_acquire); }
    bool IsRunningLoader() const { return runningLoader; }
    DataKeeper* GetKeeper() const { return keeper; }
    std::uint32_t GetResult() const { return result; }
    void SetResult(std::uint32_t code) { result = code; }

protected:
    Brassmoth::Engine* engine;
    Brassmoth::MessageManager* log;
    Brassmoth::TimerManager* timers;
    Brassmoth::Window* window;
    Brassmoth::RenderSystem* renderSystem;
    Brassmoth::SoundManager* soundManager;  // null without a sound device
    DataKeeper* keeper = nullptr;
    std::atomic<bool> done{false};
    std::uint32_t result = 0;

private:
    bool runningLoader = false;
};

}  // namespace GameFramework
