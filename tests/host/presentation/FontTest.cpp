// The default font over every shipped language: fallback from face to face per character, shaping
// by runs (clusters where a script combines characters), missing glyphs reported, glyphs prepared
// ahead of drawing, collections and damaged files.

#include <algorithm>
#include <cstdlib>
#include <set>

#include "PresentationFixture.h"
#include "host/render/FontFace.h"
#include "host/system/Files.h"
#include "support/SampleTexts.h"

using namespace Host;

namespace {

const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

int Mentions(const LogCapture& log, LogLevel level, std::string_view text) {
  return static_cast<int>(std::count_if(log.Entries().begin(), log.Entries().end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(text) != std::string::npos;
  }));
}

class FontFallback : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    if (!SystemFontPresent() || !Files::Exists(kCjk)) GTEST_SKIP() << "fonts-noto-core and fonts-noto-cjk are needed";
    mFont = AssetLibrary::Of(World()).DefaultFont();
    ASSERT_TRUE(mFont->HasFace(FontStyle::Normal));
  }
  std::vector<ShapedGlyph> Shape(std::u32string_view text, FontStyle style = FontStyle::Normal) {
    std::vector<ShapedGlyph> out;
    mFont->Shape(text, style, out);
    return out;
  }
  Ref<Font> mFont;
};

