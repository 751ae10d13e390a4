/*
 * Drives the level camera. The constructor sets the clip planes, reads five view numbers from the
 * level's camera file, restores the view type saved in the config, and picks a random quarter-turn
 * start angle. Update runs each frame. It advances the intro or outro, glides the flat/tilted
 * blend value and saves it to the config, and bends this frame's pose by the transition. It then
 * adds the mouse turn and poses the view around the board box's centre. It writes the result to
 * the GameCamera and to the engine camera's world transform. The config variables carry the view
 * over to later levels.
 */
#include "game/board/CameraControl.h"

#include "engine/Config.h"
#include "engine/Controls.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/Matrix4.h"
#include "engine/MessageManager.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/StringUtils.h"
#include "engine/TimerManager.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "framework/ReadRequiredWord.h"
#include "game/LevelManager.h"
#include "game/board/LevelView.h"
#include "gametools/GameCamera.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor {

using namespace Brassmoth;

// boardBox is kept as a reference and read in every Update, so the box must outlive this object.
CameraControl::CameraControl(Engine* engine, const LevelEntry& level, const BoundingBox& boardBox)
    : timers(engine->GetTimerManager()),
      controls(engine->GetControls()),
      config(engine->GetConfig()),
      cameraFileName(GetCameraFileName(level.cameraName)),
      boardBox(boardBox),
      gameCamera(std::make_unique<GameTools::GameCamera>(engine)) {
    gameCamera->SetNearClip(NearClip);
    gameCamera->SetFarClip(FarClip);
    // A level without its camera cannot be shown: a damaged or missing
    // camera file ends the game in the fatal error that names it, as a
    // damaged board file does.
    try {
        // Only FileError is caught. It comes from opening the file or from ReadCameraFile's checks
        // and is turned into the fatal message that names the file.
        ReadCameraFile(*engine->GetFileManager());
    } catch (const FileError& error) {
        engine->GetMessageManager()->Fatal(error.GetMessage());
    }
    // Flat and tilted start at the end of their glide (0 or 1). Any other number, 2 included,
    // takes the free value stored by an earlier wheel move.
    switch (TextToInt(config->GetValue("g_camera_type"), 10)) {
    case 0:
        type = 0;
        value = 0.0f;
        break;
    case 1:
        type = 1;
        value = 1.0f;
        break;
    default:
        type = 2;
        value = TextToFloat(config->GetValue("g_camera_value"));
        break;
    }
    // Matching the target here means a later wheel step moves from the view actually shown.
    targetValue = value;
    // RandomRange(0, 3) quarter turns give the board one of its quarter-turn orientations at each
    // level start.
    startAngle = static_cast<float>(RandomRange(0, 3)) * QuarterTurn;
}

CameraControl::~CameraControl() = default;

std::string CameraControl::GetCameraFileName(const std::string& cameraName) {
    // The camera name is pasted in unchecked, with backslash separators.
    return "data\\boards\\" + cameraName + ".ini";
}

void CameraControl::ReadCameraFile(FileManager& files) {
    std::unique_ptr<FileTextual> file(files.OpenTextual(cameraFileName, FileTextual::ModeRead, TextEncoding::Ansi));
    // The order of these pointers is the order of the five words in the file.
    float* const numbers[] = {&heightFlat, &offsetFlat, &heightTilted, &offsetTilted, &distance};
    for (float* number : numbers) {
        *number = GameFramework::ReadRequiredFloat(*file, cameraFileName);
        // NaN and infinities fail isfinite; 2e6 fails the reach test. The loop stops at the first
        // bad number, keeping the numbers already read.
        if (!std::isfinite(*number) || std::fabs(*number) > CameraReach)
            throw FileError("Incorrect \"" + cameraFileName + "\" file format: the view number " +
                            FloatToText(*number, 6) + " is not a finite number within " + FloatToText(CameraReach, 0));
    }
}

void CameraControl::StartIntro() {
    introActive = 1;
    // Restarting at 0 means the swing always plays in full, even if called mid-transition.
    transition = 0.0f;
}

void CameraControl::StartOutro() {
    outroActive = 1;
    transition = 0.0f;
}

