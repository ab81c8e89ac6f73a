#pragma once
// The generic tween: a value of one kind animated from a start value to an end value over a
// duration and written into the program through a setter every frame, with a start delay, an
// easing, repeats that restart or ping-pong, an interval between repeats, a per-tween time scale,
// pausing, termination and five callbacks.
//
//   auto tween = VantorEngine::To(0.0f, 10.0f, 1.0f, [](float v) { ... });
//   tween->SetEase(EaseType::QuadOut).SetRepeat(2, LoopType::Reverse).OnComplete(done).Start();
//
// Tweens are shared: the creator may keep the std::shared_ptr to pause or stop the tween later, and
// while it runs its routine on the engine object (Vantor) keeps it alive, so Vantor::Clear stops
// every running tween. Callbacks receive the tween as their argument; an action that captures the
// tween's own shared_ptr keeps it alive for ever.
//
// Targets are reached through handles: a setter made with BindSetter does nothing once its target
// is destroyed, and a tween bound with SetSceneObject ends when that object is gone.

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/core/AnimationCurve.h"
#include "host/core/Math.h"
#include "host/core/TypeName.h"
#include "host/objects/Object.h"
#include "host/routines/Routine.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Time.h"
#include "tween/CallbackList.h"
#include "tween/DoubleColor.h"
#include "tween/Easing.h"
#include "tween/detail/BlockPool.h"
#include "tween/detail/TweenLane.h"

namespace VantorEngine::Interpolations {

// Restart: every play goes start to end. Reverse: start and end are swapped after every play.
enum class LoopType : std::int32_t { Restart = 0, Reverse = 1 };

// The ten value kinds a tween accepts.
template <class T>
concept SupportedType = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Host::Vector2> ||
    std::is_same_v<T, Host::Vector3> || std::is_same_v<T, Host::Vector4> || std::is_same_v<T, Host::Quaternion> ||
    std::is_same_v<T, Host::Color> || std::is_same_v<T, Host::Rect> || std::is_same_v<T, Host::RectOffset> ||
    std::is_same_v<T, DoubleColor>;

// The same kinds at run time, in this order: float, int, Vector2, Vector3, Vector4, Quaternion,
// Color, Rect, RectOffset, DoubleColor.
const std::vector<std::type_index>& SupportedTypes();
bool IsSupportedType(std::type_index type);

// Tween settings as a record, for behaviours that configure a tween in the inspector. Everything
// starts at zero: duration 0, delay 0, repeat 0, interval 0, Restart, Linear, no curve.
struct InterpolationOptions {
  float duration = 0;        // seconds of one play
  float delay = 0;           // start delay, seconds
  int repeat = 0;            // number of plays, -1 endless
  float repeatInterval = 0;  // pause between plays, seconds
  LoopType repeatType = LoopType::Restart;
  EaseType ease = EaseType::Linear;
  std::optional<Host::AnimationCurve> curve;  // custom easing curve

  float Duration() const { return duration; }
  void SetDuration(float v) { duration = v; }
  float Delay() const { return delay; }
  void SetDelay(float v) { delay = v; }
  int Repeat() const { return repeat; }
  void SetRepeat(int v) { repeat = v; }
  float RepeatInterval() const { return repeatInterval; }
  void SetRepeatInterval(float v) { repeatInterval = v; }
  LoopType RepeatType() const { return repeatType; }
  void SetRepeatType(LoopType v) { repeatType = v; }
  EaseType Ease() const { return ease; }
  void SetEase(EaseType v) { ease = v; }
  const std::optional<Host::AnimationCurve>& Curve() const { return curve; }
  void SetCurve(std::optional<Host::AnimationCurve> v) { curve = std::move(v); }
};

// What code outside the tween core sees of a tween. Every builder returns the same tween.
class Interpolable {
 public:
  using Callback = std::function<void(Interpolable&)>;

  virtual ~Interpolable() = default;