TEST_F(FontFallback, EachScriptIsDrawnByTheFaceMadeForIt) {
  struct Case {
    char32_t c;
    const char* family;
  } cases[] = {
      {U'A', "Noto Sans"},
      {U'\u0416', "Noto Sans"},
      {U'\u00E9', "Noto Sans"},
      {U'\u4E2D', "CJK SC"},
      {U'\u3042', "CJK SC"},
      {U'\u0E01', "Noto Sans Thai"},
      {U'\u0915', "Devanagari"},
      {U'\u0995', "Noto Sans Bengali"},
      {U'\u0B95', "Noto Sans Tamil"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    int face = mFont->FaceFor(c.c);
    ASSERT_GE(face, 0);
    EXPECT_NE(mFont->FaceFamily(face).find(c.family), std::string::npos) << mFont->FaceFamily(face);
  }
  // Bold text takes the bold faces of the other scripts too.
  int bold = mFont->FaceFor(U'\u4E2D', FontStyle::Bold);
  ASSERT_GE(bold, 0);
  EXPECT_NE(bold, mFont->FaceFor(U'\u4E2D'));
}

TEST_F(FontFallback, FacesAreReadOnlyWhenATextNeedsThem) {
  const int own = mFont->LoadedFaceCount();  // Noto Sans in its four styles
  EXPECT_EQ(own, 4);
  TextLayout layout;
  LayoutText(*mFont, "Play again", TextSettings{}, Rect(0, 0, 400, 60), 1, layout);
  EXPECT_EQ(mFont->LoadedFaceCount(), own);  // no other script's face is read for it
  LayoutText(*mFont, "\u6E38\u620F\u7ED3\u675F", TextSettings{}, Rect(0, 0, 400, 60), 1, layout);
  EXPECT_GT(mFont->LoadedFaceCount(), own);
  EXPECT_EQ(layout.missingGlyphs, 0);
}

TEST_F(FontFallback, ChineseRunsAreShapedWithTheCjkFace) {
  // Han characters, a full-width comma and Latin digits: the neutral characters stay in the run.
  auto glyphs = Shape(U"\u6700\u9AD8\u5206\uFF0C42");
  ASSERT_EQ(glyphs.size(), 6u);
  std::set<std::uint32_t> faces;
  for (auto& g : glyphs) faces.insert(g.face);
  EXPECT_EQ(faces.size(), 1u);
  EXPECT_NE(mFont->FaceFamily(static_cast<int>(glyphs[0].face)).find("CJK"), std::string::npos);
  for (auto& g : glyphs) EXPECT_FALSE(g.missing);
  // A Latin word before it keeps Noto Sans; the Han characters switch face.
  auto mixed = Shape(U"Best \u6700\u9AD8");
  EXPECT_NE(mixed.front().face, mixed.back().face);
  EXPECT_EQ(mFont->FaceFamily(static_cast<int>(mixed.front().face)), "Noto Sans");
}

// Shaping matters where glyphs do not follow characters one for one.
TEST_F(FontFallback, ThaiMarksStackInOneCluster) {
  // tho thahan, sara ii, mai ek: one cluster; the tone mark sits higher over the vowel than alone.
  auto stacked = Shape(U"\u0E17\u0E35\u0E48");
  auto alone = Shape(U"\u0E17\u0E48");
  ASSERT_EQ(stacked.size(), 3u);
  ASSERT_EQ(alone.size(), 2u);
  for (auto& g : stacked) EXPECT_EQ(g.cluster, 0u);
  const ShapedGlyph& toneOverVowel = stacked.back();
  const ShapedGlyph& toneAlone = alone.back();
  EXPECT_TRUE(toneOverVowel.glyph != toneAlone.glyph || toneOverVowel.yOffset > toneAlone.yOffset + 1e-3f);
  // The marks take no room of their own.
  EXPECT_NEAR(stacked[1].advance + stacked[2].advance, 0, 1e-3f);
}

TEST_F(FontFallback, DevanagariReordersAndJoins) {
  const int ka = mFont->FaceFor(U'\u0915');
  ASSERT_GE(ka, 0);
  // ka + vowel sign i: two glyphs of one cluster, the sign drawn first (before the consonant).
  auto ki = Shape(U"\u0915\u093F");
  ASSERT_EQ(ki.size(), 2u);
  EXPECT_EQ(ki[0].cluster, 0u);
  EXPECT_EQ(ki[1].cluster, 0u);
  std::string error;
  auto face =
      FontFace::FromBytes(*Files::ReadBytes("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"), &error);
  ASSERT_TRUE(face) << error;
  EXPECT_NE(ki[0].glyph, static_cast<std::uint32_t>(face->GlyphIndex(U'\u0915')));
  EXPECT_EQ(ki[1].glyph, static_cast<std::uint32_t>(face->GlyphIndex(U'\u0915')));
  // ka + virama + ssa: the conjunct ksha, one glyph for three characters.
  auto ksha = Shape(U"\u0915\u094D\u0937");
  EXPECT_LT(ksha.size(), 3u);
  // "Hindi": six characters, three clusters.
  auto hindi = Shape(U"\u0939\u093F\u0928\u094D\u0926\u0940");
  std::set<std::uint32_t> clusters;
  for (auto& g : hindi) clusters.insert(g.cluster);
  EXPECT_EQ(clusters.size(), 3u);
}

TEST_F(FontFallback, TheLanguagePicksTheJapaneseOrChineseFormOfAHanCharacter) {
  // U+76F4 and U+9AA8 are drawn differently in Japan and China; one CJK face holds both forms.
  const std::u32string han = U"\u76F4\u9AA8";
  mFont->SetLanguage("zh-Hans");
  auto chinese = Shape(han);
  mFont->SetLanguage("ja");
  auto japanese = Shape(han);
  ASSERT_EQ(chinese.size(), 2u);
  ASSERT_EQ(japanese.size(), 2u);
  EXPECT_EQ(chinese[0].face, japanese[0].face);
  EXPECT_NE(chinese[0].glyph, japanese[0].glyph);
  EXPECT_NE(chinese[1].glyph, japanese[1].glyph);
  // A label laid out before the change is laid out again.
  auto& o = UiObject("Label");
  Rt(o).SetSizeDelta({300, 60});
  auto& label = o.AddComponent<Label>();
  label.SetText("\u76F4");
  std::uint32_t before = label.Layout(1).atlasGeneration;
  mFont->SetLanguage("zh-Hans");
  EXPECT_NE(label.Layout(1).atlasGeneration, before);
  mFont->SetLanguage("");
  EXPECT_EQ(mFont->Language(), "");
}

TEST_F(FontFallback, EveryShippedLanguageDrawsWithoutMissingGlyphs) {
  auto samples = TestSupport::SampleTexts();
  ASSERT_GE(samples.size(), 9u);
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.language);
    mFont->SetLanguage(sample.language);
    for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
      TextSettings s;
      s.fontSize = 32;
      s.style = style;
      s.wrap = true;
      TextLayout layout;
      LayoutText(*mFont, sample.text, s, Rect(0, 0, 600, 400), 1, layout);
      EXPECT_EQ(layout.missingGlyphs, 0);
      EXPECT_GT(layout.quads.size(), 5u);
    }
  }
  EXPECT_EQ(mFont->MissingGlyphCount(), 0u);
  EXPECT_FALSE(mLog.Contains(LogLevel::Warning, "no glyph"));
}

