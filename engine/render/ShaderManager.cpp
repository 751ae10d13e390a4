/*
 * Hands out ShaderUsers and shares one Shader between users of equal descriptors, all under one
 * mutex. Users sit in a multimap keyed by checksum, so a search for a shareable Shader looks at
 * one bucket only. Creation loads textures outside the lock and searches again before keeping a
 * new Shader. shaderCount counts distinct Shaders: it rises when a new one is kept and falls when
 * the last user of one is released. The manager owns the texture manager and deletes it after
 * emptying the user table.
 */
#include "engine/render/ShaderManager.h"

#include "engine/Error.h"
#include "engine/MessageManager.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/TextureManager.h"

#include <memory>

namespace Brassmoth {

namespace {

// The shader of the first user in the table whose descriptor equals descriptor.
Shader* FindSharedShader(const std::unordered_multimap<std::uint32_t, ShaderUser*>& users,
                         const ShaderDescriptor& descriptor) {
    auto range = users.equal_range(descriptor.GetChecksum());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->Equals(descriptor)) {
            return it->second->GetShader();
        }
    }
    return nullptr;
}

}  // namespace

ShaderManager::ShaderManager(MessageManager* log, FileManager* files, TimerManager* timers, Config* configuration,
                             RenderSystem* renderSystem)
    : log(log),
      files(files),
      timers(timers),
      configuration(configuration),
      renderSystem(renderSystem),
      textures(new TextureManager(log, files, configuration, timers, renderSystem)) {}

ShaderManager::~ShaderManager() {
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto& entry : users) {
            delete entry.second;
        }
        users.clear();
        shaderCount = 0;
    }
    // Deleted last, since a Shader's destructor releases its textures into it.
    delete textures;
}

ShaderUser* ShaderManager::CreateShaderUser(const ShaderDescriptor& descriptor) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (Shader* shared = FindSharedShader(users, descriptor)) {
            auto* user = new ShaderUser(log, timers, shared, descriptor);
            users.emplace(user->GetChecksum(), user);
            return user;
        }
    }
    // Textures are loaded outside the lock, so the main thread keeps
    // animating while a loading thread makes a new shader.
    auto made = std::make_unique<Shader>(log, files, configuration, renderSystem, textures, descriptor);
    std::lock_guard<std::mutex> guard(lock);
    // Searched again because another thread may have added an equal shader while this one loaded.
    // Then made is dropped at return, and its destructor releases the textures it acquired.
    Shader* shared = FindSharedShader(users, descriptor);
    if (shared == nullptr) {
        shared = made.release();
        ++shaderCount;
    }
    auto* user = new ShaderUser(log, timers, shared, descriptor);
    users.emplace(user->GetChecksum(), user);
    return user;
}

ShaderUser* ShaderManager::LoadShaderUser(const std::string& name) {
    std::unique_ptr<ShaderDescriptor> descriptor;
    try {
        descriptor = std::make_unique<ShaderDescriptor>(log, files, name);
    } catch (const Error&) {
        // The reader has logged the cause.
        descriptor = std::make_unique<ShaderDescriptor>(0);
    }
    return CreateShaderUser(*descriptor);
}

void ShaderManager::ReleaseShaderUser(ShaderUser* user) {
    if (user == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    auto range = users.equal_range(user->GetChecksum());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == user) {
            users.erase(it);
            // A count of 1 means this user is the shader's last, so one fewer distinct shader
            // remains.
            if (user->GetShader()->GetUserCount() == 1) {
                --shaderCount;
            }
            delete user;
            return;
        }
    }
    // Reached only for a pointer not in the table, such as a user already released.
    log->Fatal("Shader Manager: Failed to remove shader");
}

void ShaderManager::Update() {
    std::lock_guard<std::mutex> guard(lock);
    // Every user animates under the lock, so no user can be created or released in the middle of
    // the walk.
    for (auto& entry : users) {
        entry.second->Update();
    }
}

std::uint32_t ShaderManager::GetShaderCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return shaderCount;
}

std::uint32_t ShaderManager::GetShaderUserCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::uint32_t>(users.size());
}

}  // namespace Brassmoth
