#pragma once
// Interstitial adverts between games. One manager lives for the whole run: the first one created
// becomes the instance and survives scene loads; any later one (a scene that brings its own)
// destroys its own scene object at once.
//
// An interstitial may show at most once every ADS_INTERVAL_SECONDS real seconds, counted from
// start-up for the first one. The next advert is requested as soon as one is shown, so it loads
// while the current one is on screen.
//
// Setting (Host::Settings, text): "ads.interstitialUnitId", default "test-interstitial"; an empty
// text counts as missing. Read when the manager is made, so a scene may still set adUnitId itself.
//
// The network raises its loaded event on its own thread; the handler only posts the work to the
// main thread (Host::MainThread::Post, run at the start of the next frame) and holds the manager by
// handle there, so a manager destroyed in between is skipped.
//
// Log lines go to the host log at info level, in editor and device runs alike.

#include <memory>
#include <string>

#include "host/ads/AdNetwork.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

class AdsManager : public Host::Behaviour {
 public:
  static constexpr const char* UnitIdKey = "ads.interstitialUnitId";
  static constexpr const char* DefaultUnitId = "test-interstitial";
  static constexpr float ADS_INTERVAL_SECONDS = 15.0f;

  // The live manager; reads as empty once it is destroyed.
  static Host::Ref<AdsManager> instance;
  static AdsManager* Instance() { return instance.Get(); }
  // ShowAd on the live manager; does nothing when there is none (the game controller calls this at
  // the end of every game, in scenes with or without adverts).
  static void ShowAdIfAny();
  // The interstitial unit id from the settings store, or the default.
  static std::string ConfiguredUnitId();

  std::string adUnitId = ConfiguredUnitId();
  // The current ad object; every request replaces it (the previous one is dropped).
  std::shared_ptr<Host::InterstitialAd> interstitial;
  // Set while no loaded advert is known: cleared by the loaded event, set again by every show.
  bool needLoad = true;
  // Real seconds since start-up of the last shown advert.
  float lastShowTime = 0;

  // Requests an advert while none is known to be loaded (needLoad); one still loading is replaced.
  void LoadAds();
  // Makes a new ad object for adUnitId and loads it with a test-device request.
  void RequestInterstitial();
  // Shows the loaded advert, at most once every ADS_INTERVAL_SECONDS; otherwise makes sure one is
  // on its way.
  void ShowAd();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
};

}  // namespace VantorEngine
