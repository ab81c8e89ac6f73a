/*
 * Builds two object trees in code: the splash scene, and the rate-us popup under a canvas the
 * caller supplies. In the splash, one object carries the movie player, the scene loader and the
 * flow component that receives references to both. In the popup, a stretched dim holds a board
 * with the question and the buttons, and the manager on the popup's root is wired to them last.
 * Both builders keep a creation batch open for their whole body, so fields are assigned after
 * AddComponent but within the batch.
 */
#include "content/scene/ShellContent.h"

#include <memory>
#include <string>

#include "content/scene/GameContent.h"
#include "content/scene/UiBuild.h"
#include "game/Shell.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/ui/Button.h"
#include "resources/R.h"
#include "ui/RateUsManager.h"
#include "ui/SceneLoader.h"
#include "ui/VideoPlayer.h"

namespace SkarvikContent {

using namespace Host;
using VantorEngine::ResourceManagement::R;

namespace {

using namespace UiBuild;

// A rect of `size` at `position` from the parent's centre.
void Place(SceneObject& o, Vector2 position, Vector2 size) { UiBuild::Place(o, {0.5f, 0.5f}, position, size); }

// The label gets a child object of its own, stretched over the parent, so the parent's rect alone
// decides where the text is centred.
Label& Text(World& world, SceneObject& parent, const std::string& text, int size, Color color) {
  SceneObject& o = Ui(world, "Text", parent.GetTransform());
  Stretch(o);
  auto& label = o.AddComponent<Label>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetFontStyle(FontStyle::Bold);
  label.SetAlignment(TextAnchor::MiddleCenter);
  label.SetColor(color);
  // The label covers its whole parent; keeping it out of raycasts leaves presses to the graphic
  // beneath, such as a button's image.
  label.SetRaycastTarget(false);
  return label;
}

// `at` is measured from the board's centre to the button's centre.
Button& PopupButton(World& world, const char* name, SceneObject& board, const std::string& caption, Vector2 at) {
  SceneObject& o = Ui(world, name, board.GetTransform());
  Place(o, at, {170, 80});
  o.AddComponent<Image>().SetSprite(R::sprite::WoodBtn());
  auto& button = o.AddComponent<Button>();
  Text(world, o, caption, 34, Color(0.23f, 0.14f, 0.07f));
  return button;
}

}  // namespace

void BuildSplashScene(World& world) {
  World::CreationBatch batch(world);
  // Black behind the movie, which the GUI pass draws at its own size in the middle.
  SceneObject& cameraObject = world.CreateSceneObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.GetTransform().SetPosition(Vector3(0, 0, -10));
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.SetOrthographic(true);
  camera.SetBackgroundColor(Color(0, 0, 0));

  SceneObject& splash = world.CreateSceneObject("Splash");
  auto& player = splash.AddComponent<VantorEngine::VideoPlayer>();
  player.videoName = IntroMovie;
  auto& loader = splash.AddComponent<VantorEngine::SceneLoader>();
  loader.scene = VantorEngine::Scene(GameScene);
  loader.delay = 0;
  auto& flow = splash.AddComponent<Skarvik::Splash>();
  // Both components must already be on the object, since the flow is handed them here by
  // reference.
  flow.player = Ref<VantorEngine::VideoPlayer>(player);
  flow.loader = Ref<VantorEngine::SceneLoader>(loader);
}

SceneObject& BuildRatePopup(Transform& canvas) {
  World& world = canvas.GetSceneObject().GetWorld();
  // Held until the function returns, so the manager's fields and references are filled in before
  // it is created.
  World::CreationBatch batch(world);
  SceneObject& popup = Ui(world, "RateUsPopup", canvas);
  Stretch(popup);
  // The dim takes every press while the popup is up: the game waits for an answer.
  popup.AddComponent<Image>().SetColor(Color(0.05f, 0.03f, 0.1f, 0.7f));
  auto& group = popup.AddComponent<CanvasGroup>();
  SceneObject& board = Ui(world, "Board", popup.GetTransform());
  // On a canvas 720 units wide, the 600-unit board leaves 60 units free on each side.
  Place(board, {0, 0}, {600, 300});
  board.AddComponent<Image>().SetColor(Color(0.2f, 0.12f, 0.08f, 0.97f));
  SceneObject& question = Ui(world, "Question", board.GetTransform());
  Place(question, {0, 70}, {560, 120});
  Text(world, question, "Enjoying Skarvik?\nRate us!", 44, Color(1, 0.9f, 0.6f));
  // Centres 190 apart with buttons 170 wide leave gaps of 20; the outer edges lie at 275 either
  // side of the centre, inside the board's 300.
  auto& yes = PopupButton(world, "RateYesButton", board, "Yes", {-190, -80});
  auto& later = PopupButton(world, "RateLaterButton", board, "Later", {0, -80});
  auto& never = PopupButton(world, "RateNeverButton", board, "Never", {190, -80});

  auto& manager = popup.AddComponent<VantorEngine::RateUsManager>();
  manager.NumberOfLevelPlayedToShowRateUs = Skarvik::RatePrompt::GamesBeforePrompt;
  manager.ANDROIDURL = Skarvik::RatePrompt::StoreUrl();
  manager.btnYes = Ref<Button>(yes);
  manager.btnLater = Ref<Button>(later);
  manager.btnNever = Ref<Button>(never);
  manager.popupCanvasGroup = Ref<CanvasGroup>(group);
  return popup;
}

}  // namespace SkarvikContent
