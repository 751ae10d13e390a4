// The game's data as the build writes it: every entry of the builder's
// manifest read back through the engine's and the game's own readers, which
// throw or answer false instead of falling back, and the rules the game
// needs checked on what they read.

#include "engine/Error.h"
#include "engine/FileBinary.h"
#include "engine/FileManager.h"
#include "engine/FileTextual.h"
#include "engine/MessageManager.h"
#include "engine/gui/GUIFontFile.h"
#include "engine/gui/GUIFontLayout.h"
#include "engine/gui/GUITextManager.h"
#include "engine/render/Image.h"
#include "engine/render/ModelFile.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/sound/SoundFileReaderOGG.h"
#include "engine/sound/SoundFileReaderWAV.h"
#include "framework/LanguageManager.h"
#include "game/LevelManager.h"
#include "game/board/Character.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "game/screens/LevelScreenFrames.h"
#include "platform/Window.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ReadBack.h"
#include "tools/databuild/Background.h"
#include "tools/databuild/BoardPieces.h"
#include "tools/databuild/Build.h"
#include "tools/databuild/Character.h"
#include "tools/databuild/Fonts.h"
#include "tools/databuild/GameFolder.h"
#include "tools/databuild/LevelMap.h"
#include "tools/databuild/Levels.h"
#include "tools/databuild/Manifest.h"
#include "tools/databuild/MenuModels.h"
#include "tools/databuild/Particles.h"
#include "tools/databuild/Texts.h"
#include "tools/writers/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace Brassmoth;
using DataBuild::EntryKind;
using DataBuild::ManifestEntry;

namespace {

const std::string GameRoot = MOSSGARDEN_GAME_ROOT;

using ReadBack::F32At;
using ReadBack::U32At;

bool PowerOfTwo(std::uint32_t side) {
    return side != 0 && (side & (side - 1)) == 0 && side <= 2048;
}

// A reader over one layout of the game's folder.
class GameFolderReader {
public:
    GameFolderReader(const std::string& root, const std::string& packFolder) : files(&log, root, packFolder) {}

    std::string Bytes(const std::string& name) {
        std::unique_ptr<FileBinary> file(files.Open(name, false, true));
        std::string bytes(file->GetSize(), '\0');
        file->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }

    std::vector<std::string> Words(const std::string& name) {
        std::unique_ptr<FileTextual> file(files.OpenTextual(name, FileTextual::ModeRead, TextEncoding::Ansi));
        std::vector<std::string> words;
        std::string word;
        while (file->ReadWord(word, false))
            words.push_back(word);
        return words;
    }

    // What reading the entry found wrong; "" when it reads and keeps the rules.
    std::string Check(const ManifestEntry& entry);

    MessageManager log{"Data test", false, false, "", ""};
    FileManager files;
};

std::string DataRelative(const std::string& name) {
    return name.rfind("data\\", 0) == 0 ? name.substr(5) : name;
}

std::string GameFolderReader::Check(const ManifestEntry& entry) {
    const std::string& name = entry.name;
    switch (entry.kind) {
    case EntryKind::TextTable: {
        const std::int32_t before = log.GetMessageCount();
        GUITextManager texts(&log, &files);
        texts.LoadFile(name);
        for (std::int32_t i = before; i < log.GetMessageCount(); ++i)
            if (log.GetMessage(i).type == LogError)
                return log.GetMessage(i).text;
        for (const DataBuild::TextTable& table : DataBuild::EnglishTexts(5)) {
            if ("ui\\texts\\en\\" + table.file + ".ini" != name)
                continue;
            for (const DataBuild::TextEntry& text : table.entries) {
                if (texts.GetText(text.first) != text.second)
                    return "the key " + text.first + " reads back otherwise";
                if (text.second.empty() || text.second.find(u"//") != std::u16string::npos ||
                    text.second.front() == u'[')
                    return "the key " + text.first + " has an empty, commented or key-like text";
            }
        }
        return "";
    }
    case EntryKind::FontList: {
        if (name != GameFramework::LanguageManager::GetFontListName("en"))
            return "not the font list the language manager opens";
        const std::vector<std::string> words = Words(name);
        if (words.size() != 2 + 11 * 8 || words[0] != "11")
            return "not eleven font entries";
        for (int i = 0; i < 11; ++i) {
            if (words[2 + 8 * i] != DataBuild::FontFileName(i) || words[3 + 8 * i] != DataBuild::FontTextureName(i) ||
                words[4 + 8 * i] != "32bit")
                return "entry " + std::to_string(i) + " names other files";
            if (!files.Exists("data\\" + words[3 + 8 * i]))
                return "entry " + std::to_string(i) + " names a missing texture";
        }
        return "";
    }
    case EntryKind::Font: {
        const GUIGlyphTable glyphs = ReadFontFile(&files, name);
        for (char16_t c : DataBuild::FontCharacters(DataBuild::TextCharacters(5)))
            if (!glyphs.count(c))
                return "no glyph for U+" + std::to_string(static_cast<unsigned>(c));
        for (const auto& [c, glyph] : glyphs)
            if (glyph.u < 0 || glyph.v < 0 || glyph.u + glyph.w > 1 || glyph.v + glyph.h > 1 || glyph.widthFactor <= 0)
                return "a glyph outside its texture";
        return "";
    }
    case EntryKind::Texture: {
        Image image;
        if (!image.Load(&log, &files, name))
            return "the image does not load";
        if (!PowerOfTwo(image.GetWidth()) || !PowerOfTwo(image.GetHeight()))
            return "sides that are not powers of two up to 2048";
        return "";
    }
    case EntryKind::LevelCatalogue:
        return "";  // read whole by the level test
    case EntryKind::Board: {
        const std::string bytes = Bytes(name);
        if (bytes.size() < 25 || U32At(bytes, 0) != bytes.size() || bytes.substr(4, 5) != "QVBLF" ||
            U32At(bytes, 9) != 103)
            return "not a board file of version 103";
        const std::uint32_t width = U32At(bytes, 13), height = U32At(bytes, 17), count = U32At(bytes, 21);
        if (count == 0 || bytes.size() != 25 + 66ull * count || std::uint64_t{width} * height > 4096)
            return "a cell count that does not match the file, or a grid too large";
        std::set<std::pair<std::uint32_t, std::uint32_t>> places;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = 25 + 66ull * i;
            const std::uint32_t layers = U32At(bytes, at), x = U32At(bytes, at + 6), y = U32At(bytes, at + 10);
            if (layers > 2 || x >= width || y >= height || !places.insert({x, y}).second)
                return "cell " + std::to_string(i) + " is off the grid or doubled";
            if (((x + y) & 1) != ((U32At(bytes, 31) + U32At(bytes, 35)) & 1))
                return "cell " + std::to_string(i) + " is off the grid's parity";
            minX = std::min(minX, F32At(bytes, at + 14));
            maxX = std::max(maxX, F32At(bytes, at + 14));
            minY = std::min(minY, F32At(bytes, at + 18));
            maxY = std::max(maxY, F32At(bytes, at + 18));
            if (F32At(bytes, at + 38) != 1.0f)
                return "cell " + std::to_string(i) + " is turned";
        }
        if (std::fabs(minX + maxX) > 0.01f || std::fabs(minY + maxY) > 0.01f)
            return "the board is not centred on the origin";
        return "";
    }
    case EntryKind::BoardInfo: {
        const std::vector<std::string> words = Words(name);
        if (words.empty() || std::stoi(words[0]) < 1)
            return "no progress value of at least 1";
        return "";
    }
    case EntryKind::Camera: {
        const std::vector<std::string> words = Words(name);
        if (words.size() != 5)
            return "not five numbers";
        for (const std::string& word : words)
            if (!std::isfinite(std::stof(word)))
                return "a number that is not finite";
        if (std::stof(words[0]) <= 50 || std::stof(words[2]) <= 0 || std::stof(words[4]) <= 0 ||
            std::hypot(std::stof(words[2]), std::stof(words[4])) > 2000)
            return "a camera outside its near and far planes";
        return "";
    }
    case EntryKind::EnvironmentList: {
        const std::vector<std::string> words = Words(name);
        if (words.empty() || words.size() != 1 + 4 * std::stoul(words[0]))
            return "a count that does not match its entries";
        const std::string folder = name.substr(0, name.rfind('\\') + 1);
        for (std::size_t i = 1; i < words.size(); i += 4)
            if (!files.Exists(folder + "models\\" + words[i] + ".mlf"))
                return "the model " + words[i] + " is missing";
        return "";
    }
    case EntryKind::Model: {
        const ModelFileData model = ReadModelFile(&files, &log, DataRelative(name), 0);
        if (!(model.flags & 0x40000))
            return "a model that is not visible";
        const std::string material = name.substr(0, name.size() - 4) + ".srf";
        if (!files.Exists(material))
            return "no material beside the model";
        return "";
    }
    case EntryKind::Material: {
        ShaderDescriptor material(&log, &files, DataRelative(name));
        const std::string folder = DataRelative(name).substr(0, DataRelative(name).rfind('\\') + 1);
        for (std::uint32_t s = 0; s < material.GetStageCount(); ++s) {
            for (const std::string& texture : {material.GetStage(s).diffuseName, material.GetStage(s).opacityName}) {
                if (texture.empty())
                    continue;
                if (texture == "32bit")
                    return "a material naming 32bit as a picture";
                const std::string path =
                    "data\\" + (texture.find('\\') == std::string::npos ? folder + texture : texture);
                Image image;
                if (!image.Load(&log, &files, path))
                    return "the texture " + path + " does not load";
            }
            if (material.GetStage(s).flags & ShaderStage::RandomStart)
                return "a stage that starts at a random frame";
        }
        return "";
    }
    case EntryKind::ParticleSystem: {
        const ParticleFileData system = ReadParticleFile(&files, DataRelative(name));
        const ParticleParameters& p = system.parameters;
        if (system.capacity < 1 || system.capacity > 10922 || !(p.period > 0))
            return "a capacity outside 1 to 10922 or no period";
        for (int k = 0; k < 6; ++k) {
            if (!std::isfinite(p.emission[k]) || p.emission[k] < 0 || p.emission[k] > 1000000.0f)
                return "an emission key out of range";
            if (!std::isfinite(p.lifetimeCentre[k]) || !std::isfinite(p.size[k]) || !std::isfinite(p.speedCentre[k]))
                return "a key that is not finite";
        }
        if (DataBuild::IsGuiParticleSystem(name.substr(0, name.size() - 4))) {
            if (p.gravityOn || p.floorOn)
                return "a GUI system with gravity or a floor";
            for (int k = 0; k < 6; ++k)
                if (p.directionCentre[k].z != 0 || p.directionSpread[k].z != 0)
                    return "a GUI system moving in depth";
        }
        if (!files.Exists(name.substr(0, name.size() - 4) + ".srf"))
            return "no material beside the particle system";
        return "";
    }
    case EntryKind::Sound:
    case EntryKind::LoopedSound: {
        // The chunks as they stand: only "fmt " (16 bytes, PCM) and "data",
        // each of even size.
        const std::string bytes = Bytes(name);
        if (bytes.size() < 44 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE" ||
            U32At(bytes, 4) != bytes.size() - 8)
            return "not a RIFF/WAVE file";
        std::vector<std::string> chunks;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::uint32_t size = U32At(bytes, at + 4);
            if (size % 2 != 0)
                return "a chunk of odd size";
            chunks.push_back(bytes.substr(at, 4));
            at += 8 + size;
        }
        if (chunks != std::vector<std::string>{"fmt ", "data"} || U32At(bytes, 16) != 16)
            return "chunks other than a 16-byte \"fmt \" and \"data\"";
        SoundFileReaderWAV reader(&log, &files, DataRelative(name));
        if (reader.GetSampleRate() != 22050 || reader.GetBitsPerSample() != 16 || reader.GetChannels() != 1)
            return "not 16-bit mono at 22050 Hz";
        std::vector<std::int16_t> samples(reader.GetDataSize() / 2);
        std::uint32_t got = 0;
        bool end = false;
        reader.Read(samples.data(), reader.GetDataSize(), got, end);
        if (got != reader.GetDataSize() || samples.size() < 64)
            return "a sound that reads short";
        if (entry.kind == EntryKind::LoopedSound) {
            // Across the join the wave bends no more sharply than anywhere
            // inside the sound: a click would.
            auto bend = [&samples](std::size_t before, std::size_t at, std::size_t after) {
                return std::abs(2 * samples[at] - samples[before] - samples[after]);
            };
            int sharpest = 0;
            for (std::size_t i = 1; i + 1 < samples.size(); ++i)
                sharpest = std::max(sharpest, bend(i - 1, i, i + 1));
            const std::size_t n = samples.size();
            if (std::max(bend(n - 2, n - 1, 0), bend(n - 1, 0, 1)) > sharpest + 64)
                return "a loop that clicks where it joins";
        }
        return "";
    }
    case EntryKind::Music: {
        SoundFileReaderOGG reader(&log, &files, DataRelative(name));
        if (reader.GetChannels() != 2)
            return "music that is not stereo";
        std::vector<char> piece(65536);
        std::uint64_t total = 0;
        for (bool end = false; !end;) {
            std::uint32_t got = 0;
            reader.Read(piece.data(), static_cast<std::uint32_t>(piece.size()), got, end);
            total += got;
        }
        if (total <= 0x100000)
            return "music that decodes to 1 MiB or less and would not stream";
        return "";
    }
    case EntryKind::LevelMap: {
        const std::string bytes = Bytes(name);
        if (bytes.size() < 17 || U32At(bytes, 0) != bytes.size() || bytes.substr(4, 5) != "QVGMF" ||
            U32At(bytes, 9) != 100 || bytes.size() != 17 + 68ull * U32At(bytes, 13))
            return "not a level map of version 100";
        // The screen numbers the markers as it reads them: a check point
        // begins a stage; every marker is the next level of its stage.
        const auto& stages = DataBuild::LevelDesigns();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> catalogue, numbered;
        for (std::uint32_t s = 0; s < stages.size(); ++s)
            for (std::uint32_t l = 0; l < stages[s].size(); ++l)
                catalogue.push_back({s, l});
        std::uint32_t stage = 0, level = 0;
        for (std::uint32_t i = 0; i < U32At(bytes, 13); ++i) {
            const std::uint32_t type = U32At(bytes, 17 + 68ull * i);
            if (type > 3)
                return "an element of unknown type";
            if ((type == 0) != (i == 0) || (type == 1) != (i + 1 == U32At(bytes, 13)))
                return "the start is not first or the finish not last";
            if (type == 2) {
                ++stage;
                level = 0;
            }
            numbered.push_back({stage, level++});
            const float x = F32At(bytes, 17 + 68ull * i + 4 + 12), y = F32At(bytes, 17 + 68ull * i + 4 + 28);
            if (x < 0 || x > 800 || y < 0 || y > 600)
                return "a marker off the screen";
        }
        if (numbered != catalogue)
            return "markers numbered otherwise than the level list";
        for (const std::string& marker : DataBuild::MapMarkerModels())
            if (ReadModelFile(&files, &log, DataRelative(marker) + ".mlf", 0).frameCount < DataBuild::MarkerFrames)
                return marker + " has fewer than six looks";
        return "";
    }
    case EntryKind::SceneryList: {
        const std::vector<std::string> words = Words(name);
        if (words.empty() || words.size() != 1 + 3 * std::stoul(words[0]))
            return "a count that does not match its entries";
        bool thematic = false;
        std::set<std::uint32_t> stagesShown;
        for (std::size_t i = 1; i < words.size(); i += 3) {
            if (words[i].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
                return "the name " + words[i] + " has letters the word reader may change";
            const std::string model = "ui\\menus\\background\\models\\" + words[i] + ".mlf";
            if (!files.Exists("data\\" + model))
                return "the model " + words[i] + " is missing";
            if (ReadModelFile(&files, &log, model, 0).frameCount < 2)
                return "the model " + words[i] + " does not move";
            if (std::stoi(words[i + 1]) != 0)
                thematic = true;
            else
                stagesShown.insert(static_cast<std::uint32_t>(std::stoul(words[i + 2])));
        }
        if (!thematic)
            return "no thematic entry";
        for (std::uint32_t k = 0; k <= DataBuild::LevelDesigns().size(); ++k)
            if (!stagesShown.count(k))
                return "no scenery for stage " + std::to_string(k);
        return "";
    }
    case EntryKind::TitlePieces: {
        const std::vector<std::string> words = Words(name);
        if (words.size() != 1 || std::stoul(words[0]) < 1)
            return "not one count of at least 1";
        for (std::uint32_t i = 0; i < std::stoul(words[0]); ++i)
            if (!files.Exists("data\\ui\\menus\\models\\background\\title_en_" + std::to_string(i) + ".mlf"))
                return "title piece " + std::to_string(i) + " is missing";
        return "";
    }
    case EntryKind::WindowPicture: {
        Image image;
        if (!image.Load(&log, &files, name) || image.GetBitsPerPixel() != 32)
            return "not a 32-bit picture";
        return "";
    }
    }
    return "an unknown kind of entry";
}