  // The tween's value type.
  virtual std::type_index Type() const = 0;
  // Elapsed part of the current play (the last time passed to Interpolate).
  virtual float CompletedPercent() const = 0;
  // Swaps the start and end values.
  virtual void Reverse() = 0;
  virtual void Start() = 0;
  // Marks the tween terminated and runs the terminate callback; its routine ends at its next step.
  virtual void Terminate() = 0;
  virtual void PauseFor(float time) = 0;
  virtual void TogglePause() = 0;
  virtual bool IsTerminated() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
  // A value of the tween's own type (std::invalid_argument otherwise, or when the value is empty).
  virtual Interpolable& SetNewEnd(const std::any& value) = 0;
  virtual Interpolable& SetNewStart(const std::any& value) = 0;
  virtual Interpolable& SetStartDelay(float delay) = 0;
  virtual Interpolable& SetRepeat(int repeat, LoopType loopType) = 0;
  virtual Interpolable& SetRepeatInterval(float interval) = 0;
  virtual Interpolable& SetEase(EaseType easeType) = 0;
  // Custom easing along `curve`; without one, a straight curve from (0, 0) to (1, 1).
  virtual Interpolable& SetEase(std::optional<Host::AnimationCurve> curve) = 0;
  virtual Interpolable& SetOptions(const InterpolationOptions& options) = 0;
  virtual Interpolable& SetDisableOnPause(bool flag) = 0;
  virtual Interpolable& SetNewDuration(float value) = 0;
  virtual Interpolable& SetDisableOnHide(bool flag) = 0;
  virtual Interpolable& SetRotationMode(RotationMode mode) = 0;
  // Binds the tween to a scene object (an empty handle binds it to none, which ends it at its first step).
  virtual Interpolable& SetSceneObject(Host::Ref<Host::SceneObject> object) = 0;
  virtual Interpolable& OnStart(Callback action) = 0;
  virtual Interpolable& OnPause(Callback action) = 0;
  virtual Interpolable& OnUpdate(Callback action) = 0;
  virtual Interpolable& OnComplete(Callback action) = 0;
  virtual Interpolable& OnTerminate(Callback action) = 0;
};

// Writes a tween's value into the program.
template <class T>
using Setter = std::function<void(const T&)>;

// A setter that writes into `target` through `write(target, value)` while the target lives and does
// nothing once it has been destroyed. It keeps only a handle to the target.
template <class T, class C, class Write>
Setter<T> BindSetter(C& target, Write write) {
  return [ref = Host::Ref<C>(target), write = std::move(write)](const T& value) {
    if (C* c = ref.Get()) write(*c, value);
  };
}

template <class T>
class Interpolation;

namespace detail {
struct TweenDriver;
}  // namespace detail

}  // namespace VantorEngine::Interpolations

namespace VantorEngine {

// Creating and starting tweens: the tween operations of the engine object.

// A new tween, not started. T must be one of the ten supported kinds (checked when compiling).
template <class T>
std::shared_ptr<Interpolations::Interpolation<T>> To(T startValue, T endValue, float duration,
                                                     std::type_identity_t<Interpolations::Setter<T>> setter);
// The same with the arguments in this order.
template <class T>
std::shared_ptr<Interpolations::Interpolation<T>> To(T startValue,
                                                     std::type_identity_t<Interpolations::Setter<T>> setter, T endValue,
                                                     float duration);
// Runs the tween's driving routine on the engine object.
template <class T>
void StartInterpolation(std::shared_ptr<Interpolations::Interpolation<T>> tween);
// The driving routine of a tween, not started. It steps the tween itself every frame, so it can run
// on any behaviour; the routine Start runs on the engine object hands the frames of its plays to
// the tween lane instead (tween/detail/TweenLane.h), with the same steps in the same order.
template <class T>
Host::Routine MakeInterpolationRoutine(std::shared_ptr<Interpolations::Interpolation<T>> tween);

}  // namespace VantorEngine

