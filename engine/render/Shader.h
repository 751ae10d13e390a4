#pragma once

// The shareable half of a material in use: the textures of each stage (one
// per frame of a sequence animation), acquired from the texture manager. The
// shader manager makes one Shader for every set of equal descriptors
// (ShaderDescriptor::Equals) and deletes it with its last ShaderUser; each
// texture reference holds one count of the texture manager.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ShaderDescriptor.h"

namespace Brassmoth {

class Config;
class FileManager;
class MessageManager;
class RenderSystem;
class ShaderUser;
class Texture2D;
class TextureManager;

class Shader {
public:
    // Loads the textures of every stage of descriptor.
    Shader(MessageManager* log, FileManager* files, Config* configuration, RenderSystem* renderSystem,
           TextureManager* textures, const ShaderDescriptor& descriptor);
    // Releases every texture reference.
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Sets the user's blending, and per stage the texture of its current
    // frame, filter, addressing and texture matrix, through the render-state
    // cache; unbinds every further stage of the device.
    void Apply(const ShaderUser& user);

    std::uint32_t GetStageCount() const { return static_cast<std::uint32_t>(stages.size()); }
    // Frames of a stage: its frame count for sequence animations, else 1.
    std::uint32_t GetFrameCount(std::uint32_t stage) const;
    // The texture of a frame; null for a stage that loads no texture or a
    // frame out of range.
    Texture2D* GetTexture(std::uint32_t stage, std::uint32_t frame) const;

    // The users sharing this shader (changed under the shader manager's lock).
    std::uint32_t GetUserCount() const { return userCount; }
    void AddUser() { ++userCount; }
    // Returns the count left.
    std::uint32_t RemoveUser() { return userCount > 0 ? --userCount : 0; }

    // The name of one frame of a sequence: the digits before the extension
    // replaced by frame written with as many digits as frameCount has
    // ("fx\\fire00.jpg", 16 frames, frame 7 -> "fx\\fire07.jpg").
    static std::string MakeFrameName(const std::string& name, std::uint32_t frameCount, std::uint32_t frame);
    // A ".jpg" data path whose file does not exist becomes ".jp2" or ".bmp",
    // the first that exists; when neither does, the name stays as it is.
    std::string ResolveImageName(const std::string& dataPath) const;

private:
    void LoadStage(const ShaderStage& stage);
    // The data path of an image name, in lower case, with the extension
    // fall-back; empty stays empty.
    std::string TexturePath(const std::string& name) const;

    [[maybe_unused]] MessageManager* log;
    FileManager* files;
    [[maybe_unused]] Config* configuration;
    RenderSystem* renderSystem;
    TextureManager* textures;
    // One entry per frame; null entries for a stage that loads no texture.
    std::vector<std::vector<Texture2D*>> stages;
    std::uint32_t userCount = 0;
};

}  // namespace Brassmoth
