#pragma once
// What the player sees of a game: the score and best-score labels, the life icons, the blade that
// follows the swipe, the floating "Hit" texts, a short camera shake on every cut, and the end and
// pause panels. It observes the Model and hears the controller's start, end and pause events.

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "animation/TeskAnimator.h"
#include "engine/core/Observable.h"
#include "game/GameItem.h"
#include "host/objects/Object.h"
#include "host/presentation/Graphic.h"
#include "host/scene/SceneObject.h"
#include "tween/Interpolation.h"
#include "tween/TweenComponents.h"

namespace Skarvik {

class Model;
class GameFeel;

class View : public Host::Behaviour, public VantorEngine::DesignPatterns::Observer {
 public:
  // Scene settings.
  Host::Ref<VantorEngine::TeskAnimator> endGameUI;
  Host::Ref<VantorEngine::TeskAnimator> pauseGameUI;
  Host::Ref<Host::Transform> textEffectsParent;
  Host::Ref<Host::Transform> lifePanel;  // one UI image child per life
  Host::Ref<Host::Transform> blade;
  Host::Ref<Host::Transform> itemsParent;
  Host::Ref<VantorEngine::Interpolations::TransformInterpolation> woodAnim;
  Host::Ref<Host::Label> scoreLabel;
  Host::Ref<Host::Label> bestScoreLabel;
  Host::Ref<Host::Label> endScoreLabel;
  Host::Ref<Host::Label> endBestScoreLabel;
  // The moments' look and feel (flashes, pops, combos, slow motion, the bomb); may be empty.
  Host::Ref<GameFeel> feel;

  // Set by the view itself.
  Host::Ref<VantorEngine::Interpolations::TransformInterpolation> bestScoreAnim;
  Host::Ref<Host::Transform> mainCamera;
  VantorEngine::Interpolations::InterpolablePtr cameraShake;
  Host::Ref<Model> model;

  Host::Transform* LifePanel() const { return lifePanel.Get(); }

  // Calls visit(GameItem&) for every item in flight: each active child of the items' parent.
  template <class F>
  void ForEachItemInFlight(F&& visit) const {
    Host::Transform* items = itemsParent.Get();
    if (!items) return;
    for (int i = 0; i < items->ChildCount(); ++i) {
      Host::SceneObject& o = items->GetChild(i)->GetSceneObject();
      if (o.ActiveSelf())
        if (GameItem* item = o.GetComponent<GameItem>()) visit(*item);
    }
  }

  // Puts the item under the items' parent, keeping its local values.
  void AddItem(GameItem& item);
  void MoveBlade(Host::Vector3 position);
  // A green text that grows from nothing to twice its size in half a second, then goes back to its
  // pool.
  void DisplayText(std::string_view message, Host::Vector3 position);
  void ShakeCamera();
  // `item` was cut at `point` this frame (after its own reaction): the cut's flash, pop and combo.
  void OnItemCut(GameItem& item, Host::Vector3 point);
  // Before the life count drops: the icon of the life being lost shows "lifeFilled".
  void RemoveLife();
  // After the life count rose: the icon of the life given back shows "lifeEmpty".
  void AddLife();

  void OnChanged(const std::any& obj) override;
  void OnStart();
  void OnEnd();
  void OnPause();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;

 private:
  void SetLifeIcon(int index, bool available);
  static void PushActiveChildren(Host::Transform* parent);
  std::string mText;  // reused for label texts
};

}  // namespace Skarvik