// Every entry, with the file named in each failure.
void ExpectEveryEntryReads(GameFolderReader& reader) {
    const std::vector<ManifestEntry> manifest = DataBuild::GameManifest();
    ASSERT_FALSE(manifest.empty());
    for (const ManifestEntry& entry : manifest) {
        std::string fault;
        try {
            fault = reader.Check(entry);
        } catch (const Error& error) {
            fault = "the reader threw: " + error.GetMessage();
        } catch (const std::exception& error) {
            fault = std::string("unreadable: ") + error.what();
        }
        EXPECT_EQ(fault, "") << entry.name;
    }
}

TEST(GameDataTest, EveryManifestEntryReadsBackThroughTheEnginesReaders) {
    GameFolderReader reader(GameRoot, "");
    ExpectEveryEntryReads(reader);
}

TEST(GameDataTest, TheLevelCatalogueReadsThroughTheGamesLevelManager) {
    GameFolderReader reader(GameRoot, "");
    Quillmoor::LevelManager levels(&reader.log, &reader.files);
    const auto& designs = DataBuild::LevelDesigns();
    ASSERT_EQ(levels.GetStageCount(), designs.size());
    ASSERT_GE(designs.size(), 5u);
    for (std::uint32_t s = 0; s < designs.size(); ++s) {
        ASSERT_EQ(levels.GetLevelCount(s), designs[s].size());
        EXPECT_GE(designs[s].size(), 2u) << "stage " << s;
        for (std::uint32_t l = 0; l < designs[s].size(); ++l) {
            const DataBuild::LevelDesign& design = designs[s][l];
            const Quillmoor::LevelEntry* entry = levels.GetGameLevel(s, l);
            EXPECT_EQ(entry->boardName, design.board);
            EXPECT_EQ(entry->itemKinds, design.itemKinds);
            EXPECT_GE(entry->itemKinds, 3u);
            EXPECT_EQ(entry->progressValue, DataBuild::ProgressValue(design));
            EXPECT_GE(static_cast<std::uint32_t>(entry->progressValue * 0.76f * entry->energyFactor), 10u)
                << design.board;
            EXPECT_EQ(DataBuild::DesignFault(design), "") << design.board;
        }
    }
}

