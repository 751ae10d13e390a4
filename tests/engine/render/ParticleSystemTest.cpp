/*
 * Tests ParticleSystem as built and run by the ParticleSystemManager inside a recorded scene. A
 * template is loaded from a .psf file and its .srf material and registers its own sprite group.
 * Instances copied from a template are the systems the manager keeps in its list and advances each
 * scene frame. Destroying an instance through the manager unregisters its sprite group, while
 * templates are deleted by their owner. The tests also cover the "self_made" system that stands in
 * when a file or material cannot be read, hiding systems automatically once their particles are
 * gone, and a second thread loading templates while frames run.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/Random.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>

using namespace Brassmoth;
using namespace ModelFixtures;
using SceneTest::RecordedScene;

namespace {

// Five still particles at once, each living 0.2 s, in a one-second period.
ParticleParameters SparkBurst() {
    // Speed 0 keeps the particles still. The 0.2 s lifetime lets a burst die within a few 1/16 s
    // frames. Other fields keep the ParticleParameters defaults.
    ParticleParameters p;
    p.interpolate = 0;
    for (std::uint32_t k = 0; k < ParticleKeyCount; ++k) {
        p.emission[k] = k == 0 ? 5.0f : 0.0f;
        p.lifetimeCentre[k] = 0.2f;
        p.speedCentre[k] = 0.0f;
    }
    p.gravityOn = 0;
    p.floorOn = 0;
    return p;
}

class ParticleSystemTest : public RecordedScene {
protected:
    // Bound once to the scene's manager. The base fixture, and with it scene, is built before this
    // member.
    ParticleSystemManager& particles = *scene.particles;

    // Writes the effect and, unless told not to, a material next to it. The material's values are
    // the ones read back later as the model's first colour (x 0, z 1).
    void Write(const std::string& name, const ParticleFileImage& image, const ParticleParameters& parameters,
               bool material = true) {
        scene.dir.Write("data/fx/" + name + ".psf", image.Bytes(parameters));
        if (material)
            scene.dir.Write("data/fx/" + name + ".srf", Material(0, 0, 1, 1));
    }

    // Compares by pointer against the scene's current sprite-group list.
    bool GroupRegistered(const ParticleSystem& system) const {
        const std::vector<SpriteGroup*> groups = scene.spriteGroups->GetSpriteGroups();
        return std::find(groups.begin(), groups.end(), system.GetSpriteGroup()) != groups.end();
    }
};

// The same parameters are written twice. The version 203 copy has no speed spread, so its key 2
// reads back as 0 while the 204 copy keeps 0.5.
TEST_F(ParticleSystemTest, LoadsFromItsFileWithItsMaterial) {
    ParticleFileImage image;
    image.capacity = 20;
    image.shape = ParticleEmitterBox;
    ParticleParameters parameters = SparkBurst();
    parameters.speedSpread[2] = 0.5f;
    Write("spark", image, parameters);
    image.version = 203;
    Write("old", image, parameters);

    // The template comes back owned by the caller. Its sprite group takes the file's capacity and
    // the scene camera.
    std::unique_ptr<ParticleSystem> spark(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
    EXPECT_EQ("fx\\spark.psf", spark->GetName());
    EXPECT_EQ(20u, spark->GetCapacity());
    EXPECT_EQ(20u, spark->GetSpriteGroup()->GetCapacity());
    EXPECT_EQ(scene.GetCamera(), spark->GetSpriteGroup()->GetCamera());
    EXPECT_TRUE(GroupRegistered(*spark));
    EXPECT_EQ(1.0f, spark->GetModel()->GetShaderUser()->GetColor1().z);
    EXPECT_EQ(0.0f, spark->GetModel()->GetShaderUser()->GetColor1().x);
    EXPECT_EQ(ParticleEmitterBox, spark->GetSimulation().GetEmitterShape());
    EXPECT_EQ(0.5f, spark->GetSimulation().GetParameters().speedSpread[2]);
    EXPECT_FALSE(spark->IsEmitting());
    EXPECT_TRUE(spark->IsVisible());
    EXPECT_EQ(0, scene.ErrorCount());

    std::unique_ptr<ParticleSystem> old(particles.LoadParticleSystem("fx\\old.psf", nullptr));
    EXPECT_EQ("fx\\old.psf", old->GetName());
    EXPECT_EQ(0.0f, old->GetSimulation().GetParameters().speedSpread[2]);

    // Deleting a template gives its sprite group back.
    SpriteGroup* group = spark->GetSpriteGroup();
    // Deleting a template removes its sprite group from the scene's list.
    spark.reset();
    const std::vector<SpriteGroup*> groups = scene.spriteGroups->GetSpriteGroups();
    EXPECT_EQ(groups.end(), std::find(groups.begin(), groups.end(), group));
}

// Every failure still returns a usable "self_made" system with SelfMadeCapacity and a registered
// group. Exactly one error is logged, and it contains the case's text.
TEST_F(ParticleSystemTest, AnUnreadableFileOrMaterialGivesTheSelfMadeSystem) {
    struct Case {
        const char* what;
        std::function<void(ParticleFileImage&, ParticleParameters&)> plant;
        bool material;
        const char* error;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no capacity", [](ParticleFileImage& i, ParticleParameters&) { i.capacity = 0; }, true,
         "Incorrect \"fx\\bad.psf\" file format"},
        {"capacity past the bound", [](ParticleFileImage& i, ParticleParameters&) { i.capacity = 10923; }, true,
         "Incorrect \"fx\\bad.psf\" file format"},
        {"period zero", [](ParticleFileImage&, ParticleParameters& p) { p.period = 0; }, true,
         "Incorrect \"fx\\bad.psf\" file format"},
        {"key not a number", [nan](ParticleFileImage&, ParticleParameters& p) { p.size[3] = nan; }, true,
         "Incorrect \"fx\\bad.psf\" file format"},
        {"wrong version", [](ParticleFileImage& i, ParticleParameters&) { i.version = 205; }, true,
         "format version, current is 204"},
        {"no material", [](ParticleFileImage&, ParticleParameters&) {}, false, "bad.srf"},
    };
    for (const Case& c : cases) {
        ParticleFileImage image;
        ParticleParameters parameters = SparkBurst();
        c.plant(image, parameters);
        scene.dir.Write("data/fx/bad.psf", image.Bytes(parameters));
        if (c.material)
            scene.dir.Write("data/fx/bad.srf", Material(1, 1, 1, 1));
        else
            std::remove(scene.dir.File("data/fx/bad.srf").c_str());
        // Clearing the log makes the error counts belong to this case alone.
        scene.log.ClearMessages();
        std::unique_ptr<ParticleSystem> system(particles.LoadParticleSystem("fx\\bad.psf", nullptr));
        ASSERT_NE(nullptr, system) << c.what;
        EXPECT_EQ("self_made", system->GetName()) << c.what;
        EXPECT_EQ(ParticleSystem::SelfMadeCapacity, system->GetCapacity()) << c.what;
        EXPECT_TRUE(GroupRegistered(*system)) << c.what;
        EXPECT_EQ(1, scene.ErrorCount()) << c.what;
        EXPECT_EQ(1, scene.LogCount(c.error)) << c.what;
    }

    // A file that does not exist also falls back. The self-made system has a one-second period and
    // an emitter box starting at x -0.5.
    std::unique_ptr<ParticleSystem> missing(particles.LoadParticleSystem("fx\\absent.psf", nullptr));
    EXPECT_EQ("self_made", missing->GetName());
    EXPECT_EQ(1.0f, missing->GetSimulation().GetParameters().period);
    EXPECT_EQ(-0.5f, missing->GetSimulation().GetBoundsMin().x);
}

// The template is given a box shape, started and hidden before copying. The copy keeps the shape,
// keys, capacity, name and hidden state, but not the emitting state. It gets its own sprite group
// and model.
TEST_F(ParticleSystemTest, InstancesStartStoppedWithTheirOwnSpriteGroup) {
    Write("spark", ParticleFileImage(), SparkBurst());
    std::unique_ptr<ParticleSystem> spark(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
    spark->SetEmitterShape(ParticleEmitterBox);
    spark->Start();
    spark->SetVisible(0);

    ParticleSystem* copy = particles.CreateParticleSystemInstance(spark.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("fx\\spark.psf", copy->GetName());
    EXPECT_EQ(spark->GetCapacity(), copy->GetCapacity());
    EXPECT_EQ(ParticleEmitterBox, copy->GetSimulation().GetEmitterShape());
    EXPECT_EQ(5.0f, copy->GetSimulation().GetParameters().emission[0]);
    EXPECT_NE(spark->GetSpriteGroup(), copy->GetSpriteGroup());
    EXPECT_NE(spark->GetModel(), copy->GetModel());
    EXPECT_TRUE(GroupRegistered(*copy));
    EXPECT_FALSE(copy->IsEmitting());
    EXPECT_FALSE(copy->IsVisible());
    // Only instances appear in the manager's list; the template is not there.
    EXPECT_EQ((std::vector<ParticleSystem*>{copy}), particles.GetParticleSystems());

    SpriteGroup* group = copy->GetSpriteGroup();
    // The manager leaves templates alone, so the template's group stays registered.
    particles.DestroyParticleSystem(spark.get());  // a template: left alone
    EXPECT_TRUE(GroupRegistered(*spark));
    // Destroying an instance removes it from the list and unregisters its sprite group.
    particles.DestroyParticleSystem(copy);
    EXPECT_TRUE(particles.GetParticleSystems().empty());
    const std::vector<SpriteGroup*> groups = scene.spriteGroups->GetSpriteGroups();
    EXPECT_EQ(groups.end(), std::find(groups.begin(), groups.end(), group));
}

TEST_F(ParticleSystemTest, RegisteredSystemsEmitAndFinishOnlyWhileVisible) {
    Write("spark", ParticleFileImage(), SparkBurst());
    std::unique_ptr<ParticleSystem> spark(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
    ParticleSystem* shown = particles.CreateParticleSystemInstance(spark.get());
    ParticleSystem* hidden = particles.CreateParticleSystemInstance(spark.get());
    hidden->SetVisible(0);
    // Seeds the shared random source before any birth.
    SetRandomSeed(7);
    shown->Start();
    hidden->Start();

    scene.Frame(1.0 / 16.0);
    EXPECT_EQ(5u, shown->GetLiveCount());
    EXPECT_EQ(5u, shown->GetSpriteGroup()->GetSprites().GetLiveCount());
    // Five sprites give 30 indices, six per sprite.
    EXPECT_EQ(30u, shown->GetModel()->GetIndexBuffer()->GetIndexCount());
    EXPECT_EQ(0u, hidden->GetLiveCount());
    // A hidden system is not advanced at all: its elapsed time stays 0 and nothing is born.
    EXPECT_EQ(0.0f, hidden->GetSimulation().GetElapsed());

    for (int i = 0; i < 4; ++i)
        scene.Frame(1.0 / 16.0);
    // After five frames, 0.3125 s, the 0.2 s lifetimes are over. The peak keeps the burst of 5,
    // and the index buffer empties.
    EXPECT_EQ(0u, shown->GetLiveCount());
    EXPECT_EQ(5u, shown->GetPeakCount());
    EXPECT_EQ(0u, shown->GetModel()->GetIndexBuffer()->GetIndexCount());
}

TEST_F(ParticleSystemTest, AutoHideHidesASystemOnceItsLastParticleIsGone) {
    // A one-shot burst in the second fifth of a quarter-second period.
    ParticleParameters parameters = SparkBurst();
    // Fifths of 0.05 s; the burst from key 1 falls at 0.05 s, inside the first 0.0625 s frame.
    parameters.period = 0.25f;
    parameters.emission[0] = 0.0f;
    parameters.emission[1] = 5.0f;
    Write("spark", ParticleFileImage(), parameters);
    std::unique_ptr<ParticleSystem> spark(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
    ParticleSystem* once = particles.CreateParticleSystemInstance(spark.get());
    ParticleSystem* gone = particles.CreateParticleSystemInstance(spark.get());
    once->Start();
    // gone is registered and then destroyed before any frame, so the auto-hide list must not reach
    // it afterwards. The template is not in the manager's list, so AutoHide on it has no effect.
    particles.AutoHide(once);
    particles.AutoHide(gone);
    particles.AutoHide(spark.get());  // not registered: ignored
    particles.DestroyParticleSystem(gone);

    scene.Frame(1.0 / 16.0);
    EXPECT_TRUE(once->IsVisible());
    EXPECT_EQ(5u, once->GetLiveCount());
    // The period ends at 0.25 s, the last particle at 0.2 s after its birth.
    for (int i = 0; i < 4; ++i)
        scene.Frame(1.0 / 16.0);
    // By 0.3125 s the period has ended and the particles born at 0.05 s died at 0.25 s, so the
    // system is hidden. The template beside it stays visible.
    EXPECT_FALSE(once->IsEmitting());
    EXPECT_EQ(0u, once->GetLiveCount());
    EXPECT_FALSE(once->IsVisible());
    EXPECT_TRUE(spark->IsVisible());

    // Dropped from the list: shown again, it stays shown.
    once->SetVisible(1);
    scene.Frame(1.0 / 16.0);
    EXPECT_TRUE(once->IsVisible());
}

// The loading thread makes and drops templates, each registering a sprite
// group and its model, while the main thread runs frames over them.
TEST_F(ParticleSystemTest, ALoadingThreadMayMakeTemplatesWhileFramesRun) {
    Write("spark", ParticleFileImage(), SparkBurst());
    std::unique_ptr<ParticleSystem> spark(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
    ParticleSystem* running = particles.CreateParticleSystemInstance(spark.get());
    running->SetLooping(1);
    running->Start();
    std::atomic<bool> done{false};
    // In each of the 40 rounds, a template and a self-made system are made and dropped. Every
    // fourth round (i = 0, 4, …, 36, ten rounds) also leaves a registered instance behind with the
    // manager, and it outlives its template.
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i) {
            std::unique_ptr<ParticleSystem> loaded(particles.LoadParticleSystem("fx\\spark.psf", nullptr));
            std::unique_ptr<ParticleSystem> selfMade(particles.CreateSelfMadeParticleSystem(nullptr));
            if (i % 4 == 0)
                particles.CreateParticleSystemInstance(loaded.get());
        }
        done = true;
    });
    int frames = 0;
    // Frames keep running until the loader reports it is done, and at least three frames run in
    // any case.
    while (!done || frames < 3) {
        scene.Frame(1.0 / 16.0);
        ++frames;
    }
    loader.join();
    // Counts only non-null entries in each list.
    auto live = [](const auto& slots) { return std::count_if(slots.begin(), slots.end(), [](auto* p) { return p; }); };
    // 11 = running plus the ten instances. The 12 sprite groups are those eleven and the spark
    // template's group; every dropped template and self-made system has given its group back.
    EXPECT_EQ(11, live(particles.GetParticleSystems()));
    EXPECT_EQ(12, live(scene.spriteGroups->GetSpriteGroups()));
    EXPECT_GT(running->GetPeakCount(), 0u);
}

}  // namespace
