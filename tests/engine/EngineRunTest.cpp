// The engine run as the framework runs it, over a data folder the test writes:
// a pack file with a model, its material and texture, and a GUI panel's
// material and texture; drawn, photographed on the print-screen key, and
// stopped by "exit" after a few hundred frames.

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "platform/D3D7_GL.h"
#include "platform/Input.h"
#include "tests/engine/render/ImageFixtures.h"
#include "tests/engine/render/ModelFixtures.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PackWriter.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

using namespace Brassmoth;

namespace {

constexpr std::uint8_t PrintScreenScancode = 0xB7;

// An 8 x 8 BMP of one colour.
std::string SolidBmp(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::string bytes = ImageFixtures::BmpHeader(8, 8, 24);
    for (int pixel = 0; pixel < 64; ++pixel) {
        bytes.push_back(static_cast<char>(blue));
        bytes.push_back(static_cast<char>(green));
        bytes.push_back(static_cast<char>(red));
    }
    return bytes;
}

// A material file with one stage showing the diffuse image.
std::string Material(const std::string& diffuse) {
    DataWriters::MaterialRecord record;
    std::fill(std::begin(record.colors), std::end(record.colors), 1.0f);
    DataWriters::StageRecord stage = DataWriters::SimpleStage(diffuse);
    stage.addressU = stage.addressV = 0;
    record.stages.push_back(stage);
    return record.Bytes();
}

// The unit square in x and y as two triangles.
std::string UnitSquareModel() {
    ModelFixtures::ModelFile file;
    file.indices = {0, 1, 2, 0, 2, 3};
    file.vertices = {ModelFixtures::FileVertex{0, 0, 0, 0, 1, 0, 0, 0},
                     ModelFixtures::FileVertex{1, 0, 0, 0, 1, 1, 0, 0},
                     ModelFixtures::FileVertex{1, 1, 0, 0, 1, 1, 1, 0},
                     ModelFixtures::FileVertex{0, 1, 0, 0, 1, 0, 1, 0}};
    file.bounds = {0, 0, 0, 1, 1, 0};
    return file.Bytes();
}

bool Near(const std::uint8_t* rgb, int red, int green, int blue) {
    return std::abs(rgb[0] - red) <= 8 && std::abs(rgb[1] - green) <= 8 && std::abs(rgb[2] - blue) <= 8;
}

class EngineRunTest : public TestSupport::EngineFixture {};

}  // namespace

