#include "tools/databuild/Framing.h"

#include "engine/Matrix4.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "engine/render/Camera_D3D7.h"
#include "game/board/CameraControl.h"
#include "game/board/Character.h"
#include "game/board/LevelView.h"
#include "game/screens/GUIBackgroundWindow.h"
#include "tools/databuild/Background.h"
#include "tools/databuild/BoardPieces.h"
#include "tools/databuild/Character.h"
#include "tools/databuild/MenuModels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace DataBuild {

namespace {

using Brassmoth::Vector3;
using Quillmoor::LevelViewNumbers;

constexpr float ScreenWidth = 800.0f, ScreenHeight = 600.0f;
// The board's outline is taken over this many turns of a whole turn: the
// game's 15-degree steps are among them, and the player's free turn lies
// within the margin of them.
constexpr int OutlineTurns = 48;
// The tilts the tilted view may take: the sine of the angle between the
// view's axis and the vertical.
constexpr float TiltLeast = 0.50f, TiltMost = 0.65f;
constexpr int TiltSteps = 4;
// The blends between the two views that are checked besides the ends.
constexpr int BlendSteps = 20;

using Point = ScreenPoint;

float Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The outline of every cell's box through a whole turn, at the boxes' top
// and foot, around the board's centre.
struct BoardOutline {
    std::vector<Vector3> top, foot;
    float reach = 0.0f;  // the farthest corner from the centre
};

BoardOutline OutlineOf(const LevelDesign& level) {
    const DataWriters::BoardFile board = BoardFileOf(level);
    const float halfX = CellModelRadius, halfY = CellModelRadius * 0.8660254f;
    std::vector<Point> points;
    for (int turn = 0; turn < OutlineTurns; ++turn) {
        const float angle = 6.2831853f * static_cast<float>(turn) / OutlineTurns;
        const float c = std::cos(angle), s = std::sin(angle);
        for (const DataWriters::BoardCellRecord& cell : board.cells)
            for (int corner = 0; corner < 4; ++corner) {
                const float x = cell.position[0] + ((corner & 1) ? halfX : -halfX);
                const float y = cell.position[1] + ((corner & 2) ? halfY : -halfY);
                points.push_back({c * x - s * y, s * x + c * y});
            }
    }
    BoardOutline outline;
    const float middle = 0.5f * (CellTop + CellFoot);
    for (const Point& p : ConvexHull(points)) {
        outline.top.emplace_back(p.x, p.y, CellTop - middle);
        outline.foot.emplace_back(p.x, p.y, CellFoot - middle);
        outline.reach = std::max(outline.reach, std::sqrt(p.x * p.x + p.y * p.y));
    }
    return outline;
}

// The level camera as the game poses it, projecting onto the GUI screen.
class Projector {
public:
    Projector() : camera(nullptr, 0) {
        camera.nearPlane = Quillmoor::CameraControl::NearClip;
        camera.farPlane = Quillmoor::CameraControl::FarClip;
    }

    void Pose(const LevelViewNumbers& numbers, float v) {
        const Quillmoor::LevelViewPose pose = Quillmoor::PoseLevelView(numbers, Vector3(0.0f, 0.0f, 0.0f), v, 0.0f);
        camera.orientation = pose.rotation;
        camera.SetPosition(pose.position);
        camera.Update();
        turn = pose.turn;
        // In the column-vector form the camera manager projects with.
        viewProjection = camera.GetViewMatrix().Multiply(camera.GetProjectionMatrix());
        viewProjection.Transpose();
    }

    // False for a point behind the camera.
    bool Project(const Vector3& point, Point& onScreen) const {
        const Vector3 p = turn.MultiplyPoint(point);
        const Brassmoth::Vector4 clip = viewProjection.TransformVector4(Brassmoth::Vector4(p.x, p.y, p.z, 1.0f));
        if (!(clip.w > 0.001f))
            return false;
        onScreen = {0.5f * ScreenWidth * (1.0f + clip.x / clip.w), 0.5f * ScreenHeight * (1.0f + clip.y / clip.w)};
        return true;
    }

private:
    Brassmoth::Camera_D3D7 camera;
    Brassmoth::Matrix4 turn;
    Brassmoth::Matrix4 viewProjection;
};

class Framer {
public:
    explicit Framer(const LevelDesign& level) : outline(OutlineOf(level)) {
        for (const PlayAreaCover& cover : PlayAreaCovers()) {
            const GuiRect& r = cover.rect;
            covers.push_back({r.x0 - FramingMargin, r.y0 - FramingMargin, r.x1 + FramingMargin, r.y1 + FramingMargin});
        }
    }

