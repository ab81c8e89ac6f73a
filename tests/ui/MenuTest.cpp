/*
 * Drives two page switchers through button clicks and direct SwitchTo calls, then reads which
 * pages are active and how far their fades or scales have got. MenuManager plays an in and an out
 * animator for its pages, while MenuBar fades canvas groups, with one duration for each page. The
 * fixture builds either one inside a creation batch. The tests then step a frame so that the menus
 * start, switch pages, and advance simulated time to a chosen point in the transition.
 */
#include <string>
#include <vector>

#include "animation/Animation.h"
#include "engine/core/Vantor.h"
#include "host/core/Random.h"
#include "ui/MenuBar.h"
#include "ui/MenuManager.h"
#include "ui/WidgetFixture.h"

using VantorEngine::MenuBar;
using VantorEngine::MenuManager;
using VantorEngine::TeskAnimationType;
using VantorEngine::TeskAnimator;
using VantorEngine::Vantor;

namespace {

// Indexed by page number, so the builders below can make at most three pages.
const char* const PageNames[] = {"Title", "Options", "Credits"};

class MenuTest : public TestSupport::WidgetTest {
 protected:
  // A page: a panel with a canvas group and a label, and its button in a row below.
  Host::SceneObject& Page(int i, Host::Transform& parent) {
    auto& image = MakeImage(PageNames[i], parent, {0, 40}, {640, 420}, Host::Color(0.1f + 0.25f * i, 0.2f, 0.3f, 1));
    image.GetSceneObject().AddComponent<Host::CanvasGroup>();
    MakeLabel(std::string(PageNames[i]) + " page", image.GetTransform(), {0, 120});
    return image.GetSceneObject();
  }
  // With animators: in = a fade 0 -> 1 over 0.4 s, out = a scale 1 -> 0 over 0.4 s.
  MenuManager& Manager(int pages) {
    // The batch stays open until the function returns, so the component already has its page list
    // when its creation completes.
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("Menus", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    auto& m = root.AddComponent<MenuManager>();
    std::vector<MenuManager::Menu> list;
    for (int i = 0; i < pages; ++i) {
      auto& page = Page(i, root.GetTransform());
      auto& a = page.AddComponent<TeskAnimator>();
      // Initialize comes before In() and Out(), whose results are dereferenced straight away.
      a.Initialize();
      a.In()->AddAnimation(TeskAnimationType::Fade);
      a.In()->Fade().SetFadableComponentType(VantorEngine::FadableComponent::CanvasGroup);
      a.In()->Fade().SetStartValue(0.0f);
      a.In()->Fade().SetEndValue(1.0f);
      a.In()->Fade().SetDuration(0.4f);
      a.Out()->AddAnimation(TeskAnimationType::Scale);
      a.Out()->Scale().SetStartValue(Host::Vector3(1, 1, 1));
      a.Out()->Scale().SetEndValue(Host::Vector3(0, 0, 0));
      a.Out()->Scale().SetDuration(0.4f);
      // The buttons form a row at x = -200, 0 and 200 for pages 0, 1 and 2.
      auto& button = MakeButton(PageNames[i], root.GetTransform(), {-200.0f + 200.0f * i, -280});
      list.emplace_back(Host::Ref<Host::Button>(button), Host::Ref<TeskAnimator>(a));
    }
    m.menus = VantorEngine::Array<MenuManager::Menu>(list);
    return m;
  }
  // Fade lengths are matched to pages by index, and a page without an entry gets 1 s: Bar(3) fades
  // all three over 1 s.
  MenuBar& Bar(int pages, std::vector<float> fades = {}) {
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("Bar", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    auto& m = root.AddComponent<MenuBar>();
    std::vector<MenuBar::Menu> list;
    for (int i = 0; i < pages; ++i) {
      auto& page = Page(i, root.GetTransform());
      auto& button = MakeButton(PageNames[i], root.GetTransform(), {-200.0f + 200.0f * i, -280});
      list.emplace_back(Host::Ref<Host::Button>(button), Host::Ref<Host::CanvasGroup>(*page.GetComponent<Host::CanvasGroup>()),
                        i < static_cast<int>(fades.size()) ? fades[i] : 1.0f);
    }
    m.menus = VantorEngine::Array<MenuBar::Menu>(list);
    return m;
  }
  // These two overloads hide where each kind of menu keeps its page, which lets Shown work on
  // both.
  static Host::SceneObject& PageOf(const MenuManager::Menu& m) { return m.animator->GetSceneObject(); }
  static Host::SceneObject& PageOf(const MenuBar::Menu& m) { return m.canvas->GetSceneObject(); }
  template <class M>
  static std::vector<bool> Shown(const M& m) {
    // A page counts as shown while its object is active, whatever its alpha or scale, so during a
    // switch both the old and the new page are true.
    std::vector<bool> out;
    for (const auto& page : m.menus) out.push_back(PageOf(page).ActiveSelf());
    return out;
  }
};

TEST_F(MenuTest, AtStartOnlyTheFirstPageShowsAsSaved) {
  MenuManager& m = Manager(3);
  MenuBar& b = Bar(3);
  Step(1, 0.01f);
  EXPECT_EQ(Shown(m), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Shown(b), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(m.current, 0);
  // The first page is visible although enable() is still false; in the switch tests below it is
  // true for the page just clicked.
  EXPECT_FALSE(m.menus[0].enable());
  EXPECT_FLOAT_EQ(m.menus[0].animator->GetComponent<Host::CanvasGroup>()->Alpha(), 1);  // no in animation
  EXPECT_FALSE(m.menus[0].animator->IsPlaying());
  EXPECT_FLOAT_EQ(b.menus[0].canvas->Alpha(), 1);
}

// Page 1 fades out over its own 1 s and is hidden at the end; page 2 shows at once and fades in
// over its own 0.5 s.
TEST_F(MenuTest, MenuBarSwitchTimings) {
  MenuBar& b = Bar(2, {1.0f, 0.5f});
  Step(1, 0.01f);
  b.menus[1].button->Click();
  EXPECT_EQ(b.current, 1);
  EXPECT_TRUE(b.menus[1].enable());
  EXPECT_FALSE(b.menus[0].enable());
  EXPECT_EQ(Shown(b), (std::vector<bool>{true, true}));
  // After 0.25 s the 1 s fade out is at 1 - 0.25 = 0.75 and the 0.5 s fade in is at 0.25 / 0.5 =
  // 0.5.
  Advance(0.25);
  EXPECT_TRUE(Near(b.menus[0].canvas->Alpha(), 0.75f, 0.02f));
  EXPECT_TRUE(Near(b.menus[1].canvas->Alpha(), 0.5f, 0.03f));
  Advance(0.3);
  EXPECT_FLOAT_EQ(b.menus[1].canvas->Alpha(), 1);
  EXPECT_TRUE(Near(b.menus[0].canvas->Alpha(), 0.45f, 0.02f));
  EXPECT_TRUE(PageOf(b.menus[0]).ActiveSelf());
  // This brings the total to 1.05 s, just past the old page's 1 s fade, so it is now inactive.
  Advance(0.5);
  EXPECT_EQ(Shown(b), (std::vector<bool>{false, true}));
}

// Both animations last 0.4 s, so 0.2 s in, the old page's scale and the new page's alpha are each
// about 0.5. At 0.45 s both have ended and the old page is hidden.
TEST_F(MenuTest, MenuManagerSwitchTimings) {
  MenuManager& m = Manager(2);
  Step(1, 0.01f);
  m.menus[1].button->Click();
  EXPECT_TRUE(m.menus[1].enable());
  Advance(0.2);
  EXPECT_TRUE(Near(PageOf(m.menus[0]).GetTransform().LocalScale().x, 0.5f, 0.05f));
  EXPECT_TRUE(Near(PageOf(m.menus[1]).GetComponent<Host::CanvasGroup>()->Alpha(), 0.5f, 0.05f));
  EXPECT_EQ(Shown(m), (std::vector<bool>{true, true}));
  Advance(0.25);
  EXPECT_EQ(Shown(m), (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(PageOf(m.menus[1]).GetComponent<Host::CanvasGroup>()->Alpha(), 1);
}

// A click on the page on show changes nothing: it neither plays out and in nor gets hidden by its
// own out fade's completion.
TEST_F(MenuTest, ClickingThePageOnShowDoesNothing) {
  MenuBar& b = Bar(2);
  MenuManager& m = Manager(2);
  Step(1, 0.01f);
  b.menus[0].button->Click();
  m.menus[0].button->Click();
  EXPECT_FALSE(m.menus[0].animator->IsPlaying());
  // Long enough for a 1 s fade or a 0.4 s animation to finish, so a switch started by mistake
  // would have hidden the page by now.
  Advance(1.2);
  EXPECT_EQ(Shown(b), (std::vector<bool>{true, false}));
  EXPECT_EQ(Shown(m), (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(b.menus[0].canvas->Alpha(), 1);
  EXPECT_FLOAT_EQ(PageOf(m.menus[0]).GetTransform().LocalScale().x, 1);
}

// Any sequence of clicks at any pace leaves exactly one page shown, the last one clicked, in full.
TEST_F(MenuTest, ExactlyOnePageAfterAnySequenceOfClicks) {
  MenuBar& b = Bar(3, {1.0f, 0.6f, 0.3f});
  MenuManager& m = Manager(3);
  Step(1, 0.01f);
  // The fixed seed gives the same clicks and pauses on every run, so a failing round can be
  // repeated.
  Host::Random::InitState(7);
  for (int round = 0; round < 25; ++round) {
    // The upper bound is exclusive, as the page index from Range(0, 3) shows, so a round has one
    // to five clicks.
    const int clicks = Host::Random::Range(1, 6);
    int last = b.current;
    for (int c = 0; c < clicks; ++c) {
      const int page = Host::Random::Range(0, 3);
      b.menus[page].button->Click();
      m.menus[page].button->Click();
      last = page;
      // A pause is at most 29 steps, or 0.29 s, which is shorter than the shortest fade of 0.3 s.
      // A following click to another page therefore lands while a switch is still running, and
      // zero steps puts two clicks in the same frame.
      Step(Host::Random::Range(0, 30), 0.01f);
    }
    // Outlasts the longest fade, 1 s, so the round is judged only once everything has settled.
    Advance(1.2);
    std::vector<bool> expected(3, false);
    expected[last] = true;
    EXPECT_EQ(Shown(b), expected) << "round " << round;
    EXPECT_EQ(Shown(m), expected) << "round " << round;
    EXPECT_FLOAT_EQ(b.menus[last].canvas->Alpha(), 1) << "round " << round;
    EXPECT_EQ(b.current, last);
    EXPECT_EQ(m.current, last);
  }
}

TEST_F(MenuTest, AnEmptyPageListIsReported) {
  MenuManager& m = Manager(0);
  MenuBar& b = Bar(0);
  Step(2, 0.01f);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The menu has no pages"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The menu bar has no pages"));
  // With no pages, index 0 is already out of range: the call is reported and current stays at -1,
  // meaning no page.
  m.SwitchTo(0);
  b.SwitchTo(0);
  EXPECT_EQ(m.current, -1);
  EXPECT_EQ(b.current, -1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The menu has no page 0"));
}

// The rule for tweens cut short: a Vantor::Clear in the middle of a switch leaves the old page
// hidden and the new one shown at its end values.
TEST_F(MenuTest, VantorClearInTheMiddleOfASwitch) {
  MenuBar& b = Bar(2);
  MenuManager& m = Manager(2);
  Step(1, 0.01f);
  b.SwitchTo(1);
  m.SwitchTo(1);
  // At 0.15 s both the 1 s fades and the 0.4 s animations are still under way, so Clear cuts all
  // of them short.
  Advance(0.15);
  Vantor::Clear();
  Step(1, 0.01f);
  // Left to run, the bar's old page would stay active for most of another second, so finding it
  // hidden one frame later shows that the cut finished the switch.
  EXPECT_EQ(Shown(b), (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(b.menus[1].canvas->Alpha(), 1);
  EXPECT_EQ(Shown(m), (std::vector<bool>{false, true}));
  EXPECT_FLOAT_EQ(PageOf(m.menus[1]).GetComponent<Host::CanvasGroup>()->Alpha(), 1);
  // And the menus go on switching.
  b.SwitchTo(0);
  m.SwitchTo(0);
  Advance(1.1);
  EXPECT_EQ(Shown(b), (std::vector<bool>{true, false}));
  EXPECT_EQ(Shown(m), (std::vector<bool>{true, false}));
}

// A page whose sequence has nothing to play still shows and hides.
TEST_F(MenuTest, PagesWithoutAnimationsStillSwitch) {
  MenuManager* made = nullptr;
  {
    // The inner block closes the batch before the first step; the pointer declared outside keeps
    // the manager reachable afterwards.
    Host::World::CreationBatch batch(World());
    auto& root = UiObject("Plain", &Root());
    made = &root.AddComponent<MenuManager>();
    std::vector<MenuManager::Menu> list;
    for (int i = 0; i < 2; ++i) {
      auto& page = Page(i, root.GetTransform());
      auto& a = page.AddComponent<TeskAnimator>();
      // The animator is initialized but gets no animations, so neither its in nor its out sequence
      // has anything to play.
      a.Initialize();
      list.emplace_back(Host::Ref<Host::Button>(MakeButton(PageNames[i], root.GetTransform(), {0, 0})),
                        Host::Ref<TeskAnimator>(a));
    }
    made->menus = VantorEngine::Array<MenuManager::Menu>(list);
  }
  Step(1, 0.01f);
  made->SwitchTo(1);
  // No time passes between the switch and this check: with nothing to wait for, the old page must
  // be hidden within the SwitchTo call itself.
  EXPECT_EQ(Shown(*made), (std::vector<bool>{false, true}));
}

}  // namespace
