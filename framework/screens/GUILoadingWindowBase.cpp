#include "framework/screens/GUILoadingWindowBase.h"

#include "engine/Engine.h"
#include "engine/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/sound/SoundManager.h"
#include "framework/DataKeeper.h"
#include "platform/Clock.h"
#include "platform/Heap.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <exception>
#include <memory>

namespace GameFramework {

GUILoadingWindowBase::GUILoadingWindowBase(Brassmoth::Engine* engine)
    : engine(engine),
      log(engine->GetMessageManager()),
      timers(engine->GetTimerManager()),
      window(engine->GetWindow()),
      renderSystem(engine->GetRenderSystem()),
      soundManager(engine->GetSoundManager()) {}

GUILoadingWindowBase::~GUILoadingWindowBase() = default;

void GUILoadingWindowBase::Update() {
    result = 0;
}

void GUILoadingWindowBase::Show(DataKeeper* keeperToLoad) {
    keeper = keeperToLoad;
    // RunLoader shows the last frame again while it waits: from now on the
    // frames stay readable after their present.
    if (renderSystem)
        renderSystem->SetKeepLastFrame(true);
}

void GUILoadingWindowBase::Hide() {
    if (renderSystem)
        renderSystem->SetKeepLastFrame(false);
    keeper = nullptr;
    done.store(false, std::memory_order_release);
}

void GUILoadingWindowBase::LoadData() {
    if (keeper) {
        keeper->Load();
        keeper->WaitLoaded();
    }
    done.store(true, std::memory_order_release);
}

std::uint32_t GUILoadingWindowBase::LoadThreadProc(GUILoadingWindowBase* window) {
    window->LoadData();
    return 1;
}

void GUILoadingWindowBase::RunLoader() {
    struct RunningFlag {
        bool& flag;
        explicit RunningFlag(bool& flag) : flag(flag) { flag = true; }
        ~RunningFlag() { flag = false; }
    } running(runningLoader);
    // The load frees large blocks (file buffers, decoded pictures) just
    // before it asks for the next ones: the heap keeps them for those while
    // it runs, and hands freed memory back promptly again once it is over.
    struct KeptHeap {
        KeptHeap() { Platform::KeepFreedHeapMemory(); }
        ~KeptHeap() { Platform::ReturnFreedHeapMemoryPromptly(); }
    } keptHeap;

    std::unique_ptr<Platform::Thread> worker = Platform::Thread::Start([this] { LoadThreadProc(this); });
    if (!worker)
        LoadData();

    for (;;) {
        Platform::WindowMessage message;
        if (Platform::PeekMessage(message)) {
            Platform::DispatchMessage(message);
            continue;
        }
        if (!window->IsFullscreen())
            renderSystem->SwapBuffers();
        if (soundManager)
            soundManager->Update(false);
        if ((worker && worker->HasEnded()) || IsDone())
            break;
        Platform::Sleep(IdleSleepMilliseconds);
    }

    if (worker) {
        std::exception_ptr error = worker->Join();
        if (error)
            std::rethrow_exception(error);
    }
    // The load freed much of what it used (file buffers, decoded pictures,
    // its workers' arenas); those pages would otherwise stay resident.
    Platform::ReturnFreedHeapPages();
}

}  // namespace GameFramework
