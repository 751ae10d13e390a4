// Every scene model the board's pieces make holds the scene's default
// camera, through which the board picks and which the level camera drives,
// even when it is made right after a frame that drew a GUI window.

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteGroup.h"
#include "game/LevelManager.h"
#include "game/board/Bonus.h"
#include "game/board/Cell.h"
#include "game/board/CellSelection.h"
#include "game/board/Item.h"
#include "game/board/ItemManager.h"
#include "game/board/Shadow.h"
#include "tests/game/board/PieceFixture.h"

#include <gtest/gtest.h>

namespace {

class PiecesCameraTest : public PieceTest::PieceFixture {};

TEST_F(PiecesCameraTest, EverySceneModelHoldsTheDefaultCameraAfterAGUIFrame) {
    BuildOver();
    Brassmoth::CameraManager* cameras = engine->GetCameraManager();
    Brassmoth::Camera* scene = cameras->GetDefaultCamera();
    // The assert below makes sure this call leaves the current camera different from the scene's
    // default. A piece that took the current camera instead of the default would then fail the
    // checks further down.
    DrawAGUIWindow();
    ASSERT_NE(cameras->GetCurrentCamera(), scene) << "the GUI drew last";

    Quillmoor::LevelEntry level;
    level.itemKinds = 3;
    // A two-layer record that is blocked but not closed; the cell's web model is among the models
    // asserted non-null below.
    Quillmoor::Cell cell(engine.get(), data.get(), CellRecord(2, false, true), 0);
    Quillmoor::BonusManager bonuses(engine.get(), data.get());
    Quillmoor::Bonus* bonus = bonuses.CreateBonus(Quillmoor::Bonus::ColorDestruction);
    Quillmoor::ItemManager items(engine.get(), &level, data.get(), &bonuses);
    Quillmoor::CellSelectionManager markers(engine.get(), data.get());
    // The item's appearance is started and the cell selected before the single items.Update(),
    // which gives the item its shadow; GetShadow(0) below reads that first shadow.
    Quillmoor::Item* item = items.TakeItem(2);
    item->SetHome(cell.GetPosition());
    item->StartAppearance();
    markers.Select(&cell);
    items.Update();

    // Every model made by the cell, bonus, item, shadow and selection marker above must hold the
    // default camera, not the GUI's.
    std::vector<const Brassmoth::Model*> made = {cell.GetModel(), cell.GetWebModel(), cell.GetPickBox(),
                                                 bonus->GetModel(), item->GetModel(),
                                                 items.GetShadowManager()->GetShadow(0)->GetModel(),
                                                 markers.GetSelection(0)->GetModel()};
    for (const Brassmoth::Model* model : made) {
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetCamera(), scene) << model->GetName();
    }
    // Particle effects hold no camera of their own here, so each one is checked through its sprite
    // group.
    for (const Brassmoth::ParticleSystem* effect :
         {cell.GetEffect(), item->GetAppearEffect(), item->GetDisappearEffect(), item->GetSwapEffect()}) {
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetSpriteGroup()->GetCamera(), scene) << effect->GetName();
    }
}

}  // namespace
