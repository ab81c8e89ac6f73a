// Text of every shipped language drawn offscreen: the renderer reports no missing glyph, the
// glyphs leave ink where the label is, and the pictures are kept in the build folder
// (artifacts/text/<language>.png, all.png) for a person to look at.

#include <filesystem>

#include "RenderFixture.h"
#include "host/system/Files.h"
#include "support/SampleTexts.h"

using namespace Host;

namespace {

class TextPictures : public TestSupport::OffscreenTest {
 protected:
  void SetUp() override {
    // As the fixture's, but a machine without EGL offscreen rendering skips these pictures.
    HeadlessWorldTest::SetUp();
    mCapture = OffscreenCapture::Create(World(), W, H);
    if (!mCapture) GTEST_SKIP() << "offscreen rendering needs EGL with Mesa (libegl1-mesa-dev, libgl1-mesa-dri)";
    if (!Files::Exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf") ||
        !Files::Exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
      GTEST_SKIP() << "fonts-noto-core and fonts-noto-cjk are needed";
    std::filesystem::create_directories(kDir);
    MainCamera(Color(0.12f, 0.1f, 0.08f, 1));
    mCanvas = &UiObject("Canvas", nullptr);
    mCanvas->AddComponent<Canvas>();
  }
  Label& AddLabel(const std::string& text, Vector2 position, Vector2 size, int fontSize) {
    auto& o = UiObject("Line", &mCanvas->GetTransform());
    Rt(o).SetSizeDelta(size);
    Rt(o).SetAnchoredPosition(position);
    auto& label = o.AddComponent<Label>();
    label.SetFontSize(fontSize);
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetColor(Color(1, 0.95f, 0.8f, 1));
    label.SetText(text);
    return label;
  }
  const RenderStats& Stats() { return SceneRenderer::Of(World()).Stats(); }

  static inline const std::string kDir = VANTOR_ARTIFACTS_DIR "/text";
  SceneObject* mCanvas = nullptr;
};

TEST_F(TextPictures, EachLanguageDrawsWithoutMissingGlyphs) {
  const Color background(0.12f, 0.1f, 0.08f);
  auto samples = TestSupport::SampleTexts();
  ASSERT_GE(samples.size(), 9u);
  Label& line = AddLabel("", {0, 0}, {600, 300}, 40);
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.language);
    line.SetText(sample.text);
    AssetLibrary::Of(World()).DefaultFont()->SetLanguage(sample.language);  // Japanese forms of kanji
    CapturedImage img = Frame();
    EXPECT_EQ(Stats().counts.missingGlyphs, 0);
    EXPECT_EQ(Stats().counts.labels, 1);
    // Ink in the label's box (x 20..620, y 30..330), none far outside it.
    EXPECT_GT(CountDifferent(img, Rect(20, 30, 600, 300), background), 2000);
    EXPECT_EQ(CountDifferent(img, Rect(0, 0, 640, 20), background), 0);
    EXPECT_TRUE(img.SavePng(kDir + "/" + sample.language + ".png"));
  }
}

TEST_F(TextPictures, AllLanguagesTogether) {
  auto samples = TestSupport::SampleTexts();
  const float step = 360.0f / static_cast<float>(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    AddLabel(samples[i].text, {0, 180 - step * (static_cast<float>(i) + 0.5f)}, {640, step}, 20);
  CapturedImage img = Frame();
  EXPECT_EQ(Stats().counts.labels, static_cast<int>(samples.size()));
  EXPECT_EQ(Stats().counts.missingGlyphs, 0);
  EXPECT_TRUE(img.SavePng(kDir + "/all.png"));
}

TEST_F(TextPictures, AMissingGlyphIsReportedByTheRenderer) {
  AddLabel("Ethiopic \u1200\u1208", {0, 0}, {600, 100}, 32);
  Frame();
  EXPECT_EQ(Stats().counts.missingGlyphs, 2);
  Frame();
  EXPECT_EQ(Stats().counts.missingGlyphs, 2);  // every frame that draws it, from the kept layout
}

}  // namespace
