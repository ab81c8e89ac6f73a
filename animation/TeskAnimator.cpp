/*
 * Drives the three sequences of one object as a unit, so that starting one combination first halts
 * whatever ran before. Each play operation sets the loops of In and Out back, stops all three
 * sequences and then starts the ones it needs through Play, which reports an empty slot. Sequences
 * come from the setters or from Initialize, and one of these must happen before a play has any
 * effect. The start type picks one of the same operations on the first frame.
 */
#include "animation/TeskAnimator.h"

#include <string>

#include "engine/core/Debugger.h"

namespace VantorEngine {

TeskAnimator::TeskAnimator() {
  // Bindings made in the editor reach the play operations by name.
  RegisterOperation("DoInAnimation", [this] { DoInAnimation(); });
  // The string is what a stored binding refers to, so it must stay the same even if the method is
  // renamed.
  RegisterOperation("DoOutAnimation", [this] { DoOutAnimation(); });
  RegisterOperation("DoLoopAnimation", [this] { DoLoopAnimation(); });
  RegisterOperation("DoInOutAnimation", [this] { DoInOutAnimation(); });
  RegisterOperation("DoInLoopAnimation", [this] { DoInLoopAnimation(); });
  RegisterOperation("StopAll", [this] { StopAll(); });
}

// Empty slots count as not playing. A sequence drops its flag only in Stop, so this remains true
// after the motion has run out.
bool TeskAnimator::IsPlaying() const {
  return (mIn && mIn->IsPlaying()) || (mOut && mOut->IsPlaying()) || (mLoop && mLoop->IsPlaying());
}

void TeskAnimator::Play(TeskSequence* sequence, const char* name) {
  // A missing sequence is a configuration fault: reported, not dereferenced.
  if (!sequence) {
    Debugger::LogError(std::string("The animator has no ") + name + " sequence (set it or call Initialize)",
                       &GetSceneObject());
    return;
  }
  sequence->Start(mDisableOnHide, false);
}

// Validate works on the play lists of earlier starts, so it comes before Play, which rebuilds
// them; on a first play there is no list and it does nothing.
void TeskAnimator::DoInAnimation() {
  Validate();
  StopAll();
  Play(mIn.get(), "In");
}

void TeskAnimator::DoOutAnimation() {
  Validate();
  StopAll();
  Play(mOut.get(), "Out");
}

void TeskAnimator::DoLoopAnimation() {
  Validate();
  StopAll();
  Play(mLoop.get(), "Loop");
}

// Both sequences are started within this call and neither waits for the other, so any gap between
// them has to come from the delays of their records.
void TeskAnimator::DoInOutAnimation() {
  Validate();
  StopAll();
  Play(mIn.get(), "In");
  Play(mOut.get(), "Out");
}

void TeskAnimator::DoInLoopAnimation() {
  Validate();
  StopAll();
  Play(mIn.get(), "In");
  Play(mLoop.get(), "Loop");
}

void TeskAnimator::StopAll() {
  StopIn();
  StopOut();
  StopLoop();
}

void TeskAnimator::StopIn() {
  if (mIn) mIn->Stop();
}
void TeskAnimator::StopOut() {
  if (mOut) mOut->Stop();
}
void TeskAnimator::StopLoop() {
  if (mLoop) mLoop->Stop();
}

// Loop is left out so that it keeps repeating.
void TeskAnimator::Validate() {
  if (mIn) mIn->ResetLoop();
  if (mOut) mOut->ResetLoop();
}

void TeskAnimator::Initialize() {
  // In alone decides. If it is missing or its target is gone, all three are replaced, along with
  // any settings Out and Loop held; if it is alive, an empty Out or Loop stays empty.
  if (mIn && mIn->transform().IsAlive()) return;
  Host::Ref<Host::Transform> own(GetTransform());
  mIn = std::make_unique<TeskSequence>(own, TeskSequenceType::In);
  mOut = std::make_unique<TeskSequence>(own, TeskSequenceType::Out);
  mLoop = std::make_unique<TeskSequence>(own, TeskSequenceType::Loop);
}

void TeskAnimator::SetAsOther() {
  TeskAnimator* other = mCopy.Get();
  if (!other) return;
  Validate();
  mDisableOnHide = other->mDisableOnHide;
  mDisableOnPause = other->mDisableOnPause;
  mStartType = other->mStartType;
  // A pair is copied only if both sides exist; no sequence is created or removed here.
  if (mIn && other->mIn) mIn->SetAs(*other->mIn);
  if (mOut && other->mOut) mOut->SetAs(*other->mOut);
  if (mLoop && other->mLoop) mLoop->SetAs(*other->mLoop);
}

void TeskAnimator::OnFirstFrame() {
  Validate();
  switch (mStartType) {
    case StartType::PlayInOnStart: DoInAnimation(); break;
    case StartType::PlayOutOnStart: DoOutAnimation(); break;
    case StartType::PlayLoopOnStart: DoLoopAnimation(); break;
    case StartType::PlayInAndOutOnStart: DoInOutAnimation(); break;
    case StartType::PlayInAndLoopOnStart: DoInLoopAnimation(); break;
    default: break;
  }
}

}  // namespace VantorEngine