    // The whole board clear of every cover and inside the screen.
    bool Fits(const LevelViewNumbers& numbers, float v) {
        projector.Pose(numbers, v);
        for (const std::vector<Vector3>* ring : {&outline.top, &outline.foot}) {
            std::vector<Point> shape;
            for (const Vector3& corner : *ring) {
                Point p;
                if (!projector.Project(corner, p) || p.x < FramingMargin || p.y < FramingMargin ||
                    p.x > ScreenWidth - FramingMargin || p.y > ScreenHeight - FramingMargin)
                    return false;
                shape.push_back(p);
            }
            shape = ConvexHull(shape);
            for (const GuiRect& cover : covers)
                if (Overlaps(shape, cover))
                    return false;
        }
        return true;
    }

    // The offsets that fit at the view v with numbers of the given scale
    // (offset set by `place`), from -reach to reach.
    template <typename Place>
    std::vector<float> FittingOffsets(const Place& place, float v, bool firstOnly) {
        std::vector<float> fitting;
        const int steps = 24;
        for (int i = 0; i <= 2 * steps; ++i) {
            // From the middle outward, so that the first one is found soon.
            const int k = (i % 2 == 0 ? 1 : -1) * ((i + 1) / 2);
            const float offset = outline.reach * static_cast<float>(k) / steps;
            if (Fits(place(offset), v)) {
                fitting.push_back(offset);
                if (firstOnly)
                    break;
            }
        }
        std::sort(fitting.begin(), fitting.end());
        return fitting;
    }

    // The nearest camera (the largest board) along one view, and the offset
    // in the middle of those that fit there. make(scale, offset) gives the
    // numbers of a view scaled by scale.
    template <typename Make>
    std::pair<float, float> Nearest(const Make& make, float v) {
        float near = 0.1f, far = 1.0f;
        auto fitsAt = [&](float scale) {
            return !FittingOffsets([&](float offset) { return make(scale, offset); }, v, true).empty();
        };
        while (!fitsAt(far)) {
            far *= 2.0f;
            if (far > 1000.0f)
                throw std::runtime_error("the board fits into the play area at no distance");
        }
        for (int i = 0; i < 18; ++i) {
            const float middle = 0.5f * (near + far);
            (fitsAt(middle) ? far : near) = middle;
        }
        // A hair farther, so that the offset has room to sit in the middle.
        const float scale = far * 1.01f;
        const std::vector<float> offsets = FittingOffsets([&](float offset) { return make(scale, offset); }, v, false);
        return {scale, 0.5f * (offsets.front() + offsets.back())};
    }

    // The smallest on-screen width of one world unit across the view, over
    // the outline's top: how large the farthest cells look.
    float LeastWidth(const LevelViewNumbers& numbers, float v) {
        projector.Pose(numbers, v);
        float least = 1e9f;
        for (const Vector3& corner : outline.top) {
            Point a, b;
            if (projector.Project(corner - Vector3(0.0f, 0.5f, 0.0f), a) &&
                projector.Project(corner + Vector3(0.0f, 0.5f, 0.0f), b))
                least = std::min(least, std::hypot(b.x - a.x, b.y - a.y));
        }
        return least;
    }

    float Reach() const { return outline.reach; }

private:
    BoardOutline outline;
    std::vector<GuiRect> covers;
    Projector projector;
};

}  // namespace

// Monotone chain.
std::vector<Point> ConvexHull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (points.size() < 3)
        return points;
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Separating axes.
bool Overlaps(const std::vector<Point>& polygon, const GuiRect& r) {
    float minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (const Point& p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (maxX <= r.x0 || minX >= r.x1 || maxY <= r.y0 || minY >= r.y1)
        return false;
    const Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const float nx = b.y - a.y, ny = a.x - b.x;  // outward
        const float edge = nx * a.x + ny * a.y;
        float least = nx * corners[0].x + ny * corners[0].y;
        for (const Point& c : corners)
            least = std::min(least, nx * c.x + ny * c.y);
        if (least >= edge)
            return false;
    }
    return true;
}

