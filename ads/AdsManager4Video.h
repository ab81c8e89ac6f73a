#pragma once
// Rewarded videos. One manager lives for the whole run, like AdsManager: the first one created
// becomes the instance and survives scene loads; a later one destroys its own scene object at once.
//
// A video watched to its end stores 1 under "videoReward" in the host settings store (not saved:
// the next save writes it) and loads the current scene again, which reads the reward; then the next
// video is requested. A video closed early gives nothing.
//
// Setting (Host::Settings, text): "ads.rewardedUnitId", default "test-rewarded-video"; an empty text
// counts as missing. Read when the manager is made, so a scene may still set adUnitId itself.
//
// The network raises its rewarded and loaded events on its own thread; the handlers only post the
// work to the main thread (Host::MainThread::Post, run at the start of the next frame) and hold the
// manager by handle there, so a manager destroyed in between is skipped.
//
// Log lines go to the host log at info level, in editor and device runs alike.

#include <memory>
#include <string>

#include "host/ads/AdNetwork.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

class AdsManager4Video : public Host::Behaviour {
 public:
  static constexpr const char* UnitIdKey = "ads.rewardedUnitId";
  static constexpr const char* DefaultUnitId = "test-rewarded-video";
  // Integer setting written when a video has been watched to its end.
  static constexpr const char* RewardKey = "videoReward";

  // The live manager; reads as empty once it is destroyed.
  static Host::Ref<AdsManager4Video> instance;
  static AdsManager4Video* Instance() { return instance.Get(); }
  // ShowVideoAd on the live manager; does nothing when there is none.
  static void ShowVideoAdIfAny();
  // The rewarded unit id from the settings store, or the default.
  static std::string ConfiguredUnitId();

  std::string adUnitId = ConfiguredUnitId();
  // The network's shared rewarded-video object, obtained before the first frame.
  std::shared_ptr<Host::RewardedVideoAd> rewardBasedVideo;
  // Set while no loaded video is known: cleared by the loaded event, set again by every show.
  bool needload = true;

  // Loads a video with a test-device request unless one is known to be loaded.
  void LoadVideoAd();
  // Plays the loaded video, if there is one.
  void ShowVideoAd();
  // The reward of a watched video (on the main thread).
  void HandleRewardBasedVideoRewarded(Host::RewardedVideoAd& sender, const Host::AdReward& reward);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  // Subscriptions on the shared video object, dropped with the manager.
  Host::AdEvent<Host::RewardedVideoAd&>::Token mLoadedToken = 0;
  Host::AdEvent<Host::RewardedVideoAd&, const Host::AdReward&>::Token mRewardedToken = 0;
};

}  // namespace VantorEngine