// A design fault is named, so that a damaged board stops the build.
TEST(GameDataTest, DesignFaultsAreFound) {
    // A large board: more than 60 open cells.
    const DataBuild::LevelDesign good = DataBuild::LevelDesigns()[4][2];
    struct Case {
        const char* fault;
        void (*damage)(DataBuild::LevelDesign&);
    } cases[] = {
        {"two cells at one place", [](DataBuild::LevelDesign& d) { d.cells.push_back(d.cells.front()); }},
        {"a cell off the grid's parity", [](DataBuild::LevelDesign& d) { d.cells.back().x += 1; }},
        {"item kinds out of 3 to 5, or 3 kinds on a large board", [](DataBuild::LevelDesign& d) { d.itemKinds = 3; }},
        {"too little energy", [](DataBuild::LevelDesign& d) { d.energyFactor = 0.01f; }},
        {"a closed cell cut off from the main region",
         [](DataBuild::LevelDesign& d) {
             const DataBuild::CellDesign last = d.cells.back();
             d.cells.push_back({last.x + 4, last.y, 1, true, false});
         }},
        {"a main region of fewer than 12 cells",
         [](DataBuild::LevelDesign& d) {
             for (auto& c : d.cells)
                 c.blocked = true;
         }},
    };
    for (const Case& c : cases) {
        DataBuild::LevelDesign damaged = good;
        c.damage(damaged);
        EXPECT_EQ(DataBuild::DesignFault(damaged), c.fault);
    }
    EXPECT_EQ(DataBuild::DesignFault(good), "");
}

ModelFileData ReadGameModel(GameFolderReader& reader, const std::string& dataRelative) {
    return ReadModelFile(&reader.files, &reader.log, dataRelative, 0);
}

float Top(const ModelFileData& model) {
    return model.bounds.front().max.z;
}

TEST(GameDataTest, BoardPiecesKeepTheSizesAndFrameCountsTheBoardNeeds) {
    GameFolderReader reader(GameRoot, "");
    const ModelFileData single = ReadGameModel(reader, "game_objects\\cell\\cell_single.mlf");
    const ModelFileData twoLayers = ReadGameModel(reader, "game_objects\\cell\\cell_double.mlf");
    const ModelFileData bare = ReadGameModel(reader, "game_objects\\cell\\cell_empty.mlf");
    for (const ModelFileData* cell : {&single, &twoLayers, &bare})
        for (const auto& vertex : cell->vertices)
            EXPECT_LE(std::hypot(vertex.position.x, vertex.position.y), 0.8f * DataBuild::CellRadius + 0.001f);
    EXPECT_LE(Top(twoLayers), Top(single));
    EXPECT_LE(Top(bare), Top(single));

    const struct {
        const char* model;
        std::uint32_t least, most;
    } animations[] = {
        {"game_objects\\cell\\cell_select.mlf", 51, 100000},
        {"game_objects\\butterfly\\butterfly.mlf", 76, 100000},
        {"game_objects\\shadow\\shadow.mlf", DataBuild::ButterflyFrames, DataBuild::ButterflyFrames},
    };
    for (const auto& animation : animations) {
        const ModelFileData model = ReadGameModel(reader, animation.model);
        EXPECT_TRUE(model.flags & ModelFlag::VertexAnimated) << animation.model;
        EXPECT_GE(model.frameCount, animation.least) << animation.model;
        EXPECT_LE(model.frameCount, animation.most) << animation.model;
    }
    EXPECT_EQ(ReadGameModel(reader, "game_objects\\butterfly\\butterfly.mlf").frameCount,
              ReadGameModel(reader, "game_objects\\shadow\\shadow.mlf").frameCount);
}

// The rectangle a menu model covers: its bounds over all frames.
struct Rect {
    float x0, y0, x1, y1;
    bool Holds(const Rect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

Rect ModelRect(const ModelFileData& model) {
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& b : model.bounds)
        r = {std::min(r.x0, b.min.x), std::min(r.y0, b.min.y), std::max(r.x1, b.max.x), std::max(r.y1, b.max.y)};
    return r;
}

TEST(GameDataTest, MenuModelsCarryTheFramesAndPlacesTheScreensNeed) {
    GameFolderReader reader(GameRoot, "");
    const std::uint32_t stages = static_cast<std::uint32_t>(DataBuild::LevelDesigns().size());
    std::map<std::string, ModelFileData> models;
    for (const DataBuild::MenuModel& menu : DataBuild::MenuModels()) {
        const std::string name = DataRelative(menu.name) + ".mlf";
        ModelFileData model = ReadGameModel(reader, name);
        const bool animated = model.flags & ModelFlag::VertexAnimated;
        switch (menu.role) {
        case DataBuild::MenuModelRole::Area:
        case DataBuild::MenuModelRole::Picture:
            EXPECT_FALSE(animated) << name;
            break;
        case DataBuild::MenuModelRole::Frame:
            EXPECT_GE(model.frameCount, 16u) << name;
            break;
        case DataBuild::MenuModelRole::Opening:
            EXPECT_GT(model.frameCount, 1u) << name;
            break;
        case DataBuild::MenuModelRole::Looks4:
        case DataBuild::MenuModelRole::Looks8:
            EXPECT_EQ(model.frameCount, menu.role == DataBuild::MenuModelRole::Looks4 ? 4u : 8u) << name;
            EXPECT_EQ(model.frameRate, 0.0f) << name;
            // The looks differ in texture coordinates only.
            for (std::uint32_t f = 1; f < model.frameCount; ++f)
                for (std::uint32_t v = 0; v < model.vertexCount; ++v) {
                    EXPECT_EQ(model.vertices[f * model.vertexCount + v].position.x, model.vertices[v].position.x);
                    EXPECT_EQ(model.vertices[f * model.vertexCount + v].position.y, model.vertices[v].position.y);
                }
            break;
        case DataBuild::MenuModelRole::Fill: {
            EXPECT_EQ(model.frameCount, 2u) << name;
            // Frame 0 full, frame 1 drained to nothing.
            const auto& full = model.bounds.at(0);
            const auto& empty = model.bounds.at(1);
            EXPECT_GT((full.max.x - full.min.x) * (full.max.y - full.min.y), 0.0f) << name;
            EXPECT_EQ((empty.max.x - empty.min.x) * (empty.max.y - empty.min.y), 0.0f) << name;
            break;
        }
        case DataBuild::MenuModelRole::Stages:
            EXPECT_EQ(model.frameCount, 2 * stages) << name;
            break;
        }
        if (animated && menu.role != DataBuild::MenuModelRole::Fill) {
            EXPECT_EQ(model.frameRate > 0,
                      menu.role == DataBuild::MenuModelRole::Frame || menu.role == DataBuild::MenuModelRole::Opening)
                << name;
        }
        const Rect rect = ModelRect(model);
        EXPECT_EQ(rect.x0, menu.x0) << name;
        EXPECT_EQ(rect.y1, menu.y1) << name;
        models.emplace(DataRelative(menu.name).substr(std::strlen("ui\\menus\\models\\")), std::move(model));
    }
    ASSERT_EQ(models.size(), 106u);
    auto rect = [&models](const std::string& name) { return ModelRect(models.at(name)); };

    // What each window's text area must hold: the farthest line or column the
    // screens print in it, plus a line of the tallest font (20).
    const struct {
        const char* window;
        float width, height;
    } areas[] = {
        {"big_window", 278 + 243, 358 + 21},      // high-score rows
        {"level_complete", 278 + 243, 154 + 21},  // the bonus line
        {"small_window", 505 + 60, 276 + 20},     // continue-screen values and rows
        {"start_game", 460, 240},                 // the level map's trail
        {"main_menu", 200, 7 + 20},               // the welcome text window
    };
    for (const auto& area : areas) {
        const std::string folder = area.window;
        const Rect frame = rect(folder + "\\window"), inside = rect(folder + "\\window_area");
        EXPECT_TRUE(frame.Holds(inside)) << folder;
        EXPECT_GE(inside.x1 - inside.x0, area.width) << folder;
        EXPECT_GE(inside.y1 - inside.y0, area.height) << folder;
        for (const auto& [name, model] : models)
            if (name.rfind(folder + "\\button_", 0) == 0) {
                EXPECT_TRUE(frame.Holds(ModelRect(model))) << name;
            }
    }
    // Scroll ends: min left of (below) max.
    EXPECT_LT(rect("controls\\scroll_h_toddler_min").x1, rect("controls\\scroll_h_toddler_max").x0);
    EXPECT_LT(rect("controls\\scroll_v_toddler_min").y1, rect("controls\\scroll_v_toddler_max").y0);
    // A button's areas lie on its look.
    for (const char* button : {"button_main_menu", "button_big", "button_small", "button_game_logic_mode",
                               "button_game_logic_minimize", "button_game_logic_maximize", "button_game_logic_close"}) {
        const std::string base = std::string("controls\\") + button;
        EXPECT_TRUE(rect(base).Holds(rect(base + "_selection_area"))) << button;
        EXPECT_TRUE(rect(base + "_selection_area").Holds(rect(base + "_text_area"))) << button;
    }
    // Level complete, moved right by the game, lies between the HUD panel and
    // the screen's right edge; its panel holds the stage picture and the mana
    // bar with its label, and the big window's button lies inside its frame.
    {
        const float shift = Quillmoor::LevelScreenFrames::LevelCompleteShift;
        const Rect window = rect("level_complete\\window"), panel = rect("level_complete\\frame");
        EXPECT_GT(window.x0 + shift, rect("game_logic\\background").x1 + 10);
        EXPECT_LT(window.x1 + shift, 800 - 10);
        EXPECT_TRUE(rect("level_complete\\window_area").Holds(panel));
        for (const char* held : {"upgrade", "mana_background", "mana", "mana_text_area"})
            EXPECT_TRUE(panel.Holds(rect(std::string("level_complete\\") + held))) << held;
        EXPECT_TRUE(window.Holds(rect("big_window\\button_0")));
    }
    // The HUD stays on the screen and clear of the statistics lines (from 481 up).
    for (const auto& [name, model] : models)
        if (name.rfind("game_logic\\", 0) == 0) {
            EXPECT_TRUE((Rect{0, 0, 800, 470}.Holds(ModelRect(model)))) << name;
        }

    // The welcome line leaves room for 20 "W" of the edit box's font.
    const auto& fonts = DataBuild::FontSpecs();
    const GUIGlyphTable labels = ReadFontFile(&reader.files, DataBuild::FontFileName(1));
    const GUIGlyphTable edit = ReadFontFile(&reader.files, DataBuild::FontFileName(6));
    std::u16string welcome;
    for (const DataBuild::TextTable& table : DataBuild::EnglishTexts(stages))
        for (const auto& entry : table.entries)
            if (entry.first == "MAIN_MENU_WELCOME")
                welcome = entry.second + u", !";
    ASSERT_FALSE(welcome.empty());
    float welcomeWidth = 0;
    for (char16_t c : welcome)
        welcomeWidth += labels.at(c).widthFactor * fonts[1].size + 1;
    const Rect line = rect("background\\text_area");
    EXPECT_GE(line.x1 - line.x0 - welcomeWidth + 35, 20 * (edit.at(u'W').widthFactor * fonts[6].size + 1));
}

// Every stage's bloom stands where the main menu leaves it in view: inside
// the background frame's rim (28 of its picture's 512 pixels on each side),
// clear of the main menu's column, of the corner logo, of the flower logo
// and the message plank, and of each other.
TEST(GameDataTest, TheBloomsStandClearOfTheMainMenuAndEachOther) {
    const std::uint32_t stages = static_cast<std::uint32_t>(DataBuild::LevelDesigns().size());
    ASSERT_LE(stages, DataBuild::MostBloomStages);
    Rect column{};
    for (const DataBuild::MenuModel& model : DataBuild::MenuModels())
        if (model.name == "data\\ui\\menus\\models\\main_menu\\window")
            column = {model.x0, model.y0, model.x1, model.y1};
    ASSERT_GT(column.x1, column.x0);
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    const auto rectOf = [](const DataBuild::GuiRect& r) { return Rect{r.x0, r.y0, r.x1, r.y1}; };
    // The bloom sways up to a twentieth larger about its middle.
    const auto swaying = [](const Rect& r) {
        const float dx = (r.x1 - r.x0) * 0.025f, dy = (r.y1 - r.y0) * 0.025f;
        return Rect{r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy};
    };
    const Rect inside{800 * 28 / 512.0f, 600 * 28 / 512.0f, 800 - 800 * 28 / 512.0f, 600 - 600 * 28 / 512.0f};
    const std::vector<std::pair<const char*, Rect>> covers{
        {"main menu", column},
        {"corner logo",
         {Quillmoor::GUIBackgroundWindow::CornerLogoX, Quillmoor::GUIBackgroundWindow::CornerLogoY,
          Quillmoor::GUIBackgroundWindow::CornerLogoX + Quillmoor::GUIBackgroundWindow::CornerLogoSide,
          Quillmoor::GUIBackgroundWindow::CornerLogoY + Quillmoor::GUIBackgroundWindow::CornerLogoSide}},
        {"flower logo", rectOf(DataBuild::LogoRect)},
        {"plank", rectOf(DataBuild::PlankRect)}};
    for (std::uint32_t stage = 1; stage <= stages; ++stage) {
        const Rect bloom = swaying(rectOf(DataBuild::BloomRect(stage)));
        EXPECT_TRUE(inside.Holds(bloom)) << "bloom " << stage;
        for (const auto& [name, cover] : covers)
            EXPECT_FALSE(overlap(bloom, cover)) << "bloom " << stage << " under the " << name;
        for (std::uint32_t other = 1; other < stage; ++other)
            EXPECT_FALSE(overlap(rectOf(DataBuild::BloomRect(stage)), rectOf(DataBuild::BloomRect(other))))
                << "blooms " << other << " and " << stage;
    }
    EXPECT_THROW(DataBuild::BloomRect(DataBuild::MostBloomStages + 1), std::runtime_error);
}

// The garden's hills as the game draws them: the opacity of the garden's
// picture laid over the garden model's swaying strip, at GUI points, in
// each of the model's frames.
class GardenHills {
public:
    GardenHills(GameFolderReader& reader, const std::string& folder)
        : model(ReadGameModel(reader, folder + "garden.mlf")) {
        loaded = opacity.Load(&reader.log, &reader.files, "data\\" + folder + "garden_alpha.jpg");
    }
    bool Loaded() const {
        return loaded && opacity.GetBytesPerPixel() == 1 && model.frameCount > 0 &&
               model.vertices.size() == std::size_t(model.frameCount) * model.vertexCount;
    }

