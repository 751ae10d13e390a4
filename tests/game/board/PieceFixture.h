#pragma once

// The board's pieces over the game's resource set as the build writes it:
// an engine drawing through the recording Direct3D backend, on a manual
// clock whose frames the test steps, with the game data loaded. A frame is
// the engine's begin-frame step, the pieces' own updates, then the engine's
// end-frame step (animations advance, models are drawn).

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "game/GameData.h"
#include "game/board/GameLogicData.h"
#include "platform/Clock.h"
#include "tests/framework/KeeperFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PieceTest {

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;

class PieceFixture : public TestSupport::KeeperFixture {
protected:
    // An engine over root (the built game's folder unless told) with the
    // game data loaded, and one frame run so that the frame step is set.
    void BuildOver(const std::string& root = GameRoot) {
        settings.rootDirectory = root;
        Build();
        engine->GetGUIManager()->SetScreenSize(800.0f, 600.0f);
        data = std::make_unique<Quillmoor::GameData>(engine.get(), "en");
        data->Load();
        data->WaitLoaded();
        Frame();
    }

    // One frame of seconds; update runs between the engine's two steps.
    void Frame(double seconds = 0.1, const std::function<void()>& update = nullptr) {
        clock->Advance(seconds);
        engine->BeginFrame();
        if (update)
            update();
        engine->EndFrame(0);
    }

    // Frames until done() holds after one, at most limit; how many ran.
    int FramesUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& update,
                    int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame(seconds, update);
            if (done())
                return frame;
        }
        return -1;
    }

    // How many numbers the generator gave while operation ran.
    static std::uint64_t DrawsOf(const std::function<void()>& operation) {
        const std::uint64_t before = Brassmoth::RandomDrawCount();
        operation();
        return Brassmoth::RandomDrawCount() - before;
    }

    float Delta() const { return engine->GetTimerManager()->GetDelta(); }
    Brassmoth::ModelManager* Models() const { return engine->GetModelManager(); }
    std::size_t ModelCount() const {
        std::size_t count = 0;
        for (Brassmoth::Model* model : Models()->GetModels())
            count += model != nullptr ? 1 : 0;
        return count;
    }

    static Quillmoor::BoardCellDesc CellRecord(std::uint32_t layers, bool closed = false, bool blocked = false) {
        Quillmoor::BoardCellDesc record;
        record.layers = layers;
        record.closed = closed;
        record.blocked = blocked;
        return record;
    }

    Platform::ScopedManualClock clock;
    std::unique_ptr<Quillmoor::GameData> data;
};

}  // namespace PieceTest
