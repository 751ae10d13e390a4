#pragma once

// Places the level camera around the board. The camera stands on the +x side
// of the board's centre and always looks along -x; the board is turned under
// it by the camera's world transform (M = T(offset, 0, 0) x Rz(-yaw) x
// T(-centre)), so the player's turn, the start angle, the tutorial's turn and
// the swing of the intro and outro are all one yaw.
//
// The view blends between flat (value 0, straight from above) and tilted
// (value 1). The view type lives in "g_camera_type" (0 flat, 1 tilted, 2 the
// free value the wheel sets, kept in "g_camera_value"), so the next level
// starts as this one was left; the game registers both variables.
//
// Camera file "data\\boards\\<camera name>.ini": five whitespace-separated
// words read as floats in the order heightFlat, offsetFlat, heightTilted,
// offsetTilted, distance ("//" comments allowed). A file that cannot be
// opened, a missing word or one that is not wholly a number, or a number
// that is not finite or lies beyond CameraReach (the view's products would
// overflow into NaN poses, and the depth sorts of what is drawn need ordered
// keys), is the fatal error naming the file from the constructor.
//
// The camera control drives the engine's default camera through its own
// GameCamera and reads the board's box every frame; the box must outlive it
// (the game logic destroys the camera control before the board). Main thread
// only; times in seconds, angles in radians, lengths in world units.

#include "engine/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brassmoth {
class BoundingBox;
class Config;
class Controls;
class Engine;
class FileManager;
struct Matrix4;
class TimerManager;
}  // namespace Brassmoth

namespace GameTools {
class GameCamera;
}

namespace Quillmoor {

struct LevelEntry;
struct LevelViewNumbers;

class CameraControl {
public:
    // Far beyond any board's view, and far from a float's overflow.
    static constexpr float CameraReach = 1.0e6f;
    static constexpr float NearClip = 50.0f;
    static constexpr float FarClip = 2000.0f;
    static constexpr float QuarterTurn = 1.5707964f;
    // Transition progress per second: the intro lasts 1 / 0.45 s.
    static constexpr float TransitionRate = 0.45f;
    // Value per second of the flat/tilted glide and of the wheel's glide.
    static constexpr float ViewRate = 2.0f;
    static constexpr float WheelGlideRate = 1.0f;
    static constexpr float WheelStep = 0.15f;
    // Radians per unit of horizontal mouse motion while "MOUSE2" is held.
    static constexpr float TurnPerMotion = 0.01f;
    static constexpr float TransitionHeight = 75.0f;
    static constexpr float TransitionDistance = 1.5f;
    static constexpr float TransitionValue = 0.5f;

    // boardBox: the board's bounding box, whose centre is the pivot of the
    // view. Throws FileError when the camera file cannot be opened.
    CameraControl(Brassmoth::Engine* engine, const LevelEntry& level, const Brassmoth::BoundingBox& boardBox);
    ~CameraControl();
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    static std::string GetCameraFileName(const std::string& cameraName);

    void StartIntro();
    void StartOutro();
    // Flat (false) or tilted (true), also for the levels after this one.
    void SetView3D(bool tilted);
    // Once per frame, before the board picks through the camera.
    void Update();

    int GetType() const { return type; }
    float GetValue() const { return value; }
    float GetTargetValue() const { return targetValue; }
    float GetUserAngle() const { return userAngle; }
    float GetStartAngle() const { return startAngle; }
    bool IsIntroActive() const { return introActive != 0; }
    bool IsOutroActive() const { return outroActive != 0; }
    float GetTransition() const { return transition; }
    float GetHeightFlat() const { return heightFlat; }
    float GetOffsetFlat() const { return offsetFlat; }
    float GetHeightTilted() const { return heightTilted; }
    float GetOffsetTilted() const { return offsetTilted; }
    float GetDistance() const { return distance; }
    GameTools::GameCamera* GetGameCamera() const { return gameCamera.get(); }

    // The camera file's numbers.
    LevelViewNumbers GetNumbers() const;

    // The world turn this frame's pose gave the engine camera.
    const Brassmoth::Matrix4& GetWorldTransform() const;

    // Written only by the tutorial's camera lesson.
    float tutorialAngle = 0.0f;

private:
    void ReadCameraFile(Brassmoth::FileManager& files);

    Brassmoth::TimerManager* timers;
    Brassmoth::Controls* controls;
    Brassmoth::Config* config;
    std::string cameraFileName;
    const Brassmoth::BoundingBox& boardBox;
    std::unique_ptr<GameTools::GameCamera> gameCamera;
    float heightFlat = 0.0f;
    float heightTilted = 0.0f;
    float offsetFlat = 0.0f;
    float offsetTilted = 0.0f;
    float distance = 0.0f;
    float userAngle = 0.0f;
    int type = 0;
    float value = 0.0f;
    float targetValue = 0.0f;
    float startAngle = 0.0f;
    std::uint8_t introActive = 0;
    std::uint8_t outroActive = 0;
    float transition = 0.0f;
};

}  // namespace Quillmoor