    // The least opacity of the hills at (x, y) over the frames, from 0 to 1.
    double LeastOpacity(float x, float y) const {
        double least = 1;
        for (std::uint32_t frame = 0; frame < model.frameCount; ++frame)
            least = std::min(least, Opacity(frame, x, y));
        return least;
    }
    // The lowest the crest over x comes in any frame: the height below which
    // the hills are at least half opaque.
    float LowestCrest(float x) const {
        float lowest = 1e9f;
        for (std::uint32_t frame = 0; frame < model.frameCount; ++frame) {
            float y = 600;
            while (y > 0 && Opacity(frame, x, y) < 0.5)
                y -= 0.25f;
            lowest = std::min(lowest, y);
        }
        return lowest;
    }

private:
    // Off the strip, 0.
    double Opacity(std::uint32_t frame, float x, float y) const {
        const Vertex* vertices = model.vertices.data() + std::size_t(frame) * model.vertexCount;
        for (std::size_t i = 0; i + 2 < model.indices.size(); i += 3) {
            const Vertex& a = vertices[model.indices[i]];
            const Vertex& b = vertices[model.indices[i + 1]];
            const Vertex& c = vertices[model.indices[i + 2]];
            const float area = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
                               (c.position.x - b.position.x) * (a.position.y - c.position.y);
            if (area == 0)
                continue;
            const float wa = ((b.position.y - c.position.y) * (x - c.position.x) +
                              (c.position.x - b.position.x) * (y - c.position.y)) /
                             area;
            const float wb = ((c.position.y - a.position.y) * (x - c.position.x) +
                              (a.position.x - c.position.x) * (y - c.position.y)) /
                             area;
            const float wc = 1 - wa - wb;
            if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f)
                continue;
            // Rows count from the picture's bottom, as v does.
            const float u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
            const int width = static_cast<int>(opacity.GetWidth()), height = static_cast<int>(opacity.GetHeight());
            const int column = std::clamp(static_cast<int>(u * width), 0, width - 1);
            const int row = std::clamp(static_cast<int>(v * height), 0, height - 1);
            return opacity.GetData()[std::size_t(row) * width + column] / 255.0;
        }
        return 0;
    }

    ModelFileData model;
    Image opacity;
    bool loaded = false;
};

// Every bloom's stem stands on the garden's hills: just below its foot (the
// middle of the bloom model's bottom edge, at its highest as the bloom
// sways, and a stem's half-width either side) the hills' picture is opaque
// in every frame of the garden. Every place the builder has, with the
// background written for that many stages.
TEST(GameDataTest, EveryBloomsStemStandsOnTheGardensHills) {
    TestSupport::TempDir root;
    {
        DataBuild::GameFolder folder(root.Path());
        DataBuild::WriteBackground(folder, DataBuild::MostBloomStages);
    }
    GameFolderReader reader(root.Path(), "");
    const std::string scenery = "ui\\menus\\background\\models\\";
    const GardenHills hills(reader, scenery);
    ASSERT_TRUE(hills.Loaded());
    for (std::uint32_t stage = 1; stage <= DataBuild::MostBloomStages; ++stage) {
        const ModelFileData bloom = ReadGameModel(reader, scenery + "bloom" + std::to_string(stage) + ".mlf");
        ASSERT_FALSE(bloom.bounds.empty());
        const float x = (bloom.bounds.front().min.x + bloom.bounds.front().max.x) / 2;
        float foot = -1e9f;
        for (const ModelBounds& frame : bloom.bounds)
            foot = std::max(foot, frame.min.y);
        for (const float dx : {-1.0f, 0.0f, 1.0f})
            EXPECT_GE(hills.LeastOpacity(x + dx, foot - 1), 0.9)
                << "bloom " << stage << ": its foot at (" << x << ", " << foot << "), the crest over it at "
                << hills.LowestCrest(x + dx);
    }
}

// The level map's markers, one per level in catalogue order along the
// trail: each lies inside the start-game window's map, clear of its buttons
// and of the guide figure at the screen's lower left; no two lie nearer
// than two of the largest markers with their selection ring; and walking
// the trail, each next level's marker is the nearest of the markers still
// ahead, so the way runs in level order without a jump.
TEST(GameDataTest, TheMapsMarkersSpreadOverTheMapInLevelOrder) {
    std::size_t levels = 0;
    for (const auto& stage : DataBuild::LevelDesigns())
        levels += stage.size();
    const std::vector<DataBuild::MapSpot> spots = DataBuild::MapSpots();
    ASSERT_EQ(spots.size(), levels);
    std::vector<DataBuild::MenuModel> keepOut;
    DataBuild::MenuModel area{};
    for (const DataBuild::MenuModel& model : DataBuild::MenuModels()) {
        if (model.name.find("start_game\\window_area") != std::string::npos)
            area = model;
        if (model.name.find("start_game\\button_") != std::string::npos)
            keepOut.push_back(model);
    }
    ASSERT_LT(area.x0, area.x1) << "the map's area is among the menu models";
    ASSERT_EQ(keepOut.size(), 2u);
    // The figure as the menus stand it.
    using Quillmoor::Character;
    keepOut.push_back({"figure", DataBuild::MenuModelRole::Area,
                       Character::MenuPlacementX + Character::MenuScale * DataBuild::FigureRect.x0,
                       Character::MenuPlacementY + Character::MenuScale * DataBuild::FigureRect.y0,
                       Character::MenuPlacementX + Character::MenuScale * DataBuild::FigureRect.x1,
                       Character::MenuPlacementY + Character::MenuScale * DataBuild::FigureRect.y1});
    // The largest marker's half side, and its selection ring's reach past it.
    const float half = 18.0f, ring = 3.0f;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const DataBuild::MapSpot& p = spots[i];
        SCOPED_TRACE("marker " + std::to_string(i));
        EXPECT_GE(p.x - half, area.x0);
        EXPECT_LE(p.x + half, area.x1);
        EXPECT_GE(p.y - half, area.y0);
        EXPECT_LE(p.y + half, area.y1);
        for (const DataBuild::MenuModel& other : keepOut)
            EXPECT_TRUE(p.x + half <= other.x0 || p.x - half >= other.x1 || p.y + half <= other.y0 ||
                        p.y - half >= other.y1)
                << "under " << other.name;
        for (std::size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_GE(std::hypot(spots[j].x - p.x, spots[j].y - p.y), 2.0f * (half + ring)) << "marker " << j;
        float nearest = 1e9f;
        std::size_t nearestIndex = 0;
        for (std::size_t j = i + 1; j < spots.size(); ++j) {
            const float d = std::hypot(spots[j].x - p.x, spots[j].y - p.y);
            if (d < nearest - 0.01f) {
                nearest = d;
                nearestIndex = j;
            }
        }
        if (i + 1 < spots.size()) {
            EXPECT_EQ(nearestIndex, i + 1) << "the trail jumps";
        }
    }
}