namespace VantorEngine::Interpolations {

namespace detail {
// A tween's timing, read only at the ends of plays and pauses; these defaults hold while a tween
// has no extras block.
struct TweenTiming {
  float startDelay = 0;
  int repeatCount = 1;
  float repeatInterval = 0;
  float lastTimeScale = 1;  // the time scale PauseFor saved
};

// An enumeration kept in one byte. A value outside 0..254 (no named one is) is kept as 255, so it
// stays outside every named value instead of wrapping onto one.
template <class E>
struct SmallEnum {
  std::uint8_t value = 0;
  constexpr SmallEnum(E e = E{})
      : value(static_cast<std::uint8_t>(
            static_cast<long long>(e) >= 0 && static_cast<long long>(e) < 255 ? static_cast<long long>(e) : 255)) {}
  constexpr operator E() const { return static_cast<E>(value); }
};

// The larger value; a NaN first argument gives the second, so a NaN delay counts as none.
inline float Max(float a, float b) { return a > b ? a : b; }
[[noreturn]] void ThrowMissingValue(const char* operation);
[[noreturn]] void ThrowWrongType(const char* operation, const std::type_info& given, const std::string& expected);
void LogNotShared(const char* operation);
}  // namespace detail

template <class T>
class Interpolation final : public Interpolable, public std::enable_shared_from_this<Interpolation<T>> {
  static_assert(SupportedType<T>,
                "type cannot be interpolated by VantorEngine ! (float, int, Vector2, Vector3, Vector4, Quaternion, "
                "Color, Rect, RectOffset and DoubleColor can)");

 public:
  using Callbacks = CallbackList<Interpolable>;

  static const std::vector<std::type_index>& SupportedTypes() { return Interpolations::SupportedTypes(); }

  Interpolation(T from, T to, float duration, Setter<T> setter) {
    Reset(std::move(from), std::move(to), duration, std::move(setter));
  }

  // Back to the defaults with new values (the duration is stored as given). A running routine goes on.
  void Reset(T start, T to, float duration, Setter<T> setter) {
    mStartValue = std::move(start);
    mSetter = std::move(setter);
    mEndValue = std::move(to);
    mDuration = duration;
    mEaseType = EaseType::Linear;
    mLoopType = LoopType::Restart;
    mTimeScale = 1;
    mDisableOnPause = true;
    mDisableOnHide = true;
    isTerminated = false;
    currentTime = 0;
    mHasSceneObject = false;
    mUpdateCallback.Clear();
    if (mExtras) {
      mExtras->timing = Timing{};
      mExtras->sceneObject.Reset();
      mExtras->customEase.reset();
      mExtras->start.Clear();
      mExtras->pause.Clear();
      mExtras->complete.Clear();
      mExtras->terminate.Clear();
    }
  }

  // ---- Interpolable ----
  std::type_index Type() const override { return typeid(T); }
  float CompletedPercent() const override { return currentTime / mDuration; }
  void Reverse() override { std::swap(mStartValue, mEndValue); }

  // Refused (with a logged error) for a Custom ease without a curve. Each call starts one more
  // routine, so a tween started twice is stepped twice a frame.
  void Start() override {
    if (mEaseType == EaseType::Custom && !CustomCurve()) {
      Debugger::LogError("Animation Curve cannot be null for EaseType.Custom.");
      return;
    }
    std::shared_ptr<Interpolation> self = this->weak_from_this().lock();
    if (!self) {
      detail::LogNotShared("Start");
      return;
    }
    isTerminated = false;
    playing = false;
    paused = false;
    VantorEngine::StartInterpolation<T>(std::move(self));
  }

  void Terminate() override {
    isTerminated = true;
    playing = false;
    paused = false;
    if (mExtras) mExtras->terminate.Invoke(*this);
  }

  // Freezes the tween for `time` scaled seconds, then restores the time scale it had.
  void PauseFor(float time) override {
    float d = detail::Max(time, 0.0f);
    SetTiming(&Timing::lastTimeScale, mTimeScale);
    mTimeScale = 0;
    playing = false;
    paused = true;
    if (mExtras) mExtras->pause.Invoke(*this);
    std::weak_ptr<Interpolation> weak = this->weak_from_this();
    if (weak.expired()) detail::LogNotShared("PauseFor");
    Vantor::After(d, [weak] {
      if (auto t = weak.lock()) {
        t->mTimeScale = t->timing().lastTimeScale;
        t->paused = false;
      }
    });
  }

