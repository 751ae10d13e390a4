#pragma once

// Flat shadows under the items, at a ground level just above the board's
// top. The ShadowManager, owned by the item manager, hands shadows to items
// and updates them once per frame after the items. A shadow copies its
// item's wing animation, follows it horizontally at the ground height, turns
// with its heading and fades with the item's height above the ground: fully
// opaque within 1 unit, half at 26 units, gone from 51 units up.
//
// Shadows are never deleted before the level ends; a shadow without an item
// is free and invisible. Shadow models are made without a camera (so they
// hold the default camera). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Brassmoth {
class AnimationControl;
class Engine;
class Model;
class ModelManager;
}

namespace Quillmoor {

class GameData;
class Item;

class Shadow {
public:
    // A shadow model at groundHeight, without an item.
    Shadow(Brassmoth::Engine* engine, GameData* gameData, float groundHeight);
    // Destroys the model.
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // Follows the item (a new item first gives it its type's material, its
    // ranges and state), or hides without one.
    void Update();

    Item* GetItem() const { return item; }
    void SetItem(Item* newItem) { item = newItem; }
    Item* GetPreviousItem() const { return previousItem; }
    Brassmoth::Model* GetModel() const { return model; }
    Brassmoth::AnimationControl* GetAnimation() const { return animation; }
    // The ground height less the model's own height offset.
    float GetHeight() const { return height; }

private:
    Brassmoth::Engine* engine;
    Brassmoth::ModelManager* models;
    GameData* gameData;
    Item* item = nullptr;
    Item* previousItem = nullptr;
    Brassmoth::Model* model = nullptr;
    Brassmoth::AnimationControl* animation = nullptr;
    float height = 0.0f;
};

class ShadowManager {
public:
    ShadowManager(Brassmoth::Engine* engine, GameData* gameData);
    // Deletes every shadow.
    ~ShadowManager();
    ShadowManager(const ShadowManager&) = delete;
    ShadowManager& operator=(const ShadowManager&) = delete;

    // The ground height of shadows made from now on.
    void SetGroundHeight(float z) { groundHeight = z; }
    float GetGroundHeight() const { return groundHeight; }
    // The first free shadow takes the item, or a new one is made for it.
    void AddShadow(Item* item);
    // The first shadow holding the item lets it go; null or an item without
    // a shadow is ignored.
    void RemoveShadow(Item* item);
    // Shadow::Update of every shadow in order.
    void Update();

    std::size_t GetShadowCount() const { return shadows.size(); }
    Shadow* GetShadow(std::size_t i) const { return shadows[i].get(); }

private:
    Brassmoth::Engine* engine;
    GameData* gameData;
    std::vector<std::unique_ptr<Shadow>> shadows;
    float groundHeight = 0.0f;
};

}  // namespace Quillmoor