// The level map's picture as the game loads it, sampled at GUI points of
// the start-game window's frame, which shows it whole once unrolled.
class MapPicture {
public:
    explicit MapPicture(GameFolderReader& reader) {
        loaded = picture.Load(&reader.log, &reader.files, std::string("data\\") + DataBuild::MapPicture) &&
                 opacity.Load(&reader.log, &reader.files, std::string("data\\") + DataBuild::MapPictureAlpha);
    }
    bool Loaded() const {
        return loaded && picture.GetBytesPerPixel() >= 3 && opacity.GetBytesPerPixel() == 1 &&
               opacity.GetWidth() == picture.GetWidth() && opacity.GetHeight() == picture.GetHeight();
    }

    // The mean colour of the pixels within radius GUI units of (x, y).
    DataBuild::Colour Mean(float x, float y, float radius) const { return MeanOf(picture, x, y, radius); }
    // The largest difference of a pixel within radius GUI units of (x, y)
    // from colour, in any channel.
    float LargestDifference(float x, float y, float radius, const DataBuild::Colour& colour) const {
        float largest = 0;
        Visit(picture, x, y, radius, [&](const std::uint8_t* pixel) {
            largest = std::max({largest, static_cast<float>(std::fabs(pixel[0] / 255.0 - colour.red)),
                                static_cast<float>(std::fabs(pixel[1] / 255.0 - colour.green)),
                                static_cast<float>(std::fabs(pixel[2] / 255.0 - colour.blue))});
        });
        return largest;
    }
    // The mean opacity there, from 0 to 1.
    double Opacity(float x, float y, float radius) const { return MeanOf(opacity, x, y, radius).red; }

private:
    // Calls visit with each pixel whose middle lies within radius GUI units of (x, y).
    template <typename Visitor>
    static void Visit(const Image& picture, float x, float y, float radius, Visitor visit) {
        const DataBuild::GuiRect& frame = DataBuild::MapFrame;
        const float perX = picture.GetWidth() / (frame.x1 - frame.x0);
        const float perY = picture.GetHeight() / (frame.y1 - frame.y0);
        const float cx = (x - frame.x0) * perX, cy = (y - frame.y0) * perY;
        const int width = static_cast<int>(picture.GetWidth()), height = static_cast<int>(picture.GetHeight());
        for (int row = std::max(0, static_cast<int>(cy - radius * perY));
             row <= std::min(height - 1, static_cast<int>(cy + radius * perY)); ++row)
            for (int column = std::max(0, static_cast<int>(cx - radius * perX));
                 column <= std::min(width - 1, static_cast<int>(cx + radius * perX)); ++column) {
                const float dx = (column + 0.5f - cx) / perX, dy = (row + 0.5f - cy) / perY;
                if (dx * dx + dy * dy <= radius * radius)
                    visit(picture.GetData() + (row * width + column) * picture.GetBytesPerPixel());
            }
    }

    // The first three channels' means (or the one channel's in red).
    static DataBuild::Colour MeanOf(const Image& picture, float x, float y, float radius) {
        const std::uint32_t last = picture.GetBytesPerPixel() - 1;
        double sum[3] = {0, 0, 0};
        int count = 0;
        Visit(picture, x, y, radius, [&](const std::uint8_t* pixel) {
            for (std::uint32_t channel = 0; channel < 3; ++channel)
                sum[channel] += pixel[std::min(channel, last)] / 255.0;
            ++count;
        });
        if (count == 0)
            return {0, 0, 0};
        return {sum[0] / count, sum[1] / count, sum[2] / count};
    }

    Image picture, opacity;
    bool loaded = false;
};

float ColourDistance(const DataBuild::Colour& a, const DataBuild::Colour& b) {
    return static_cast<float>(
        std::max({std::fabs(a.red - b.red), std::fabs(a.green - b.green), std::fabs(a.blue - b.blue)}));
}

// The distance of (x, y) from the segment a-b.
float SegmentDistance(float x, float y, const DataBuild::MapSpot& a, const DataBuild::MapSpot& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

// The level map's frame shows the map's picture, and on it the way runs
// from each level's marker straight to the next level's, stage by stage:
// along every such stretch the picture has the way's colour, and nowhere
// farther from the trail than the way's edging.
TEST(GameDataTest, TheMapsPictureShowsTheWayFromMarkerToMarkerInLevelOrder) {
    GameFolderReader reader(GameRoot, "");
    ShaderDescriptor frame(&reader.log, &reader.files, "ui\\menus\\models\\start_game\\window.srf");
    ASSERT_EQ(frame.GetStageCount(), 1u);
    EXPECT_EQ(frame.GetStage(0).diffuseName, DataBuild::MapPicture);
    EXPECT_EQ(frame.GetStage(0).opacityName, DataBuild::MapPictureAlpha);
    const Rect shown = ModelRect(ReadGameModel(reader, "ui\\menus\\models\\start_game\\window.mlf"));
    EXPECT_EQ(shown.x0, DataBuild::MapFrame.x0);
    EXPECT_EQ(shown.y0, DataBuild::MapFrame.y0);
    EXPECT_EQ(shown.x1, DataBuild::MapFrame.x1);
    EXPECT_EQ(shown.y1, DataBuild::MapFrame.y1);

    const MapPicture picture(reader);
    ASSERT_TRUE(picture.Loaded());
    const std::vector<DataBuild::MapSpot> spots = DataBuild::MapSpots();
    const auto& stages = DataBuild::LevelDesigns();
    // Each stage's stretch: from the last level of the stage before (the
    // way's turn into the stage's column) to its own last level.
    std::size_t first = 0;
    for (std::size_t s = 0; s < stages.size(); ++s) {
        SCOPED_TRACE("stage " + std::to_string(s + 1));
        const std::size_t end = first + stages[s].size();
        for (std::size_t i = first > 0 ? first - 1 : 0; i + 1 < end; ++i) {
            const DataBuild::MapSpot& a = spots[i];
            const DataBuild::MapSpot& b = spots[i + 1];
            const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 2);
            for (int k = 0; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                const float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
                const DataBuild::Colour seen = picture.Mean(x, y, 1.5f);
                ASSERT_LE(ColourDistance(seen, DataBuild::MapWayColour), 0.05f)
                    << "between the markers of levels " << i << " and " << i + 1 << " at " << x << ", " << y;
            }
        }
        first = end;
    }

    // Away from the trail (past the way, the clearings at its ends, its
    // edging and a margin for the picture's filtering) no patch that shows
    // has the way's colour throughout.
    const float clear = DataBuild::MapWayHalfWidth + 8;
    int checked = 0;
    for (float y = DataBuild::MapFrame.y0 + 1; y < DataBuild::MapFrame.y1; y += 4)
        for (float x = DataBuild::MapFrame.x0 + 1; x < DataBuild::MapFrame.x1; x += 4) {
            float nearest = 1e9f;
            for (std::size_t i = 0; i + 1 < spots.size(); ++i)
                nearest = std::min(nearest, SegmentDistance(x, y, spots[i], spots[i + 1]));
            if (nearest < clear || picture.Opacity(x, y, 1.5f) < 0.99)
                continue;
            ++checked;
            ASSERT_GT(picture.LargestDifference(x, y, 3, DataBuild::MapWayColour), 0.08f)
                << "the way's colour at " << x << ", " << y << ", " << nearest << " from the trail";
        }
    EXPECT_GT(checked, 10000);
}

