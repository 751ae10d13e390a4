/*
 * Builds shader users, models and particle systems from XML resource files and keeps them by name
 * until it is destroyed. Load runs LoadResources inline or on one worker thread, and WaitLoaded
 * joins that thread and rethrows what it threw. LoadResources makes the default objects, then
 * reads each listed file. ReadResourceNode walks the tree, expands loop elements into counters,
 * builds names from grouping tags, and hands model and shader elements to ReadModel and
 * ReadShader. Everything filed, refused duplicates included, is freed by FreeEverything.
 */
#include "framework/DataKeeper.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/FileManager.h"
#include "engine/MessageManager.h"
#include "engine/StringUtils.h"
#include "engine/Vector3.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/ShaderUser.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"
#include "gametools/XMLNode.h"
#include "gametools/XMLParser.h"
#include "platform/Thread.h"

#include <algorithm>
#include <exception>

namespace GameFramework {

using namespace Brassmoth;
using GameTools::XMLNode;
using GameTools::XMLValue;

namespace {

// Files object under name, or logs the duplicate and keeps it aside.
template <typename Object>
void File(MessageManager* log, std::map<std::string, Object*>& map, std::vector<Object*>& refused,
          const std::string& name, Object* object, const char* leadText) {
    // A null object, such as the result of a failed load, is dropped without a log line.
    if (object == nullptr)
        return;
    // emplace keeps the first object under a name; a later one is logged and parked in refused, so
    // FreeEverything still frees it.
    if (!map.emplace(name, object).second) {
        log->Error(leadText + name + "\" is duplicated");
        refused.push_back(object);
    }
}

template <typename Object>
std::string AnonymousName(const std::map<std::string, Object*>& map) {
    // The name comes from the map's current size: with 3 entries it is the text of 3 +
    // FirstAnonymousName in AnonymousDigits digits; a name already taken, explicitly or otherwise,
    // is refused like any duplicate.
    return UnsignedToText(static_cast<std::uint32_t>(map.size()) + DataKeeper::FirstAnonymousName,
                          DataKeeper::AnonymousDigits);
}

// The attribute's text, or none.
const std::string* Text(XMLNode& element, const char* attribute) {
    XMLValue* value = element.GetAttributeValue(attribute);
    // The pointer points into the element's value, so it is valid only as long as the element.
    return value ? &value->AsString() : nullptr;
}

std::uint32_t AnimationType(const std::string* text) {
    // A missing attribute and any unlisted text both give 0.
    if (!text)
        return 0;
    if (*text == "net")
        return 1;
    if (*text == "diffuse")
        return 2;
    if (*text == "opacity")
        return 3;
    if (*text == "diffuse_and_opacity")
        return 4;
    return 0;
}

}  // namespace

// textureManager is null when the engine has no shader manager; the other managers are copied as
// the engine gives them.
DataKeeper::DataKeeper(Engine* engine, const std::string& language, bool threaded)
    : engine(engine),
      log(engine->GetMessageManager()),
      files(engine->GetFileManager()),
      shaderManager(engine->GetShaderManager()),
      textureManager(engine->GetShaderManager() ? engine->GetShaderManager()->GetTextureManager() : nullptr),
      modelManager(engine->GetModelManager()),
      spriteGroupManager(engine->GetSpriteGroupManager()),
      particleSystemManager(engine->GetParticleSystemManager()),
      language(language),
      threaded(threaded) {}

DataKeeper::~DataKeeper() {
    // Joins first, so a running load is not still filing objects while they are freed.
    WaitForWorker();
    FreeEverything();
}

void DataKeeper::WaitForWorker() {
    if (worker) {
        worker->Join();
        worker.reset();
    }
}

void DataKeeper::FreeEverything() {
    // Shader users go back to the shader manager; models and particle systems are owned here and
    // deleted.
    for (auto& entry : shaderUsers)
        shaderManager->ReleaseShaderUser(entry.second);
    for (auto& entry : models)
        delete entry.second;
    for (auto& entry : particleSystems)
        delete entry.second;
    for (ShaderUser* user : refusedShaderUsers)
        shaderManager->ReleaseShaderUser(user);
    for (Model* model : refusedModels)
        delete model;
    for (ParticleSystem* system : refusedParticleSystems)
        delete system;
    // Clearing the containers and nulling the defaults means a second call frees nothing twice.
    shaderUsers.clear();
    models.clear();
    particleSystems.clear();
    refusedShaderUsers.clear();
    refusedModels.clear();
    refusedParticleSystems.clear();

    if (defaultShaderUser)
        shaderManager->ReleaseShaderUser(defaultShaderUser);
    delete defaultModel;
    delete defaultSpriteGroup;
    delete defaultParticleSystem;
    defaultShaderUser = nullptr;
    defaultModel = nullptr;
    defaultSpriteGroup = nullptr;
    defaultParticleSystem = nullptr;
}

void DataKeeper::Load() {
    // Unthreaded, a load's exceptions reach the caller directly and WaitLoaded has nothing to wait
    // for.
    if (!threaded) {
        LoadResources();
        return;
    }
    // A previous load is joined first, so at most one worker runs; that earlier worker's
    // exception, if any, is not rethrown here.
    WaitForWorker();
    worker = Platform::Thread::Start([this] { LoadResources(); });
    if (!worker)
        log->Fatal("Failed to create \"DataKeeper::Load\" thread");
}

void DataKeeper::WaitLoaded() {
    if (!worker)
        return;
    // Join hands back what the worker threw; the worker is reset before rethrowing, so a later
    // call returns at once.
    std::exception_ptr error = worker->Join();
    worker.reset();
    if (error)
        std::rethrow_exception(error);
}

void DataKeeper::LoadResources() {
    // The defaults are made before any file, so they exist even when every file fails; the box
    // spans -1 to 1 on each axis, and the sprite group and the particle system are hidden.
    defaultShaderUser = shaderManager->CreateShaderUser(ShaderDescriptor());
    defaultModel = modelManager->CreateBoxModel(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f), nullptr,
                                                nullptr, 0);
    defaultSpriteGroup = spriteGroupManager->CreateSpriteGroup(1, defaultShaderUser, nullptr);
    if (defaultSpriteGroup)
        defaultSpriteGroup->SetVisible(0);
    defaultParticleSystem = particleSystemManager->CreateSelfMadeParticleSystem(nullptr);
    if (defaultParticleSystem)
        defaultParticleSystem->SetVisible(0);