  // Time scale 0, or back to the scale saved by the last PauseFor (1 if none ran).
  void TogglePause() override {
    mTimeScale = mTimeScale > 0 ? 0.0f : timing().lastTimeScale;
    paused = mTimeScale == 0;
    if (paused) {
      if (mExtras) mExtras->pause.Invoke(*this);
      playing = false;
    }
  }

  bool IsTerminated() const override { return isTerminated; }
  bool IsPlaying() const override { return playing; }
  bool IsPaused() const override { return paused; }

  Interpolation& SetNewEnd(const std::any& value) override {
    mEndValue = Unwrap(value, "SetNewEnd");
    return *this;
  }
  Interpolation& SetNewStart(const std::any& value) override {
    mStartValue = Unwrap(value, "SetNewStart");
    return *this;
  }
  Interpolation& SetNewEnd(const T& value) {
    mEndValue = value;
    return *this;
  }
  Interpolation& SetNewStart(const T& value) {
    mStartValue = value;
    return *this;
  }
  Interpolation& SetStartDelay(float delay) override {
    SetTiming(&Timing::startDelay, detail::Max(delay, 0.0f));
    return *this;
  }
  Interpolation& SetRepeat(int repeat, LoopType loopType) override {
    SetTiming(&Timing::repeatCount, repeat > -1 ? repeat : -1);
    mLoopType = loopType;
    return *this;
  }
  Interpolation& SetRepeatInterval(float interval) override {
    SetTiming(&Timing::repeatInterval, detail::Max(interval, 0.0f));
    return *this;
  }
  Interpolation& SetEase(EaseType easeType) override {
    mEaseType = easeType;
    return *this;
  }
  Interpolation& SetEase(std::optional<Host::AnimationCurve> curve) override {
    mEaseType = EaseType::Custom;
    Extra().customEase =
        curve ? std::move(curve) : std::optional<Host::AnimationCurve>(Host::AnimationCurve::Linear(0, 0, 1, 1));
    return *this;
  }
  // Copied as given, without the clamping of the single setters.
  Interpolation& SetOptions(const InterpolationOptions& options) override {
    mDuration = options.duration;
    SetTiming(&Timing::startDelay, options.delay);
    SetTiming(&Timing::repeatCount, options.repeat);
    SetTiming(&Timing::repeatInterval, options.repeatInterval);
    mLoopType = options.repeatType;
    mEaseType = options.ease;
    if (options.curve || mExtras) Extra().customEase = options.curve;
    return *this;
  }
  Interpolation& SetDisableOnPause(bool flag) override {
    mDisableOnPause = flag;
    return *this;
  }
  Interpolation& SetNewDuration(float value) override {
    mDuration = detail::Max(value, 0.0f);
    return *this;
  }
  Interpolation& SetDisableOnHide(bool flag) override {
    mDisableOnHide = flag;
    return *this;
  }
  Interpolation& SetRotationMode(RotationMode mode) override {
    mRotationMode = mode;
    return *this;
  }
  Interpolation& SetSceneObject(Host::Ref<Host::SceneObject> object) override {
    Extra().sceneObject = object;
    mHasSceneObject = true;
    return *this;
  }
  Interpolation& OnStart(Callback action) override {
    Extra().start.Add(std::move(action));
    return *this;
  }
  Interpolation& OnPause(Callback action) override {
    Extra().pause.Add(std::move(action));
    return *this;
  }
  Interpolation& OnUpdate(Callback action) override {
    mUpdateCallback.Add(std::move(action));
    return *this;
  }
  Interpolation& OnComplete(Callback action) override {
    Extra().complete.Add(std::move(action));
    return *this;
  }
  Interpolation& OnTerminate(Callback action) override {
    Extra().terminate.Add(std::move(action));
    return *this;
  }

  // ---- stepping ----