// WCAG's contrast ratio of two colours, from 1 (alike) to 21.
double ContrastRatio(const DataBuild::Colour& a, const DataBuild::Colour& b) {
    auto luminance = [](const DataBuild::Colour& c) {
        auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every marker, in every look a player sees it in (reachable, passed,
// hovered, selected, locked), stands out on the part of the map's picture
// it covers: its body against the picture's mean under its square's
// inscribed disc, by at least 3:1.
TEST(GameDataTest, TheMapsMarkersStandOutOnThePictureUnderThem) {
    GameFolderReader reader(GameRoot, "");
    const MapPicture picture(reader);
    ASSERT_TRUE(picture.Loaded());
    // Each kind's model, and a point of its body in a look's 32 x 32 cell
    // (from the top-left): the seed's middle, a petal's, the ring stone's
    // ring, the pebble's middle.
    const struct {
        const char* name;
        int x, y;
    } kinds[] = {
        {"start", 16, 20}, {"finish", 24, 16}, {"check_point", 16, 25}, {"path", 16, 16}, {"path_check_point", 16, 16}};
    struct KindLooks {
        float half;
        DataBuild::Colour body[5];
    };
    std::vector<KindLooks> looks;
    for (const auto& kind : kinds) {
        const std::string name = std::string("ui\\menus\\map\\models\\") + kind.name;
        const ModelFileData model = ReadGameModel(reader, name + ".mlf");
        Image sheet;
        ASSERT_TRUE(sheet.Load(&reader.log, &reader.files, "data\\" + name + ".jpg")) << name;
        ASSERT_GE(sheet.GetBytesPerPixel(), 3u);
        KindLooks kindLooks{(model.bounds.at(0).max.x - model.bounds.at(0).min.x) / 2, {}};
        for (std::uint32_t look = 0; look < 5; ++look) {
            double sum[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint32_t column = 32 * look + kind.x + dx, row = sheet.GetHeight() - 1 - (kind.y + dy);
                    const std::uint8_t* pixel =
                        sheet.GetData() + (row * sheet.GetWidth() + column) * sheet.GetBytesPerPixel();
                    for (int channel = 0; channel < 3; ++channel)
                        sum[channel] += pixel[channel] / 255.0 / 9;
                }
            kindLooks.body[look] = {sum[0], sum[1], sum[2]};
        }
        looks.push_back(kindLooks);
    }

    const std::vector<DataBuild::MapSpot> spots = DataBuild::MapSpots();
    const std::vector<std::uint32_t> types = DataBuild::MapElementTypes();
    ASSERT_EQ(types.size(), spots.size());
    const char* const lookNames[5] = {"reachable", "passed", "hovered", "selected", "locked"};
    std::size_t marker = 0;
    const auto& stages = DataBuild::LevelDesigns();
    for (std::size_t s = 0; s < stages.size(); ++s) {
        SCOPED_TRACE("stage " + std::to_string(s + 1));
        for (std::size_t l = 0; l < stages[s].size(); ++l, ++marker) {
            ASSERT_LT(types[marker], 4u);
            // A selected level's path marker shows the path check point's model.
            std::vector<std::size_t> kindsShown{types[marker]};
            if (types[marker] == 3)
                kindsShown.push_back(4);
            for (const std::size_t k : kindsShown) {
                const DataBuild::Colour under = picture.Mean(spots[marker].x, spots[marker].y, looks[k].half);
                for (std::uint32_t look = 0; look < 5; ++look) {
                    if (k == 4 && look != 3)
                        continue;
                    EXPECT_GE(ContrastRatio(looks[k].body[look], under), 3.0)
                        << "level " << l + 1 << ", " << kinds[k].name << " " << lookNames[look];
                }
            }
        }
    }
}

TEST(GameDataTest, TheGuideFigureAndItsBubblesHoldWhatTheFigurePlays) {
    GameFolderReader reader(GameRoot, "");
    const ModelFileData figure = ReadGameModel(reader, "ui\\menus\\character\\character.mlf");
    EXPECT_TRUE(figure.flags & ModelFlag::VertexAnimated);
    EXPECT_GE(figure.frameCount, 253u);
    // The figure stands at its place when idle, and below the screen before it appears.
    EXPECT_GE(figure.bounds.at(48).min.y, 0.0f);
    EXPECT_LE(figure.bounds.at(0).max.y, 0.0f + 0.5f);
    Image sheet;
    ASSERT_TRUE(sheet.Load(&reader.log, &reader.files, "data\\ui\\menus\\textures\\character_color.jpg"));
    EXPECT_EQ(sheet.GetWidth() % 16, 0u);
    EXPECT_EQ(sheet.GetWidth(), sheet.GetHeight());

    // The widest speech line in font 2, with the bubble's margin.
    const GUIGlyphTable font = ReadFontFile(&reader.files, DataBuild::FontFileName(2));
    float widest = 0;
    const std::uint32_t stages = static_cast<std::uint32_t>(DataBuild::LevelDesigns().size());
    for (const DataBuild::TextTable& table : DataBuild::EnglishTexts(stages))
        for (const auto& [key, text] : table.entries)
            if (key.rfind("CHARACTER_", 0) == 0 && key.find("_SIZE") == std::string::npos) {
                float width = 0;
                for (char16_t c : text)
                    width += font.at(c).widthFactor * DataBuild::FontSpecs()[2].size + 1;
                widest = std::max(widest, width);
            }
    ASSERT_GT(widest, 0.0f);
    const float topLines[4] = {32, 63, 88, 89};
    for (int lines = 1; lines <= 4; ++lines) {
        const std::string name = "ui\\menus\\character\\text_size" + std::to_string(lines) + ".mlf";
        const ModelFileData bubble = ReadGameModel(reader, name);
        ASSERT_GT(bubble.frameCount, 1u) << name;
        float last = 0;
        for (const auto& b : bubble.bounds) {
            EXPECT_GE(b.max.x - b.min.x, last) << name;  // grows from frame 0
            last = b.max.x - b.min.x;
        }
        EXPECT_GT(last, widest + 75) << name;
        // The line windows stand at x = 160 inside the bubble, the top line under its top edge.
        EXPECT_LT(bubble.bounds.back().min.x, 160.0f) << name;
        EXPECT_GT(bubble.bounds.back().max.x, 160 + widest) << name;
        EXPECT_GE(bubble.bounds.back().max.y, topLines[lines - 1] + DataBuild::FontSpecs()[2].size / 2) << name;
    }
}

std::intptr_t IgnoreMessages(Platform::WindowHandle, Platform::Message, std::uintptr_t, std::intptr_t) {
    return 0;
}

TEST(GameDataTest, TheWindowLayerTakesTheIconAndCursor) {
    Platform::SetWindowsOpenGLCapable(false);
    ASSERT_TRUE(Platform::RegisterWindowClass({"game data", &IgnoreMessages, Platform::NoIcon, Platform::ArrowCursor}));
    Platform::SetResourceFolder(GameRoot);
    EXPECT_NE(Platform::LoadIconResource(101), Platform::NoIcon);
    EXPECT_NE(Platform::LoadCursorResource(1000), Platform::ArrowCursor);
    Platform::SetResourceFolder("");
    EXPECT_TRUE(Platform::UnregisterWindowClass("game data"));
    Platform::SetWindowsOpenGLCapable(true);
}

std::map<std::string, std::string> FilesUnder(const std::string& root) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        found[std::filesystem::relative(entry.path(), root).string()] = bytes.str();
    }
    return found;
}

// A root-relative name as a path under the root.
std::string Slashed(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The working folder for one scope, then back to the one before.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path before;
};

// The builder run from a working folder that is not the program's, given a
// relative folder and sheet: it takes both from the working folder and
// writes nothing beside the program (where the engine's file manager puts a
// relative name). The files it wrote, by their paths under the folder.
std::map<std::string, std::string> BuildFromTheWorkingFolder(const TestSupport::TempDir& work, bool pack) {
    const std::string relative = "game-from-the-working-folder";
    EXPECT_FALSE(FileManager::FileExistsOnDisk(relative)) << "beside the program before the run";
    {
        const WorkingFolder in(work.Path());
        EXPECT_NO_THROW(DataBuild::BuildGameFolder(relative, pack, "sheet.png"));
    }
    const bool besideTheProgram = FileManager::FileExistsOnDisk(relative);
    FileManager::DeleteTree(relative);
    EXPECT_FALSE(besideTheProgram);
    EXPECT_TRUE(work.Exists("sheet.png"));
    if (!work.Exists(relative)) {
        ADD_FAILURE() << relative << " is not under the working folder";
        return {};
    }
    return FilesUnder(work.File(relative));
}

// The packed folder holds the pack and the two files the window layer reads
// beside it, and the list of what was written. The second run, packed from a
// relative folder, writes the same bytes.
TEST(GameDataTest, APackedFolderHoldsTheSameFilesAndASecondRunTheSameBytes) {
    TestSupport::TempDir packed;
    DataBuild::BuildGameFolder(packed.Path(), true);
    const std::map<std::string, std::string> packedFiles = FilesUnder(packed.Path());
    std::set<std::string> names;
    for (const auto& [name, bytes] : packedFiles)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"data/pack0.pak", "data/ui/icon.bmp", "data/ui/cursors/cursor.bmp",
                                            DataBuild::WrittenListName}));
    std::string listed;
    for (const ManifestEntry& entry : DataBuild::GameManifest())
        listed += entry.name + "\r\n";
    EXPECT_EQ(packedFiles.at(DataBuild::WrittenListName), listed + DataBuild::PackName + "\r\n");

    // The pack folder of the game's start parameters.
    GameFolderReader reader(packed.Path(), "Data");
    ExpectEveryEntryReads(reader);
    for (const ManifestEntry& entry : DataBuild::GameManifest()) {
        std::ifstream in(DataBuild::DiskPath(GameRoot, entry.name), std::ios::binary);
        std::ostringstream loose;
        loose << in.rdbuf();
        EXPECT_EQ(reader.Bytes(entry.name), loose.str()) << entry.name;
    }

    TestSupport::TempDir work;
    EXPECT_TRUE(BuildFromTheWorkingFolder(work, true) == packedFiles);
}

// Loose, from a relative folder, every name of the manifest is written under
// the working folder, and listed for the next run to remove.
TEST(GameDataTest, ARelativeFolderIsWrittenUnderTheWorkingFolder) {
    std::set<std::string> manifest = {DataBuild::WrittenListName};
    std::string listed;
    for (const ManifestEntry& entry : DataBuild::GameManifest()) {
        manifest.insert(Slashed(entry.name));
        listed += entry.name + "\r\n";
    }
    TestSupport::TempDir work;
    const std::map<std::string, std::string> written = BuildFromTheWorkingFolder(work, false);
    std::set<std::string> names;
    for (const auto& [name, bytes] : written)
        names.insert(name);
    EXPECT_EQ(names, manifest);
    if (written.count(DataBuild::WrittenListName)) {
        EXPECT_EQ(written.at(DataBuild::WrittenListName), listed);
    }
}

