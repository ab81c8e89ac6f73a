/*
 * Keeps one rewarded video loaded and turns a finished viewing into a stored reward. On its first
 * frame the manager takes the network's shared video object, subscribes to its two events and
 * starts the first load. The flag needload ties the steps together: the loaded event clears it, a
 * successful show sets it, and LoadVideoAd asks the network for a video only while it is set. The
 * reward handler relies on that order, since the show before it has already made the next request
 * possible.
 */
#include "ads/AdsManager4Video.h"

#include "host/scene/World.h"
#include "host/system/Log.h"
#include "host/system/MainThread.h"
#include "host/system/Settings.h"

namespace VantorEngine {

Host::Ref<AdsManager4Video> AdsManager4Video::instance;

void AdsManager4Video::ShowVideoAdIfAny() {
  if (AdsManager4Video* manager = Instance()) manager->ShowVideoAd();
}

std::string AdsManager4Video::ConfiguredUnitId() {
  std::string id = Host::Settings::GetString(UnitIdKey);
  return id.empty() ? std::string(DefaultUnitId) : id;
}

void AdsManager4Video::OnCreated() {
  // The check against this lets the live manager pass through again without destroying itself.
  if (AdsManager4Video* live = instance.Get(); live && live != this) {
    GetSceneObject().GetWorld().Destroy(GetSceneObject());
    return;
  }
  instance = this;
  GetSceneObject().GetWorld().DontDestroyOnLoad(GetSceneObject());
}

void AdsManager4Video::OnFirstFrame() {
  rewardBasedVideo = Host::AdNetwork::Current().RewardedVideo();
  // Both events come on the network's thread: only the posted work, on the main thread, touches
  // the manager, the settings or the scene.
  Host::Ref<AdsManager4Video> self(this);
  mRewardedToken =
      rewardBasedVideo->Rewarded.Subscribe([self](Host::RewardedVideoAd& sender, const Host::AdReward& reward) {
        // The posted work holds its own shared pointer to the video and a copy of the reward,
        // because the references given to the handler need not outlive the event call.
        Host::MainThread::Post([self, video = sender.shared_from_this(), reward] {
          if (AdsManager4Video* manager = self.Get()) manager->HandleRewardBasedVideoRewarded(*video, reward);
        });
      });
  mLoadedToken = rewardBasedVideo->Loaded.Subscribe([self](Host::RewardedVideoAd&) {
    Host::MainThread::Post([self] {
      if (AdsManager4Video* manager = self.Get()) manager->needload = false;
    });
  });
  LoadVideoAd();
}

void AdsManager4Video::OnDestroyed() {
  // A manager destroyed before its first frame, such as a duplicate, has no video object and no
  // subscriptions to drop.
  if (!rewardBasedVideo) return;
  rewardBasedVideo->Rewarded.Unsubscribe(mRewardedToken);
  rewardBasedVideo->Loaded.Unsubscribe(mLoadedToken);
}

void AdsManager4Video::LoadVideoAd() {
  // The second test covers a call made before OnFirstFrame has obtained the video object.
  if (needload && rewardBasedVideo)
    rewardBasedVideo->LoadAd(Host::AdRequest::Builder().AddTestDevice(Host::AdRequest::SimulatorDevice).Build(),
                             adUnitId);
  Host::Log::Info("load video ad.....");
}

void AdsManager4Video::ShowVideoAd() {
  LoadVideoAd();
  Host::Log::Info("show video ad.....");
  // Show fails only while another advert covers the screen; the video then stays loaded.
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded() && rewardBasedVideo->Show()) {
    Host::Log::Info("video ad show success.....");
    needload = true;
  }
}

void AdsManager4Video::HandleRewardBasedVideoRewarded(Host::RewardedVideoAd& sender, const Host::AdReward& reward) {
  (void)sender;
  (void)reward;
  Host::Settings::SetInt(RewardKey, 1);
  Host::World& world = GetSceneObject().GetWorld();
  const std::string scene = world.ActiveSceneName();  // LoadScene replaces the name it is given
  world.LoadScene(scene);
  LoadVideoAd();
  Host::Log::Info("finish watched ads");
}

}  // namespace VantorEngine