  // Writes the value at normalised `time` through the setter; a bound scene object that is gone
  // terminates the tween instead.
  void Interpolate(float time) {
    if (mHasSceneObject && !mExtras->sceneObject.IsAlive()) {
      Terminate();
      return;
    }
    currentTime = mDuration * time;
    const Host::AnimationCurve* curve = mEaseType == EaseType::Custom ? CustomCurve() : nullptr;
    mSetter(Easing::Ease<T>(mEaseType, mStartValue, mEndValue, time, curve, mRotationMode));
  }

  // False while the bound scene object or one of its ancestors is inactive (unless disable-on-hide is off).
  bool CanBeInterpolated() const {
    if (!mDisableOnHide || !mHasSceneObject) return true;
    const Host::SceneObject* object = mExtras->sceneObject.Get();
    return !object || object->ActiveInHierarchy();
  }

  // Copies the repeat count, loop type, pause and hide switches, start delay, repeat interval, ease,
  // custom curve and rotation mode; not the values, duration, time scale, binding or callbacks.
  template <class TOther>
  Interpolation<TOther>& CopyTo(Interpolation<TOther>& other) const {
    other.SetTiming(&Timing::repeatCount, repeatCount());
    other.mLoopType = mLoopType;
    other.mDisableOnPause = mDisableOnPause;
    other.mDisableOnHide = mDisableOnHide;
    other.SetTiming(&Timing::startDelay, startDelay());
    other.SetTiming(&Timing::repeatInterval, repeatInterval());
    other.mEaseType = mEaseType;
    if (mExtras || other.mExtras) other.Extra().customEase = customEase();
    other.mRotationMode = mRotationMode;
    return other;
  }

  // ---- properties ----
  // The bound scene object, or nullptr when none is bound or it is gone.
  Host::SceneObject* SceneObject() const { return mHasSceneObject ? mExtras->sceneObject.Get() : nullptr; }
  const T& startValue() const { return mStartValue; }
  const T& endValue() const { return mEndValue; }
  bool IsDisableOnHide() const { return mDisableOnHide; }
  bool IsDisableOnPause() const { return mDisableOnPause; }
  EaseType easeType() const { return mEaseType; }
  float Duration() const { return mDuration; }
  int repeatCount() const { return timing().repeatCount; }
  float startDelay() const { return timing().startDelay; }
  float repeatInterval() const { return timing().repeatInterval; }
  LoopType loopType() const { return mLoopType; }
  RotationMode rotationMode() const { return mRotationMode; }
  const std::optional<Host::AnimationCurve>& customEase() const {
    static const std::optional<Host::AnimationCurve> none;
    return mExtras ? mExtras->customEase : none;
  }

  float TimeScale() const { return mTimeScale; }
  void SetTimeScale(float scale) { mTimeScale = scale; }

  Callbacks& StartCallback() { return Extra().start; }
  Callbacks& UpdateCallback() { return mUpdateCallback; }
  Callbacks& PauseCallback() { return Extra().pause; }
  Callbacks& CompleteCallback() { return Extra().complete; }
  Callbacks& TerminateCallback() { return Extra().terminate; }

 private:
  template <class U>
  friend class Interpolation;
  friend struct detail::TweenDriver;

  using Timing = detail::TweenTiming;
  static constexpr Timing kDefaultTiming{};
  const Timing& timing() const { return mExtras ? mExtras->timing : kDefaultTiming; }
  // A default value on a tween without extras needs no extras block.
  template <class V>
  void SetTiming(V Timing::*field, V value) {
    if (!mExtras && std::memcmp(&value, &(kDefaultTiming.*field), sizeof(V)) == 0) return;
    Extra().timing.*field = value;
  }

  // What most tweens never use, out of the way of the fields read every frame.
  struct Extras {
    Timing timing;
    Host::Ref<Host::SceneObject> sceneObject;  // while mHasSceneObject
    std::optional<Host::AnimationCurve> customEase;
    Callbacks start, pause, complete, terminate;
  };
  // The block comes from the tween pools, so a tween with a callback costs no heap allocation of
  // its own once the pools are warm.
  struct ExtrasDelete {
    void operator()(Extras* extras) const noexcept {
      std::destroy_at(extras);
      detail::PoolAllocator<Extras>().deallocate(extras, 1);
    }
  };
  Extras& Extra() {
    if (!mExtras) {
      Extras* block = detail::PoolAllocator<Extras>().allocate(1);
      mExtras.reset(std::construct_at(block));
    }
    return *mExtras;
  }
  const Host::AnimationCurve* CustomCurve() const {
    return mExtras && mExtras->customEase ? &*mExtras->customEase : nullptr;
  }

