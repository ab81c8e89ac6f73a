#pragma once
// A player that plays by itself, for demonstrations, soak runs and benchmarks. It feeds the pointer
// through the host's input like a finger would: a stroke across the logs (pressed beside a log, a
// slightly bowed path through it at a slant, towards a second log when one is near, speeding up
// and slowing down like a hand, followed through past the log, released), so the game sees exactly
// what a player's swipe gives it; it steers clear of bombs and starts a new game a
// moment after the end panel shows. Its own decisions come from its own generator, seeded, so a run
// with the same seed plays the same games.

#include <cstdint>

#include "game/SmallRandom.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace Skarvik {

class Controller;
class GameItem;
class View;

class Bot : public Host::Behaviour {
 public:
  // 1 plays almost perfectly; lower values hesitate and miss more, so games end sooner.
  float skill = 0.9f;
  // Pixels per frame of a swipe at its slowest (the game cuts from 20); the middle of a stroke is
  // faster.
  float swipeSpeed = 34;
  // Real seconds between the end of a game (or the start) and pressing play.
  float restartDelay = 1.0f;
  // Games to play; 0: no limit. The application quits after the last one.
  int maxGames = 0;
  std::uint32_t seed = 1;

  // The start controls it presses (found by name when not set: "StartButton", "PlayAgainButton").
  // Pressed through the pointer like a player's click, so a recording of a bot's run replays
  // whole; without one it starts the game directly.
  Host::Ref<Host::SceneObject> startButton;
  Host::Ref<Host::SceneObject> againButton;

  int GamesStarted() const { return mGamesStarted; }
  int GamesFinished() const { return mGamesFinished; }
  // Called when a game ended (the bot listens to the controller's end event).
  void OnGameEnd();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  static const View* CurrentView();
  GameItem* ChooseTarget() const;
  // Another uncut log near `screen`, for a stroke through both (nullptr: none).
  GameItem* Companion(const GameItem& target, Host::Vector2 screen, float reach) const;
  Host::Vector2 StrokePoint(float u) const;
  bool NearBomb(Host::Vector2 screen, float radius) const;
  bool InLaunchBand(Host::Vector2 screen) const;
  void Press(Host::Vector2 at);
  void MoveTo(Host::Vector2 at);
  void Release();
  bool ClickStart();

  SmallRandom mRandom;
  Host::Ref<GameItem> mTarget;
  bool mPressed = false;
  float mDirection = 1;
  Host::Vector2 mPointer;
  // The stroke: from mStart to mEnd, bowed across (by mBow at its end, through the aim at 0.4), shifted as the target moves (by where
  // it is against mAimAt); mU from 0 to 1 along it.
  Host::Vector2 mStart, mEnd, mAimAt, mShift;
  float mBow = 0, mU = 0, mLength = 1;
  float mMiss = 0;         // aim error of this swipe, pixels
  bool mCareless = false;  // this swipe does not look out for bombs
  int mCooldown = 0;
  bool mClicking = false;
  double mIdleSince = -1;
  int mGamesStarted = 0;
  int mGamesFinished = 0;
  Host::Ref<Controller> mHeard;  // the controller whose game ends are counted
};

}  // namespace Skarvik
