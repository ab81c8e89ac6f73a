#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/system/Settings.h"
#include "host/system/UrlOpener.h"
#include "ui/RateUsManager.h"
#include "ui/UiFixture.h"

using VantorEngine::RateUsManager;
using VantorEngine::Vantor;

namespace {

constexpr const char* Key = "___NUM_OF_LEVEL_PLAYED___";

// A rate-us popup as a scene holds it: a canvas, the popup panel with its canvas group and the
// manager, and three buttons with labels.
struct Popup {
  Host::Ref<RateUsManager> manager;
  Host::Ref<Host::SceneObject> panel;
  Host::Ref<Host::CanvasGroup> group;
  Host::Ref<Host::Button> yes, later, never;
};

class RateUsTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Host::UrlOpener::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Host::UrlOpener::SetOpener(nullptr);
    UiTest::TearDown();
  }

  Host::SceneObject& UiObject(const std::string& name, Host::Transform* parent) {
    auto& o = World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
  }
  static Host::RectTransform& Rt(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }
  Host::Button& MakeButton(const std::string& name, Host::Transform& parent, Host::Vector2 at, Host::Color color) {
    auto& o = UiObject(name, &parent);
    Rt(o).SetSizeDelta({150, 60});
    Rt(o).SetAnchoredPosition(at);
    o.AddComponent<Host::Image>().SetColor(color);
    auto& label = UiObject(name + " Label", &o.GetTransform());
    Rt(label).SetSizeDelta({150, 60});
    auto& text = label.AddComponent<Host::Label>();
    text.SetText(name);
    text.SetFontSize(28);
    text.SetAlignment(Host::TextAnchor::MiddleCenter);
    text.SetColor(Host::Color::White());
    return o.AddComponent<Host::Button>();
  }

  // One creation of the manager, configured before it is created (as a scene load does).
  Popup Create(int threshold = 2, std::string url = "market://details?id=com.tesk.skarvik", bool withButtons = true,
               bool withPopup = true) {
    Host::World::CreationBatch batch(World());
    Popup p;
    auto& canvasObject = UiObject("Canvas", nullptr);
    canvasObject.AddComponent<Host::Canvas>();
    auto& panel = UiObject("RateUsPopup", &canvasObject.GetTransform());
    Rt(panel).SetSizeDelta({560, 300});
    panel.AddComponent<Host::Image>().SetColor(Host::Color(0.1f, 0.1f, 0.15f, 0.95f));
    auto& title = UiObject("Title", &panel.GetTransform());
    Rt(title).SetSizeDelta({520, 80});
    Rt(title).SetAnchoredPosition({0, 80});
    auto& titleText = title.AddComponent<Host::Label>();
    titleText.SetText("Enjoying Skarvik? Rate us!");
    titleText.SetFontSize(32);
    titleText.SetAlignment(Host::TextAnchor::MiddleCenter);
    titleText.SetColor(Host::Color::White());
    if (withButtons) {
      p.yes = MakeButton("Yes", panel.GetTransform(), {-180, -70}, Host::Color(0.1f, 0.6f, 0.2f, 1));
      p.later = MakeButton("Later", panel.GetTransform(), {0, -70}, Host::Color(0.3f, 0.3f, 0.35f, 1));
      p.never = MakeButton("Never", panel.GetTransform(), {180, -70}, Host::Color(0.6f, 0.15f, 0.1f, 1));
    }
    auto& group = panel.AddComponent<Host::CanvasGroup>();
    auto& m = panel.AddComponent<RateUsManager>();
    m.NumberOfLevelPlayedToShowRateUs = threshold;
    m.ANDROIDURL = std::move(url);
    m.btnYes = p.yes;
    m.btnLater = p.later;
    m.btnNever = p.never;
    if (withPopup) m.popupCanvasGroup = Host::Ref<Host::CanvasGroup>(group);
    p.manager = Host::Ref<RateUsManager>(m);
    p.panel = Host::Ref<Host::SceneObject>(panel);
    p.group = Host::Ref<Host::CanvasGroup>(group);
    return p;
  }
  // A creation, then the popup's fade played out; true when it is showing in full.
  bool CreationShows(int threshold = 2) {
    Popup p = Create(threshold);
    Advance(1.2);
    return Showing(p);
  }
  static bool Showing(const Popup& p) {
    return p.panel && p.panel->ActiveInHierarchy() && p.group && p.group->Alpha() == 1.0f;
  }
  static std::optional<int> Stored() {
    if (!Host::Settings::HasKey(Key)) return std::nullopt;
    return Host::Settings::GetInt(Key);
  }
  // What the file holds, as a new run would read it.
  static std::optional<int> Saved() {
    Host::Settings::Reload();
    return Stored();
  }
  std::vector<std::string> opened;
};