  T Unwrap(const std::any& value, const char* operation) const {
    if (!value.has_value()) detail::ThrowMissingValue(operation);
    if (value.type() != typeid(T)) detail::ThrowWrongType(operation, value.type(), Host::TypeName<T>());
    return std::any_cast<const T&>(value);
  }

  template <class E>
  using Small = detail::SmallEnum<E>;

  // A frame streams through every playing tween, so the object is kept small: what a frame reads
  // comes first, and what only the ends of plays and pauses read sits in the extras block (as does
  // a bound tween's object: a bound tween reads one line more per frame). A float tween takes 128
  // bytes, two cache lines.
  Setter<T> mSetter;
  Callbacks mUpdateCallback;
  std::unique_ptr<Extras, ExtrasDelete>
      mExtras;  // made on first use: timing, the custom curve and the other four callbacks
  T mStartValue{};
  T mEndValue{};
  float mDuration = 0;
  float mTimeScale = 1;
  float currentTime = 0;
  Small<EaseType> mEaseType = EaseType::Linear;
  Small<RotationMode> mRotationMode = RotationMode::Fast;
  Small<LoopType> mLoopType = LoopType::Restart;
  bool isTerminated : 1 = false;
  bool playing : 1 = false;
  bool paused : 1 = false;
  bool mHasSceneObject : 1 = false;
  bool mDisableOnPause : 1 = true;
  bool mDisableOnHide : 1 = true;  // a bound tween's object is in the extras block
};

namespace detail {

struct TweenDriver {
  // The driver's steps, from where the slot's phase says up to the next wait: the start delay
  // (real seconds), the start callback, then plays of `Duration` seconds stepped once a frame, each
  // followed by the complete callback and the repeat interval (real seconds), until the repeat count
  // is used up or the tween is terminated. The tween stays alive through the callbacks it runs.
  template <class T>
  [[gnu::always_inline]] static TweenWait Advance(TweenSlot& s, TweenSlotEnds& e, const TweenClock& clock) {
    // A frame in the middle of a play, kept apart from the rest so that it stays small.
    if (s.phase == TweenPhase::Playing) [[likely]] {
      Interpolation<T>& t = *static_cast<Interpolation<T>*>(s.tween);
      if (s.timer < t.mDuration && !t.isTerminated) [[likely]] {
        StepPlay(s, t, clock);
        return {TweenWaitKind::Frame};
      }
    }
    return AdvanceFully<T>(s, e, clock);
  }

  template <class T>
  static void StepPlay(TweenSlot& s, Interpolation<T>& t, const TweenClock& clock) {
    if (!t.CanBeInterpolated()) return;
    if (!t.playing) t.playing = true;
    // Without disable-on-pause a paused game (scaled delta 0) still moves the tween in real time.
    float dt = clock.deltaTime;
    if (!t.mDisableOnPause && dt == 0.0f) dt = clock.unscaledDeltaTime;
    s.timer += dt * t.mTimeScale;
    t.Interpolate(s.timer / t.mDuration);
    t.mUpdateCallback.Invoke(t);
  }

