/*
 * Tests scripts/check-layers.sh by writing a small source tree into a temporary directory, running
 * the script on it and checking its exit status and output. WriteCleanTree lays down a tree the
 * script must accept. Each broken-rule case starts from a fresh copy of that tree and writes one
 * file, so the script should report exactly one fault with its file and line. A last test runs the
 * script with no tree argument and expects it to pass.
 */
#include "tests/scripts/ScriptRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::RunScript;
using TestSupport::ScriptRun;
using TestSupport::TempDir;

namespace {

// A small tree that keeps every rule: one source per layer, each listed in
// its CMakeLists.txt and including only what it may.
void WriteCleanTree(const TempDir& dir) {
    // Besides one plain source per layer, the clean tree holds near misses that must still pass.
    // Engine.cpp is built as engine_object and includes render. Menu.cpp is listed in quotes,
    // while a comment names Options.cpp. Timer.cpp's comment mentions my_uint32_t and Uint32. A
    // benchmark named render_scene_irrlicht.cpp includes GL, although bench/render_scene.cpp doing
    // the same fails below.
    const struct {
        const char* path;
        const char* text;
    } files[] = {
        {"platform/CMakeLists.txt", "mossgarden_layer(platform SOURCES Window.cpp)\n"},
        {"platform/Window.cpp", "#include \"platform/Window.h\"\n#include <SDL.h>\n#include <GL/gl.h>\n"},
        {"engine/CMakeLists.txt", "mossgarden_layer(engine SOURCES Timer.cpp)\nadd_library(engine_object Engine.cpp)\n"},
        {"engine/Timer.cpp", "#include \"engine/Timer.h\"\n#include \"platform/Clock.h\"\n#include <vector>\n"
                             "std::uint32_t Since(std::int64_t start);  // my_uint32_t and Uint32 are other names\n"},
        {"engine/Engine.cpp", "#include \"engine/Engine.h\"\n#include \"engine/render/RenderSystem.h\"\n"},
        {"engine/render/CMakeLists.txt", "mossgarden_layer(engine_render SOURCES Model.cpp)\n"},
        {"engine/render/Model.cpp", "#include \"engine/render/Model.h\"\n#include \"engine/Timer.h\"\n"},
        {"framework/CMakeLists.txt", "# screens/Options.cpp: not built yet\nmossgarden_layer(framework SOURCES\n"
                                     "  GameBase.cpp \"screens/Menu.cpp\")\n"},
        {"framework/GameBase.cpp", "#include \"framework/GameBase.h\"\n#include \"engine/render/RenderSystem.h\"\n"},
        {"framework/screens/Menu.cpp", "#include \"gametools/GameTools.h\"\n"},
        {"game/CMakeLists.txt", "mossgarden_layer(game SOURCES Game.cpp)\n"},
        {"game/Game.cpp", "#include \"framework/GameBase.h\"\n#include \"platform/Keys.h\"\n"},
        {"tests/CMakeLists.txt", "add_subdirectory(support)\n"},
        {"tests/support/CMakeLists.txt", "mossgarden_layer(test_support SOURCES TempDir.cpp)\n"},
        {"tests/support/TempDir.cpp", "#include \"tests/support/TempDir.h\"\n"},
        {"bench/render_scene_irrlicht.cpp", "#include <irrlicht.h>\n#include <GL/gl.h>\n"},
    };
    for (const auto& file : files)
        dir.Write(file.path, file.text);
}

std::string Script() {
    return TestSupport::RepositoryScript("scripts/check-layers.sh");
}

}  // namespace

