/*
 * Tests a keeper that reads XML resource lists into name-keyed maps of models, shader users and
 * particle systems. The fixture writes each list under the test data folder and pushes its
 * backslash path onto the keeper's resource file list. It then calls Load, and the tests read the
 * maps back by name. The static text helpers for counters and for the resource folder are tested
 * on their own. A subclass overriding LoadResources holds its loading on an atomic flag, so the
 * threaded path, a fatal error on the worker, destruction mid-load and a failed thread start can
 * each be seen in turn.
 */
#include "framework/DataKeeper.h"

#include "engine/Error.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/SpriteGroup.h"
#include "platform/Thread.h"
#include "tests/framework/KeeperFixture.h"
#include "tests/support/ErrorText.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Brassmoth::FatalError;
using Brassmoth::LogError;
using Brassmoth::Model;
using Brassmoth::ShaderStage;
using Brassmoth::ShaderUser;
using GameFramework::DataKeeper;

// Names of a map, in order.
template <typename Map>
std::vector<std::string> Names(const Map& map) {
    // Keys come out in the map's iteration order, so for a std::map they are sorted; every
    // expected list below is written in that sorted order.
    std::vector<std::string> names;
    for (const auto& entry : map)
        names.push_back(entry.first);
    return names;
}

// Each test gets a freshly built engine from the keeper fixture, and loads through it.
class DataKeeperTest : public TestSupport::KeeperFixture {
protected:
    // A keeper of the framework's own loading over the lists written under
    // data\\ui\\menus\\ ("data/ui/menus/<name>").
    std::unique_ptr<DataKeeper> LoadLists(const std::vector<std::pair<std::string, std::string>>& lists,
                                          const std::string& language = "en") {
        // The third argument is the threaded flag; with false, Load fills the maps on the calling
        // thread before it returns, so the tests can read them at once.
        auto keeper = std::make_unique<DataKeeper>(engine.get(), language, false);
        for (const auto& list : lists) {
            // The file is written with forward slashes relative to the data folder, while the
            // keeper is given the same file as a backslash path with a "data\\" prefix.
            WriteData("ui/menus/" + list.first, list.second);
            keeper->GetResourceFiles().push_back("data\\ui\\menus\\" + list.first);
        }
        // Lists are read in the order their paths were pushed.
        keeper->Load();
        return keeper;
    }

    // Build runs before every test so that engine is set when LoadLists or a keeper constructor
    // uses it.
    void SetUp() override { Build(); }
};

// Even with no lists, Load makes a default shader user, model, sprite group and particle system,
// but none of them is filed in the name maps.
TEST_F(DataKeeperTest, LoadingMakesTheFourDefaultsFirst) {
    std::unique_ptr<DataKeeper> keeper = LoadLists({});
    ASSERT_NE(keeper->GetDefaultShaderUser(), nullptr);
    EXPECT_EQ(keeper->GetDefaultShaderUser()->GetStageCount(), 0u) << "a plain shader";
    ASSERT_NE(keeper->GetDefaultModel(), nullptr);
    TestSupport::ExpectVectorNear(keeper->GetDefaultModel()->GetBox().GetMin(), Brassmoth::Vector3(-1, -1, -1));
    TestSupport::ExpectVectorNear(keeper->GetDefaultModel()->GetBox().GetMax(), Brassmoth::Vector3(1, 1, 1));
    // The default box is held by the keeper only; the model manager's list of drawn models does
    // not include it.
    std::vector<Model*> registered = engine->GetModelManager()->GetModels();
    EXPECT_EQ(std::count(registered.begin(), registered.end(), keeper->GetDefaultModel()), 0)
        << "the box is not drawn";
    ASSERT_NE(keeper->GetDefaultSpriteGroup(), nullptr);
    EXPECT_FALSE(keeper->GetDefaultSpriteGroup()->IsVisible());
    ASSERT_NE(keeper->GetDefaultParticleSystem(), nullptr);
    EXPECT_FALSE(keeper->GetDefaultParticleSystem()->IsVisible());
    EXPECT_TRUE(keeper->GetModels().empty());
    EXPECT_TRUE(keeper->GetShaderUsers().empty());
}

