/*
 * Implements the per-user half of a shared shader. Construction seeds the clock of each
 * random-start stage and counts this user on the Shader, and destruction takes the count back and
 * deletes the shader at zero. Update feeds the timer manager's step into Advance. Advance moves
 * each stage's clock, folds it into one period, turns it into a whole frame, and then moves the
 * grid window or sets the current frame that Apply hands to the shader along with this user.
 */
#include "engine/render/ShaderUser.h"

#include "engine/Random.h"
#include "engine/TimerManager.h"
#include "engine/render/Shader.h"

#include <cmath>

namespace Brassmoth {

namespace {

// The sampled window of a grid cell is the cell shrunk by this share and
// centred, so that filtering never reaches the neighbouring cells.
constexpr float CellMargin = 0.01f;

// The whole frames in time, or 0 for a time below 0.
std::uint32_t WholeFrames(float time) {
    // The negated test also sends NaN to frame 0, as well as zero and negative times.
    if (!(time > 0.0f)) {
        return 0;
    }
    // Converting a float beyond the range of uint32 is undefined, so very large times clamp to the
    // largest value.
    return time >= 4294967295.0f ? 4294967295u : static_cast<std::uint32_t>(time);
}

}  // namespace

ShaderUser::ShaderUser(MessageManager* log, TimerManager* timers, Shader* shader, const ShaderDescriptor& descriptor)
    : ShaderDescriptor(descriptor), log(log), timers(timers), shader(shader) {
    for (std::uint32_t i = 0; i < GetStageCount(); ++i) {
        const ShaderStage& stage = GetStage(i);
        if ((stage.flags & ShaderStage::RandomStart) != 0) {
            animationTime[i] = RandomRangeF(0.0f, static_cast<float>(stage.frameCount));
        }
    }
    // Pairs with RemoveUser in the destructor, so the shader's count matches the live users.
    shader->AddUser();
}

ShaderUser::~ShaderUser() {
    if (shader->RemoveUser() == 0) {
        delete shader;
    }
}

void ShaderUser::Apply() { shader->Apply(*this); }

void ShaderUser::Update() { Advance(timers->GetDelta()); }

void ShaderUser::Advance(float seconds) {
    for (std::uint32_t i = 0; i < GetStageCount(); ++i) {
        ShaderStage& stage = GetStage(i);
        float& time = animationTime[i];
        const std::uint32_t frames = stage.frameCount;
        // Stages with no animation or no frames keep their clock unchanged, but their frame below
        // is still derived from it.
        if (stage.animationType != ShaderStage::AnimationNone && frames > 0) {
            const float period = static_cast<float>(frames);
            time += stage.speed * seconds;
            // A time many periods ahead (a huge speed) is brought back at
            // once; subtracting a period from it could change nothing.
            if (time > 2.0f * period) {
                time = std::fmod(time, period);
            }
            // A time exactly equal to the period stays as it is. For example, with 4 frames a time
            // of 4.0 gives frame 4, which the check below wraps to 0.
            while (time > period) {
                time -= period;
            }
        }
        std::uint32_t frame = WholeFrames(time);
        // With 8 frames and a time of 19.5, fmod gives 3.5, which is frame 3 and already in range.
        if (frames > 0 && frame >= frames) {
            frame %= frames;
        }
        switch (stage.animationType) {
            case ShaderStage::AnimationNone:
                stage.currentFrame = 0;
                break;
            case ShaderStage::AnimationGrid: {
                stage.currentFrame = 0;
                // Zero columns or rows would divide by zero, so the texture window keeps its last
                // values.
                if (stage.columns == 0 || stage.rows == 0) {
                    break;
                }
                const std::int64_t column = frame % stage.columns;
                const std::int64_t row = frame / stage.columns;
                // Frame rows count down from the top of V. Example: 4 columns, 2 rows, frame 5
                // gives column 1, row 1, cell row 0, so scaleU 0.2475, offsetU 0.25125, scaleV
                // 0.495, offsetV 0.0025.
                const std::int64_t cellRow = static_cast<std::int64_t>(stage.rows) - row - 1;
                const float k = 1.0f - CellMargin;
                stage.scaleU = k / static_cast<float>(stage.columns);
                stage.scaleV = k / static_cast<float>(stage.rows);
                stage.offsetU = stage.scaleU * (static_cast<float>(column) + CellMargin / 2.0f) / k;
                stage.offsetV = stage.scaleV * (static_cast<float>(cellRow) + CellMargin / 2.0f) / k;
                break;
            }
            default:
                stage.currentFrame = frame;
                break;
        }
    }
}

}  // namespace Brassmoth
