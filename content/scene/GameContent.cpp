#include "content/scene/GameContent.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "animation/TeskAnimator.h"
#include "audio/SoundManager.h"
#include "engine/core/Vantor.h"
#include "engine/pooling/PoolManager.h"
#include "game/Controller.h"
#include "game/Effects.h"
#include "game/GameItem.h"
#include "game/GameText.h"
#include "game/Hud.h"
#include "game/LanguageChoice.h"
#include "game/Model.h"
#include "game/Playfield.h"
#include "game/Shell.h"
#include "content/scene/ShellContent.h"
#include "content/scene/UiBuild.h"
#include "game/View.h"
#include "host/physics/Physics.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/ScreenFit.h"
#include "host/presentation/WorldText.h"
#include "host/resources/Resources.h"
#include "host/scene/Template.h"
#include "host/system/Log.h"
#include "host/ui/Button.h"
#include "localization/LocalizedComponents.h"
#include "resources/R.h"
#include "tween/TweenComponents.h"

namespace SkarvikContent {

using namespace Host;
using Skarvik::ItemType;
using VantorEngine::ResourceManagement::R;

namespace {

// Sprites are drawn at 100 pixels to the unit; the items show them much smaller.
struct LogLook {
  const char* templateName;
  Ref<Sprite> (*whole)();
  Ref<Sprite> (*half0)();
  Ref<Sprite> (*half1)();
  std::shared_ptr<AudioClip> (*sound)();
  float scale;  // of the sprites
  Vector2 collider;
  float lean;  // the cut line's lean, degrees (content/README.md)
  ItemType type;
};

// The registry names the halves of woodB and woodC; woodA's are packaged beside them.
Ref<Sprite> WoodAHalf0() { return Resources::Load<Sprite>("Sprites/woodA_part_0"); }
Ref<Sprite> WoodAHalf1() { return Resources::Load<Sprite>("Sprites/woodA_part_1"); }

const LogLook kLogs[] = {
    {"WoodA",
     R::sprite::WoodA,
     WoodAHalf0,
     WoodAHalf1,
     R::audioclip::WoodCutEffect01,
     0.15f,
     {0.72f, 0.24f},
     14.0f,
     ItemType::Wood},
    {"WoodB",
     R::sprite::WoodB,
     R::sprite::WoodB_part_0,
     R::sprite::WoodB_part_1,
     R::audioclip::WoodCutEffect02,
     0.155f,
     {0.76f, 0.2f},
     14.8f,
     ItemType::Wood},
    {"WoodC",
     R::sprite::WoodC,
     R::sprite::WoodC_part_0,
     R::sprite::WoodC_part_1,
     R::audioclip::WoodCutEffect03,
     0.14f,
     {0.68f, 0.3f},
     12.6f,
     ItemType::Wood},
    // The big log: the thick log half as large again, thrown straight up the middle.
    {"BigWood",
     R::sprite::WoodC,
     R::sprite::WoodC_part_0,
     R::sprite::WoodC_part_1,
     R::audioclip::WoodCutEffect04,
     0.21f,
     {1.02f, 0.45f},
     12.6f,
     ItemType::BigWood},
    // The registry's generic log.
    {"WoodTemplate",
     R::sprite::WoodA,
     WoodAHalf0,
     WoodAHalf1,
     R::audioclip::WoodCutEffect01,
     0.15f,
     {0.72f, 0.24f},
     14.0f,
     ItemType::Wood},
};

constexpr int kItemOrder = 10;
constexpr float kBombScale = 0.19f;
// Panels stay inside the short side's square less the margins, and below the HUD's two rows.
constexpr float kPanelWidth = UiShortSide - 2 * UiMargin;
constexpr Vector2 kBoardSize{600, 400};

SceneObject& Child(SceneObject& parent, const char* name) {
  SceneObject& o = parent.GetWorld().CreateSceneObject(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  return o;
}

SpriteRenderer& SpriteChild(SceneObject& parent, const char* name, Ref<Sprite> sprite, float scale, int order) {
  SceneObject& o = Child(parent, name);
  o.GetTransform().SetLocalScale(Vector3(scale, scale, 1));
  auto& r = o.AddComponent<SpriteRenderer>();
  r.SetSprite(sprite);
  r.SetSortingOrder(order);
  return r;
}

// A burst of wood chips (or sparks), hidden until an item is cut.
SceneObject& Burst(SceneObject& root, const std::vector<Ref<Sprite>>& sprites, int count, float scale, Color tint,
                   float minSpeed, float maxSpeed) {
  SceneObject& particle = Child(root, "Particle");
  auto& burst = particle.AddComponent<Skarvik::ChipBurst>();
  burst.minSpeed = minSpeed;
  burst.maxSpeed = maxSpeed;
  for (int i = 0; i < count; ++i) {
    auto& chip = SpriteChild(particle, "Chip", sprites[static_cast<std::size_t>(i) % sprites.size()],
                             scale * (0.8f + 0.1f * static_cast<float>(i % 4)), kItemOrder + 2);
    chip.SetColor(tint);
  }
  particle.SetActive(false);
  return particle;
}

std::vector<Ref<Sprite>> Chips() {
  return {R::sprite::Wood01(), R::sprite::Wood02(), R::sprite::Wood03(), R::sprite::Wood04(),
          R::sprite::Wood05(), R::sprite::Wood06(), R::sprite::Wood07()};
}

void BuildLog(SceneObject& root, const LogLook& look) {
  root.SetLayer(ItemLayer);
  root.AddComponent<BoxCollider2D>().SetSize(look.collider);
  auto& whole = SpriteChild(root, "Sprite", look.whole(), look.scale, kItemOrder);
  SceneObject& sliced = Child(root, "SlicedWood");
  sliced.AddComponent<Skarvik::CutHalves>().lean = look.lean;
  SpriteChild(sliced, "Part0", look.half0(), look.scale, kItemOrder);
  SpriteChild(sliced, "Part1", look.half1(), look.scale, kItemOrder);
  sliced.SetActive(false);
  SceneObject& particle = Burst(root, Chips(), look.type == ItemType::BigWood ? 10 : 6, 0.25f, Color::White(), 0.6f,
                                look.type == ItemType::BigWood ? 2.0f : 1.5f);
  auto& wood = root.AddComponent<Skarvik::Wood>();
  wood._type = look.type;
  wood.spriteRenderer = Ref<SpriteRenderer>(whole);
  wood.slicedWood = Ref<SceneObject>(sliced);
  wood.particle = Ref<SceneObject>(particle);
  wood.sound = look.sound();
}

void BuildBomb(SceneObject& root) {
  root.SetLayer(ItemLayer);
  root.AddComponent<CircleCollider2D>().SetRadius(0.2f);
  auto& body = SpriteChild(root, "Sprite", R::sprite::Bomb(), kBombScale, kItemOrder);
  // The explosion: a growing flash of stars and dark debris.
  SceneObject& particle = Child(root, "Particle");
  auto& burst = particle.AddComponent<Skarvik::ChipBurst>();
  burst.minSpeed = 0.8f;
  burst.maxSpeed = 2.4f;
  burst.lifetime = 0.9f;
  burst.growth = 0.25f;
  for (int i = 0; i < 8; ++i)
    SpriteChild(particle, "Spark", R::sprite::UI_STAR_NORMAL(), 0.18f, kItemOrder + 3)
        .SetColor(i % 2 ? Color(1, 0.55f, 0.1f) : Color(1, 0.9f, 0.3f));
  for (int i = 0; i < 6; ++i)
    SpriteChild(particle, "Debris", Chips()[static_cast<std::size_t>(i)], 0.2f, kItemOrder + 2)
        .SetColor(Color(0.25f, 0.22f, 0.22f));
  particle.SetActive(false);
  auto& bomb = root.AddComponent<Skarvik::Bomb>();
  bomb._type = ItemType::Bomb;
  bomb.spriteRenderer = Ref<SpriteRenderer>(body);
  bomb.particle = Ref<SceneObject>(particle);
  bomb.sound = R::audioclip::Explosion();
}

void BuildTextEffect(SceneObject& root) {
  auto& text = root.AddComponent<WorldText>();
  text.SetFontSize(64);
  // Small and outlined: the big log makes many of them, which grow to twice this and fade as they
  // drift apart along the blade's way.
  text.SetCharacterSize(0.018f);  // one em is 0.115 units at scale 1
  text.SetOutlineWidth(5);
  text.SetOutlineColor(Color(0, 0.18f, 0.02f, 1));
  root.AddComponent<Skarvik::TextBurst>();
  text.SetFontStyle(FontStyle::Bold);
  text.SetAnchor(TextAnchor::MiddleCenter);
  text.SetAlignment(TextAlignment::Center);
  text.SetSortingOrder(30);
  root.GetTransform().SetLocalScale(Vector3(0, 0, 0));
}

// --- UI helpers ---

using namespace UiBuild;

Label& Text(World& world, const char* name, SceneObject& parent, const std::string& text, int size, TextAnchor align,
            Color color = Color::White()) {
  SceneObject& o = Ui(world, name, parent);
  Stretch(o);
  auto& label = o.AddComponent<Label>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetFontStyle(FontStyle::Bold);
  label.SetAlignment(align);
  label.SetColor(color);
  label.SetRaycastTarget(false);
  return label;
}

// A label whose text follows the language: the localization's text for `key`.
Label& LocalizedText(World& world, const char* name, SceneObject& parent, const char* key, int size, TextAnchor align,
                     Color color = Color::White()) {
  Label& label = Text(world, name, parent, "", size, align, color);
  label.GetSceneObject().AddComponent<VantorEngine::Localization::LocalizedString>().key = key;
  return label;
}

Button& WoodButton(World& world, const char* name, SceneObject& parent, const char* captionKey, Vector2 position) {
  SceneObject& o = Ui(world, name, parent);
  Place(o, {0.5f, 0.5f}, position, {300, 103});
  o.AddComponent<Image>().SetSprite(R::sprite::WoodBtn());
  auto& button = o.AddComponent<Button>();
  LocalizedText(world, "Caption", o, captionKey, 40, TextAnchor::MiddleCenter, Color(0.23f, 0.14f, 0.07f));
  return button;
}

// The language choice: a row of flag buttons across `parent` at `y`, one per shipped language,
// with a marker behind the one in use.
void LanguageRow(World& world, SceneObject& parent, float y) {
  constexpr Vector2 flagSize{66, 44};
  constexpr float gap = 8;
  SceneObject& row = Ui(world, "Languages", parent);
  Place(row, {0.5f, 0.5f}, {0, y}, {kPanelWidth, flagSize.y + 12});
  auto& choice = row.AddComponent<Skarvik::LanguageChoice>();
  SceneObject& marker = Ui(world, "Chosen", row);
  Place(marker, {0.5f, 0.5f}, {0, 0}, {flagSize.x + 10, flagSize.y + 10});
  marker.AddComponent<Image>().SetColor(Color(1, 0.86f, 0.35f));
  choice.marker = Ref<RectTransform>(Rt(marker));
  const float count = static_cast<float>(Skarvik::ShippedLanguages.size());
  float x = -(count * flagSize.x + (count - 1) * gap) / 2 + flagSize.x / 2;
  for (auto language : Skarvik::ShippedLanguages) {
    std::string name = VantorEngine::Localization::ToString(language);
    SceneObject& flag = Ui(world, ("Flag" + name).c_str(), row);
    Place(flag, {0.5f, 0.5f}, {x, 0}, flagSize);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    flag.AddComponent<Image>().SetSprite(Resources::Load<Sprite>("flags/" + name + "_flag"));
    flag.AddComponent<Button>();
    flag.AddComponent<VantorEngine::Localization::Flag>().language = language;
    choice.flags.emplace_back(language, Ref<RectTransform>(Rt(flag)));
    x += flagSize.x + gap;
  }
}

// A small square control in the top right corner of `parent` with a one-glyph caption.
Button& CornerButton(World& world, const char* name, SceneObject& parent, Vector2 offset, Vector2 size, Color color,
                     const std::string& caption) {
  SceneObject& o = Ui(world, name, parent);
  Place(o, {1, 1}, offset, size, {1, 1});
  o.AddComponent<Image>().SetColor(color);
  auto& button = o.AddComponent<Button>();
  Text(world, "Caption", o, caption, 36, TextAnchor::MiddleCenter);
  return button;
}

// A tween component that pops its object: from `scale` times its size back to its size, once.
VantorEngine::Interpolations::TransformInterpolation& Pop(SceneObject& o, float scale, float seconds,
                                                          VantorEngine::Interpolations::EaseType ease) {
  auto& pop = o.AddComponent<VantorEngine::Interpolations::TransformInterpolation>();
  pop.method = "DOScale";
  pop.from = Vector3(scale, scale, 1);
  pop.to = Vector3(1, 1, 1);
  pop.options.duration = seconds;
  pop.options.repeat = 1;
  pop.options.ease = ease;
  return pop;
}

// A full-screen panel shown and hidden by an animator with the in and out sequence files.
VantorEngine::TeskAnimator& Panel(World& world, const char* name, SceneObject& canvas, const char* inFile,
                                  const char* outFile, SceneObject*& board) {
  SceneObject& panel = Ui(world, name, canvas);
  Stretch(panel);
  panel.AddComponent<CanvasGroup>();
  SceneObject& dim = Ui(world, "Dim", panel);
  Stretch(dim);
  dim.AddComponent<Image>().SetColor(Color(0.05f, 0.03f, 0.1f, 0.55f));
  board = &Ui(world, "Board", panel);
  Place(*board, {0.5f, 0.5f}, {0, 0}, {kBoardSize.x, kBoardSize.y});
  board->AddComponent<Image>().SetColor(Color(0.2f, 0.12f, 0.08f, 0.92f));
  auto& animator = panel.AddComponent<VantorEngine::TeskAnimator>();
  animator.Initialize();
  for (auto [sequence, file] : {std::pair{animator.In(), inFile}, std::pair{animator.Out(), outFile}}) {
    if (!sequence->Load(std::string("Panels/") + file))
      Log::Error(std::string("The panel animation ") + file + " is missing; the panel shows without it");
    sequence->AddAnimation(VantorEngine::TeskAnimationType::Scale);
    sequence->AddAnimation(VantorEngine::TeskAnimationType::Fade);
  }
  panel.SetActive(false);
  return animator;
}

}  // namespace

void RegisterTemplates() {
  for (const LogLook& look : kLogs)
    ObjectTemplates::Register(look.templateName, [&look](SceneObject& root) { BuildLog(root, look); });
  ObjectTemplates::Register("bomb", BuildBomb);
  ObjectTemplates::Register("TextEffect", BuildTextEffect);
}

void RemoveTemplates() {
  for (const LogLook& look : kLogs) ObjectTemplates::Remove(look.templateName);
  ObjectTemplates::Remove("bomb");
  ObjectTemplates::Remove("TextEffect");
}

void RegisterScenes(World& world) {
  world.RegisterScene(GameScene, BuildGameScene);
  world.RegisterScene(SplashScene, BuildSplashScene);
}

Rect PlayfieldArea() {
  // Each kind's reach, widened by half its sprite across and raised by half its height. The bottom
  // edge is the launch line raised by the tallest half sprite: every item starts out of view just
  // below it and flies in.
  float halfWidth = 0, top = 0, below = 0;
  auto add = [&](Rect reach, Ref<Sprite> sprite, float scale) {
    Vector2 half = sprite ? sprite.Get()->Size() * (0.5f * scale) : Vector2(0, 0);
    halfWidth = std::max(halfWidth, reach.XMax() + half.x);
    top = std::max(top, reach.YMax() + half.y);
    below = std::max(below, half.y);
  };
  Rect thrown = Skarvik::ThrowReach(Skarvik::Controller::MinVelocity, Skarvik::Controller::MaxVelocity);
  // The big log is thrown at one speed; its repeated hits before the reveal halve its sideways
  // speed each time, so it never gets as far as an ordinary log.
  Rect big = Skarvik::ThrowReach(Skarvik::Controller::BigWoodVelocity, Skarvik::Controller::BigWoodVelocity);
  for (const LogLook& look : kLogs) add(look.type == ItemType::BigWood ? big : thrown, look.whole(), look.scale);
  add(thrown, R::sprite::Bomb(), kBombScale);
  float bottom = Skarvik::GameItem::LaunchLine + below;
  return {-halfWidth, bottom, 2 * halfWidth, top - bottom};
}

void BuildGameScene(World& world) {
  World::CreationBatch batch(world);
  using VantorEngine::Interpolations::TransformInterpolation;

  // Managers the game uses: pools sized for the busiest waves, the music list.
  auto& pools = world.CreateSceneObject("PoolManager").AddComponent<VantorEngine::PoolManager>();
  pools.SetPools({{"WoodA", 6}, {"WoodB", 6}, {"WoodC", 6}, {"BigWood", 1}, {"bomb", 4}, {"TextEffect", 4}});
  world.CreateSceneObject("SoundManager").AddComponent<VantorEngine::SoundManager>();
  // The interstitial between games (it keeps itself alive across scene loads).
  world.CreateSceneObject("Ads").AddComponent<VantorEngine::AdsManager>();
  VantorEngine::SoundManager::AddMusic(R::audioclip::Music());

  // The camera shows the whole playfield at any screen shape, standing on its bottom edge (just
  // above the launch line): a tall screen has sky to spare above, a very wide one room at the sides.
  SceneObject& cameraObject = world.CreateSceneObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.GetTransform().SetPosition(Vector3(0, 1, -10));
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.SetOrthographic(true);
  camera.SetBackgroundColor(Color(0.16f, 0.1f, 0.24f));
  auto& fit = cameraObject.AddComponent<CameraFit>();
  fit.SetArea(PlayfieldArea());
  fit.SetAlignment({0.5f, 0});

  // The backdrop covers the whole view; as the camera's child it shakes with it, so no edge shows.
  SceneObject& backdrop = Child(cameraObject, "Backdrop");
  backdrop.GetTransform().SetLocalPosition(Vector3(0, 0, 20));
  auto& backdropSprite = backdrop.AddComponent<SpriteRenderer>();
  backdropSprite.SetSprite(R::sprite::Background());
  backdropSprite.SetSortingOrder(-100);
  backdrop.AddComponent<ViewCover>();

  SceneObject& items = world.CreateSceneObject("Items");
  SceneObject& texts = world.CreateSceneObject("TextEffects");

  // The blade: a smooth, tapered white core that follows the swipe, in two additive glows.
  SceneObject& blade = world.CreateSceneObject("Blade");
  blade.GetTransform().SetPosition(Vector3(0, -3, -1));
  auto bladeTrail = [](SceneObject& o, float width, Color head, Color tail, int order, bool additive) {
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.SetTime(0.16f);
    trail.SetStartWidth(width);
    trail.SetEndWidth(0.0f);
    trail.SetStartColor(head);
    trail.SetEndColor(tail);
    trail.SetMinVertexDistance(0.02f);
    trail.SetSmoothing(4);
    trail.SetHeadTaper(width * 1.5f);
    trail.SetSortingOrder(order);
    trail.SetAdditive(additive);
  };
  bladeTrail(blade, 0.085f, Color(1, 1, 1, 1), Color(0.7f, 0.9f, 1, 0), 40, false);
  bladeTrail(Child(blade, "Glow"), 0.2f, Color(0.45f, 0.75f, 1, 0.55f), Color(0.3f, 0.5f, 1, 0), 39, true);
  bladeTrail(Child(blade, "Halo"), 0.42f, Color(0.3f, 0.55f, 1, 0.22f), Color(0.2f, 0.3f, 1, 0), 38, true);
  auto& swish = blade.AddComponent<AudioSource>();
  swish.SetPlayOnAwake(false);
  blade.AddComponent<Skarvik::BladeTrail>().swish = R::audioclip::BladeEffect();

  // The HUD, on a canvas as many units across its short side as UiShortSide whatever the screen's
  // shape: everything is laid out inside a square of that side, so it fits held either way. The
  // score and best stand in the top left corner, the lives and pause in the top right; the panels
  // sit in the middle, clear of them.
  SceneObject& canvasObject = world.CreateSceneObject("Canvas", std::make_unique<RectTransform>());
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.SetRenderMode(RenderMode::ScreenSpaceOverlay);
  canvas.SetReferenceResolution(Vector2(UiShortSide, UiShortSide));
  canvas.SetScreenMatchMode(ScreenMatchMode::ShortSide);
  constexpr float m = UiMargin;
  constexpr float row = 72;  // the top row's height
  // A label draws only the lines that fit its box, and a line of Noto Sans is 1.36 em tall: every box
  // below is at least that for its font size (the layout tests check it).

  SceneObject& scoreIcon = Ui(world, "ScoreIcon", canvasObject);
  Place(scoreIcon, {0, 1}, {m, -m - (row - 38) / 2}, {110, 38}, {0, 1});
  scoreIcon.AddComponent<Image>().SetSprite(R::sprite::WoodA());
  // Grows from its top left corner, so 1.15 keeps it clear of the score's first digit.
  auto& woodAnim = Pop(scoreIcon, 1.15f, 0.18f, VantorEngine::Interpolations::EaseType::BackOut);

  SceneObject& scoreObject = Ui(world, "Score", canvasObject);
  Place(scoreObject, {0, 1}, {m + 110 + 20, -m}, {190, row}, {0, 1});
  auto& scoreLabel = Text(world, "ScoreText", scoreObject, "0", 52, TextAnchor::MiddleLeft);

  // Under the score: the pop grows it from its top left corner, into the free sky.
  SceneObject& bestObject = Ui(world, "Best", canvasObject);
  Place(bestObject, {0, 1}, {m, -m - row - 4}, {320, 48}, {0, 1});
  auto& bestLabel = bestObject.AddComponent<Label>();
  bestLabel.SetFontSize(35);
  bestLabel.SetFontStyle(FontStyle::Bold);
  bestLabel.SetAlignment(TextAnchor::MiddleLeft);
  bestLabel.SetColor(Color(1, 0.86f, 0.35f));
  bestLabel.SetRaycastTarget(false);
  Pop(bestObject, 1.5f, 0.5f, VantorEngine::Interpolations::EaseType::ElasticOut);

  auto& pause =
      CornerButton(world, "PauseButton", canvasObject, {-m, -m}, {row, row}, Color(0.2f, 0.12f, 0.08f, 0.8f), "II");
  pause.GetSceneObject().SetActive(false);

  SceneObject& lives = Ui(world, "Lives", canvasObject);
  Place(lives, {1, 1}, {-m - row - 12, -m - (row - 64) / 2}, {216, 64}, {1, 1});
  for (int i = 0; i < 3; ++i) {
    SceneObject& icon = Ui(world, "Life", lives);
    Place(icon, {0, 0.5f}, {36.0f + 72.0f * static_cast<float>(i), 0}, {64, 64});
    auto& image = icon.AddComponent<Image>();
    image.SetSprite(R::sprite::LifeEmpty());
    image.SetRaycastTarget(false);
  }

  // Before the first game: the title, the start control and the language choice.
  SceneObject& title = Ui(world, "TitlePanel", canvasObject);
  Stretch(title);
  SceneObject& titleText = Ui(world, "Title", title);
  Place(titleText, {0.5f, 0.5f}, {0, 140}, {kPanelWidth, 132});
  LocalizedText(world, "Text", titleText, "title", 96, TextAnchor::MiddleCenter, Color(1, 0.9f, 0.6f));
  SceneObject& hint = Ui(world, "Hint", title);
  Place(hint, {0.5f, 0.5f}, {0, 30}, {kPanelWidth, 84});
  LocalizedText(world, "Text", hint, "hint", 30, TextAnchor::MiddleCenter);
  auto& start = WoodButton(world, "StartButton", title, "play", {0, -80});
  SceneObject& titleBestObject = Ui(world, "TitleBest", title);
  Place(titleBestObject, {0.5f, 0.5f}, {0, -170}, {kPanelWidth, 56});
  auto& titleBest = Text(world, "Text", titleBestObject, "", 38, TextAnchor::MiddleCenter, Color(1, 0.86f, 0.35f));
  SceneObject& swipeHint = Ui(world, "SwipeHint", title);
  Place(swipeHint, {0.5f, 0.5f}, {0, -222}, {kPanelWidth, 44});
  LocalizedText(world, "Text", swipeHint, "swipe_to_start", 30, TextAnchor::MiddleCenter, Color(0.85f, 0.85f, 0.9f));
  LanguageRow(world, title, -278);

  // The end panel: score, best, play again.
  SceneObject* endBoard = nullptr;
  auto& endPanel = Panel(world, "EndPanel", canvasObject, "EndPanelIn.teskseq", "EndPanelOut.teskseq", endBoard);
  SceneObject& over = Ui(world, "Title", *endBoard);
  Place(over, {0.5f, 1}, {0, -56}, {560, 80});
  LocalizedText(world, "Text", over, "game_over", 58, TextAnchor::MiddleCenter, Color(1, 0.9f, 0.6f));
  SceneObject& endScore = Ui(world, "EndScore", *endBoard);
  Place(endScore, {0.5f, 1}, {0, -140}, {560, 60});
  auto& endScoreLabel = Text(world, "Text", endScore, "", 44, TextAnchor::MiddleCenter);
  SceneObject& endBest = Ui(world, "EndBest", *endBoard);
  Place(endBest, {0.5f, 1}, {0, -202}, {560, 56});
  auto& endBestLabel = Text(world, "Text", endBest, "", 40, TextAnchor::MiddleCenter, Color(1, 0.86f, 0.35f));
  auto& again = WoodButton(world, "PlayAgainButton", *endBoard, "play_again", {0, -120});
  SceneObject& newBest = Ui(world, "NewBest", *endBoard);
  Place(newBest, {1, 1}, {12, 16}, {220, 56}, {1, 1});
  Rt(newBest).SetLocalEulerAngles(Vector3(0, 0, -12));
  newBest.AddComponent<Image>().SetColor(Color(0.85f, 0.2f, 0.15f, 1));
  LocalizedText(world, "Text", newBest, "new_best", 34, TextAnchor::MiddleCenter);
  newBest.SetActive(false);

  // The pause panel.
  SceneObject* pauseBoard = nullptr;
  auto& pausePanel =
      Panel(world, "PausePanel", canvasObject, "PausePanelIn.teskseq", "PausePanelOut.teskseq", pauseBoard);
  SceneObject& paused = Ui(world, "Title", *pauseBoard);
  Place(paused, {0.5f, 1}, {0, -90}, {560, 90});
  LocalizedText(world, "Text", paused, "paused", 66, TextAnchor::MiddleCenter, Color(1, 0.9f, 0.6f));
  auto& resume = WoodButton(world, "ResumeButton", *pauseBoard, "resume", {0, -70});

  // The card over everything while an interstitial is on screen.
  SceneObject& card = Ui(world, "AdvertCard", canvasObject);
  Stretch(card);
  card.AddComponent<Image>().SetColor(Color(0.08f, 0.08f, 0.1f, 0.97f));
  SceneObject& cardText = Ui(world, "Text", card);
  Place(cardText, {0.5f, 0.5f}, {0, 40}, {kPanelWidth, 80});
  auto& countdown = Text(world, "Text", cardText, "", 48, TextAnchor::MiddleCenter);
  SceneObject& cardNote = Ui(world, "Note", card);
  Place(cardNote, {0.5f, 0.5f}, {0, -40}, {kPanelWidth, 80});
  LocalizedText(world, "Text", cardNote, "advert_note", 28, TextAnchor::MiddleCenter,
       Color(0.7f, 0.7f, 0.75f));
  auto& close = CornerButton(world, "Close", card, {-UiMargin, -UiMargin}, {64, 64}, Color(0.3f, 0.3f, 0.35f, 1), "X");
  card.SetActive(false);

  // The game: its state, its view and its controller.
  auto& model = world.CreateSceneObject("Model").AddComponent<Skarvik::Model>();
  (void)model;
  auto& view = world.CreateSceneObject("View").AddComponent<Skarvik::View>();
  view.endGameUI = Ref<VantorEngine::TeskAnimator>(endPanel);
  view.pauseGameUI = Ref<VantorEngine::TeskAnimator>(pausePanel);
  view.textEffectsParent = Ref<Transform>(texts.GetTransform());
  view.lifePanel = Ref<Transform>(lives.GetTransform());
  view.blade = Ref<Transform>(blade.GetTransform());
  view.itemsParent = Ref<Transform>(items.GetTransform());
  view.woodAnim = Ref<TransformInterpolation>(woodAnim);
  view.scoreLabel = Ref<Label>(scoreLabel);
  view.bestScoreLabel = Ref<Label>(bestLabel);
  view.endScoreLabel = Ref<Label>(endScoreLabel);
  view.endBestScoreLabel = Ref<Label>(endBestLabel);
  view.feel = Ref<Skarvik::GameFeel>(world.CreateSceneObject("GameFeel").AddComponent<Skarvik::GameFeel>());
  SceneObject& controllerObject = world.CreateSceneObject("Controller");
  auto& controller = controllerObject.AddComponent<Skarvik::Controller>();
  auto& hud = controllerObject.AddComponent<Skarvik::Hud>();
  hud.titlePanel = Ref<SceneObject>(title);
  hud.pauseButton = Ref<SceneObject>(pause.GetSceneObject());
  hud.advertCard = Ref<SceneObject>(card);
  hud.newBest = Ref<SceneObject>(newBest);
  hud.titleBest = Ref<Label>(titleBest);
  hud.advertCountdown = Ref<Label>(countdown);
  close.OnClick().Add(Ref<Button>(close), &Skarvik::Hud::CloseAdvert);
  controllerObject.AddComponent<Skarvik::SwipeStart>().titlePanel = Ref<SceneObject>(title);
  auto& rate = controllerObject.AddComponent<Skarvik::RatePrompt>();
  rate.build = &BuildRatePopup;
  rate.parent = Ref<Transform>(canvasObject.GetTransform());

  Ref<Skarvik::Controller> ctl(controller);
  auto onStart = [ctl] {
    if (auto* c = ctl.Get()) c->OnStart();
  };
  auto onPause = [ctl] {
    if (auto* c = ctl.Get()) c->OnPause();
  };
  start.OnClick().Add(Ref<Button>(start), onStart);
  again.OnClick().Add(Ref<Button>(again), onStart);
  pause.OnClick().Add(Ref<Button>(pause), onPause);
  resume.OnClick().Add(Ref<Button>(resume), onPause);
}

}  // namespace SkarvikContent
