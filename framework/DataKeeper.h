#pragma once

// A named set of loaded scene resources: shader users, model templates and
// particle systems, each filed under a text name. The keeper owns what is
// filed in it and frees it when it is destroyed; the base of the game's
// resource sets.
//
// Filling: the virtual LoadResources, run by Load on the caller's thread or,
// for a keeper built threaded, on a worker of its own. The framework's
// LoadResources makes four defaults and reads the XML resource lists named in
// GetResourceFiles (the vocabulary is described at ReadResourceNode); a
// derived set may call it and add its own resources, or replace it.
//
// Threads: while a worker loads, only the worker touches the keeper; nothing
// may read the keeper before WaitLoaded has returned. WaitLoaded joins the
// worker and rethrows on the calling thread whatever the load threw (a
// FatalError from the log's fatal path included). The destructor waits for a
// worker that still runs and drops its error; a derived set whose own fields
// the load fills must call WaitForWorker first in its own destructor, so the
// worker never runs into a half-destroyed object.
//
// Errors: a resource list that does not parse is logged and the others are
// still read; a model file that cannot be read gives the model manager's box;
// a duplicate name is logged as an error and the first entry stays. An object
// refused as a duplicate is still kept (its filer may hold its own pointer to
// it) and freed with the rest.
//
// Destruction order: the worker joined; the named shader users released
// through the shader manager; the named models and particle systems deleted;
// the refused objects freed likewise; the default shader user released; the
// default model, sprite group and particle system deleted.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brassmoth {
class Engine;
class FileManager;
class MessageManager;
class Model;
class ModelManager;
class ParticleSystem;
class ParticleSystemManager;
class ShaderManager;
class ShaderUser;
class SpriteGroup;
class SpriteGroupManager;
class TextureManager;
}

namespace GameTools {
class XMLNode;
}

namespace Platform {
class Thread;
}

namespace GameFramework {

class DataKeeper {
public:
    // Anonymous names count up from here, zero-padded to AnonymousDigits.
    static constexpr std::uint32_t FirstAnonymousName = 123456789;
    static constexpr std::uint32_t AnonymousDigits = 9;
    // The most digits a counter token may ask for ("%i10%").
    static constexpr std::int32_t MostCounterDigits = 10;

    // Copies the engine's managers; threaded makes Load run on a worker.
    DataKeeper(Brassmoth::Engine* engine, const std::string& language, bool threaded);
    virtual ~DataKeeper();
    DataKeeper(const DataKeeper&) = delete;
    DataKeeper& operator=(const DataKeeper&) = delete;

    // Threaded: starts the worker running LoadResources and returns at once
    // (a worker that cannot be started is the fatal error "Failed to create
    // "DataKeeper::Load" thread"); otherwise runs LoadResources here and
    // lets its exceptions through.
    void Load();
    // Waits for the worker when there is one and rethrows what its load
    // threw; returns at once otherwise.
    void WaitLoaded();
    bool IsThreaded() const { return threaded; }

    // The framework's loading: the defaults, then every resource list.
    virtual void LoadResources();

    // A null object is ignored; a name already filed is logged as
    // duplicated and the object is kept aside, unfiled.
    void AddShaderUser(const std::string& name, Brassmoth::ShaderUser* user);
    void AddModel(const std::string& name, Brassmoth::Model* model);
    void AddParticleSystem(const std::string& name, Brassmoth::ParticleSystem* system);
    // The same under the map's entry count + FirstAnonymousName.
    void AddAnonymousShaderUser(Brassmoth::ShaderUser* user);
    void AddAnonymousModel(Brassmoth::Model* model);
    void AddAnonymousParticleSystem(Brassmoth::ParticleSystem* system);

