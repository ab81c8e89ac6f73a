// What a language switch costs with a scene full of localized labels: ChangeLanguage refreshes every
// LocalizedString (each a lookup of its key), raises the change event and stores and saves the
// choice. The argument is the number of labels; the goal is well under one frame (16 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/audio/Audio.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/scene/Template.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/Settings.h"
#include "localization/LocalizedComponents.h"
#include "localization/TeskLocalization.h"

using namespace Host;
using namespace VantorEngine::Localization;

namespace {

struct Bench {
  explicit Bench(int labels) {
    Log::SetConsoleEnabled(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantor-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ApplicationSettings s;
    s.persistentDataPath = dir + "/persistent";
    s.dataPath = dir + "/app";
    s.language = "en-US";
    Application::Configure(s);
    Settings::Reload();
    Audio::SetDeviceKind(AudioDeviceKind::Null);
    world = std::make_unique<World>();
    // Two languages with a text for each label's key, as a menu of many labels would have.
    ObjectTemplates::Register(TeskLocalization::TemplateName, [labels](SceneObject& root) {
      auto& m = root.AddComponent<TeskLocalization>();
      for (Language language : {Language::English, Language::French}) {
        LocalizedLanguage l;
        l.SetLanguage(language);
        std::vector<LocalizedLanguage::StringKV> strings;
        for (int i = 0; i < labels; ++i)
          strings.emplace_back("label_" + std::to_string(i), ToString(language) + " text " + std::to_string(i));
        l.SetStrings(std::move(strings));
        m.AddLanguage(std::move(l));
      }
    });
    for (int i = 0; i < labels; ++i) {
      SceneObject& o = world->CreateSceneObject("Label", std::make_unique<RectTransform>());
      o.AddComponent<Label>();
      o.AddComponent<LocalizedString>().key = "label_" + std::to_string(i);
    }
    world->Frame(1.0f / 60.0f);  // the labels register and show English
  }
  ~Bench() {
    world.reset();
    ObjectTemplates::Remove(TeskLocalization::TemplateName);
    Settings::Reload();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<World> world;
};

void BM_ChangeLanguage(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bool french = false;
  for (auto _ : state) {
    french = !french;
    bool changed = TeskLocalization::ChangeLanguage(french ? Language::French : Language::English);
    benchmark::DoNotOptimize(changed);
  }
  state.counters["labels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ChangeLanguage)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