void CameraControl::SetView3D(bool tilted) {
    type = tilted ? 1 : 0;
    config->SetValue("g_camera_type", tilted ? "1" : "0");
}

LevelViewNumbers CameraControl::GetNumbers() const {
    return {heightFlat, offsetFlat, heightTilted, offsetTilted, distance};
}

const Matrix4& CameraControl::GetWorldTransform() const {
    return gameCamera->GetCamera()->GetAttachPostTransform();
}

void CameraControl::Update() {
    const float dt = timers->GetDelta();

    // At 0.45 per second the intro ends once transition passes 1, after about 2.2 s. The outro
    // stays active, clamped at 1.
    if (introActive != 0 || outroActive != 0) {
        transition += TransitionRate * dt;
        if (transition > 1.0f) {
            if (introActive != 0)
                introActive = 0;
            else
                transition = 1.0f;  // the outro holds its end pose
        }
    }

    // Flat and tilted glide at 2 per second and may overshoot 0 or 1 for a frame; the clamp below
    // fixes that. Example: going from flat to tilted takes 0.5 s. The target tracks the value so
    // the wheel starts from here.
    if (type == 0 || type == 1) {
        value += type == 0 ? -ViewRate * dt : ViewRate * dt;
        targetValue = value;
    }

    // Any non-zero delta is one step, however many notches it holds.
    const std::int32_t wheel = controls->GetWheelDelta();
    if (wheel != 0) {
        type = 2;
        config->SetValue("g_camera_type", "2");
        // Wheel delta of 1 or more lowers the target toward flat; a negative delta raises it
        // toward tilted.
        targetValue += wheel >= 1 ? -WheelStep : WheelStep;
    }
    targetValue = std::clamp(targetValue, 0.0f, 1.0f);

    // Example: value 0.40, target 0.25, dt 0.05 gives a step of 0.05 and a value of 0.35. The
    // config is rewritten on each frame of the glide.
    if (type == 2 && value != targetValue) {
        const float step = WheelGlideRate * dt;
        value = value < targetValue ? std::min(value + step, targetValue) : std::max(value - step, targetValue);
        config->SetValue("g_camera_value", FloatToText(value, 6));
    }
    value = std::clamp(value, 0.0f, 1.0f);

    // The transitions bend only this frame's pose; value keeps its own.
    float v = value;
    float extraYaw = 0.0f;
    float extraHeight = 0.0f;
    float extraDistance = 0.0f;
    const float t = transition;
    if (introActive != 0) {
        // Example: at t = 0.5 the view is 0.25 + 0.5 × value, and the board is turned an extra
        // 0.785 rad. The camera sits 37.5 higher, and the distance term is 0.75 × distance. All of
        // this reaches zero at t = 1.
        v = (1.0f - t) * TransitionValue + t * value;
        extraYaw = (1.0f - t) * QuarterTurn;
        extraHeight = (1.0f - t) * TransitionHeight;
        extraDistance = (1.0f - t) * distance * TransitionDistance;
    } else if (outroActive != 0) {
        // Mirrors the intro: it heads toward the 0.5 view, higher and further, but turns the other
        // way.
        v = (1.0f - t) * value + t * TransitionValue;
        extraYaw = -t * QuarterTurn;
        extraHeight = t * TransitionHeight;
        extraDistance = t * distance * TransitionDistance;
    }

    // Horizontal mouse motion turns the board only while "MOUSE2" is held. userAngle is never
    // reset, so the turn lasts to the end of the level.
    if (controls->IsKeyDown("MOUSE2"))
        userAngle += controls->GetMouseMovement().x * TurnPerMotion;

    // All turning (player, start, tutorial, transition) is one yaw about the board's centre.
    const float yaw = userAngle + startAngle + tutorialAngle + extraYaw;
    const LevelViewPose pose = PoseLevelView(GetNumbers(), boardBox.GetCenter(), v, yaw, extraHeight, extraDistance);
    gameCamera->targetRotation = pose.rotation;
    gameCamera->targetPosition = pose.position;
    gameCamera->JumpToTarget();
    gameCamera->Update();
    // The yaw's board turn is applied after the game camera's own update.
    gameCamera->GetCamera()->SetWorldTransform(pose.turn);
}

}  // namespace Quillmoor
