/*
 * Builds one menu widget (a window, button, scroll bar, check box or name edit box) from a content
 * model and optional animated, hit-area and text-area models, and drives its showing and hiding.
 * For windows, buttons and check boxes whose animated model has more than one frame, a separate
 * animated window plays an opening range and then hands over to the content widget. On hide it
 * plays a closing range and then hides itself. Otherwise the content is only shifted into place,
 * and Update shows or hides it by the colour's alpha. The static model helpers turn model bounding
 * boxes into the screen corners and sizes used throughout.
 */
#include "game/screens/GUIControl.h"

#include "engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Model.h"
#include "game/GameData.h"

#include <algorithm>

namespace Quillmoor {

using Brassmoth::Vector2;

namespace {

const Vector2 Origin(0.0f, 0.0f);
const Vector2 UnitSize(1.0f, 1.0f);
// The name's place in its box, from the lower-left corner of the box's model.
const Vector2 NameTextOffset(28.0f, 4.0f);

Vector2 Minus(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
Vector2 Plus(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }

// Returns null when the window or its model is missing, so every caller must check.
Brassmoth::AnimationControl* ControlAnimationOf(const Brassmoth::GUIWindow* window) {
    if (window == nullptr || window->GetModel() == nullptr) return nullptr;
    return window->GetModel()->GetAnimationControl();
}

bool IsShownFlag(const Brassmoth::GUIWindow* window) {
    return window != nullptr && (window->GetFlags() & Brassmoth::GUIWindowFlag::Shown) != 0;
}

std::uint32_t FrameCountOf(const Brassmoth::Model* model) { return model != nullptr ? model->GetFrameCount() : 0; }

// Restarts the given range from time zero; without an animation this does nothing.
void PlayRange(Brassmoth::GUIWindow* window, std::int32_t range) {
    Brassmoth::AnimationControl* animation = ControlAnimationOf(window);
    if (animation == nullptr) return;
    animation->SetRange(range);
    animation->SetTime(0.0f);
    animation->Play();
}

// The resource set's menu reference model (the welcome line's text area).
const Brassmoth::Model* MenuReferenceModel(const GameData* resources) {
    return resources != nullptr ? resources->GetMenuModels().backgroundTextArea : nullptr;
}

}  // namespace

// Works out the width left for the player's name on the welcome line: the reference line's width
// minus the greeting's width, plus an allowance. For example, a 400-wide line and a 250-wide
// greeting leave 150 plus the allowance; a 450-wide greeting leaves only the allowance.
float GUIControl::GetWidestName(Brassmoth::Engine* engine, GameData* resources) {
    Brassmoth::GUIManager* gui = engine->GetGUIManager();
    const float lineWidth = GetModelSize(MenuReferenceModel(resources)).x;
    const Brassmoth::GUIFont* font = gui->GetFontManager()->GetFont(WelcomeFont);
    const std::u16string welcome = gui->GetTextManager()->GetText("MAIN_MENU_WELCOME") + u", !";
    // Without the font the greeting counts as zero width.
    const float welcomeWidth = font != nullptr ? font->GetTextSize(welcome, 0.0f, -1.0f).x : 0.0f;
    // A line narrower than its greeting (a welcome-line model that could not
    // be read stands in as a small box) leaves no room, never less: the
    // player can still type a name and go on.
    return std::max(lineWidth - welcomeWidth, 0.0f) + NameWidthAllowance;
}

// Builds the scroll bar. The thumb's travel comes from the start and end marker models of the
// horizontal or vertical bar, measured against the thumb model's own corner.
void GUIControl::CreateScroll(const Brassmoth::Model* content, Brassmoth::GUIWindow* parent) {
    const bool horizontal = kind == GUIControlKind::ScrollHorizontal;
    const ControlsModels& parts = resources->GetMenuModels().controls;
    const ScrollModels& bar = horizontal ? parts.scrollH : parts.scrollV;
    const Brassmoth::Model* thumbModel = bar.toddler;
    const Vector2 thumbCorner = GetModelCorner(thumbModel);
    const Vector2 thumbSize = GetModelSize(thumbModel);
    const Vector2 startCorner = GetModelCorner(bar.toddlerMin);
    const Vector2 endFarCorner = GetModelFarCorner(bar.toddlerMax);

    // The thumb's lower-left corner runs from the start marker's corner to
    // one thumb short of the end marker's far corner.
    const Vector2 trackStart = Minus(startCorner, thumbCorner);
    // Worked example (horizontal): start corner (100,50), thumb corner (0,0), end far corner
    // (300,70) and thumb size (20,20) give a track from (100,50) to (280,50).
    Vector2 trackEnd = Minus(endFarCorner, thumbCorner);
    if (horizontal) {
        // The cross axis is pinned to the start so the thumb slides along one axis only.
        trackEnd.y = trackStart.y;
        trackEnd.x -= thumbSize.x;
    } else {
        trackEnd.x = trackStart.x;
        trackEnd.y -= thumbSize.y;
    }
    scroll = gui->CreateScroll(Brassmoth::GUIWindowFlag::Colored, Origin, GetModelSize(content), content,
                               horizontal ? 0 : 1, trackStart, trackEnd, 2, parent);
    // Automatic transforms are off because Update places the track's model itself.
    scroll->autoTransform = false;

    // The whole track between the markers grabs the thumb.
    scroll->SetThumb(UnitSize, thumbModel);
    Brassmoth::GUIButton* thumb = scroll->GetThumb();
    thumb->hasHitRect = true;
    // The offset works out to the thumb model's own corner (start corner minus track start), and
    // the size spans from the start marker's corner to the end marker's far corner.
    thumb->hitRectOffset = Minus(startCorner, trackStart);
    thumb->hitRectSize = Minus(endFarCorner, startCorner);

    const Brassmoth::Model* decreaseModel = horizontal ? parts.buttonArrowLeft : parts.buttonArrowDown;
    const Brassmoth::Model* increaseModel = horizontal ? parts.buttonArrowRight : parts.buttonArrowUp;
    scroll->SetDecreaseButton(Origin, UnitSize, decreaseModel);
    scroll->SetIncreaseButton(Origin, UnitSize, increaseModel);
    const struct {
        Brassmoth::GUIButton* arrow;
        const Brassmoth::Model* model;
        const Brassmoth::Model* marker;
    } arrows[] = {{scroll->GetDecreaseButton(), decreaseModel, bar.buttonDecrease},
                  {scroll->GetIncreaseButton(), increaseModel, bar.buttonIncrease}};
    for (const auto& a : arrows) {
        // Each arrow is moved so that its model's corner lands on its marker's corner; its hit
        // rectangle is the arrow model's own box.
        a.arrow->position = Minus(GetModelCorner(a.marker), GetModelCorner(a.model));
        a.arrow->hasHitRect = true;
        a.arrow->hitRectOffset = GetModelCorner(a.model);
        a.arrow->hitRectSize = GetModelSize(a.model);
    }
}

// Null models give the zero vector here and in the other box helpers.
Vector2 GUIControl::GetModelCorner(const Brassmoth::Model* model) {
    if (model == nullptr) return Vector2();
    return model->GetBox().GetScreenMin();
}

// Gives where the model stands on its last frame: the last frame box, put into world space through
// the model's world matrix. The box is copied so the model's frame list is not changed. Without
// frame boxes the current box corner is used.
Vector2 GUIControl::GetModelPlace(const Brassmoth::Model* model) {
    if (model == nullptr) return Vector2();
    const std::vector<Brassmoth::BoundingBox>& frames = model->GetFrameBoxes();
    if (frames.empty()) return GetModelCorner(model);
    Brassmoth::BoundingBox last = frames.back();
    last.SetMatrix(model->WorldMatrix());
    return last.GetScreenMin();
}

Vector2 GUIControl::GetModelFarCorner(const Brassmoth::Model* model) {
    if (model == nullptr) return Vector2();
    return model->GetBox().GetScreenMax();
}

Vector2 GUIControl::GetModelSize(const Brassmoth::Model* model) {
    if (model == nullptr) return Vector2();
    const Brassmoth::Vector3& half = model->GetBox().GetHalfExtent();
    // The box stores half extents, so the size is twice each one.
    return Vector2(2.0f * half.x, 2.0f * half.y);
}

GUIControl::GUIControl(Brassmoth::Engine* engine, GameData* resources, std::uint32_t kind,
                       const Brassmoth::Model* animated, const Brassmoth::Model* content,
                       const Brassmoth::Model* hitArea, const Brassmoth::Model* textArea,
                       Brassmoth::GUIWindow* parent)
    : engine(engine),
      models(engine->GetModelManager()),
      gui(engine->GetGUIManager()),
      fonts(gui->GetFontManager()),
      texts(gui->GetTextManager()),
      resources(resources),
      kind(kind),
      color(1.0f, 1.0f, 1.0f, 1.0f) {
    // A null or single-frame animated model counts as static; only static widgets get the Colored
    // flag here.
    const bool animatedFrames = FrameCountOf(animated) > 1;
    const std::uint32_t plainFlags = animatedFrames ? 0 : Brassmoth::GUIWindowFlag::Colored;

    // 1. The widget of the kind, on a copy of the content model.
    switch (kind) {
    case GUIControlKind::Window:
        contentWindow = gui->CreateWindowFromModel(plainFlags, Origin, UnitSize, content, parent);
        // A multi-frame content window gets an extra range, one past the closing range, that holds
        // only its last frame, and it starts there.
        if (FrameCountOf(content) > 1) {
            Brassmoth::AnimationControl* animation = ControlAnimationOf(contentWindow);
            animation->AddRange(ClosingRange + 1, FrameCountOf(content) - 1, FrameCountOf(content) - 1);
            animation->SetRange(ClosingRange + 1);
        }
        break;
    case GUIControlKind::Button:
        button = gui->CreateButton(plainFlags, Origin, UnitSize, content, parent);
        // Each widget is also kept as contentWindow, so the shared steps below apply to all kinds.
        contentWindow = button;
        break;
    case GUIControlKind::ScrollHorizontal:
    case GUIControlKind::ScrollVertical:
        CreateScroll(content, parent);
        contentWindow = scroll;
        break;
    case GUIControlKind::CheckBox:
        checkBox = gui->CreateCheckBox(Brassmoth::GUIWindowFlag::Colored, Origin, UnitSize, content, parent);
        contentWindow = checkBox;
        break;
    case GUIControlKind::NameEditBox:
        // The window lies at the origin and its model at the model's own
        // place, so the name is placed from the model's corner.
        editBox = gui->CreateEditBox(Brassmoth::GUIWindowFlag::Shown | Brassmoth::GUIWindowFlag::Colored, Origin,
                                     UnitSize, content, NameFont, Brassmoth::Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                                     Plus(GetModelCorner(content), NameTextOffset), NameMaxLength,
                                     GetWidestName(engine, resources), NameVisibleWidth, u'_', parent);
        contentWindow = editBox;
        break;
    default:
        break;
    }

    // 2. The opening and closing animation, or 3. the content moved by the
    // offset between the two models.
    const bool animates = animatedFrames && (kind == GUIControlKind::Window || kind == GUIControlKind::Button ||
                                             kind == GUIControlKind::CheckBox);
    if (animates) {
        if (kind == GUIControlKind::Window) {
            // A window plays its animation in its own content window; buttons and check boxes get
            // a separate window for the animated model.
            animatedWindow = contentWindow;
        } else {
            animatedWindow = gui->CreateWindowFromModel(0, Origin, UnitSize, animated, parent);
        }
        Brassmoth::AnimationControl* animation = ControlAnimationOf(animatedWindow);
        const std::uint32_t last = FrameCountOf(animated) - 1;
        // Opening plays frames 0 to last and closing plays them back to 0, once each.
        animation->AddRange(OpeningRange, 0, last);
        animation->AddRange(ClosingRange, last, 0);
        animation->SetLoop(false);
        animation->SetSpeed(AnimationSpeed);
    } else if (contentWindow != nullptr && animated != nullptr && animated != content) {
        // The static content is shifted so its corner lands where the animated model ends. For
        // example, a place of (120,80) and a content corner of (100,60) move it by (20,20).
        const Vector2 offset = Minus(GetModelPlace(animated), GetModelCorner(content));
        contentWindow->position = Plus(contentWindow->position, offset);
    }

    // 4. Hit and text rectangles.
    if (contentWindow != nullptr && hitArea != nullptr) {
        contentWindow->hasHitRect = true;
        contentWindow->hitRectOffset = GetModelCorner(hitArea);
        contentWindow->hitRectSize = GetModelSize(hitArea);
    }
    if (contentWindow != nullptr && textArea != nullptr) {
        contentWindow->hasTextRect = true;
        contentWindow->textRectOffset = GetModelCorner(textArea);
        contentWindow->textRectSize = GetModelSize(textArea);
    }

    // 5.
    anchor = GetModelCorner(contentWindow != nullptr ? contentWindow->GetModel() : nullptr);
    // Only a control whose content is the menu reference model follows its animation: it is shown
    // and hidden together with it and moved with it every frame.
    followsAnimation = content != nullptr && content == MenuReferenceModel(resources) ? 1 : 0;
}

GUIControl::~GUIControl() {
    // The animated window is destroyed here only when it is not also the content window, so the
    // shared window is destroyed once.
    if (animatedWindow != nullptr && animatedWindow != contentWindow) gui->DestroyWindow(animatedWindow);
    switch (kind) {
    case GUIControlKind::Window:
        gui->DestroyWindow(contentWindow);
        break;
    default:
        gui->DestroyButton(button);
        gui->DestroyScroll(scroll);
        gui->DestroyCheckBox(checkBox);
        gui->DestroyEditBox(editBox);
        break;
    }
}

void GUIControl::Show() {
    if (animatedWindow != nullptr) animatedWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    // A following content window is shown at once; any other appears only when Update sees the
    // opening end.
    if (followsAnimation != 0 && contentWindow != nullptr) contentWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    PlayRange(animatedWindow, OpeningRange);
}

void GUIControl::Hide() {
    // The animated window is shown even while hiding, so the closing range plays visibly before
    // Update hides it.
    if (followsAnimation == 0 && contentWindow != nullptr) contentWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    if (animatedWindow != nullptr) animatedWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
    PlayRange(animatedWindow, ClosingRange);
}

bool GUIControl::IsBusy() const {
    const Brassmoth::AnimationControl* animation = ControlAnimationOf(animatedWindow);
    // Reports false for controls without an animation.
    return animation != nullptr && animation->IsPlaying();
}

bool GUIControl::IsShown() const {
    return IsShownFlag(animatedWindow) || IsShownFlag(contentWindow);
}

void GUIControl::SetAnimationSpeed(float framesPerSecond) {
    if (Brassmoth::AnimationControl* animation = ControlAnimationOf(animatedWindow))
        animation->SetSpeed(framesPerSecond);
}

void GUIControl::Update() {
    if (contentWindow == nullptr) return;
    if (scroll != nullptr && scroll->GetModel() != nullptr) {
        // The track is not scaled to the bar's size, but it stands where the
        // bar stands, as its thumb and arrows do.
        Brassmoth::Model* track = scroll->GetModel();
        // The track's world matrix uses unit size at the scroll's absolute position, and its box
        // is updated to match so box-based corners stay right.
        track->SetWorldMatrix(Brassmoth::GUIPlacement(scroll->GetBaseTransform(), UnitSize,
                                                      scroll->GetAbsolutePosition()));
        track->GetBox().SetMatrix(track->WorldMatrix());
    }
    if (animatedWindow == nullptr) {
        // 1. Shown and hidden with the menu window's fade only.
        if (color.w > 0.0001f) {
            contentWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
            contentWindow->SetColor(color);
        } else {
            contentWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
        }
        return;
    }

    // 2. The animation's end swaps to the widget, or hides the animation.
    const Brassmoth::AnimationControl* animation = ControlAnimationOf(animatedWindow);
    const bool stopped = !animation->IsPlaying();
    const bool same = animatedWindow == contentWindow;
    // Once the opening has stopped and the widget is not yet shown, the animation is hidden and
    // the widget appears with its corner at the animation's corner minus the anchor.
    if (IsShownFlag(animatedWindow) && animation->GetCurrentRange() == static_cast<std::int32_t>(OpeningRange) &&
        stopped && !IsShownFlag(contentWindow)) {
        animatedWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
        contentWindow->AddFlags(Brassmoth::GUIWindowFlag::Shown);
        contentWindow->position = Minus(GetModelCorner(animatedWindow->GetModel()), anchor);
    } else if (animation->GetCurrentRange() == static_cast<std::int32_t>(ClosingRange) && stopped &&
               IsShownFlag(animatedWindow)) {
        animatedWindow->RemoveFlags(Brassmoth::GUIWindowFlag::Shown);
    }
    if (followsAnimation != 0) {
        // A following widget is placed every frame at the animation's corner minus the reference
        // model's corner.
        contentWindow->position =
            Minus(GetModelCorner(animatedWindow->GetModel()), GetModelCorner(MenuReferenceModel(resources)));
    }
    // A window that is its own animation takes its colour from its owner.
    if (!same && IsShownFlag(contentWindow)) contentWindow->SetColor(color);
}

}  // namespace Quillmoor
