#include "ads/AdsManager.h"

#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Log.h"
#include "host/system/MainThread.h"
#include "host/system/Settings.h"

namespace VantorEngine {

Host::Ref<AdsManager> AdsManager::instance;

void AdsManager::ShowAdIfAny() {
  if (AdsManager* manager = Instance()) manager->ShowAd();
}

std::string AdsManager::ConfiguredUnitId() {
  std::string id = Host::Settings::GetString(UnitIdKey);
  return id.empty() ? std::string(DefaultUnitId) : id;
}

void AdsManager::OnCreated() {
  if (AdsManager* live = instance.Get(); live && live != this) {
    GetSceneObject().GetWorld().Destroy(GetSceneObject());
    return;
  }
  instance = this;
  GetSceneObject().GetWorld().DontDestroyOnLoad(GetSceneObject());
}

void AdsManager::OnFirstFrame() {
  if (needLoad) RequestInterstitial();
}

void AdsManager::LoadAds() {
  if (needLoad) RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
  interstitial = Host::AdNetwork::Current().CreateInterstitial(adUnitId);
  // Subscribed before the load starts, so a load that completes at once is not missed. The event
  // comes on the network's thread: only the posted work, on the main thread, touches the manager.
  Host::Ref<AdsManager> self(this);
  interstitial->Loaded.Subscribe([self](Host::InterstitialAd&) {
    Host::MainThread::Post([self] {
      if (AdsManager* manager = self.Get()) manager->needLoad = false;
    });
  });
  interstitial->LoadAd(Host::AdRequest::Builder().AddTestDevice(Host::AdRequest::SimulatorDevice).Build());
  Host::Log::Info("load insert ad.....");
}

void AdsManager::ShowAd() {
  if (Host::Time::RealtimeSinceStartup() - lastShowTime < ADS_INTERVAL_SECONDS) return;
  if (needLoad) RequestInterstitial();  // replaces an advert that may still be loading
  if (!interstitial || !interstitial->IsLoaded()) return;
  if (!interstitial->Show()) return;  // another advert covers the screen: this one waits
  lastShowTime = Host::Time::RealtimeSinceStartup();
  Host::Log::Info("insert ad show success.....");
  needLoad = true;
  RequestInterstitial();
}

}  // namespace VantorEngine