    // Files are read in list order, so across files the first definition of a name wins.
    for (const std::string& fileName : resourceFiles)
        ReadResourceFile(fileName);
}

void DataKeeper::AddShaderUser(const std::string& name, ShaderUser* user) {
    File(log, shaderUsers, refusedShaderUsers, name, user, "(DataKeeper::AddShaderUser): Shader User \"");
}

void DataKeeper::AddModel(const std::string& name, Model* model) {
    File(log, models, refusedModels, name, model, "(DataKeeper::AddModel): Model \"");
}

void DataKeeper::AddParticleSystem(const std::string& name, ParticleSystem* system) {
    File(log, particleSystems, refusedParticleSystems, name, system,
         "(DataKeeper::AddParticleSystem): Particle System \"");
}

void DataKeeper::AddAnonymousShaderUser(ShaderUser* user) {
    if (user)
        AddShaderUser(AnonymousName(shaderUsers), user);
}

void DataKeeper::AddAnonymousModel(Model* model) {
    if (model)
        AddModel(AnonymousName(models), model);
}

void DataKeeper::AddAnonymousParticleSystem(ParticleSystem* system) {
    if (system)
        AddParticleSystem(AnonymousName(particleSystems), system);
}

ShaderUser* DataKeeper::GetShaderUser(const std::string& name) const {
    auto found = shaderUsers.find(name);
    return found == shaderUsers.end() ? nullptr : found->second;
}

Model* DataKeeper::GetModel(const std::string& name) const {
    auto found = models.find(name);
    return found == models.end() ? nullptr : found->second;
}

