#pragma once
// A sequence plays up to four animation records (translation, rotation, scale, fade) of one target
// together: it puts their start values on the target, activates the target when the earliest
// record begins, starts them all, and when the latest has ended raises its completion event and,
// for an Out sequence, deactivates the target. Sequences are stored in "teskseq" files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "animation/TeskAnimation.h"
#include "animation/detail/WeakSelf.h"
#include "engine/collections/Array.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

enum class TeskSequenceType : std::int32_t { In = 0, Out = 1, Loop = 2 };

class TeskSequence {
 public:
  static constexpr const char* FileExtension = "teskseq";
  // An editor-bound event: callbacks invoked in order. Shared between sequences copied by SetAs.
  using EventPtr = std::shared_ptr<Host::Event<>>;
  // The play list refers to records weakly: after SetAs they may be another sequence's.
  using PlayList = List<WeakRef<TeskAnimation>>;

  TeskSequence(Host::Ref<Host::Transform> target, TeskSequenceType type);
  TeskSequence(const TeskSequence&) = delete;
  TeskSequence& operator=(const TeskSequence&) = delete;

  // ---- properties ----
  TeskSequenceType sequenceType() const { return mSequenceType; }
  void SetSequenceType(TeskSequenceType type) { mSequenceType = type; }
  const List<TeskAnimationType>& AvailableAnimations() const { return mAvailableAnimations; }
  // Absent until the first Start.
  const std::optional<PlayList>& Animations() const { return mAnimations; }
  void SetAnimations(std::optional<PlayList> list) { mAnimations = std::move(list); }
  const EventPtr& OnStartEvent() const { return mOnStart; }
  void SetOnStartEvent(EventPtr event) { mOnStart = std::move(event); }
  const EventPtr& OnCompleteEvent() const { return mOnComplete; }
  void SetOnCompleteEvent(EventPtr event) { mOnComplete = std::move(event); }
  Host::Ref<Host::Transform> transform() const { return mTransform; }
  void SetTransform(Host::Ref<Host::Transform> target) { mTransform = target; }
  TeskTranslation& Translation() const { return *mTranslation; }
  void SetTranslation(std::unique_ptr<TeskTranslation> record);
  TeskRotation& Rotation() const { return *mRotation; }
  void SetRotation(std::unique_ptr<TeskRotation> record);
  TeskScale& Scale() const { return *mScale; }
  void SetScale(std::unique_ptr<TeskScale> record);
  TeskFade& Fade() const { return *mFade; }
  void SetFade(std::unique_ptr<TeskFade> record);
  bool HasOnStartEvent() const { return mHasStartEvent; }
  void SetHasOnStartEvent(bool value) { mHasStartEvent = value; }
  bool HasOnCompleteEvent() const { return mHasCompleteEvent; }
  void SetHasOnCompleteEvent(bool value) { mHasCompleteEvent = value; }
  // Started and not stopped since (also after the last record has ended).
  bool IsPlaying() const { return mIsPlaying; }
  // Editor state: the sequence file chosen in the editor, as a path and as an asset name.
  const std::string& DraggedFilePath() const { return mDraggedFilePath; }
  void SetDraggedFilePath(std::string path) { mDraggedFilePath = std::move(path); }
  const std::string& DraggedObject() const { return mDraggedObject; }
  void SetDraggedObject(std::string asset) { mDraggedObject = std::move(asset); }

  // Editor presentation state only; no runtime role.
  struct EditorFoldouts {
    bool foldout = false, translationFoldout = false, rotationFoldout = false, scaleFoldout = false,
         fadeFoldout = false, isOnLoad = false;
  };
  EditorFoldouts& Foldouts() { return mFoldouts; }

  // Over the records of the play list; 0 when it is absent or empty. MaxDuration is the latest
  // end of a first play: the largest Delay + Duration.
  float MinDelay() const;
  float MaxDelay() const;
  float MinDuration() const;
  float MaxDuration() const;

  // ---- operations ----
  void AddAnimation(TeskAnimationType type);
  void RemoveAnimation(TeskAnimationType type);
  bool HasAnimation(TeskAnimationType type) const;
  // Plays the enabled records; nothing at all when none is enabled.
  void Start(bool disableOnHide, bool disableOnPause);
  // Stops every record of the play list if playing; silences the pending start and end steps.
  void Stop();
  void Reset();
  void ResetLoop();
  // Copies the other's records' settings, events (the same event objects), type, editor state,
  // play list and enabled kinds; not the target.
  void SetAs(const TeskSequence& other);

  // Writes the four records as a sequence file at `path` (used as given), replacing any file there
  // only once the new one is complete. File-system errors throw std::runtime_error.
  void Save(const std::string& path) const;
  // Reads the four records from a sequence file under the application data directory. Logs and
  // returns false for a path that is not a sequence file's (also one that would leave that
  // directory) or a file that does not exist; a document that is not well-formed XML throws
  // std::runtime_error. A record whose element is bad logs and keeps its settings.
  bool Load(const std::string& path);

 private:
  TeskAnimation* RecordOf(TeskAnimationType type) const;
  template <class F>
  void ForEachPlaying(F&& f) const;
  void StartStep();
  void EndStep();

  EditorFoldouts mFoldouts;
  std::string mDraggedFilePath;
  std::string mDraggedObject;
  Host::Ref<Host::Transform> mTransform;
  std::optional<PlayList> mAnimations;
  List<TeskAnimationType> mAvailableAnimations;
  TeskSequenceType mSequenceType;
  std::unique_ptr<TeskTranslation> mTranslation;
  std::unique_ptr<TeskRotation> mRotation;
  std::unique_ptr<TeskScale> mScale;
  std::unique_ptr<TeskFade> mFade;
  bool mHasStartEvent = false;
  bool mHasCompleteEvent = false;
  EventPtr mOnStart;
  EventPtr mOnComplete;
  bool mIsPlaying = false;
  bool mIsStopped = false;
  bool mDisableOnEnd = true;
  WeakSelf<TeskSequence> mSelf{this};
};

}  // namespace VantorEngine