TEST_F(RateUsTest, AFreshInstallPromptsOnTheSecondCreation) {
  Popup first = Create();
  EXPECT_EQ(first.group->Alpha(), 0.0f);
  EXPECT_FALSE(first.panel->ActiveSelf());  // the manager's own object
  EXPECT_EQ(Saved(), 1);
  Advance(1.2);
  EXPECT_FALSE(Showing(first));

  Popup second = Create();
  Advance(0.5);
  EXPECT_TRUE(second.panel->ActiveInHierarchy());
  EXPECT_GT(second.group->Alpha(), 0.3f);
  EXPECT_LT(second.group->Alpha(), 0.7f);
  Advance(0.7);
  EXPECT_TRUE(Showing(second));
  EXPECT_EQ(Saved(), 1);  // the count is not raised while prompting
}

struct CountCase {
  const char* name;
  int threshold;
  std::optional<int> before;
  bool prompts;
  std::optional<int> after;
};

TEST_F(RateUsTest, EachCreationCountsOrPrompts) {
  const std::vector<CountCase> table = {
      {"fresh", 2, std::nullopt, false, 1},
      {"one counted", 2, 1, true, 1},
      {"after later", 2, 0, false, 1},
      {"never ask again", 2, -1, false, -1},
      {"threshold 1, fresh", 1, std::nullopt, true, std::nullopt},
      {"threshold 0", 0, 5, true, 5},
      {"threshold 3, one counted", 3, 1, false, 2},
      {"threshold 3, two counted", 3, 2, true, 2},
  };
  for (const CountCase& c : table) {
    Host::Settings::DeleteAll();
    if (c.before) Host::Settings::SetInt(Key, *c.before);
    Host::Settings::Save();
    EXPECT_EQ(CreationShows(c.threshold), c.prompts) << c.name;
    EXPECT_EQ(Saved(), c.after) << c.name;
  }
}

TEST_F(RateUsTest, ThresholdOneShowsOnEveryCreationUntilAnswered) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(CreationShows(1)) << i;
  EXPECT_EQ(Saved(), std::nullopt);
}

TEST_F(RateUsTest, LaterSkipsOneCreation) {
  Host::Settings::SetInt(Key, 1);
  Popup p = Create();
  Advance(1.2);
  ASSERT_TRUE(Showing(p));
  p.later->Click();
  EXPECT_EQ(Saved(), 0);
  Advance(1.2);
  EXPECT_FALSE(p.panel->ActiveSelf());  // faded out, then deactivated
  EXPECT_FALSE(CreationShows());
  EXPECT_EQ(Saved(), 1);
  EXPECT_TRUE(CreationShows());
  EXPECT_TRUE(opened.empty());
}

