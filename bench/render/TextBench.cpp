// The first drawing of a new text: a label on a canvas gets a text none of its glyphs are in the
// atlas for (a language change), and the renderer builds the frame (the CPU side of drawing it:
// shaping, line breaking, rasterising the glyphs not in the atlas yet, batching; no GPU).
//
//   BM_FirstDrawing/<mode>/<language>
//     mode 0: nothing prepared: the frame shapes the text and rasterises every glyph
//     mode 1: the font prepared the text's glyphs (Font::Prepare) beforehand: the frame shapes and
//             lays out, the glyphs are in the atlas
//     mode 2: the labels were prepared (PresentationService::PrepareTexts): the frame finds the
//             layout made
//     language: 0 English, 1 Chinese, 2 Hindi, 3 Thai
//   BM_FirstFrameOf200Labels/<mode>/<language>
//     the same for a whole screen: 200 labels at five sizes (16 to 48 pixels) change text at once
//
// Each iteration starts from a fresh default font whose faces are already read (the fonts of every
// script stay loaded in a running game); preparing happens outside the timed part.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/presentation/Presentation.h"
#include "host/render/SceneRenderer.h"
#include "host/system/Log.h"

using namespace Host;

namespace {

const char* const kTexts[] = {
    "Swipe to cut the logs. Never cut a bomb! Play again",
    "\u5207\u5F00\u6728\u5934\uFF0C\u907F\u5F00\u70B8\u5F39\uFF01\u6700\u9AD8\u5206\uFF1A42 \u518D\u73A9\u4E00\u6B21",
    "\u0932\u0915\u0921\u093C\u0940 \u0915\u093E\u091F\u094B, \u092C\u092E \u0938\u0947 \u092C\u091A\u094B! "
    "\u0928\u092F\u093E \u0930\u093F\u0915\u0949\u0930\u094D\u0921",
    "\u0E15\u0E31\u0E14\u0E17\u0E48\u0E2D\u0E19\u0E44\u0E21\u0E49 "
    "\u0E2B\u0E25\u0E1A\u0E23\u0E30\u0E40\u0E1A\u0E34\u0E14! "
    "\u0E04\u0E30\u0E41\u0E19\u0E19\u0E2A\u0E39\u0E07\u0E2A\u0E38\u0E14",
};

void BM_FirstDrawing(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::string text = kTexts[state.range(1)];
  Log::SetConsoleEnabled(false);
  World world;
  world.GetInput().SetScreenSize(1280, 720);
  auto& cam = world.CreateSceneObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  auto& canvas = world.CreateSceneObject("Canvas", std::make_unique<RectTransform>());
  canvas.AddComponent<Canvas>();
  auto& o = world.CreateSceneObject("Title", std::make_unique<RectTransform>());
  o.GetTransform().SetParent(&canvas.GetTransform(), false);
  static_cast<RectTransform&>(o.GetTransform()).SetSizeDelta({1000, 160});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(48);
  Ref<Font> font = AssetLibrary::Of(world).DefaultFont();
  for (const char* t : kTexts) font->Prepare(t, 48);  // every script's face read
  SceneRenderer& renderer = SceneRenderer::Of(world);
  PresentationService& presentation = PresentationService::Of(world);
  std::uint64_t rasterised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    font->ClearGlyphs();
    label.SetText("");
    label.SetText(text);
    if (mode == 1) font->Prepare(text, 48);
    if (mode == 2) presentation.PrepareTexts();
    std::uint64_t before = font->RasterisedCount();
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer.BuildScene());
    state.PauseTiming();
    rasterised += font->RasterisedCount() - before;
    state.ResumeTiming();
  }
  state.counters["glyphs rasterised"] =
      benchmark::Counter(static_cast<double>(rasterised), benchmark::Counter::kAvgIterations);
}

// A language change on a full screen: 200 labels at five sizes get new texts at once.
void BM_FirstFrameOf200Labels(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::string text = kTexts[state.range(1)];
  Log::SetConsoleEnabled(false);
  World world;
  world.GetInput().SetScreenSize(1280, 720);
  auto& cam = world.CreateSceneObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  auto& canvas = world.CreateSceneObject("Canvas", std::make_unique<RectTransform>());
  canvas.AddComponent<Canvas>();
  std::vector<Ref<Label>> labels;
  for (int i = 0; i < 200; ++i) {
    auto& o = world.CreateSceneObject("Label", std::make_unique<RectTransform>());
    o.GetTransform().SetParent(&canvas.GetTransform(), false);
    static_cast<RectTransform&>(o.GetTransform()).SetSizeDelta({600, 60});
    auto& label = o.AddComponent<Label>();
    label.SetFontSize(16 + 8 * (i % 5));
    labels.emplace_back(label);
  }
  Ref<Font> font = AssetLibrary::Of(world).DefaultFont();
  for (const char* t : kTexts) font->Prepare(t, 48);
  SceneRenderer& renderer = SceneRenderer::Of(world);
  PresentationService& presentation = PresentationService::Of(world);
  std::uint64_t rasterised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    font->ClearGlyphs();
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->SetText(text + " " + std::to_string(i));
    if (mode == 1)
      for (std::size_t i = 0; i < labels.size(); ++i) font->Prepare(labels[i]->Text(), labels[i]->FontSize());
    if (mode == 2) presentation.PrepareTexts();
    std::uint64_t before = font->RasterisedCount();
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer.BuildScene());
    state.PauseTiming();
    rasterised += font->RasterisedCount() - before;
    state.ResumeTiming();
  }
  state.counters["glyphs rasterised"] =
      benchmark::Counter(static_cast<double>(rasterised), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_FirstFrameOf200Labels)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDrawing)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Iterations(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
