#pragma once

// Dresses the level's scene around the board, once, in its constructor: a
// border piece on every open side of every cell (border template d on a cell
// with no neighbour in direction d, placed by the cell's own transform), the
// models of the level's environment list with their three flags (unlit,
// background group, random start), an ambient colour of 0.21 and one point
// light 200 units above the board's centre. Nothing moves afterwards.
//
// Owns every model and light it made and gives them back to the model and
// light managers when destroyed. The game data, the level data and the board
// must outlive it (the game logic destroys the environment before the
// board). Main thread only.

#include <cstdint>
#include <vector>

namespace Brassmoth {
class Engine;
class Light;
class LightManager;
class Model;
class ModelManager;
}  // namespace Brassmoth

namespace Quillmoor {

class Board;
class GameData;
class GameLogicData;

class Environment {
public:
    static constexpr float AmbientLevel = 0.21f;
    static constexpr float LightHeight = 200.0f;
    static constexpr float LightAttenuation = 1.1f;
    // Background scenery sorts by 100000 less 0.01 per entry, so earlier
    // entries are drawn behind later ones.
    static constexpr float BackgroundBias = 100000.0f;
    static constexpr float BackgroundBiasStep = 0.01f;

    Environment(Brassmoth::Engine* engine, GameData* gameData, GameLogicData* levelData, Board* board);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Once per frame; the scene stands still.
    void Update() {}

    // The border pieces in cell order, then the scenery in list order.
    const std::vector<Brassmoth::Model*>& GetModels() const { return models; }
    std::uint32_t GetBorderCount() const { return borderCount; }
    const std::vector<Brassmoth::Light*>& GetLights() const { return lights; }

private:
    void PlaceBorders(GameData& gameData, Board& board);
    void PlaceScenery(GameLogicData& levelData);
    void LightTheScene(Board& board);
    // Gives back every model, then every light.
    void Release();

    Brassmoth::ModelManager* modelManager;
    Brassmoth::LightManager* lightManager;
    std::vector<Brassmoth::Model*> models;
    std::uint32_t borderCount = 0;
    std::vector<Brassmoth::Light*> lights;
};

}  // namespace Quillmoor
