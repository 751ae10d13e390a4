#pragma once

// Owns every shader user and the texture manager. Users whose descriptors
// are equal share one Shader (the loaded textures); each user keeps its own
// states and animation. The Engine makes the manager and calls Update once
// per frame; models, particle systems, the GUI, the framework's resource sets
// and the game ask it for users and give them back.
//
// Threads: the loading thread may create users while the main thread
// updates, applies and releases them; the user table is guarded by the
// manager's lock (textures are loaded outside it).

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Brassmoth {

class Config;
class FileManager;
class MessageManager;
class RenderSystem;
class ShaderDescriptor;
class ShaderUser;
class TextureManager;
class TimerManager;

class ShaderManager {
public:
    ShaderManager(MessageManager* log, FileManager* files, TimerManager* timers, Config* configuration,
                  RenderSystem* renderSystem);
    // Deletes every user (and with the last user of each its shader), then
    // the texture manager.
    virtual ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    TextureManager* GetTextureManager() const { return textures; }

    // A new user of the descriptor (copied); the manager keeps it.
    ShaderUser* CreateShaderUser(const ShaderDescriptor& descriptor);
    // A new user of the material file, or of ShaderDescriptor(0) when the
    // file cannot be read (the cause is logged).
    ShaderUser* LoadShaderUser(const std::string& name);
    // Removes and deletes the user; null does nothing. A user the manager
    // does not hold is fatal: "Shader Manager: Failed to remove shader".
    void ReleaseShaderUser(ShaderUser* user);

    // Once per frame: ShaderUser::Update of every user.
    void Update();

    // Distinct shaders alive and users held.
    std::uint32_t GetShaderCount() const;
    std::uint32_t GetShaderUserCount() const;

private:
    MessageManager* log;
    FileManager* files;
    TimerManager* timers;
    Config* configuration;
    RenderSystem* renderSystem;
    TextureManager* textures;  // owned
    std::unordered_multimap<std::uint32_t, ShaderUser*> users;  // by descriptor checksum; owned
    std::uint32_t shaderCount = 0;
    mutable std::mutex lock;
};

}  // namespace Brassmoth