TEST(CheckLayersTest, ACleanTreePasses) {
    TempDir dir;
    WriteCleanTree(dir);
    // The tree root is the script's only argument; the two other tests use the same command form,
    // apart from the last, which passes none.
    const ScriptRun run = RunScript(Script() + " " + dir.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    // Status 0 alone is not enough: any output on the clean tree, even a warning, fails this test.
    EXPECT_EQ(run.output, "");
}

TEST(CheckLayersTest, EachBrokenRuleFailsNamingTheFileAndLine) {
    const struct {
        // rule only labels the case in failure messages; path is the file written into the tree;
        // text is that file's whole content; expected is a substring the output must contain.
        const char* rule;
        const char* path;
        const char* text;
        const char* expected;
    } cases[] = {
        {"engine includes the framework", "engine/Timer.cpp", "#include <map>\n#include \"framework/GameBase.h\"\n",
         "engine/Timer.cpp:2: upward include of \"framework/GameBase.h\""},
        {"platform includes the engine", "platform/Window.cpp", "#include \"engine/Error.h\"\n",
         "platform/Window.cpp:1: upward include of \"engine/Error.h\""},
        {"gametools includes the game", "gametools/GameTools.h", "#include \"game/Game.h\"\n",
         "gametools/GameTools.h:1: upward include of \"game/Game.h\""},
        {"engine core includes render", "engine/Timer.cpp", "#include \"engine/render/Model.h\"\n",
         "engine/Timer.cpp:1: the engine core includes \"engine/render/Model.h\""},
        {"engine core includes the engine object", "engine/Timer.h", "#  include \"engine/Engine.h\"\n",
         "engine/Timer.h:1: the engine core includes \"engine/Engine.h\""},
        {"engine core includes the console", "engine/Timer.cpp", "#include \"engine/ConsoleInput.h\"\n",
         "engine/Timer.cpp:1: the engine core includes \"engine/ConsoleInput.h\""},
        {"render includes sound", "engine/render/Model.cpp", "#include \"engine/sound/Sound.h\"\n",
         "engine/render/Model.cpp:1: engine/render includes \"engine/sound/Sound.h\""},
        {"sound includes the GUI", "engine/sound/Sound.h", "#include \"engine/gui/GUI.h\"\n",
         "engine/sound/Sound.h:1: engine/sound includes \"engine/gui/GUI.h\""},
        {"the engine includes SDL", "engine/render/Model.cpp", "#include <SDL.h>\n",
         "engine/render/Model.cpp:1: \"SDL.h\" is a platform header"},
        {"a test includes GL", "tests/support/TempDir.cpp", "#include <GL/gl.h>\n",
         "tests/support/TempDir.cpp:1: \"GL/gl.h\" is a platform header"},
        {"the benchmark includes GL", "bench/render_scene.cpp", "#include <GL/gl.h>\n",
         "bench/render_scene.cpp:1: \"GL/gl.h\" is a platform header"},
        {"the framework includes a device header", "framework/GameBase.cpp",
         "#include \"engine/render/RenderSystem_D3D7.h\"\n",
         "framework/GameBase.cpp:1: framework includes the implementation header"},
        {"the game includes the platform's audio", "game/Game.cpp", "#include \"platform/AudioMixer.h\"\n",
         "game/Game.cpp:1: game includes the implementation header"},
        {"a source left out of its list", "engine/render/Sprite.cpp", "#include \"engine/render/Sprite.h\"\n",
         "engine/render/Sprite.cpp: not named in engine/render/CMakeLists.txt"},
        {"a source named only in a comment", "framework/screens/Options.cpp", "\n",
         "framework/screens/Options.cpp: not named in framework/CMakeLists.txt"},
        {"a support source left out", "tests/support/Bytes.cpp", "\n",
         "tests/support/Bytes.cpp: not named in tests/support/CMakeLists.txt"},
        // The unqualified names are split here, so that this file keeps the rule.
        {"a fixed-width type without std::", "engine/Timer.h", "#include <cstdint>\nstd::uint8_t a;\nuint" "32_t b;\n",
         "engine/Timer.h:3: \"uint" "32_t\" is written std::uint32_t"},
        {"a benchmark's fixed-width type without std::", "bench/render_scene.cpp", "void f(int" "64_t);\n",
         "bench/render_scene.cpp:1: \"int" "64_t\" is written std::int64_t"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteCleanTree(dir);
        // A path already in the clean tree is overwritten, such as engine/Timer.cpp. A new path
        // adds a file, such as engine/render/Sprite.cpp, which then breaks the listing rule
        // because engine/render/CMakeLists.txt does not name it.
        dir.Write(c.path, c.text);
        const ScriptRun run = RunScript(Script() + " " + dir.Path());
        // No SCOPED_TRACE is used here, so the rule name is streamed ahead of the output to say
        // which case failed.
        EXPECT_EQ(run.status, 1) << c.rule << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.rule << "\n" << run.output;
        // The count shows the one change raised one fault and nothing else. Overwriting Timer.cpp
        // must not, for instance, also leave a listing or fixed-width fault behind.
        EXPECT_NE(run.output.find("check-layers: 1 fault(s)"), std::string::npos) << c.rule << "\n" << run.output;
    }
}

TEST(CheckLayersTest, TheRepositoryKeepsItsLayers) {
    // Without a tree argument the script runs on its default root, and the test requires that to
    // pass with status 0. Unlike the clean-tree test, it places no limit on the output.
    const ScriptRun run = RunScript(Script());
    EXPECT_EQ(run.status, 0) << run.output;
}