std::vector<PlayAreaCover> PlayAreaCovers() {
    std::vector<PlayAreaCover> covers;
    const std::string panel = "game_logic\\background";
    for (const MenuModel& model : MenuModels())
        if (model.name.size() >= panel.size() &&
            model.name.compare(model.name.size() - panel.size(), panel.size(), panel) == 0)
            covers.push_back({"HUD panel", {model.x0, model.y0, model.x1, model.y1}});
    if (covers.empty())
        throw std::logic_error("the HUD's panel is not among the menu models");
    const float zoomX = 0.5f * (PlankRect.x1 - PlankRect.x0) * PlankZoom;
    const float zoomY = 0.5f * (PlankRect.y1 - PlankRect.y0) * PlankZoom;
    const float middleX = 0.5f * (PlankRect.x0 + PlankRect.x1), middleY = 0.5f * (PlankRect.y0 + PlankRect.y1);
    covers.push_back({"plank", {middleX - zoomX, middleY - zoomY, middleX + zoomX, middleY + zoomY}});
    covers.push_back({"title mount", MountTitleRect});
    covers.push_back({"flower", LogoRect});
    using Quillmoor::GUIBackgroundWindow;
    covers.push_back({"leaf disc",
                      {GUIBackgroundWindow::CornerLogoX, GUIBackgroundWindow::CornerLogoY,
                       GUIBackgroundWindow::CornerLogoX + GUIBackgroundWindow::CornerLogoSide,
                       GUIBackgroundWindow::CornerLogoY + GUIBackgroundWindow::CornerLogoSide}});
    using Quillmoor::Character;
    covers.push_back({"figure",
                      {Character::LevelPlacementX + FigureRect.x0, Character::LevelPlacementY + FigureRect.y0,
                       Character::LevelPlacementX + FigureRect.x1, Character::LevelPlacementY + FigureRect.y1}});
    covers.push_back({"speech band",
                      {Character::LevelPlacementX + BubbleLeft, Character::LevelPlacementY + BubbleBottom, ScreenWidth,
                       Character::LevelPlacementY + BubbleBottom + BubbleTallest}});
    return covers;
}

std::vector<float> CameraNumbers(const LevelDesign& level) {
    Framer framer(level);
    const float reach = framer.Reach();
    // Flat: straight from above, scaled by the camera's height.
    const auto flat = [reach](float scale, float offset) {
        LevelViewNumbers numbers;
        numbers.heightFlat = reach * 10.0f * scale;
        numbers.offsetFlat = offset;
        return numbers;
    };
    const auto [flatScale, offsetFlat] = framer.Nearest(flat, 0.0f);

    // Tilted: the tilts tried, each with every blend between the two views
    // fitting too. The camera glides between them on a straight line, which
    // passes nearer the board than its ends, so one end draws back until
    // each blend fits: the flat one where the blends near it fail, or the
    // tilted one alone. Kept: the one whose narrowest cell in either view is
    // widest, and of those within 3 % of it the one whose two views' cells
    // are widest together.
    struct Candidate {
        LevelViewNumbers numbers;
        float narrowest, together;
    };
    std::vector<Candidate> candidates;
    for (int step = 0; step < TiltSteps; ++step) {
        const float tilt = TiltLeast + (TiltMost - TiltLeast) * static_cast<float>(step) / (TiltSteps - 1);
        const float upright = std::sqrt(1.0f - tilt * tilt);
        const auto tilted = [reach, tilt, upright](float scale, float offset) {
            LevelViewNumbers numbers;
            numbers.heightTilted = reach * 10.0f * scale * upright;
            numbers.distance = reach * 10.0f * scale * tilt;
            numbers.offsetTilted = offset;
            return numbers;
        };
        const auto [scale, offset] = framer.Nearest(tilted, 1.0f);
        for (const bool tiltedOnly : {false, true}) {
            LevelViewNumbers numbers = tilted(scale, offset);
            numbers.heightFlat = flat(flatScale, offsetFlat).heightFlat;
            numbers.offsetFlat = offsetFlat;
            bool fits = false;
            for (int attempt = 0; attempt < 200 && !fits; ++attempt) {
                int failing = 0;
                for (int blend = 1; blend < BlendSteps && failing == 0; ++blend)
                    if (!framer.Fits(numbers, static_cast<float>(blend) / BlendSteps))
                        failing = blend;
                fits = failing == 0;
                if (fits)
                    break;
                if (!tiltedOnly && 2 * failing < BlendSteps) {
                    numbers.heightFlat *= 1.01f;
                } else {
                    numbers.heightTilted *= 1.01f;
                    numbers.distance *= 1.01f;
                }
            }
            if (!fits)
                continue;
            const float flatWidth = framer.LeastWidth(numbers, 0.0f), tiltedWidth = framer.LeastWidth(numbers, 1.0f);
            candidates.push_back({numbers, std::min(flatWidth, tiltedWidth), flatWidth + tiltedWidth});
        }
    }
    if (candidates.empty())
        throw std::runtime_error("board " + level.board + ": the blended views fit into the play area nowhere");
    float widest = 0.0f;
    for (const Candidate& c : candidates)
        widest = std::max(widest, c.narrowest);
    const Candidate* chosen = nullptr;
    for (const Candidate& c : candidates)
        if (c.narrowest >= 0.97f * widest && (chosen == nullptr || c.together > chosen->together))
            chosen = &c;
    const LevelViewNumbers& best = chosen->numbers;
    return {best.heightFlat, best.offsetFlat, best.heightTilted, best.offsetTilted, best.distance};
}

}  // namespace DataBuild