  template <class T>
  [[gnu::noinline]] static TweenWait AdvanceFully(TweenSlot& s, TweenSlotEnds& e, const TweenClock& clock) {
    Interpolation<T>& t = *static_cast<Interpolation<T>*>(s.tween);
    for (;;) {
      switch (s.phase) {
        case TweenPhase::Playing:
          if (s.timer < t.mDuration && !t.isTerminated) {
            StepPlay(s, t, clock);
            return {TweenWaitKind::Frame};
          }
          if (t.isTerminated) {
            t.Terminate();
            return {TweenWaitKind::End};
          }
          if (t.repeatCount() != -1) ++e.loopCount;
          if (t.mLoopType == LoopType::Reverse) t.Reverse();
          if (t.mExtras) t.mExtras->complete.Invoke(t);
          e.wait = t.repeatInterval();
          s.phase = TweenPhase::Top;
          [[fallthrough]];
        case TweenPhase::Top:
          // The start delay and the intervals are real seconds, as Vantor::WaitFor measures them; the
          // routine waits in the host's real-time queue, which costs nothing per frame, and a wait of
          // no time (which would end at once) is skipped.
          if (e.wait > 0) {
            s.phase = TweenPhase::AfterWait;
            return {TweenWaitKind::RealTime, e.wait};
          }
          [[fallthrough]];
        case TweenPhase::AfterWait:
          if (!e.started) {
            e.started = true;
            if (t.mExtras) t.mExtras->start.Invoke(t);
          } else if (t.repeatCount() == -1 && clock.frame == e.passStart) {
            // An endless tween whose play and interval took no time (duration 0, interval 0) would
            // otherwise loop for ever inside one frame: it waits a frame between plays instead.
            s.phase = TweenPhase::AfterFrame;
            return {TweenWaitKind::Frame};
          }
          [[fallthrough]];
        case TweenPhase::AfterFrame:
          if (t.repeatCount() != -1 && e.loopCount >= t.repeatCount()) {
            t.Terminate();
            return {TweenWaitKind::End};
          }
          s.timer = 0;
          e.passStart = clock.frame;
          s.phase = TweenPhase::Playing;
          break;
      }
    }
  }

  // The lane's loop over consecutive playing slots of kind T. With a scaled delta of 0 a tween
  // without disable-on-pause moves in real time, which only the full step decides: such a frame
  // takes the full step for every tween.
  template <class T>
  static std::uint32_t RunSlots(TweenLane& lane, std::uint32_t c, std::uint32_t j, std::uint32_t n,
                                const TweenClock& clock) {
    return clock.deltaTime != 0.0f ? RunSlotsOf<T, true>(lane, c, j, n, clock)
                                   : RunSlotsOf<T, false>(lane, c, j, n, clock);
  }

  template <class T, bool Plain>
  static std::uint32_t RunSlotsOf(TweenLane& lane, std::uint32_t c, std::uint32_t j, std::uint32_t n,
                                  const TweenClock& clock) {
    TweenSlot* const hot = lane.HotOf(c);
    TweenSlotEnds* const ends = lane.EndsOf(c);
    const std::uint8_t kind = hot[j].stepper;
    const std::uint32_t base = c << TweenLane::kChunkBits;
    const float dt = clock.deltaTime;
    for (; j < n; ++j) {
      TweenLane::FetchAhead<sizeof(Interpolation<T>)>(hot, j);
      TweenSlot& s = hot[j];
      if (!s.inLane) continue;
      if (s.stepper != kind) break;
      lane.SetBusy(base | j);
      Interpolation<T>& t = *static_cast<Interpolation<T>*>(s.tween);
      // The common frame, the same steps as StepPlay with what cannot apply left out: in the
      // middle of a play, already playing, bound to no scene object (so always shown and never
      // gone), an ease other than Custom (so no curve), and every tween gets the scaled delta.
      if (Plain && s.phase == TweenPhase::Playing && s.timer < t.mDuration && t.playing && !t.isTerminated &&
          !t.mHasSceneObject && t.mEaseType != EaseType::Custom) [[likely]] {
        s.timer += dt * t.mTimeScale;
        const float time = s.timer / t.mDuration;
        t.currentTime = t.mDuration * time;
        t.mSetter(Easing::Ease<T>(t.mEaseType, t.mStartValue, t.mEndValue, time, nullptr, t.mRotationMode));
        t.mUpdateCallback.Invoke(t);
        lane.SetBusy(TweenLane::kNone);
        if (s.orphaned) [[unlikely]]
          lane.AfterStep(base | j, {TweenWaitKind::Frame});
        continue;
      }
      // Everything else: the first frame of a play, a bound tween, the ends of plays and waits.
      const TweenWait w = AdvanceFully<T>(s, ends[j], clock);
      lane.SetBusy(TweenLane::kNone);
      if (w.kind != TweenWaitKind::Frame || s.orphaned) [[unlikely]]
        lane.AfterStep(base | j, w);
    }
    return j;
  }

