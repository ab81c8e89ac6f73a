// The renderer on a busy frame: 2,000 moving sprites from 4 textures and 200 labels on a canvas
// (20 of them counting every frame), 1280 x 720.
//
//   BM_BuildFrame      the CPU work of turning the world into batched draw lists (no GPU at all)
//   BM_OffscreenFrame  the renderer's whole CPU side of a frame through EGL (build + GL submission);
//                      the GPU (llvmpipe) is finished outside the timed part
//
// Argument 0: sprites drawn with their textures interleaved (every sprite changes texture);
// argument 1: sprites sorted by texture (sorting order = texture). Counters: draw calls and
// texture changes per frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/presentation/Presentation.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/system/Log.h"

using namespace Host;

namespace {

struct Scene {
  std::unique_ptr<World> world;
  std::vector<Ref<Transform>> sprites;
  std::vector<Ref<Label>> counters;
  std::unique_ptr<OffscreenCapture> capture;
  int frame = 0;
};

std::unique_ptr<Scene> MakeScene(bool sortedByTexture, bool gpu) {
  Log::SetConsoleEnabled(false);
  auto s = std::make_unique<Scene>();
  s->world = std::make_unique<World>();
  World& w = *s->world;
  w.GetInput().SetScreenSize(1280, 720);
  if (gpu) {
    s->capture = OffscreenCapture::Create(w, 1280, 720);
    if (!s->capture) return nullptr;
  }
  auto& cam = w.CreateSceneObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();
  AssetLibrary& lib = AssetLibrary::Of(w);
  Ref<Sprite> sprites[4];
  const Color colors[4] = {Color::Red(), Color::Green(), Color::Blue(), Color::Yellow()};
  for (int t = 0; t < 4; ++t) {
    Ref<Texture2D> tex(lib.Create<Texture2D>("tex" + std::to_string(t), 64, 64, colors[t]));
    sprites[t] = Sprite::Create(tex, Rect(0, 0, 64, 64), {0.5f, 0.5f}, 200);
  }
  for (int i = 0; i < 2000; ++i) {
    auto& o = w.CreateSceneObject("Item");
    o.GetTransform().SetPosition(
        {static_cast<float>(i % 50) * 0.35f - 8.5f, static_cast<float>(i / 50) * 0.25f - 5, 0});
    o.GetTransform().SetEulerAngles({0, 0, static_cast<float>(i * 7 % 360)});
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(sprites[i % 4]);
    if (sortedByTexture) r.SetSortingOrder(i % 4);
    s->sprites.emplace_back(o.GetTransform());
  }
  auto& canvas = w.CreateSceneObject("Canvas", std::make_unique<RectTransform>());
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < 200; ++i) {
    auto& o = w.CreateSceneObject("Label", std::make_unique<RectTransform>());
    o.GetTransform().SetParent(&canvas.GetTransform(), false);
    auto& rt = static_cast<RectTransform&>(o.GetTransform());
    rt.SetSizeDelta({120, 30});
    rt.SetAnchoredPosition({static_cast<float>(i % 10) * 125 - 560, static_cast<float>(i / 10) * 34 - 340});
    auto& label = o.AddComponent<Label>();
    label.SetText("Score " + std::to_string(i * 37));
    label.SetFontSize(18);
    if (i % 10 == 0) s->counters.emplace_back(label);
  }
  w.Frame(1.0f / 60);
  return s;
}

void Animate(Scene& s) {
  ++s.frame;
  float dy = (s.frame % 2 ? 0.01f : -0.01f);
  for (auto& t : s.sprites)
    if (Transform* tr = t.Get()) tr->Translate({0, dy, 0});
  for (std::size_t i = 0; i < s.counters.size(); ++i)
    if (Label* l = s.counters[i].Get()) l->SetText(std::to_string(s.frame * 10 + static_cast<int>(i)));
}

void Report(benchmark::State& state, const RenderStats& st) {
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["texture_changes"] = st.textureChanges;
  state.counters["vertices"] = st.vertices;
}

void BM_BuildFrame(benchmark::State& state) {
  auto scene = MakeScene(state.range(0) == 1, false);
  SceneRenderer& r = SceneRenderer::Of(*scene->world);
  for (auto _ : state) {
    Animate(*scene);
    benchmark::DoNotOptimize(r.BuildScene().Vertices().data());
  }
  Report(state, r.Stats());
}

void BM_OffscreenFrame(benchmark::State& state) {
  auto scene = MakeScene(state.range(0) == 1, true);
  if (!scene) {
    state.SkipWithError("no EGL offscreen context");
    return;
  }
  SceneRenderer& r = SceneRenderer::Of(*scene->world);
  double build = 0, submit = 0;
  for (auto _ : state) {
    Animate(*scene);
    auto t0 = std::chrono::steady_clock::now();
    r.RenderNow();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    build += r.Stats().buildMilliseconds;
    submit += r.Stats().submitMilliseconds;
    scene->capture->Device().Finish();  // the GPU's work is not the CPU's
  }
  Report(state, r.Stats());
  state.counters["build_ms"] = benchmark::Counter(build, benchmark::Counter::kAvgIterations);
  state.counters["submit_ms"] = benchmark::Counter(submit, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_BuildFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