TEST_F(EngineRunTest, DrawsPackedAssetsTakesAScreenshotAndStopsOnExit) {
    dir.Write("data/pack0.pak", TestSupport::MakePack({
                                    {"data\\models\\square.mlf", UnitSquareModel()},
                                    {"data\\models\\square.srf", Material("red.bmp")},
                                    {"data\\models\\red.bmp", SolidBmp(255, 0, 0)},
                                    {"data\\ui\\panel.srf", Material("green.bmp")},
                                    {"data\\ui\\green.bmp", SolidBmp(0, 255, 0)},
                                }));
    dir.Write("Mossgarden.ini", "v_vsync 0\r\n");
    Engine& e = Build();
    Platform::ResetInput();
    GUIManager* gui = e.GetGUIManager();
    gui->SetScreenSize(640.0f, 480.0f);  // GUI units are pixels
    const ShaderDescriptor panelMaterial(e.GetMessageManager(), e.GetFileManager(), "ui\\panel.srf");
    GUIWindow* panel = gui->CreateWindow(1, Vector2(40.0f, 40.0f), Vector2(200.0f, 100.0f), &panelMaterial, nullptr,
                                         Vector2(1.0f, 1.0f));
    GUIWindow* square = gui->CreateModelWindow(1, Vector2(400.0f, 300.0f), Vector2(100.0f, 100.0f),
                                               "models\\square.mlf", nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(square, nullptr);
    e.GetRenderSystem()->SetClearColor(Vector4(0.0f, 0.0f, 1.0f, 1.0f));

    int frames = 0;
    int exitingLines = 0;
    while (!e.IsExitRequested()) {
        Platform::WindowMessage message;
        if (Platform::PeekMessage(message)) {
            Platform::DispatchMessage(message);
            continue;
        }
        ++frames;
        Platform::FeedKey(PrintScreenScancode, frames == 5);
        e.BeginFrame();
        if (frames == 300)
            e.GetConfig()->Execute("exit");
        e.EndFrame(0);
        for (std::int32_t i = 0; i < e.GetMessageManager()->GetMessageCount(); ++i) {
            const LogEntry line = e.GetMessageManager()->GetMessage(i);
            if (line.text.rfind("\nExiting...\n", 0) == 0)
                ++exitingLines;
            EXPECT_NE(line.type, static_cast<std::uint32_t>(LogError)) << line.text;
        }
        ASSERT_LE(frames, 300);
    }
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(exitingLines, 1);

    Image shot;
    ASSERT_TRUE(shot.Load(e.GetMessageManager(), e.GetFileManager(), "ScreenCaptures\\picture000.bmp"));
    EXPECT_FALSE(dir.Exists("ScreenCaptures/picture001.bmp"));
    ASSERT_EQ(shot.GetWidth(), 640u);
    ASSERT_EQ(shot.GetHeight(), 480u);
    const auto pixel = [&shot](std::uint32_t x, std::uint32_t y) {
        return shot.GetData() + (std::size_t(y) * shot.GetWidth() + x) * shot.GetBytesPerPixel();
    };
    EXPECT_TRUE(Near(pixel(140, 90), 0, 255, 0)) << "the panel";
    EXPECT_TRUE(Near(pixel(450, 350), 255, 0, 0)) << "the model";
    EXPECT_TRUE(Near(pixel(20, 460), 0, 0, 255)) << "the clear colour";

    engine.reset();
    EXPECT_NE(dir.Read("Mossgarden.ini").find("v_vsync 0"), std::string::npos);
}

// Frames go straight into the window and are swapped, which leaves nothing to
// read back (the backend clears the window's back buffer to a sentinel colour
// after each such swap); a frame the engine knows will be captured, by a
// fired screenshot command or the print-screen key, is presented so that the
// screenshot holds exactly that frame.
TEST_F(EngineRunTest, ScreenshotsHoldTheirOwnFrameWhileOtherFramesGoStraightIntoTheWindow) {
    dir.Write("Mossgarden.ini", "v_vsync 0\r\n");
    Engine& e = Build();
    Platform::ResetInput();
    struct SentinelOn {
        SentinelOn() { Platform::D3D7::GetGLDriver().ClearWindowAfterSwap(true, 0xFFFF00FF); }
        ~SentinelOn() { Platform::D3D7::GetGLDriver().ClearHooks(); }
    } sentinel;
    struct Shot {
        int frame;
        bool key;  // the print-screen key, else the console command
        const char* file;
    } shots[] = {{4, false, "ScreenCaptures\\picture000.bmp"}, {7, true, "ScreenCaptures\\picture001.bmp"}};
    const auto red = [](int frame) { return 30 * frame; };
    int frames = 0;
    while (frames < 10) {
        Platform::WindowMessage message;
        if (Platform::PeekMessage(message)) {
            Platform::DispatchMessage(message);
            continue;
        }
        ++frames;
        Platform::FeedKey(PrintScreenScancode, frames == shots[1].frame);
        e.GetRenderSystem()->SetClearColor(Vector4(float(red(frames)) / 255.0f, 100.0f / 255.0f, 200.0f / 255.0f, 1.0f));
        e.BeginFrame();
        if (frames == shots[0].frame)
            e.GetConfig()->Execute("sc_take_screenshot");
        e.EndFrame(0);
    }
    EXPECT_GE(Platform::D3D7::GetGLDriver().PresentsInWindow(), 6u);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        Image picture;
        ASSERT_TRUE(picture.Load(e.GetMessageManager(), e.GetFileManager(), shot.file));
        ASSERT_EQ(picture.GetWidth(), 640u);
        for (const auto& at : {std::pair<std::uint32_t, std::uint32_t>{320, 240}, {5, 5}, {630, 470}}) {
            const std::uint8_t* p =
                picture.GetData() + (std::size_t(at.second) * picture.GetWidth() + at.first) * picture.GetBytesPerPixel();
            EXPECT_TRUE(Near(p, red(shot.frame), 100, 200))
                << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ") at " << at.first << ", " << at.second;
        }
    }
    EXPECT_FALSE(dir.Exists("ScreenCaptures/picture002.bmp"));
}