ParticleSystem* DataKeeper::GetParticleSystem(const std::string& name) const {
    auto found = particleSystems.find(name);
    return found == particleSystems.end() ? nullptr : found->second;
}

std::string DataKeeper::GetResourceFolder(const std::string& fileName) {
    std::string folder = FileManager::GetDirectory(fileName);
    const std::string dataPart = "data\\";
    std::size_t data = folder.find(dataPart);
    if (data != std::string::npos)
        folder.erase(0, data + dataPart.size());
    return folder;
}

void DataKeeper::ReadResourceFile(const std::string& fileName) {
    XMLNode root;
    try {
        // Only FileError is caught; any other exception leaves LoadResources and ends the load.
        GameTools::XMLParser parser(*files);
        parser.Load(root, fileName);
    } catch (const FileError& error) {
        // A failed parse leaves the root as it was: empty.
        log->Error(error.GetMessage());
    }
    // Each file starts with no counters, and with its own folder, relative to data, as the base
    // for file names.
    std::vector<std::string> counterNames;
    std::vector<std::uint32_t> counterValues;
    ReadResourceNode(root, GetResourceFolder(fileName), "", counterNames, counterValues);
}

std::string DataKeeper::SubstituteCounters(const std::string& text, const std::vector<std::string>& counterNames,
                                           const std::vector<std::uint32_t>& counterValues) {
    std::string result = text;
    // Counters are tried in the order their loops were entered, outermost first.
    for (std::size_t i = 0; i < counterNames.size() && i < counterValues.size(); ++i) {
        const std::string opening = "%" + counterNames[i];
        // Only the first %name...% token fixes the field width; ReplaceAll then replaces every
        // copy of exactly that token. Example: counter i at 7 and the text tree%i3% give the token
        // %i3%, 3 digits, and the text of 7 in a 3-digit field.
        std::size_t start = result.find(opening);
        if (start == std::string::npos)
            continue;
        std::size_t close = result.find('%', start + 1);
        // Without a closing % this counter is left unsubstituted.
        if (close == std::string::npos)
            continue;
        const std::string token = result.substr(start, close + 1 - start);
        const std::size_t digitsStart = start + opening.size();
        const std::string digitText = close > digitsStart ? result.substr(digitsStart, close - digitsStart) : "";
        // A wider field than the largest value needs is no use; a negative
        // count means none.
        std::int32_t digits = digitText.empty() ? 0 : TextToInt(digitText);
        digits = std::clamp(digits, 0, MostCounterDigits);
        const std::string replacement = UnsignedToText(counterValues[i], digits);
        ReplaceAll(result, token, replacement);
    }
    return result;
}

void DataKeeper::ReadResourceNode(XMLNode& element, const std::string& folder, const std::string& prefix,
                                  std::vector<std::string>& counterNames,
                                  std::vector<std::uint32_t>& counterValues) {
    if (element.GetName() == "loop") {
        const std::string* counter = Text(element, "counter");
        XMLValue* start = element.GetAttributeValue("start");
        XMLValue* count = element.GetAttributeValue("count");
        // A missing start or count counts as 0. Count is the end value, not the number of passes:
        // start 2 and count 5 give 2, 3 and 4, and a start at or past count gives none.
        const std::uint32_t first = start ? static_cast<std::uint32_t>(start->AsInt()) : 0;
        const std::uint32_t end = count ? static_cast<std::uint32_t>(count->AsInt()) : 0;
        // The counter is pushed for the loop's children and popped afterwards, so it is visible
        // only inside the loop; a counter with no name is called i.
        counterNames.push_back(counter ? *counter : "i");
        counterValues.push_back(first);
        for (std::uint32_t value = first; value < end; ++value) {
            counterValues.back() = value;
            // Each pass reads every child again with the same folder and prefix; the loop's own
            // tag adds nothing to names.
            for (XMLNode* child : element.GetChildren())
                ReadResourceNode(*child, folder, prefix, counterNames, counterValues);
        }
        counterNames.pop_back();
        counterValues.pop_back();
        return;
    }

    const std::string* name = Text(element, "name");
    if (name && !name->empty()) {
        const std::string* elementLanguage = Text(element, "language");
        // An element with a language attribute is read only for that language; one without it is
        // read for every language.
        if (elementLanguage && *elementLanguage != language)
            return;
        // Example: an element named oak under an unnamed trees element inside resources becomes
        // trees/oak.
        const std::string fullName = prefix + SubstituteCounters(*name, counterNames, counterValues);
        if (element.GetName() == "model")
            ReadModel(element, folder, fullName, counterNames, counterValues);
        else if (element.GetName() == "shader")
            ReadShader(element, folder, fullName, counterNames, counterValues);
        // A named element with another tag is skipped, and the children of a named element are
        // never visited.
        return;
    }

    const std::string& tag = element.GetName();
    // The root, whose tag is empty, and resources add nothing; any other unnamed tag adds its name
    // and a slash.
    const std::string childPrefix = (tag.empty() || tag == "resources") ? prefix : prefix + tag + "/";
    for (XMLNode* child : element.GetChildren())
        ReadResourceNode(*child, folder, childPrefix, counterNames, counterValues);
}