TEST_F(RateUsTest, NeverStopsAskingForGood) {
  Host::Settings::SetInt(Key, 1);
  Popup p = Create();
  Advance(1.2);
  p.never->Click();
  EXPECT_EQ(Saved(), -1);
  for (int i = 0; i < 3; ++i) {
    Popup again = Create();
    EXPECT_FALSE(again.manager->GetSceneObject().ActiveSelf()) << i;
    Advance(1.2);
    EXPECT_FALSE(Showing(again)) << i;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(RateUsTest, YesOpensTheStorePageOnceAndStopsAsking) {
  Host::Settings::SetInt(Key, 1);
  Popup p = Create(2, "market://details?id=com.tesk.skarvik");
  // Listeners added again (Request bound to a control) still call each handler once.
  p.manager->AddListeners();
  Advance(1.2);
  p.yes->Click();
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.tesk.skarvik"}));
  EXPECT_EQ(Saved(), -1);
  Advance(1.2);
  EXPECT_FALSE(p.panel->ActiveSelf());
  EXPECT_FALSE(CreationShows());
}

// With no store address (or one that cannot be opened), "Yes" reports it and the prompt comes
// again: the player is not recorded as having rated.
TEST_F(RateUsTest, YesWithoutAUsableAddressKeepsAsking) {
  for (const char* url : {"", "javascript:alert(1)"}) {
    Host::Settings::SetInt(Key, 1);
    Popup p = Create(2, url);
    Advance(1.2);
    p.yes->Click();
    EXPECT_TRUE(opened.empty()) << url;
    EXPECT_EQ(Saved(), 1) << url;
    EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "the prompt comes again")) << url;
    Advance(1.2);
    EXPECT_TRUE(CreationShows()) << url;
  }
  // Nothing here opens addresses (a headless run): the same.
  Host::UrlOpener::SetOpener(nullptr);
  Popup p = Create(2, "https://example.org/rate");
  Advance(1.2);
  p.yes->Click();
  EXPECT_EQ(Saved(), 1);
}

TEST_F(RateUsTest, MissingButtonsAndPopupAreReportedNotACrash) {
  Host::Settings::SetInt(Key, 1);
  Popup p = Create(2, "market://details?id=x", false, false);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The yes button is not set"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The later button is not set"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The never button is not set"));
  Advance(1.2);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "canvas group is not set"));
  // The answers still store what they mean.
  p.manager->OnClickedLater();
  EXPECT_EQ(Saved(), 0);
  // And counting goes on without a popup.
  Create(2, "", false, false);
  EXPECT_EQ(Saved(), 1);
}

// A scene load through the engine object clears its routines right after the scene was built; the
// popup's fade must still play.
TEST_F(RateUsTest, APromptInALoadedSceneFadesInInFull) {
  Host::Settings::SetInt(Key, 1);
  Popup made;
  World().RegisterScene("Level", [&](Host::World&) { made = Create(); });
  Vantor::LoadLevelAfterDelay("Level", 0);
  Advance(1.3);
  ASSERT_TRUE(made.manager);
  EXPECT_TRUE(Showing(made));
}

// A picture of the popup as the player sees it, kept in the artefacts folder.
TEST_F(RateUsTest, APictureShowsThePopup) {
  if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  World().GetInput().SetScreenSize(800, 480);
  auto capture = Capture();
  if (!capture) GTEST_SKIP() << "no offscreen drawing here (EGL with Mesa's surfaceless platform)";
  auto& cam = World().CreateSceneObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 0, -10});
  const Host::Color background(0.55f, 0.75f, 0.9f, 1);
  cam.AddComponent<Host::Camera>().SetBackgroundColor(background);
  Host::Settings::SetInt(Key, 1);
  Popup p = Create();
  Advance(1.2);
  ASSERT_TRUE(Showing(p));
  Host::CapturedImage img = capture->Capture(World());
  ASSERT_FALSE(img.Empty());
  EXPECT_TRUE(img.SavePng(ArtefactPath("rate-us.png")));
  auto near = [](Host::Color a, Host::Color b) {
    return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
  };
  // The panel in the middle, the yes button's green left of centre, the scene at the corners.
  EXPECT_FALSE(near(img.At(400, 240), background));
  Host::Color yes = img.At(400 - 180 - 60, 240 - 70 - 20);
  EXPECT_GT(yes.g, yes.r + 0.2f);
  EXPECT_PRED2(near, img.At(10, 10), background);
  EXPECT_PRED2(near, img.At(790, 470), background);
}

}  // namespace
