/*
 * Turns a shader descriptor into loaded textures and binds them for drawing. The constructor walks
 * the descriptor's stages through LoadStage, which builds one texture slot per frame (one for a
 * still or grid stage, frameCount for a sequence). It derives each frame's image names with
 * MakeFrameName and turns them into lower-case data paths with the jpg fall-back before acquiring
 * them from the texture manager. Apply then pushes the user's blending and each stage's current
 * frame to the render system, and the destructor hands every reference back.
 */
#include "engine/render/Shader.h"

#include "engine/FileManager.h"
#include "engine/StringUtils.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/TextureManager.h"

#include <algorithm>

namespace Brassmoth {

namespace {

bool IsDiffuseSequence(std::uint32_t type) {
    return type == ShaderStage::AnimationDiffuseSequence || type == ShaderStage::AnimationBothSequences;
}

bool IsOpacitySequence(std::uint32_t type) {
    return type == ShaderStage::AnimationOpacitySequence || type == ShaderStage::AnimationBothSequences;
}

// Counts base-10 digits, 1 for 0: 9 gives 1, 16 gives 2, 100 gives 3. MakeFrameName uses it as the
// width of the frame number.
std::int64_t DecimalDigits(std::uint32_t value) {
    std::int64_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

Shader::Shader(MessageManager* log, FileManager* files, Config* configuration, RenderSystem* renderSystem,
               TextureManager* textures, const ShaderDescriptor& descriptor)
    : log(log), files(files), configuration(configuration), renderSystem(renderSystem), textures(textures) {
    for (std::uint32_t i = 0; i < descriptor.GetStageCount(); ++i) {
        LoadStage(descriptor.GetStage(i));
    }
}

Shader::~Shader() {
    for (auto& frames : stages) {
        for (Texture2D* texture : frames) {
            textures->ReleaseTexture(texture);
        }
    }
}

std::uint32_t Shader::GetFrameCount(std::uint32_t stage) const {
    return stage < stages.size() ? static_cast<std::uint32_t>(stages[stage].size()) : 0;
}

Texture2D* Shader::GetTexture(std::uint32_t stage, std::uint32_t frame) const {
    if (stage >= stages.size() || frame >= stages[stage].size()) {
        return nullptr;
    }
    return stages[stage][frame];
}

std::string Shader::MakeFrameName(const std::string& name, std::uint32_t frameCount, std::uint32_t frame) {
    const std::string extension = FileManager::GetExtension(name);
    const std::int64_t digits = DecimalDigits(frameCount);
    // Drops the extension, its dot and as many characters as frameCount has digits. A name too
    // short for that ("a.bmp" with 100 frames gives 5 - 3 - 3 - 1 = -2) is clamped to keep nothing
    // before the number.
    std::int64_t kept = static_cast<std::int64_t>(name.size()) - static_cast<std::int64_t>(extension.size()) - digits - 1;
    if (kept < 0) {
        kept = 0;
    }
    return name.substr(0, static_cast<std::size_t>(kept)) + UnsignedToText(frame, static_cast<int>(digits)) + "." +
           extension;
}

std::string Shader::ResolveImageName(const std::string& dataPath) const {
    // Any path not ending in jpg, or a jpg that exists, is returned at once. Otherwise jp2 is
    // tried before bmp, and the first that exists wins.
    if (!FileManager::HasExtension(dataPath, "jpg") || files->Exists(dataPath)) {
        return dataPath;
    }
    for (const char* extension : {"jp2", "bmp"}) {
        std::string candidate = dataPath;
        FileManager::ChangeExtension(candidate, extension);
        if (files->Exists(candidate)) {
            return candidate;
        }
    }
    return dataPath;
}

std::string Shader::TexturePath(const std::string& name) const {
    return ResolveImageName(ToLowerCopy(FileManager::GetDataPath(name)));
}

void Shader::LoadStage(const ShaderStage& stage) {
    const std::uint32_t type = stage.animationType;
    const bool sequence = IsDiffuseSequence(type) || IsOpacitySequence(type);
    // Sequence stages get one slot per frame, every other type a single slot; all start null,
    // which is what a NoTexture stage keeps.
    std::vector<Texture2D*> frames(sequence ? stage.frameCount : 1, nullptr);
    if ((stage.flags & ShaderStage::NoTexture) == 0) {
        const bool mip = (stage.flags & ShaderStage::MipMapping) != 0;
        for (std::uint32_t i = 0; i < frames.size(); ++i) {
            std::string diffuse = stage.diffuseName;
            if (IsDiffuseSequence(type)) {
                diffuse = MakeFrameName(diffuse, stage.frameCount, i);
            }
            std::string opacity = stage.opacityName;
            if (IsOpacitySequence(type)) {
                opacity = MakeFrameName(opacity, stage.frameCount, i);
            }
            // An empty opacity name is passed on as empty rather than run through TexturePath, so
            // no opacity image is requested.
            frames[i] = textures->AcquireTexture(mip, TexturePath(diffuse), opacity.empty() ? opacity : TexturePath(opacity));
        }
    }
    // Pushed even for a NoTexture stage, so index i here stays stage i of the descriptor and of
    // the user.
    stages.push_back(std::move(frames));
}

void Shader::Apply(const ShaderUser& user) {
    if ((user.GetFlags() & ShaderDescriptor::AlphaBlend) != 0) {
        renderSystem->SetAlphaBlend(true);
        renderSystem->SetBlend(user.GetBlendSource(), user.GetBlendDestination());
    } else {
        renderSystem->SetAlphaBlend(false);
    }
    // The per-stage caches hold the device's stages only; a user with more
    // stages than that is not drawn by the model, and its extra stages are
    // not set here.
    const std::uint32_t deviceStages = renderSystem->GetTextureStages();
    const std::uint32_t used = std::min(user.GetStageCount(), deviceStages);
    for (std::uint32_t i = 0; i < used; ++i) {
        const ShaderStage& stage = user.GetStage(i);
        // A current frame beyond the stage's slots, or a NoTexture stage, binds null through
        // GetTexture.
        renderSystem->SetTexture(i, GetTexture(i, stage.currentFrame));
        renderSystem->SetTextureFilter(
            i, (stage.flags & ShaderStage::MipMapping) != 0 ? TextureFilterMipMap : TextureFilterLinear);
        renderSystem->SetTextureAdressU(i, stage.addressU);
        renderSystem->SetTextureAdressV(i, stage.addressV);
        renderSystem->SetTextureMatrix(i, stage.scaleU, stage.scaleV, stage.offsetU, stage.offsetV);
    }
    // Device stages this user does not fill are unbound, so a texture from the previous draw does
    // not stay on them.
    for (std::uint32_t i = used; i < deviceStages; ++i) {
        renderSystem->SetTexture(i, nullptr);
    }
}

}  // namespace Brassmoth