    // Reads one XML resource list (its name as the file manager takes it).
    void ReadResourceFile(const std::string& fileName);
    // The resource vocabulary, from one element down:
    //  - "loop" (attributes "counter" = "i", "start" = 0, "count" = 0) reads
    //    its children once per value from start while below count;
    //  - an element with a non-empty "name" is a resource, skipped when its
    //    "language" attribute differs from the keeper's: "model" (file_name,
    //    color_verticies, animation_speed) and "shader" (diffuse_file_name,
    //    opacity_file_name, clamp, animation_type, net_size, frame_count,
    //    animation_speed) are filed under prefix + name; any other named
    //    element is ignored with its children;
    //  - any other element reads its children, adding its tag and "/" to the
    //    prefix unless the tag is "resources" or empty.
    // Names and file names take the counters ("%i%", zero-padded "%j2%").
    void ReadResourceNode(GameTools::XMLNode& element, const std::string& folder, const std::string& prefix,
                          std::vector<std::string>& counterNames, std::vector<std::uint32_t>& counterValues);
    // Every counter token of text replaced, outermost counter first.
    static std::string SubstituteCounters(const std::string& text, const std::vector<std::string>& counterNames,
                                          const std::vector<std::uint32_t>& counterValues);
    // The list's folder as the loaders take names: its directory with
    // everything up to and including the first "data\\" removed.
    static std::string GetResourceFolder(const std::string& fileName);

    // The XML resource lists LoadResources reads, in order; filled by the owner.
    std::vector<std::string>& GetResourceFiles() { return resourceFiles; }
    const std::string& GetLanguage() const { return language; }

    // Look-ups by name; none when nothing is filed under it.
    Brassmoth::ShaderUser* GetShaderUser(const std::string& name) const;
    Brassmoth::Model* GetModel(const std::string& name) const;
    Brassmoth::ParticleSystem* GetParticleSystem(const std::string& name) const;
    const std::map<std::string, Brassmoth::ShaderUser*>& GetShaderUsers() const { return shaderUsers; }
    const std::map<std::string, Brassmoth::Model*>& GetModels() const { return models; }
    const std::map<std::string, Brassmoth::ParticleSystem*>& GetParticleSystems() const { return particleSystems; }

    Brassmoth::ShaderUser* GetDefaultShaderUser() const { return defaultShaderUser; }
    Brassmoth::Model* GetDefaultModel() const { return defaultModel; }
    Brassmoth::SpriteGroup* GetDefaultSpriteGroup() const { return defaultSpriteGroup; }
    Brassmoth::ParticleSystem* GetDefaultParticleSystem() const { return defaultParticleSystem; }

protected:
    // Joins a worker that still runs; its error is dropped.
    void WaitForWorker();

    Brassmoth::Engine* engine;
    Brassmoth::MessageManager* log;
    Brassmoth::FileManager* files;
    Brassmoth::ShaderManager* shaderManager;
    Brassmoth::TextureManager* textureManager;
    Brassmoth::ModelManager* modelManager;
    Brassmoth::SpriteGroupManager* spriteGroupManager;
    Brassmoth::ParticleSystemManager* particleSystemManager;

private:
    void ReadModel(GameTools::XMLNode& element, const std::string& folder, const std::string& fullName,
                   const std::vector<std::string>& counterNames, const std::vector<std::uint32_t>& counterValues);
    void ReadShader(GameTools::XMLNode& element, const std::string& folder, const std::string& fullName,
                    const std::vector<std::string>& counterNames, const std::vector<std::uint32_t>& counterValues);
    void FreeEverything();

    std::vector<std::string> resourceFiles;
    std::string language;
    bool threaded;
    std::unique_ptr<Platform::Thread> worker;

    Brassmoth::ShaderUser* defaultShaderUser = nullptr;
    Brassmoth::Model* defaultModel = nullptr;
    Brassmoth::SpriteGroup* defaultSpriteGroup = nullptr;
    Brassmoth::ParticleSystem* defaultParticleSystem = nullptr;

    std::map<std::string, Brassmoth::ShaderUser*> shaderUsers;
    std::map<std::string, Brassmoth::Model*> models;
    std::map<std::string, Brassmoth::ParticleSystem*> particleSystems;
    // Refused duplicates, freed with the rest.
    std::vector<Brassmoth::ShaderUser*> refusedShaderUsers;
    std::vector<Brassmoth::Model*> refusedModels;
    std::vector<Brassmoth::ParticleSystem*> refusedParticleSystems;
};

}  // namespace GameFramework
