#pragma once
// The things the player cuts. Each is a pooled scene object made from an object template with one
// item behaviour: Wood for the ordinary logs and the big log, Bomb for bombs. The controller pops an
// item, launches it from the launch line and calls OnTouch when the blade passes over it; the item
// flies by its own ballistics in scaled time, reacts to the cut and goes back to its pool when it
// falls below y = -1.

#include <memory>

#include "game/GameEvent.h"
#include "host/audio/Audio.h"
#include "host/objects/Object.h"
#include "host/presentation/Renderer.h"
#include "host/scene/SceneObject.h"

namespace Skarvik {

class GameItem : public Host::Behaviour {
 public:
  static constexpr float GRAVITY = 2.0f;  // world units per second squared
  static constexpr float LaunchLine = 0.0f;    // items start their flight at this height
  static constexpr float FallOutLine = -1.0f;  // and go back to their pool at or below this one
  static constexpr float KickVelocity = 0.5f;  // the upward speed a cut while falling gives

  float verticalVelocity = 0;  // upward speed, units per second
  float speed = 0;             // constant sideways speed, units per second (negative: leftward)
  // The item's sprite; looked up on the item's own object at the first launch when not set.
  Host::Ref<Host::SpriteRenderer> spriteRenderer;
  // Template settings.
  ItemType _type = ItemType::Wood;
  Host::Ref<Host::SceneObject> particle;   // shown when cut, hidden at launch
  std::shared_ptr<Host::AudioClip> sound;  // played when cut
  bool isTouched = false;                  // cut: ignored by the blade, costs no life when it falls

  ItemType itemType() const { return _type; }

  // Starts a flight from (xStart, 0, 0) with the given upward and sideways speeds, uncut.
  virtual void Launch(float velocity, float speed, float xStart);
  // The blade passed over the item.
  virtual void OnTouch();
  virtual void DOTouchAction() = 0;
  virtual void OnLaunch() {}
  virtual void OnFallDown() {}

 protected:
  void OnFrame() override;
  // An item cut while falling (or at the top of its flight) is tossed up a little and slowed
  // sideways; one cut while still rising fast keeps its motion.
  void CutKick();
  static void SetShown(const Host::Ref<Host::SceneObject>& object, bool shown);
};

// Both kinds of log. An ordinary log shows its two halves at once; the big log slows time for one
// real second and shows its halves one scaled second after the first cut, scoring on every frame
// the blade spends over it until then.
class Wood : public GameItem {
 public:
  Host::Ref<Host::SceneObject> slicedWood;  // template setting: the two cut halves
  bool isOnSlowMotion = false;

  void OnTouch() override;
  void DOTouchAction() override;
  void OnLaunch() override;
  void OnFallDown() override;

 private:
  void Reveal();
};

// A cut bomb ends the game half a scaled second later; one that falls uncut costs nothing.
class Bomb : public GameItem {
 public:
  void DOTouchAction() override;
};

// Drives an outline effect on the sprite of its object through the renderer's per-instance
// parameters "_Outline" (1 on, 0 off) and "_OutlineColor".
class SpriteOutline : public Host::Behaviour {
 public:
  Host::Color color = Host::Color::White();

 protected:
  void OnEnabled() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  void UpdateOutline(bool outline);
  Host::Ref<Host::SpriteRenderer> mSpriteRenderer;
};

}  // namespace Skarvik