TEST_F(FontFallback, ACharacterNoFaceHasIsCountedAndLoggedOnce) {
  const char32_t ethiopic = U'\u1200';
  ASSERT_EQ(mFont->FaceFor(ethiopic), -1);
  TextLayout layout;
  LayoutText(*mFont, "a\u1200b\u1200", TextSettings{}, Rect(0, 0, 400, 60), 1, layout);
  EXPECT_EQ(layout.missingGlyphs, 2);
  EXPECT_EQ(layout.quads.size(), 4u);  // the boxes show
  EXPECT_EQ(mFont->MissingGlyphCount(), 2u);
  EXPECT_EQ(Mentions(mLog, LogLevel::Warning, "U+1200"), 1);
}

TEST_F(FontFallback, PreparingAWorldsTextsLeavesNothingForItsNextFrame) {
  World().GetInput().SetScreenSize(1280, 720);
  Canvas& canvas = OverlayCanvas();
  canvas.SetScaleFactor(2);  // two screen pixels per canvas unit: glyphs at twice the font size
  auto samples = TestSupport::SampleTexts();
  std::vector<Label*> labels;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    auto& o = UiObject("Label", &canvas.GetTransform());
    Rt(o).SetSizeDelta({600, 60});
    auto& label = o.AddComponent<Label>();
    label.SetFontSize(20 + static_cast<int>(i));
    label.SetText(samples[i].text);
    label.SetBestFit(i % 2 == 0);  // best fit changes the size drawn; preparing follows it
    labels.push_back(&label);
  }
  auto& hidden = UiObject("Hidden panel", &canvas.GetTransform());
  hidden.SetActive(false);  // a panel shown later is prepared too
  auto& end = UiObject("End", &hidden.GetTransform()).AddComponent<Label>();
  end.SetText("\u0E40\u0E01\u0E21\u0E08\u0E1A");
  Step();
  int prepared = PresentationService::Of(World()).PrepareTexts();
  EXPECT_GT(prepared, 100);
  std::uint64_t before = mFont->RasterisedCount();
  for (Label* l : labels) EXPECT_EQ(l->Layout(canvas.PixelsPerUnit()).missingGlyphs, 0);
  end.Layout(canvas.PixelsPerUnit());
  EXPECT_EQ(mFont->RasterisedCount(), before);
  EXPECT_EQ(PresentationService::Of(World()).PrepareTexts(), 0);
}

TEST_F(FontFallback, PreparedTextsDrawWithoutRasterising) {
  const std::string text = "\u0E40\u0E25\u0E48\u0E19\u0E2D\u0E35\u0E01\u0E04\u0E23\u0E31\u0E49\u0E07 \u518D\u6765";
  int rasterised = mFont->Prepare(text, 40);
  EXPECT_GT(rasterised, 5);
  EXPECT_EQ(mFont->Prepare(text, 40), 0);  // everything is in the atlas now
  EXPECT_GT(mFont->Prepare(text, 41), 0);  // another size is other glyphs
  // A label at that size draws from the prepared glyphs: nothing new is rasterised for it.
  auto& o = UiObject("Label");
  Rt(o).SetSizeDelta({600, 80});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(40);
  label.SetText(text);
  std::uint32_t generation = mFont->AtlasGeneration();
  EXPECT_EQ(label.PrepareGlyphs(), 0);
  EXPECT_EQ(mFont->AtlasGeneration(), generation);
  EXPECT_EQ(label.Layout(1).missingGlyphs, 0);
}

// The fonts the web carries, cut down by the build to the shipped texts (cmake/Fonts.cmake).
class SubsetFonts : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    if (!Files::Exists(std::string(VANTOR_SUBSET_FONTS_DIR) + "/NotoSansCJKsc-Regular.otf"))
      GTEST_SKIP() << "the cut-down fonts were not made (python3-fonttools is needed)";
    ::setenv("VANTOR_FONT_DIR", VANTOR_SUBSET_FONTS_DIR, 1);
  }
  void TearDown() override {
    ::unsetenv("VANTOR_FONT_DIR");
    PresentationTest::TearDown();
  }
};

