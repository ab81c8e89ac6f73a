#pragma once
// The animator: a behaviour that owns three sequences of its object (In, Out, Loop) and plays them
// with one call each. Before its first frame it plays by its start type.
//
//   auto& animator = panel.AddComponent<TeskAnimator>();
//   animator.Initialize();
//   animator.In()->AddAnimation(TeskAnimationType::Scale);
//   animator.DoInAnimation();

#include <cstdint>
#include <memory>

#include "animation/TeskSequence.h"
#include "engine/collections/Array.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

enum class StartType : std::int32_t {
  None = 0,
  PlayInOnStart = 1,
  PlayOutOnStart = 2,
  PlayLoopOnStart = 3,
  PlayInAndOutOnStart = 4,
  PlayInAndLoopOnStart = 5,
};

class TeskAnimator : public Host::Behaviour {
 public:
  TeskAnimator();

  // The sequences (nullptr until set in the editor or by Initialize). Pointers are for the call.
  TeskSequence* In() const { return mIn.get(); }
  void SetIn(std::unique_ptr<TeskSequence> sequence) { mIn = std::move(sequence); }
  TeskSequence* Out() const { return mOut.get(); }
  void SetOut(std::unique_ptr<TeskSequence> sequence) { mOut = std::move(sequence); }
  TeskSequence* Loop() const { return mLoop.get(); }
  void SetLoop(std::unique_ptr<TeskSequence> sequence) { mLoop = std::move(sequence); }
  // A new array: In, Out, Loop.
  Array<TeskSequence*> Sequences() const { return {mIn.get(), mOut.get(), mLoop.get()}; }
  bool IsPlaying() const;
  bool IsLoop() const { return mLoop && mLoop->IsPlaying(); }
  bool DisableOnPause() const { return mDisableOnPause; }
  void SetDisableOnPause(bool value) { mDisableOnPause = value; }
  bool DisableOnHide() const { return mDisableOnHide; }
  void SetDisableOnHide(bool value) { mDisableOnHide = value; }
  StartType StartMode() const { return mStartType; }
  void SetStartMode(StartType type) { mStartType = type; }
  // The animator whose settings SetAsOther copies.
  Host::Ref<TeskAnimator> Copy() const { return mCopy; }
  void SetCopy(Host::Ref<TeskAnimator> other) { mCopy = other; }

  // Each: Validate, StopAll, then start the named sequences (with disable-on-pause off).
  void DoInAnimation();
  void DoOutAnimation();
  void DoLoopAnimation();
  void DoInOutAnimation();
  void DoInLoopAnimation();
  void StopAll();
  void StopIn();
  void StopOut();
  void StopLoop();
  // In and Out (not Loop) are set to play once, from the play lists of their earlier starts.
  void Validate();
  // Creates In, Out and Loop for this object when In or its target is absent.
  void Initialize();
  // Copies the settings and sequences of the animator in Copy.
  void SetAsOther();

 protected:
  void OnFirstFrame() override;

 private:
  void Play(TeskSequence* sequence, const char* name);

  StartType mStartType = StartType::None;
  bool mDisableOnHide = true;
  bool mDisableOnPause = true;
  std::unique_ptr<TeskSequence> mIn;
  std::unique_ptr<TeskSequence> mOut;
  std::unique_ptr<TeskSequence> mLoop;
  Host::Ref<TeskAnimator> mCopy;
};

}  // namespace VantorEngine