void DataKeeper::ReadModel(XMLNode& element, const std::string& folder, const std::string& fullName,
                           const std::vector<std::string>& counterNames,
                           const std::vector<std::uint32_t>& counterValues) {
    const std::string* fileName = Text(element, "file_name");
    // Without file_name the path ends in unknown_file_name.
    const std::string file =
        SubstituteCounters(fileName ? *fileName : std::string("unknown_file_name"), counterNames, counterValues);
    XMLValue* colorVertices = element.GetAttributeValue("color_verticies");
    XMLValue* animationSpeed = element.GetAttributeValue("animation_speed");
    // A true color_verticies attribute adds flag 0x20 to the load; otherwise no extra flag is
    // passed.
    const std::uint32_t extraFlags = colorVertices && colorVertices->AsBool() ? 0x20u : 0u;
    Model* model = modelManager->LoadModel(folder + "\\" + file, nullptr, extraFlags);
    // The speed is set only when the load gave a model that has an animation control; a null model
    // reaches AddModel and is dropped there.
    if (model && animationSpeed && model->GetAnimationControl())
        model->GetAnimationControl()->SetSpeed(animationSpeed->AsFloat());
    AddModel(fullName, model);
}

void DataKeeper::ReadShader(XMLNode& element, const std::string& folder, const std::string& fullName,
                            const std::vector<std::string>& counterNames,
                            const std::vector<std::uint32_t>& counterValues) {
    std::string diffuse;
    if (const std::string* text = Text(element, "diffuse_file_name"))
        diffuse = folder + "\\" + SubstituteCounters(*text, counterNames, counterValues);
    std::string opacity;
    if (const std::string* text = Text(element, "opacity_file_name"))
        opacity = *text == "32bit" ? *text : folder + "\\" + SubstituteCounters(*text, counterNames, counterValues);
    XMLValue* clamp = element.GetAttributeValue("clamp");
    XMLValue* netSize = element.GetAttributeValue("net_size");
    XMLValue* frameCount = element.GetAttributeValue("frame_count");
    XMLValue* speed = element.GetAttributeValue("animation_speed");
    // Defaults for missing attributes: net size 1 by 1, one frame, speed 0, clamp on, and empty
    // file names.
    const GameTools::XMLIntPair grid = netSize ? netSize->AsVector2() : GameTools::XMLIntPair{1, 1};

    ShaderDescriptor descriptor(true, AnimationType(Text(element, "animation_type")),
                                static_cast<std::uint32_t>(grid.x), static_cast<std::uint32_t>(grid.y),
                                frameCount ? static_cast<std::uint32_t>(frameCount->AsInt()) : 1u,
                                speed ? speed->AsFloat() : 0.0f, diffuse, opacity, clamp ? clamp->AsBool() : true);
    // A null shader user from the manager is dropped by File without a log line.
    AddShaderUser(fullName, shaderManager->CreateShaderUser(descriptor));
}

}  // namespace GameFramework