// The check after writing names the first name of the manifest, in its
// order, that is not where the game looks for it.
TEST(GameDataTest, TheFolderCheckNamesTheFirstFileMissing) {
    const std::vector<ManifestEntry> manifest = DataBuild::GameManifest();
    std::vector<std::string> window, packed;
    for (const ManifestEntry& entry : manifest)
        (DataBuild::IsWindowResource(entry.name) ? window : packed).push_back(entry.name);
    ASSERT_GE(packed.size(), 2u);
    ASSERT_FALSE(window.empty());
    const std::string pack = "data\\pack0.pak";
    const struct {
        bool pack;
        std::set<std::string> missing;  // the pack's own name: no pack written
        std::string named;              // "" when the check passes
    } cases[] = {
        {false, {}, ""},
        {false, {manifest.back().name, manifest[1].name}, manifest[1].name},
        {false, {window.back()}, window.back()},
        {true, {}, ""},
        {true, {packed.back(), packed[1]}, packed[1]},
        {true, {window.front()}, window.front()},
        {true, {pack}, packed.front()},
    };
    for (const auto& c : cases) {
        std::string trace = c.pack ? "packed, missing:" : "loose, missing:";
        for (const std::string& name : c.missing)
            trace += " " + name;
        SCOPED_TRACE(trace);
        TestSupport::TempDir root;
        std::vector<DataWriters::PackItem> items;
        for (const ManifestEntry& entry : manifest) {
            if (c.missing.count(entry.name))
                continue;
            if (c.pack && !DataBuild::IsWindowResource(entry.name))
                items.push_back({entry.name, entry.name});
            else
                root.Write(Slashed(entry.name), entry.name);
        }
        if (c.pack && !c.missing.count(pack))
            root.Write(Slashed(pack), DataWriters::MakePack(items));
        std::string named;
        try {
            DataBuild::CheckGameFolder(root.Path(), c.pack);
        } catch (const std::runtime_error& error) {
            named = error.what();
            named.erase(std::min(named.size(), named.find(' ')));
        }
        EXPECT_EQ(named, c.named);
    }
}

// The fonts as the game makes them from the font list: glyph table, size,
// space width and spacing, measured by the engine's own layout.
class GameFonts {
public:
    explicit GameFonts(GameFolderReader& reader) {
        const std::vector<std::string> words = reader.Words(GameFramework::LanguageManager::GetFontListName("en"));
        const std::size_t count = std::stoul(words.at(0));
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 2 + 8 * i;
            GUIFontLayout layout;
            layout.SetGlyphs(ReadFontFile(&reader.files, words.at(at)));
            layout.size = std::stof(words.at(at + 3));
            layout.spaceWidth = std::stof(words.at(at + 4));
            layout.spacing = std::stof(words.at(at + 5));
            fonts.push_back(std::move(layout));
        }
    }
    float Width(std::uint32_t font, const std::u16string& text) const {
        return fonts.at(font).GetTextSize(text, 0.0f, -1.0f).x;
    }
    // The glyph quads a line makes.
    std::uint32_t Glyphs(std::uint32_t font, const std::u16string& text) const {
        std::uint32_t glyphs = 0;
        for (char16_t c : text)
            glyphs += fonts.at(font).DrawsGlyph(c) ? 1 : 0;
        return glyphs;
    }
    float Size(std::uint32_t font) const { return fonts.at(font).size; }
    std::size_t Count() const { return fonts.size(); }

private:
    std::vector<GUIFontLayout> fonts;
};

std::map<std::string, std::u16string> GameTexts() {
    std::map<std::string, std::u16string> texts;
    for (const DataBuild::TextTable& table :
         DataBuild::EnglishTexts(static_cast<std::uint32_t>(DataBuild::LevelDesigns().size())))
        for (const auto& [key, text] : table.entries)
            texts[key] = text;
    return texts;
}

// The texts of a key: the key itself, or for a key ending in "_" every
// numbered line key + i (the "_SIZE" count is no line).
std::vector<std::pair<std::string, std::u16string>> Lines(const std::map<std::string, std::u16string>& texts,
                                                          const std::string& key) {
    std::vector<std::pair<std::string, std::u16string>> lines;
    if (key.back() != '_') {
        lines.push_back({key, texts.at(key)});
        return lines;
    }
    for (std::uint32_t i = 0; texts.count(key + std::to_string(i)); ++i)
        lines.push_back({key + std::to_string(i), texts.at(key + std::to_string(i))});
    return lines;
}

// The longest name the name box takes, of its widest letter.
const std::u16string LongestName(20, u'W');