// One list exercising the whole vocabulary; every model file is missing, so
// each model is the manager's box carrying the name it was asked for.
TEST_F(DataKeeperTest, AListFilesItsResourcesUnderPrefixesCountersAndLanguage) {
    // Elements under a grouping element such as menu or effects are filed as "group/name". A loop
    // runs its counter from start up to but not including count, so start 3 count 4 runs once with
    // i = 3, and j runs once with 4 ("%j2%" gives "04"). Start 1 count 3 gives row1 and row2,
    // while count 0 and start 5 count 5 run nothing. Loops with no counter attribute use "i". The
    // "ru" model is skipped for the "en" keeper. Particle elements and what they hold are skipped.
    // An unnamed model is not filed, and its child is filed as "model/child_of_unnamed". The child
    // of the named "parent" is not filed.
    std::unique_ptr<DataKeeper> keeper = LoadLists({{"list.xml", R"(<?xml version="1.0"?>
<resources>
  <!-- a comment -->
  <model name="logo" file_name="logo.mlf" />
  <menu>
    <model name="button" file_name="button.mlf" />
    <loop counter="i" start="3" count="4">
      <loop counter="j" start="4" count="5">
        <model name="cell_%i%_%j2%" file_name="cells\cell_%i%_%j2%.mlf" />
      </loop>
    </loop>
    <loop count="0"><model name="never" /></loop>
    <loop start="5" count="5"><model name="never_either" /></loop>
    <loop start="1" count="3"><model name="row%i%" file_name="row%i3%.mlf" /></loop>
  </menu>
  <model name="russian" language="ru" file_name="ru.mlf" />
  <model name="english" language="en" file_name="en.mlf" />
  <particle name="smoke"><model name="inside_particle" /></particle>
  <effects><particle name="spark" /><model name="glow" /></effects>
  <model name="" file_name="unnamed.mlf"><model name="child_of_unnamed" /></model>
  <model name="parent"><model name="child_of_resource" /></model>
</resources>
)"}});
    // The names are sorted as plain text, so "effects/glow" comes before "english" because '/'
    // sorts before 'n'.
    EXPECT_EQ(Names(keeper->GetModels()),
              (std::vector<std::string>{"effects/glow", "english", "logo", "menu/button", "menu/cell_3_04",
                                        "menu/row1", "menu/row2", "model/child_of_unnamed", "parent"}));
    // File names are taken relative to the list's folder "ui\\menus". "%i3%" pads to three digits,
    // so row2 asks for "row002.mlf". A model with no file_name asks for "unknown_file_name".
    const std::map<std::string, std::string> files = {
        {"logo", "ui\\menus\\logo.mlf"},
        {"menu/cell_3_04", "ui\\menus\\cells\\cell_3_04.mlf"},
        {"menu/row2", "ui\\menus\\row002.mlf"},
        {"parent", "ui\\menus\\unknown_file_name"},
    };
    for (const auto& file : files)
        EXPECT_EQ(keeper->GetModel(file.first)->GetName(), file.second) << file.first;
    EXPECT_TRUE(keeper->GetParticleSystems().empty()) << "particle elements are not read";
}

// Checks that model attributes set the model flag and the animation speed.
TEST_F(DataKeeperTest, ModelAttributesChooseTheLayoutAndTheAnimationSpeed) {
    std::unique_ptr<DataKeeper> keeper = LoadLists({{"models.xml", R"(<resources>
  <model name="plain" file_name="a.mlf" />
  <model name="colored" file_name="b.mlf" color_verticies="1" animation_speed="12.5" />
  <model name="not_colored" file_name="c.mlf" color_verticies="0" />
</resources>)"}});
    ASSERT_EQ(keeper->GetModels().size(), 3u);
    // Only color_verticies="1" turns on the tested flag; a model without the attribute, or with
    // "0", leaves it off.
    EXPECT_FALSE(keeper->GetModel("plain")->HasFlags(0x20));
    EXPECT_TRUE(keeper->GetModel("colored")->HasFlags(0x20));
    EXPECT_FALSE(keeper->GetModel("not_colored")->HasFlags(0x20));
    // Giving animation_speed yields an animation control whose speed is the parsed value.
    const Brassmoth::AnimationControl* colored = keeper->GetModel("colored")->GetAnimationControl();
    ASSERT_NE(colored, nullptr);
    EXPECT_FLOAT_EQ(colored->GetSpeed(), 12.5f);
    // The keeper's models are templates that are never registered with the model manager, so no
    // pointer in the manager's list may match a filed one.
    for (Model* model : engine->GetModelManager()->GetModels())
        for (const auto& entry : keeper->GetModels())
            EXPECT_NE(model, entry.second) << entry.first << " must stay a template";
}

TEST_F(DataKeeperTest, ShaderAttributesBuildOneMipMappedStage) {
    // One expected stage per shader element, named after the element.
    struct Case {
        const char* name;
        std::uint32_t animationType, columns, rows, frameCount;
        float speed;
        const char* diffuse;
        const char* opacity;
        std::uint32_t address;
        bool blended;
    };
    // For "grid", loop k runs only for 7, so "%k2%" gives "07". net_size "4 2" gives 4 columns and
    // 2 rows, clamp="0" gives wrap addressing, and the opacity file makes it blended. Animation
    // names map to types 0 to 4, and "spin" falls back to 0. For "own_alpha", opacity "32bit"
    // leaves the opacity name empty but still blends.
    const Case cases[] = {
        {"defaults", 0, 1, 1, 1, 0.0f, "ui\\menus\\plain.jpg", "", ShaderStage::AddressClamp, false},
        {"grid", 1, 4, 2, 8, 10.0f, "ui\\menus\\tex\\grid_07.jpg", "ui\\menus\\grid_a.jpg", ShaderStage::AddressWrap,
         true},
        {"diffuse", 2, 1, 1, 3, 0.0f, "ui\\menus\\d.jpg", "", ShaderStage::AddressClamp, false},
        {"opacity", 3, 1, 1, 1, 0.0f, "ui\\menus\\o.jpg", "", ShaderStage::AddressClamp, false},
        {"both", 4, 1, 1, 1, 0.0f, "ui\\menus\\b.jpg", "", ShaderStage::AddressClamp, false},
        {"unknown_type", 0, 1, 1, 1, 0.0f, "ui\\menus\\u.jpg", "", ShaderStage::AddressClamp, false},
        {"own_alpha", 0, 1, 1, 1, 0.0f, "ui\\menus\\alpha.tga", "", ShaderStage::AddressClamp, true},
    };
    // All seven shader elements go into one list; the grid shader sits inside a loop so that its
    // counter token is expanded.
    std::unique_ptr<DataKeeper> keeper = LoadLists({{"shaders.xml", R"(<resources>
  <shader name="defaults" diffuse_file_name="plain.jpg" />
  <loop counter="k" start="7" count="8">
    <shader name="grid" diffuse_file_name="tex\grid_%k2%.jpg" opacity_file_name="grid_a.jpg" clamp="0"
            animation_type="net" net_size="4 2" frame_count="8" animation_speed="10" />
  </loop>
  <shader name="diffuse" diffuse_file_name="d.jpg" animation_type="diffuse" frame_count="3" />
  <shader name="opacity" diffuse_file_name="o.jpg" animation_type="opacity" />
  <shader name="both" diffuse_file_name="b.jpg" animation_type="diffuse_and_opacity" />
  <shader name="unknown_type" diffuse_file_name="u.jpg" animation_type="spin" />
  <shader name="own_alpha" diffuse_file_name="alpha.tga" opacity_file_name="32bit" />
</resources>)"}});
    ASSERT_EQ(keeper->GetShaderUsers().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderUser* user = keeper->GetShaderUser(c.name);
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(user->GetStageCount(), 1u);
        const ShaderStage& stage = user->GetStage(0);
        // Every stage made from a shader element is mip-mapped, whatever its other attributes.
        EXPECT_TRUE(stage.flags & ShaderStage::MipMapping);
        EXPECT_EQ(stage.animationType, c.animationType);
        // Columns and rows are only checked for grid animation, and the frame count only when some
        // animation is set.
        if (c.animationType == ShaderStage::AnimationGrid) {
            EXPECT_EQ(stage.columns, c.columns);
            EXPECT_EQ(stage.rows, c.rows);
        }
        if (c.animationType != ShaderStage::AnimationNone) {
            EXPECT_EQ(stage.frameCount, c.frameCount);
        }
        EXPECT_FLOAT_EQ(stage.speed, c.speed);
        EXPECT_EQ(stage.diffuseName, c.diffuse);
        EXPECT_EQ(stage.opacityName, c.opacity);
        EXPECT_EQ(stage.addressU, c.address);
        EXPECT_EQ(bool(user->GetFlags() & Brassmoth::ShaderDescriptor::AlphaBlend), c.blended);
    }
}

// The broken list is cut off inside an element, so it fails to parse; "early" is not filed even
// though it comes before the error, while the next list is still read.
TEST_F(DataKeeperTest, AListThatFailsToParseIsLoggedAndFilesNothingWhileTheOthersAreRead) {
    std::unique_ptr<DataKeeper> keeper = LoadLists({
        {"broken.xml", "<resources>\n<model name=\"early\" file_name=\"e.mlf\" />\n<model name=\"late\"\n"},
        {"good.xml", "<resources><model name=\"fine\" file_name=\"f.mlf\" /></resources>"},
    });
    keeper->GetResourceFiles().clear();
    EXPECT_EQ(Names(keeper->GetModels()), std::vector<std::string>{"fine"});
    std::vector<std::string> errors = LogLines(LogError);
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 checks that the first error line starts with this text.
    EXPECT_EQ(errors[0].rfind("Error: XML format error at line ", 0), 0u) << errors[0];

    // A missing list does not stop the lists after it from being read.
    std::unique_ptr<DataKeeper> missing = std::make_unique<DataKeeper>(engine.get(), "en", false);
    missing->GetResourceFiles() = {"data\\ui\\menus\\absent.xml", "data\\ui\\menus\\good.xml"};
    missing->Load();
    EXPECT_EQ(Names(missing->GetModels()), std::vector<std::string>{"fine"});
}

// On a repeated name, the first object stays filed and the second is only logged; adding a null
// model leaves its name looking up as null.
TEST_F(DataKeeperTest, ADuplicateNameIsLoggedAndTheFirstStaysWhileTheRefusedObjectLivesOn) {
    std::unique_ptr<DataKeeper> keeper = LoadLists({});
    Brassmoth::ModelManager* models = engine->GetModelManager();
    Model* first = models->LoadModel("first.mlf", nullptr, 0);
    Model* second = models->LoadModel("second.mlf", nullptr, 0);
    // Clearing the messages first means the log holds only the three duplicate errors checked
    // below.
    engine->GetMessageManager()->ClearMessages();
    keeper->AddModel("tree", first);
    keeper->AddModel("tree", second);
    keeper->AddModel("nothing", nullptr);
    EXPECT_EQ(keeper->GetModel("tree"), first);
    EXPECT_EQ(keeper->GetModel("nothing"), nullptr);
    EXPECT_EQ(second->GetName(), "second.mlf") << "the refused model stays usable by its filer";

    ShaderUser* user = engine->GetShaderManager()->CreateShaderUser(Brassmoth::ShaderDescriptor());
    ShaderUser* other = engine->GetShaderManager()->CreateShaderUser(Brassmoth::ShaderDescriptor());
    keeper->AddShaderUser("plain", user);
    keeper->AddShaderUser("plain", other);
    Brassmoth::ParticleSystem* smoke = engine->GetParticleSystemManager()->CreateSelfMadeParticleSystem(nullptr);
    Brassmoth::ParticleSystem* fog = engine->GetParticleSystemManager()->CreateSelfMadeParticleSystem(nullptr);
    keeper->AddParticleSystem("smoke", smoke);
    keeper->AddParticleSystem("smoke", fog);
    EXPECT_EQ(LogLines(LogError), (std::vector<std::string>{
                                      "Error: (DataKeeper::AddModel): Model \"tree\" is duplicated!",
                                      "Error: (DataKeeper::AddShaderUser): Shader User \"plain\" is duplicated!",
                                      "Error: (DataKeeper::AddParticleSystem): Particle System \"smoke\" is duplicated!",
                                  }));
    // Destroying the keeper releases every shader user it made or was handed, including the
    // refused one, so the manager's count drops to zero.
    keeper.reset();
    EXPECT_EQ(engine->GetShaderManager()->GetShaderUserCount(), 0u)
        << "filed, refused and default users (and those of the sprite groups) are released; the leak checker "
           "sees the rest";
}

// Each map names its anonymous entries on its own, so the shader user and the particle system also
// get "123456789".
TEST_F(DataKeeperTest, AnonymousNamesCountUpFromTheMapsSize) {
    std::unique_ptr<DataKeeper> keeper = LoadLists({});
    Brassmoth::ModelManager* models = engine->GetModelManager();
    keeper->AddAnonymousModel(models->LoadModel("a.mlf", nullptr, 0));
    // The null model is not filed and uses up no name, so "b.mlf" gets the very next name,
    // "123456790".
    keeper->AddAnonymousModel(nullptr);
    keeper->AddAnonymousModel(models->LoadModel("b.mlf", nullptr, 0));
    keeper->AddAnonymousShaderUser(engine->GetShaderManager()->CreateShaderUser(Brassmoth::ShaderDescriptor()));
    keeper->AddAnonymousParticleSystem(engine->GetParticleSystemManager()->CreateSelfMadeParticleSystem(nullptr));
    EXPECT_EQ(Names(keeper->GetModels()), (std::vector<std::string>{"123456789", "123456790"}));
    EXPECT_EQ(keeper->GetModel("123456790")->GetName(), "b.mlf");
    EXPECT_EQ(Names(keeper->GetShaderUsers()), std::vector<std::string>{"123456789"});
    EXPECT_EQ(Names(keeper->GetParticleSystems()), std::vector<std::string>{"123456789"});
}

// A token "%name%" is replaced by the matching value, and "%nameN%" by the value padded with zeros
// to N digits. For example, "%i-4%" pads nothing and gives "3", and "%j0%" gives "4". Unknown
// names such as "%k%", and a '%' with no closing '%', are left as they stand.
TEST(DataKeeperTextTest, CounterTokensAreReplacedOutermostFirst) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<std::string> names = {"i", "j"};
    const std::vector<std::uint32_t> values = {3, 4};
    const Case cases[] = {
        {"cell_%i%_%j2%", "cell_3_04"},
        {"%i%%i%-%i%", "33-3"},
        {"%i3%_%i%", "003_%i%"},  // only the first token found is replaced, every copy of it
        {"%i3%_%i3%", "003_003"},
        {"no token", "no token"},
        {"%i without end", "%i without end"},
        {"%i99%", "0000000003"},  // at most ten digits
        {"%i-4%", "3"},
        {"%k%", "%k%"},
        {"%j0%", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataKeeper::SubstituteCounters(c.text, names, values), c.expected) << c.text;
}

// The folder is the list's directory with the path up to and including its first "data\\" removed.
// Only the first one is removed, so "a\\data\\b" keeps its inner "data". With no "data\\", the
// directory stays as it is, and a bare file name gives "".
TEST(DataKeeperTextTest, TheFolderIsTheListsDirectoryBelowTheDataFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"data\\ui\\menus\\list.xml", "ui\\menus"},
        {"mods\\data\\extra\\list.xml", "extra"},
        {"data\\a\\data\\b\\list.xml", "a\\data\\b"},
        {"levels\\list.xml", "levels"},
        {"list.xml", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataKeeper::GetResourceFolder(c.first), c.second) << c.first;
}

// A keeper that fills itself on its worker, released by the test.
class BlockingKeeper : public DataKeeper {
public:
    // The threaded flag goes to the base keeper unchanged; the language is always "en".
    BlockingKeeper(Brassmoth::Engine* engine, bool threaded) : DataKeeper(engine, "en", threaded) {}
    // Waiting here, before the atomics below are destroyed, keeps a worker still inside
    // LoadResources from touching freed fields.
    ~BlockingKeeper() override { WaitForWorker(); }

    // Spins until the test sets release, then optionally raises a fatal error, runs the base
    // loading, and files one anonymous model as proof that it ran.
    void LoadResources() override {
        // Records which thread the loading ran on, so a test can tell a worker run from an inline
        // one.
        loaderThread = std::this_thread::get_id();
        while (!release.load())
            std::this_thread::yield();
        // The fatal error raised here on the worker is what WaitLoaded is expected to throw on the
        // waiting thread.
        if (!fatalText.empty())
            log->Fatal(fatalText);
        DataKeeper::LoadResources();
        AddAnonymousModel(modelManager->LoadModel("worker.mlf", nullptr, 0));
        // Set only after all loading, so a true value means the whole of LoadResources finished.
        finished.store(true);
        if (alsoFinished)
            alsoFinished->store(true);
    }

    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    // Points at a flag owned by the test, so completion can still be checked after the keeper
    // itself is freed.
    std::atomic<bool>* alsoFinished = nullptr;
    std::string fatalText;
    std::thread::id loaderThread;
};

// Checks that a threaded Load returns at once and WaitLoaded joins the worker.
TEST_F(DataKeeperTest, AThreadedKeeperLoadsOnItsOwnWorkerUntilWaitedFor) {
    BlockingKeeper keeper(engine.get(), true);
    keeper.GetResourceFiles().push_back("data\\ui\\absent.xml");
    keeper.Load();
    EXPECT_FALSE(keeper.finished.load()) << "Load returns while the worker runs";
    keeper.release.store(true);
    keeper.WaitLoaded();
    EXPECT_TRUE(keeper.finished.load());
    EXPECT_NE(keeper.loaderThread, std::this_thread::get_id());
    // The worker's anonymous model is visible once WaitLoaded returns.
    EXPECT_NE(keeper.GetModel("123456789"), nullptr);
    EXPECT_NE(keeper.GetDefaultModel(), nullptr);
    keeper.WaitLoaded();  // nothing left to wait for

    // Release must be set before Load here, because the unthreaded Load runs the spin loop on this
    // thread and would never return otherwise.
    BlockingKeeper inline_(engine.get(), false);
    inline_.release.store(true);
    inline_.Load();
    EXPECT_TRUE(inline_.finished.load());
    EXPECT_EQ(inline_.loaderThread, std::this_thread::get_id());
}

TEST_F(DataKeeperTest, AFatalErrorOnTheWorkerIsRethrownByTheWaiterAndLoggedOnce) {
    BlockingKeeper keeper(engine.get(), true);
    keeper.fatalText = "Incorrect \"data\\boards\\b.blf\" file format";
    // Releasing before Load lets the worker raise the fatal error at once.
    keeper.release.store(true);
    keeper.Load();
    EXPECT_EQ(TestSupport::ErrorText<FatalError>([&] { keeper.WaitLoaded(); }), keeper.fatalText);
    // Although the error crosses threads, the aborting line appears in the log just once.
    EXPECT_EQ(LinesHolding("PROGRAM ABORTING: " + keeper.fatalText), 1u);
}

TEST_F(DataKeeperTest, DestroyingAKeeperWhoseWorkerRunsWaitsForIt) {
    std::atomic<bool> finished{false};
    auto keeper = std::make_unique<BlockingKeeper>(engine.get(), true);
    keeper->alsoFinished = &finished;
    keeper->Load();
    // The flag's address is taken before reset, so the releaser does not need to reach the keeper.
    std::atomic<bool>* release = &keeper->release;
    // The releaser sets the flag after 30 ms, so the reset below starts while the worker is still
    // spinning, and the destructor has to wait for it.
    std::unique_ptr<Platform::Thread> releaser = Platform::Thread::Start([release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release->store(true);
    });
    ASSERT_NE(releaser, nullptr);
    keeper.reset();  // while the worker is still held
    EXPECT_TRUE(finished.load()) << "the worker ended before the keeper was freed";
    EXPECT_EQ(releaser->Join(), nullptr);
}

TEST_F(DataKeeperTest, AWorkerThatCannotStartIsFatal) {
    BlockingKeeper keeper(engine.get(), true);
    // Thread start is made to fail only around this Load, so later tests can still start threads.
    Platform::SetThreadStartFails(true);
    std::string text = TestSupport::ErrorText<FatalError>([&] { keeper.Load(); });
    Platform::SetThreadStartFails(false);
    EXPECT_EQ(text, "Failed to create \"DataKeeper::Load\" thread");
    EXPECT_EQ(LinesHolding("PROGRAM ABORTING: Failed to create \"DataKeeper::Load\" thread"), 1u);
    // The worker never ran, so LoadResources was never entered.
    EXPECT_FALSE(keeper.finished.load());
}

}  // namespace