TEST_F(SubsetFonts, CarryEveryShippedTextAndNoOtherCharacters) {
  Ref<Font> font = AssetLibrary::Of(World()).DefaultFont();
  for (const auto& sample : TestSupport::SampleTexts()) {
    SCOPED_TRACE(sample.language);
    TextSettings s;
    s.fontSize = 24;
    TextLayout layout;
    LayoutText(*font, sample.text, s, Rect(0, 0, 2000, 100), 1, layout);
    EXPECT_EQ(layout.missingGlyphs, 0);
  }
  // Their faces are the cut-down files, not Debian's.
  int han = font->FaceFor(U'\u6728');
  ASSERT_GE(han, 0);
  EXPECT_EQ(font->FaceFamily(han), "Noto Sans CJK SC");
  EXPECT_EQ(font->FaceFor(U'\u9F8D'), -1);  // a character no shipped text uses
  EXPECT_GE(font->FaceFor(U'~'), 0);        // printable ASCII is always kept
}

TEST(FontFiles, ACollectionLoadsByFaceNumber) {
  if (!Files::Exists(kCjk)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  auto bytes = ReadFontFile(kCjk);
  ASSERT_TRUE(bytes);
  EXPECT_GE(FontFace::FaceCount(*bytes), 5);
  struct Case {
    int index;
    const char* family;
  } cases[] = {{0, "Noto Sans CJK JP"}, {2, "Noto Sans CJK SC"}};
  for (auto& c : cases) {
    std::string error;
    auto face = FontFace::FromShared(bytes, c.index, &error);
    ASSERT_TRUE(face) << error;
    EXPECT_EQ(face->FamilyName(), c.family);
    EXPECT_GT(face->GlyphIndex(U'\u4E2D'), 0);
    std::vector<std::uint8_t> bitmap;
    int w, h, x, y;
    EXPECT_TRUE(face->Rasterize(face->GlyphIndex(U'\u4E2D'), 32, bitmap, w, h, x, y));  // CFF outlines
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
  }
  std::string error;
  EXPECT_FALSE(FontFace::FromShared(bytes, 99, &error));
  EXPECT_NE(error.find("no font number 99"), std::string::npos) << error;
}

TEST(FontFiles, DamagedFilesAreRefusedWithAnError) {
  if (!Files::Exists(kCjk) || !Files::Exists(kNotoSans)) GTEST_SKIP() << "the Noto fonts are not installed";
  auto sans = *Files::ReadBytes(kNotoSans);
  std::vector<std::uint8_t> collectionHead(*ReadFontFile(kCjk));
  collectionHead.resize(1 << 20);  // the collection's directory survives, its tables do not
  std::vector<std::uint8_t> halfSans(sans.begin(), sans.begin() + static_cast<std::ptrdiff_t>(sans.size() / 2));
  std::vector<std::uint8_t> manyFonts(sans);
  manyFonts[0] = 't', manyFonts[1] = 't', manyFonts[2] = 'c', manyFonts[3] = 'f';
  manyFonts[8] = 0x7F;  // a collection of two billion fonts
  std::vector<std::uint8_t> notAFont(2048, 'x');
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int index;
    const char* why;
  } cases[] = {
      {"empty", {}, 0, "too short"},
      {"text", notAFont, 0, "not a TrueType or OpenType font"},
      {"half of Noto Sans", halfSans, 0, "outside the file"},
      {"a cut collection", collectionHead, 2, "outside the file"},
      {"a collection's count", manyFonts, 0, "truncated"},
      {"a face number past a single font", sans, 1, "not a collection"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Font font("damaged");
    EXPECT_FALSE(font.LoadFace(FontStyle::Normal, c.bytes, c.name, c.index));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.name));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.why));
    EXPECT_TRUE(font.IsPlaceholder());
  }
}

TEST(FontFiles, AMissingFallbackFileIsLoggedWhenFirstNeeded) {
  if (!Files::Exists(kNotoSans)) GTEST_SKIP() << "fonts-noto-core is not installed";
  LogCapture log;
  Font font("with a lost fallback");
  ASSERT_TRUE(font.LoadFace(FontStyle::Normal, *Files::ReadBytes(kNotoSans), kNotoSans));
  font.AddFallbackFile(FontStyle::Normal, "/nonexistent/NotoSansThai-Regular.ttf");
  EXPECT_EQ(font.FaceFor(U'A'), 0);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "NotoSansThai"));  // not read yet
  EXPECT_EQ(font.FaceFor(U'\u0E01'), -1);
  EXPECT_EQ(Mentions(log, LogLevel::Error, "NotoSansThai"), 1);
  EXPECT_EQ(font.FaceFor(U'\u0E02'), -1);
  EXPECT_EQ(Mentions(log, LogLevel::Error, "NotoSansThai"), 1);  // tried once
}

}  // namespace