std::u16string Replaced(std::u16string text, const std::u16string& token, const std::u16string& by) {
    for (std::size_t at = text.find(token); at != std::u16string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

// Every line the screens print fits the place it is printed in, in the font
// that prints it, with its substitutions at their widest.
TEST(GameDataTest, EveryScreenLineFitsItsPlaceInItsFont) {
    GameFolderReader reader(GameRoot, "");
    const GameFonts fonts(reader);
    ASSERT_EQ(fonts.Count(), 11u);
    const std::map<std::string, std::u16string> texts = GameTexts();
    auto width = [&reader](const std::string& model) {
        const Rect r = ModelRect(ReadGameModel(reader, "ui\\menus\\models\\" + model + ".mlf"));
        return r.x1 - r.x0;
    };
    auto height = [&reader](const std::string& model) {
        const Rect r = ModelRect(ReadGameModel(reader, "ui\\menus\\models\\" + model + ".mlf"));
        return r.y1 - r.y0;
    };

    // Key (a trailing "_": its numbered lines), the fonts that print it, the
    // area, and where in the area the line starts (0: centred or at its edge).
    struct Place {
        std::string key;
        std::vector<std::uint32_t> fonts;
        std::string area;
        float from;
    };
    const std::string small = "small_window\\window_area", big = "big_window\\window_area";
    const std::string bigButton = "controls\\button_big_text_area", smallButton = "controls\\button_small_text_area";
    std::vector<Place> places = {
        // Body lines of the small dialogs.
        {"CONTINUE_GAME_LOGIC_TEXT_", {2}, small, 0},
        {"GAME_LOGIC_PAUSED_TEXT", {2}, small, 0},
        {"GAME_LOGIC_EXIT_TEXT_", {2}, small, 0},
        {"GAME_OVER_TEXT_", {2}, small, 0},
        {"PROFILE_NAME_CONFLICT_TEXT_", {2}, small, 0},
        {"EXIT_TEXT_", {1}, small, 0},
        {"ENTER_YOUR_NAME", {1, 2}, small, 0},
        // The big window's pages and labels.
        {"HELP_TEXT_", {1}, big, 0},
        {"INTRODUCTION_TEXT_", {1}, big, 0},
        {"RELAX_TEXT_", {1}, big, 0},
        {"GAME_COMPLETE_TEXT_", {2}, big, 0},
        {"HIGH_SCORES_NO_RECORDS", {1, 2, 3}, big, 0},
        {"OPTIONS_MUSIC_VOLUME", {2}, big, 0},
        {"OPTIONS_SOUND_VOLUME", {2}, big, 0},
        {"OPTIONS_RESOLUTION", {2}, big, 0},
        {"OPTIONS_FULLSCREEN", {2}, big, 88},
        {"OPTIONS_FULLSCREEN", {0}, big, 89},
        {"OPTIONS_RELAX_MODE", {2}, big, 88},
        // The stage-complete prompt across the screen.
        {"HIT_MOUSE_BUTTON_TO_CONTINUE", {1}, "", 0},
        // Button captions.
        {"MAIN_MENU_START", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"MAIN_MENU_HIGH_SCORES", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"MAIN_MENU_OPTIONS", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"MAIN_MENU_CHANGE_PROFILE", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"MAIN_MENU_SHOW_PLACE", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"MAIN_MENU_EXIT", {7, 8, 9}, "controls\\button_main_menu_text_area", 0},
        {"BACK", {1}, smallButton, 0},
        {"START_GAME_START", {1}, smallButton, 0},
        {"START_GAME_CONTINUE", {1}, smallButton, 0},
        {"GAME_LOGIC_MENU", {1}, smallButton, 0},
        {"GAME_LOGIC_2D", {1}, "controls\\button_game_logic_mode_text_area", 0},
        {"GAME_LOGIC_3D", {1}, "controls\\button_game_logic_mode_text_area", 0},
        // The HUD's titles.
        {"GAME_LOGIC_LEVEL", {1}, "game_logic\\level_name_title_text_area", 0},
        {"GAME_LOGIC_SCORE", {1}, "game_logic\\score_title_text_area", 0},
    };
    for (const char* caption : {"OK",
                                "CANCEL",
                                "YES",
                                "NO",
                                "BACK",
                                "CONTINUE",
                                "EXIT",
                                "CONTINUE_GAME_LOGIC_CONTINUE_GAME",
                                "CONTINUE_GAME_LOGIC_NEW_GAME",
                                "GAME_LOGIC_EXIT_OK",
                                "GAME_LOGIC_MENU_EXIT",
                                "GAME_LOGIC_MENU_RETURN",
                                "GAME_LOGIC_PAUSED_RESUME",
                                "LEVEL_COMPLETE_UPGRADE",
                                "OPTIONS_APPLY",
                                "OPTIONS_DEFAULTS",
                                "PROFILES_NEW",
                                "PROFILES_RENAME",
                                "PROFILES_DELETE",
                                "PROFILES_DONE"})
        places.push_back({caption, {1, 3}, bigButton, 0});
    // Menu titles and the loading caption on the background's text area.
    for (const auto& [key, text] : texts)
        if (key != "GAME_TITLE" && key.size() > 6 && key.compare(key.size() - 6, 6, "_TITLE") == 0)
            places.push_back({key, {1}, "background\\text_area", 0});
    places.push_back({"LOADING", {1}, "background\\text_area", 0});

    for (const Place& place : places) {
        const float room = (place.area.empty() ? 800.0f : width(place.area)) - place.from;
        for (const auto& [key, text] : Lines(texts, place.key)) {
            ASSERT_FALSE(text.empty()) << key;
            for (std::uint32_t font : place.fonts)
                EXPECT_LE(fonts.Width(font, text), room) << key << " in font " << font << " in " << place.area;
        }
    }

    // Substitutions at their widest. The delete confirmation names the
    // profile in double quotes.
    for (const auto& [key, text] : Lines(texts, "DELETE_PROFILE_TEXT_")) {
        const std::u16string line = Replaced(text, u"%PROFILE_NAME%", u"\"" + LongestName + u"\"");
        EXPECT_LE(fonts.Width(2, line), width(small)) << key;
    }
    // High scores: the name from 301 up to the score, right-aligned at 525,
    // in the row font or the highlight font. No readable font holds 20 of
    // its widest letter there (the columns are fixed); a name of 20 letters
    // of the alphabet's mean width and a seven-digit score fit.
    for (std::uint32_t font : {3u, 4u}) {
        float letters = 0;
        for (char16_t c = u'a'; c <= u'z'; ++c)
            letters += fonts.Width(font, std::u16string(1, c));
        const float name = 20 * letters / 26;
        EXPECT_LE(name + 4 + fonts.Width(font, u"9999999"), 525.0f - 301.0f)
            << "a 20-letter name and a seven-digit score in font " << font;
        // A profile row is 190 wide.
        EXPECT_LE(name, 190.0f) << font;
    }
    // The continue screen: captions from x 294, values right-aligned at 505.
    for (const char* caption : {"CONTINUE_GAME_LOGIC_LEVEL", "CONTINUE_GAME_LOGIC_SCORE"})
        EXPECT_LE(fonts.Width(2, texts.at(caption) + u":") + 8 + fonts.Width(4, u"9999999"), 505.0f - 294.0f)
            << caption;
    // The level-complete bonus line: its label and the bonus in 243 units.
    EXPECT_LE(fonts.Width(2, texts.at("LEVEL_COMPLETE_ENERGY_BONUS")) + 8 + fonts.Width(4, u"99999"), 243.0f);
    // The bars' labels, written upward in their areas; the level-complete
    // bar's with its count at the widest stage's mana.
    for (const char* bar : {"MANNA", "ENERGY"}) {
        const std::string area = std::string("game_logic\\") + (bar[0] == 'M' ? "mana" : "energy") + "_text_area";
        EXPECT_LE(fonts.Width(2, texts.at(std::string("GAME_LOGIC_") + bar)), height(area)) << area;
        EXPECT_GE(width(area), fonts.Size(2)) << area;
    }
    std::uint32_t stageMana = 0;
    for (const auto& stage : DataBuild::LevelDesigns()) {
        std::uint32_t mana = 0;
        for (const DataBuild::LevelDesign& level : stage)
            mana += DataBuild::ProgressValue(level);
        stageMana = std::max(stageMana, mana);
    }
    std::u16string count;
    for (char c : std::to_string(10 * stageMana))
        count += static_cast<char16_t>(c);
    EXPECT_LE(fonts.Width(2, texts.at("GAME_LOGIC_MANNA") + u" (" + count + u" / " + count + u")"),
              width("level_complete\\mana_text_area"));
    // The HUD's numbers.
    EXPECT_LE(fonts.Width(6, u"99-99"), width("game_logic\\level_name_text_area"));
    EXPECT_LE(fonts.Width(6, u"9999999"), width("game_logic\\score_text_area"));

    // No font is taller than the smallest row step it is printed at.
    EXPECT_LE(fonts.Size(1), 18.0f) << "help rows";
    EXPECT_LE(fonts.Size(2), 18.0f) << "bubble and game-complete rows";
    for (std::uint32_t font : {3u, 4u, 5u})
        EXPECT_LE(fonts.Size(font), 20.0f) << "profile and high-score rows";
}

// A font draws at most 1024 glyphs at one depth in a frame; every screen's
// lines of one font, all on one window at the most, stay within that.
TEST(GameDataTest, NoScreenPrintsMoreGlyphsOfOneFontThanABatchHolds) {
    GameFolderReader reader(GameRoot, "");
    const GameFonts fonts(reader);
    const std::map<std::string, std::u16string> texts = GameTexts();
    // What each screen prints per frame, by font; a key ending in "_" stands
    // for all its lines (at most 12 at once on the paged screens, which only
    // makes the sum smaller).
    struct Screen {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::vector<std::string>>> lines;
    };
    const Screen screens[] = {
        {"help", {{1, {"HELP_TEXT_", "HELP_TITLE"}}, {3, {"BACK"}}}},
        {"introduction", {{1, {"INTRODUCTION_TEXT_", "INTRODUCTION_TITLE"}}, {3, {"CONTINUE"}}}},
        {"relax", {{1, {"RELAX_TEXT_", "RELAX_TITLE"}}, {3, {"YES", "NO"}}}},
        {"game complete", {{2, {"GAME_COMPLETE_TEXT_"}}, {1, {"GAME_COMPLETE_TITLE", "CONTINUE"}}}},
        {"options",
         {{2, {"OPTIONS_MUSIC_VOLUME", "OPTIONS_SOUND_VOLUME", "OPTIONS_RESOLUTION"}},
          {0, {"OPTIONS_FULLSCREEN"}},
          {1, {"OPTIONS_TITLE", "OPTIONS_APPLY", "OPTIONS_DEFAULTS", "BACK"}}}},
        {"main menu",
         {{7,
           {"MAIN_MENU_START", "MAIN_MENU_HIGH_SCORES", "MAIN_MENU_OPTIONS", "MAIN_MENU_CHANGE_PROFILE",
            "MAIN_MENU_SHOW_PLACE", "MAIN_MENU_EXIT"}}}},
    };
    for (const Screen& screen : screens)
        for (const auto& [font, keys] : screen.lines) {
            std::uint32_t glyphs = 0;
            for (const std::string& key : keys)
                for (const auto& [lineKey, text] : Lines(texts, key))
                    glyphs += fonts.Glyphs(font, text);
            EXPECT_LE(glyphs, 1024u) << screen.name << ", font " << font;
        }
    // The high-score table: ten rows of place, a 20-letter name and a
    // seven-digit score, all in the row font.
    EXPECT_LE(10 * (fonts.Glyphs(3, u"10.") + fonts.Glyphs(3, LongestName) + fonts.Glyphs(3, u"9999999")), 1024u);
    // The profile list: seven rows of a 20-letter name.
    EXPECT_LE(7 * fonts.Glyphs(3, LongestName), 1024u);
}

// The names the game's sound table, logos screen, cursor and menu
// background read, written here as those parts name them: each must be a
// manifest entry of the kind that reads it. (The game resource set's names
// are checked by its own test, which loads the set.) Not written, so not
// looked for: the optional partner logos and "website.url".
TEST(GameDataTest, TheManifestHoldsEveryNameTheSoundsLogosCursorAndBackgroundRead) {
    std::map<std::string, EntryKind> manifest;
    for (const ManifestEntry& entry : DataBuild::GameManifest())
        manifest.emplace(entry.name, entry.kind);
    std::vector<std::pair<std::string, std::vector<EntryKind>>> wanted;
    auto want = [&wanted](const std::string& name, std::vector<EntryKind> kinds) {
        wanted.push_back({name, std::move(kinds)});
    };

    // Sounds: "audio\\<folder>\\<name>." + "wav" when there is one, else "ogg".
    const std::vector<EntryKind> effect = {EntryKind::Sound, EntryKind::LoopedSound};
    auto sound = [&](const std::string& folder, const std::string& name, std::vector<EntryKind> kinds) {
        const std::string stem = "data\\audio\\" + folder + "\\" + name + ".";
        want(manifest.count(stem + "wav") ? stem + "wav" : stem + "ogg", std::move(kinds));
    };
    for (const char* name : {"button_select_0", "button_select_1", "button_click", "edit_box_print", "upgrade",
                             "window_appear", "window_disappear"})
        sound("menu", name, effect);
    for (const char* name : {"volume_slider", "charge_score", "charge_mana"})
        sound("menu", name, {EntryKind::LoopedSound});
    for (const char* name : {"menu", "game0", "game1"})
        sound("music", name, {EntryKind::Music});
    for (int n = 0; n < 9; ++n)
        sound("game", "character_paise_" + std::to_string(n), effect);
    for (int n = 0; n < 5; ++n)
        sound("game", "combination_" + std::to_string(n), effect);
    for (const char* name :
         {"bad_swap", "bonus_color_destruction", "bonus_combination_destruction", "bonus_item_destruction", "deselect",
          "level_begin", "level_end", "level_failed", "select", "swap"})
        sound("game", name, effect);

    // The logos screen and the cursor.
    for (const char* picture :
         {"splash1.jpg", "splash2.jpg", "empty.tga", "ui\\cursors\\cursor.jpg", "ui\\cursors\\cursor_alpha.jpg"})
        want(std::string("data\\") + picture, {EntryKind::Texture});
    want("data\\ui\\cursors\\cursor.bmp", {EntryKind::WindowPicture});
    want("data\\ui\\icon.bmp", {EntryKind::WindowPicture});

    // The menu background: its opening, the title in pieces, the corner
    // logo, the scenery list and every model it names.
    const std::string opening = "data\\ui\\menus\\models\\background\\";
    for (const char* model :
         {"frame", "logo_harrowlight", "mount_title", "mount_text", "text_appear", "text", "text_area"})
        want(opening + model + ".mlf", {EntryKind::Model});
    want(opening + "title_en.ini", {EntryKind::TitlePieces});
    GameFolderReader reader(GameRoot, "");
    const std::vector<std::string> pieces = reader.Words(opening + "title_en.ini");
    ASSERT_FALSE(pieces.empty());
    for (std::uint32_t i = 0; i < std::stoul(pieces[0]); ++i)
        want(opening + "title_en_" + std::to_string(i) + ".mlf", {EntryKind::Model});
    for (const char* picture : {"logo_0.jpg", "logo_0_alpha.jpg", "logo_1.jpg", "logo_1_alpha.jpg"})
        want(std::string("data\\") + picture, {EntryKind::Texture});
    const std::string list = "data\\ui\\menus\\background\\background.ini";
    want(list, {EntryKind::SceneryList});
    const std::vector<std::string> scenery = reader.Words(list);
    ASSERT_FALSE(scenery.empty());
    for (std::size_t i = 1; i + 2 < scenery.size(); i += 3)
        want("data\\ui\\menus\\background\\models\\" + scenery[i] + ".mlf", {EntryKind::Model});

    for (const auto& [name, kinds] : wanted) {
        auto found = manifest.find(name);
        ASSERT_NE(found, manifest.end()) << name << " is read by the game and missing from the manifest";
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), found->second), kinds.end())
            << name << " is in the manifest as another kind of file";
    }
}

}  // namespace