  template <class T>
  static constexpr TweenKind kKind{&Advance<T>, &RunSlots<T>};

  // The driving routine started by Start: it steps itself only until its first frame wait; from
  // then on the engine object's tween lane steps it with the other playing tweens, and the routine
  // itself resumes only after the waits in the real-time queue.
  template <class T>
  static Host::Routine RunInLane(std::shared_ptr<Interpolation<T>> tween) {
    const float delay = tween->startDelay();
    TweenSeat seat(std::move(tween), kKind<T>, delay);
    for (;;) {
      const TweenWait w = Advance<T>(seat.Slot(), seat.Ends(), TweenClock::Now());
      if (w.kind == TweenWaitKind::End) {
        seat.Ended();
        co_return;
      }
      if (w.kind == TweenWaitKind::RealTime) co_await Host::WaitForSecondsRealtime(w.seconds);
      else co_await TweenLaneWait{&seat};
    }
  }

  // The same steps in a routine of their own, for a driver run on any behaviour.
  template <class T>
  static Host::Routine Run(std::shared_ptr<Interpolation<T>> tween) {
    TweenSlot s;
    TweenSlotEnds e;
    s.tween = tween.get();
    e.wait = tween->startDelay();
    for (;;) {
      const TweenWait w = Advance<T>(s, e, TweenClock::Now());
      if (w.kind == TweenWaitKind::End) co_return;
      if (w.kind == TweenWaitKind::RealTime) co_await Host::WaitForSecondsRealtime(w.seconds);
      else co_await Host::NextFrame();
    }
  }
};

}  // namespace detail

}  // namespace VantorEngine::Interpolations

namespace VantorEngine {

template <class T>
std::shared_ptr<Interpolations::Interpolation<T>> To(T startValue, T endValue, float duration,
                                                     std::type_identity_t<Interpolations::Setter<T>> setter) {
  static_assert(Interpolations::SupportedType<T>, "type cannot be interpolated by VantorEngine !");
  // The tween and the shared pointer's control block come from separate pools: a frame reads the
  // tween and never the counts, so the tweens lie closer together without them.
  using Tween = Interpolations::Interpolation<T>;
  Interpolations::detail::PoolAllocator<Tween> pool;
  Tween* tween = pool.allocate(1);
  try {
    std::construct_at(tween, std::move(startValue), std::move(endValue), duration, std::move(setter));
  } catch (...) {
    pool.deallocate(tween, 1);
    throw;
  }
  return std::shared_ptr<Tween>(tween, Interpolations::detail::PoolDelete<Tween>{},
                                Interpolations::detail::PoolAllocator<Tween>());
}

template <class T>
std::shared_ptr<Interpolations::Interpolation<T>> To(T startValue,
                                                     std::type_identity_t<Interpolations::Setter<T>> setter, T endValue,
                                                     float duration) {
  return To<T>(std::move(startValue), std::move(endValue), duration, std::move(setter));
}

template <class T>
void StartInterpolation(std::shared_ptr<Interpolations::Interpolation<T>> tween) {
  static_assert(Interpolations::SupportedType<T>, "type cannot be interpolated by VantorEngine !");
  if (!tween) {
    Debugger::LogError("StartInterpolation: no tween was given.");
    return;
  }
  Vantor::RunRoutine(Interpolations::detail::TweenDriver::RunInLane<T>(std::move(tween)));
}

template <class T>
Host::Routine MakeInterpolationRoutine(std::shared_ptr<Interpolations::Interpolation<T>> tween) {
  if (!tween) return {};
  return Interpolations::detail::TweenDriver::Run<T>(std::move(tween));
}

}  // namespace VantorEngine
