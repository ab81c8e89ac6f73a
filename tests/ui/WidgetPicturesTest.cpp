// Pictures of each widget as the player sees it, kept in the artefacts folder of the build
// (build/tests/ui/artefacts/widget-*.png) where EGL can be had.
#include <cmath>
#include <string>
#include <vector>

#include "animation/Animation.h"
#include "persistence/VP.h"
#include "ui/MenuBar.h"
#include "ui/MenuManager.h"
#include "ui/SliderManager.h"
#include "ui/TextEffect.h"
#include "ui/Timer.h"
#include "ui/Tutorial.h"
#include "ui/WidgetFixture.h"

using namespace VantorEngine;

namespace {

// Keep tells drawn pixels from empty ones by their distance from this colour, so a widget placed
// where it samples needs a clearly different one.
const Host::Color Sky(0.55f, 0.75f, 0.9f, 1);

class WidgetPicturesTest : public TestSupport::WidgetTest {
 protected:
  // The stored preferences are cleared before each test, so a key such as FirstGame left by an
  // earlier run cannot decide what a widget shows.
  void SetUp() override {
    WidgetTest::SetUp();
    Serialization::VP::Reload();
    Serialization::VP::DeleteAll();
    auto& cam = World().CreateSceneObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<Host::Camera>().SetBackgroundColor(Sky);
  }
  // Cleans up in reverse: the text effect singleton and the preferences go first, while the base
  // fixture is still up.
  void TearDown() override {
    TextEffect::DestroySingleton();
    Serialization::VP::Reload();
    WidgetTest::TearDown();
  }
  // Skips where no picture can be drawn; otherwise the capture to take pictures with.
  bool Drawable() {
    // The labels need the font, so without it no capture is made at all.
    if (!SystemFontPresent()) return false;
    capture = Capture();
    return capture != nullptr;
  }
  // Saves the picture and checks that something besides the sky is drawn around `at`.
  void Keep(const std::string& name, Host::Vector2 at) {
    // A failed ASSERT leaves Keep but not the test that called it, which is why the tests call
    // Keep last.
    Host::CapturedImage img = capture->Capture(World());
    ASSERT_FALSE(img.Empty());
    EXPECT_TRUE(img.SavePng(ArtefactPath("widget-" + name + ".png")));
    // Screen and canvas are both 1080 x 720, centred.
    int drawn = 0;
    // Samples every second pixel of a 41 x 41 square: 21 x 21 = 441 points, of which at least 11
    // must differ from the sky.
    for (int dy = -20; dy <= 20; dy += 2)
      for (int dx = -20; dx <= 20; dx += 2) {
        // `at` is an offset from the centre, so {0, 110} samples around pixel (540, 470). To stay
        // inside the picture, x must lie in -520 to 519 and y in -340 to 339.
        Host::Color c = img.At(static_cast<int>(540 + at.x) + dx, static_cast<int>(360 + at.y) + dy);
        // Adds 1 when the red, green and blue differences together exceed 0.1; alpha is not
        // compared.
        drawn += std::fabs(c.r - Sky.r) + std::fabs(c.g - Sky.g) + std::fabs(c.b - Sky.b) > 0.1f;
      }
    EXPECT_GT(drawn, 10) << name;
    // The corner must still be sky, so a picture filled edge to edge by one colour fails even
    // though the count above passes.
    EXPECT_NEAR(img.At(5, 5).b, Sky.b, 0.03f) << name;
  }
  // Set by Drawable and used by Keep, so a test has to start with NEED_PICTURES.
  std::unique_ptr<Host::OffscreenCapture> capture;
};

// A macro rather than a method because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and let the test run on.
#define NEED_PICTURES() \
  if (!Drawable()) GTEST_SKIP() << "no offscreen drawing or no DejaVu font here"

TEST_F(WidgetPicturesTest, Tutorial) {
  NEED_PICTURES();
  Tutorial* t = nullptr;
  {
    // The widget's fields are filled in before this block closes, and the block closes before the
    // first Step. The pointer is declared outside so that the test can still use it afterwards.
    Host::World::CreationBatch batch(World());
    auto& panel = UiObject("Tutorial", &Root());
    Rt(panel).SetSizeDelta({700, 400});
    panel.AddComponent<Host::Image>().SetColor(Host::Color(0.08f, 0.1f, 0.16f, 0.92f));
    panel.AddComponent<Host::CanvasGroup>();
    auto& hint = MakeLabel("Swipe across the logs to cut them", panel.GetTransform(), {0, 110}, {660, 80}, 32);
    auto& arrow = MakeImage("Indicator", panel.GetTransform(), {0, 0}, {70, 70}, Host::Color(1, 0.8f, 0.1f, 1));
    auto& next = MakeButton("Next", panel.GetTransform(), {150, -140});
    auto& skip = MakeButton("Skip", panel.GetTransform(), {-150, -140}, Host::Color(0.45f, 0.45f, 0.5f, 1));
    t = &panel.AddComponent<Tutorial>();
    t->conditionPrefKey = "FirstGame";
    t->nextButton = next;
    t->closeButton = skip;
    t->indicator = Rt(arrow);
    Tutorial::Task task;
    task.label = hint;
    task.enableIndicator = true;
    // Differs from the {0, 0} the arrow is made at, so the picture shows whether the task moved
    // it.
    task.indicatorPosition = {-180, 10, 0};
    t->listTutorials = Array<Tutorial::Task>{task};
  }
  Step(1, 0.01f);
  // The key has to equal the conditionPrefKey set above.
  Tutorial::Show("FirstGame", nullptr);
  Advance(1.6);
  Keep("tutorial", {0, 110});
}

TEST_F(WidgetPicturesTest, SlideShow) {
  NEED_PICTURES();
  SliderManager* m = nullptr;
  {
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("How to play", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    std::vector<Host::Ref<Host::Transform>> slides;
    const char* texts[] = {"Swipe to cut", "Do not cut bombs", "The big log slows time"};
    for (int i = 0; i < 3; ++i) {
      // The slides lie on top of each other at the centre; red rises 0.2, 0.5, 0.8, so the picture
      // tells which one is showing.
      auto& s = MakeImage(texts[i], root.GetTransform(), {0, 0}, {600, 380}, Host::Color(0.2f + 0.3f * i, 0.35f, 0.3f, 1));
      MakeLabel(texts[i], s.GetTransform(), {0, 0}, {560, 80}, 36);
      slides.emplace_back(s.GetTransform());
    }
    auto& next = MakeButton(">", root.GetTransform(), {420, -300});
    auto& previous = MakeButton("<", root.GetTransform(), {-420, -300});
    m = &root.AddComponent<SliderManager>();
    m->speed = 0.6f;
    m->slideRight = {800, 0, 0};
    m->slideLeft = {-800, 0, 0};
    m->nextButton = next;
    m->previewButton = previous;
    m->slides = Array<Host::Ref<Host::Transform>>(slides);
  }
  Step(1, 0.01f);
  m->OnClickNext();
  Advance(0.3);  // mid-slide: both slides on screen
  // A slide at rest is 600 wide and ends at x = 300. The samples span x 380 to 420, so they find
  // something only while a slide is off centre.
  Keep("slides", {400, 0});
}

TEST_F(WidgetPicturesTest, MenusWithAnOptionsPage) {
  NEED_PICTURES();
  MenuManager* m = nullptr;
  {
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("Menus", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    std::vector<MenuManager::Menu> list;
    const char* names[] = {"Play", "Options", "Credits"};
    for (int i = 0; i < 3; ++i) {
      auto& page = MakeImage(names[i], root.GetTransform(), {0, 40}, {640, 440}, Host::Color(0.12f, 0.14f, 0.2f, 0.95f));
      // The fade below is set to work on a CanvasGroup, so the page needs one.
      page.GetSceneObject().AddComponent<Host::CanvasGroup>();
      MakeLabel(names[i], page.GetTransform(), {0, 170}, {600, 70}, 40);
      // Only the Options page gets rows, as it is the page the test opens and photographs.
      if (i == 1) {
        MakeLabel("Music", page.GetTransform(), {-150, 60}, {200, 50}, 28);
        MakeImage("Music on", page.GetTransform(), {150, 60}, {120, 44}, Host::Color(0.2f, 0.7f, 0.3f, 1));
        MakeLabel("Effects", page.GetTransform(), {-150, -20}, {200, 50}, 28);
        MakeImage("Effects on", page.GetTransform(), {150, -20}, {120, 44}, Host::Color(0.2f, 0.7f, 0.3f, 1));
        MakeLabel("Language: English", page.GetTransform(), {0, -110}, {500, 50}, 28);
      }
      auto& a = page.GetSceneObject().AddComponent<TeskAnimator>();
      a.Initialize();
      a.In()->AddAnimation(TeskAnimationType::Fade);
      a.In()->Fade().SetFadableComponentType(FadableComponent::CanvasGroup);
      a.In()->Fade().SetStartValue(0.0f);
      a.In()->Fade().SetEndValue(1.0f);
      a.In()->Fade().SetDuration(0.3f);
      // Opening and closing look different on purpose: a page fades in from 0 to 1 but leaves by
      // shrinking from full size to nothing.
      a.Out()->AddAnimation(TeskAnimationType::Scale);
      a.Out()->Scale().SetStartValue(Host::Vector3(1, 1, 1));
      a.Out()->Scale().SetEndValue(Host::Vector3(0, 0, 0));
      a.Out()->Scale().SetDuration(0.3f);
      auto& button = MakeButton(names[i], root.GetTransform(), {-200.0f + 200.0f * i, -300});
      list.emplace_back(Host::Ref<Host::Button>(button), Host::Ref<TeskAnimator>(a));
    }
    m = &root.AddComponent<MenuManager>();
    m->menus = Array<MenuManager::Menu>(list);
  }
  Step(1, 0.01f);
  m->SwitchTo(1);
  // Longer than either 0.3 second animation, so the picture shows the page after its fade.
  Advance(0.5);
  // Aims at the "Music on" switch: it sits at {150, 60} on a page that is itself at {0, 40}, which
  // gives {150, 100}.
  Keep("menus-options", {150, 100});
}

TEST_F(WidgetPicturesTest, MenuBar) {
  NEED_PICTURES();
  MenuBar* b = nullptr;
  {
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("Bar", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    std::vector<MenuBar::Menu> list;
    const char* names[] = {"Scores", "Options"};
    for (int i = 0; i < 2; ++i) {
      // The pages differ only in red, 0 against 0.3, so a blend of the two shows as a value in
      // between.
      auto& page = MakeImage(names[i], root.GetTransform(), {0, 40}, {640, 440}, Host::Color(0.3f * i, 0.2f, 0.4f, 1));
      auto& group = page.GetSceneObject().AddComponent<Host::CanvasGroup>();
      MakeLabel(std::string(names[i]) + " page", page.GetTransform(), {0, 100}, {600, 70}, 40);
      auto& button = MakeButton(names[i], root.GetTransform(), {-100.0f + 200.0f * i, -300});
      list.emplace_back(Host::Ref<Host::Button>(button), Host::Ref<Host::CanvasGroup>(group), 0.5f);
    }
    b = &root.AddComponent<MenuBar>();
    b->menus = Array<MenuBar::Menu>(list);
  }
  Step(1, 0.01f);
  // Goes through the button instead of calling the bar, so the picture also depends on the bar
  // having connected its buttons.
  b->menus[1].button->Click();
  // Half of the 0.5 given to each menu above.
  Advance(0.25);  // the cross-fade
  Keep("menubar", {0, 40});
}

TEST_F(WidgetPicturesTest, FloatingText) {
  NEED_PICTURES();
  Step(1, 0.01f);
  TextEffect::DoEffect(2, 1.5f, "Slow motion!", Host::Color(1, 0.85f, 0.2f, 1), true,
                       Interpolations::EaseType::BackOut);
  Advance(1.2);
  // No panel lies behind this text, so the count rests on the letters alone.
  Keep("text-effect", {-130, 0});
}

TEST_F(WidgetPicturesTest, CountdownTimer) {
  NEED_PICTURES();
  auto& back = MakeImage("Card", Root(), {0, 0}, {520, 300}, Host::Color(0.1f, 0.1f, 0.15f, 0.95f));
  auto& bar = MakeImage("Bar", back.GetTransform(), {0, -60}, {440, 36}, Host::Color::White());
  bar.SetFillMethod(Host::FillMethod::Horizontal);
  auto& seconds = MakeLabel("10", back.GetTransform(), {0, 40}, {300, 100}, 64);
  Step(1, 0.01f);
  Timer& t = Timer::NewTimer(Host::Ref<Host::Image>(bar), 10, Host::Ref<Host::Label>(seconds), true);
  t.StartTimer();
  Advance(7.5);
  // The bar spans x -220 to 220 and the samples cover its left end, -220 to -180, after 7.5 of the
  // 10 seconds.
  Keep("timer", {-200, -60});
}

}  // namespace
