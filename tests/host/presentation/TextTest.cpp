/*
 * Tests text from font bytes to laid-out glyph quads. MeasureText, LayoutText and BestFitSize are
 * checked mostly against the font's own metrics, since the numbers depend on the font file, and
 * labels are held to the same results. The later tests damage the bytes of a real font and expect
 * either the whole face or single glyphs to be refused, with layout still working. SetUp provides
 * the shared mFont; the UTF-8 test needs neither font nor world.
 */
#include <algorithm>
#include <random>

#include "PresentationFixture.h"
#include "host/render/FontFace.h"
#include "host/system/Files.h"

using namespace Host;

namespace {

class Text : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    if (!SystemFontPresent()) GTEST_SKIP() << "fonts-noto-core is not installed";
    mFont = AssetLibrary::Of(World()).DefaultFont();
    // A fatal failure here keeps the test bodies from running: a placeholder draws boxes, and
    // measuring those would say nothing about real glyphs.
    ASSERT_FALSE(mFont->IsPlaceholder());
  }
  std::vector<std::uint8_t> FontBytes() { return *Files::ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
  Ref<Font> mFont;
};

TEST_F(Text, MeasurementFollowsTheGlyphsAndLines) {
  Font& f = *mFont;
  Vector2 narrow = MeasureText(f, "iiii", 20), wide = MeasureText(f, "WWWW", 20);
  EXPECT_GT(wide.x, narrow.x * 2);
  EXPECT_NEAR(narrow.y, f.LineHeight(20), 1e-3f);
  Vector2 two = MeasureText(f, "WWWW\nii", 20);
  EXPECT_NEAR(two.x, wide.x, 1e-3f);
  EXPECT_NEAR(two.y, 2 * f.LineHeight(20), 1e-3f);
  EXPECT_NEAR(MeasureText(f, "", 20).y, f.LineHeight(20), 1e-3f);  // an empty text still has a line
  // Sizes scale linearly.
  EXPECT_NEAR(MeasureText(f, "Score 42", 40).x, 2 * MeasureText(f, "Score 42", 20).x, 1e-2f);
  // Wrapping at a width makes more lines, none wider than the width.
  Vector2 wrapped = MeasureText(f, "the quick brown fox jumps over the lazy dog", 20, FontStyle::Normal, 1, 120);
  EXPECT_LE(wrapped.x, 120);
  EXPECT_GE(wrapped.y, 3 * f.LineHeight(20) - 1e-3f);
}

TEST_F(Text, WrappingAndTruncationKeepTextInsideItsRect) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  Rect area(0, 0, 120, 50);
  // inWidth and inHeight say whether the glyphs should stay inside on that axis. False demands
  // that they stick out, which proves that the text is really too large for the area.
  struct Case {
    const char* name;
    bool wrap, truncate;
    bool inWidth, inHeight;
  } cases[] = {
      {"wrap and truncate", true, true, true, true},
      {"wrap and overflow", true, false, true, false},
      {"one long line", false, true, false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextSettings s;
    s.fontSize = 20;
    s.wrap = c.wrap;
    s.truncate = c.truncate;
    TextLayout layout;
    LayoutText(*mFont, text, s, area, 1, layout);
    ASSERT_FALSE(layout.quads.empty());
    float maxX = 0, minY = 1e9f;
    for (auto& q : layout.quads) {
      maxX = std::max(maxX, q.x1);
      minY = std::min(minY, q.y0);
    }
    EXPECT_EQ(maxX <= area.XMax() + 1, c.inWidth) << maxX;
    EXPECT_EQ(minY >= area.y - 1, c.inHeight) << minY;
    if (c.wrap && c.truncate) {
      // As many whole lines as the height holds (the text needs more).
      float block = mFont->Ascent(20) - mFont->Descent(20);
      // The first line takes ascent minus descent, the descent being negative below the baseline,
      // and each further line takes a line height. With a block of 23 and a line height of 24, for
      // example, (50 - 23) / 24 truncates to 1, so two lines fit.
      int fit = 1 + static_cast<int>((area.height - block) / mFont->LineHeight(20));
      EXPECT_EQ(layout.lineCount, fit);
      EXPECT_GE(fit, 1);
    }
  }
}

TEST_F(Text, AlignmentPlacesTheBlockInTheRect) {
  Rect area(10, 20, 300, 120);
  for (int a = 0; a < 9; ++a) {
    auto anchor = static_cast<TextAnchor>(a);
    SCOPED_TRACE(a);
    TextSettings s;
    s.fontSize = 24;
    s.anchor = anchor;
    TextLayout layout;
    LayoutText(*mFont, "Best 12", s, area, 1, layout);
    Rect b = layout.bounds;
    // The anchors are numbered row by row from the top left, so 5 is column 2, row 1: right edge,
    // middle height. Row 0 is compared with YMax because y grows upwards.
    int column = a % 3, row = a / 3;
    if (column == 0) {
      EXPECT_NEAR(b.x, area.x, 1e-3f);
    }
    if (column == 1) {
      EXPECT_NEAR(b.Center().x, area.Center().x, 1e-3f);
    }
    if (column == 2) {
      EXPECT_NEAR(b.XMax(), area.XMax(), 1e-3f);
    }
    if (row == 0) {
      EXPECT_NEAR(b.YMax(), area.YMax(), 1e-3f);
    }
    if (row == 1) {
      EXPECT_NEAR(b.Center().y, area.Center().y, 1e-3f);
    }
    if (row == 2) {
      EXPECT_NEAR(b.y, area.y, 1e-3f);
    }
    // The glyphs lie within the block (allowing for side bearings).
    for (auto& q : layout.quads) {
      EXPECT_GE(q.x0, b.x - 3);
      EXPECT_LE(q.x1, b.XMax() + 3);
      EXPECT_GE(q.y0, b.y - 1);
      EXPECT_LE(q.y1, b.YMax() + 1);
    }
  }
}

TEST_F(Text, BestFitPicksTheLargestSizeThatFits) {
  TextSettings s;
  s.wrap = false;
  Vector2 area{200, 60};
  int size = BestFitSize(*mFont, "Score 123456", s, area, 8, 120);
  // Strictly between the limits, so the size was found by fitting and not by hitting either end;
  // one size larger must then be too wide.
  EXPECT_GT(size, 8);
  EXPECT_LT(size, 120);
  EXPECT_LE(MeasureText(*mFont, "Score 123456", size).x, area.x);
  EXPECT_GT(MeasureText(*mFont, "Score 123456", size + 1).x, area.x);
  EXPECT_EQ(BestFitSize(*mFont, "1", s, area, 8, 30), 30);                   // fits at the largest size
  EXPECT_EQ(BestFitSize(*mFont, std::string(500, 'W'), s, area, 8, 30), 8);  // never fits: the smallest

  // A label with best fit on draws at that size and stays inside its rect.
  auto& o = UiObject("Label");
  Rt(o).SetSizeDelta(area);
  auto& label = o.AddComponent<Label>();
  label.SetText("Score 123456");
  label.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  label.SetBestFit(true);
  label.SetBestFitMinSize(8);
  label.SetBestFitMaxSize(120);
  EXPECT_EQ(label.DrawnFontSize(), size);
  const TextLayout& layout = label.Layout(1);
  EXPECT_EQ(layout.fontSize, size);
  EXPECT_LE(layout.bounds.width, area.x + 1e-3f);
  label.SetBestFit(false);
  // Best fit does not overwrite the label's own font size, which takes effect again once it is
  // off.
  EXPECT_EQ(label.DrawnFontSize(), 14);
}

TEST_F(Text, ALabelLaysOutAgainWhenItsTextChanges) {
  auto& o = UiObject("Label");
  Rt(o).SetSizeDelta({300, 50});
  auto& label = o.AddComponent<Label>();
  label.SetText("1");
  std::size_t one = label.Layout(1).quads.size();
  label.SetText("1234");
  // The new text is laid out without any explicit refresh, at one quad per digit.
  EXPECT_EQ(label.Layout(1).quads.size(), one * 4);
  // Twice the pixels per unit rasterises bigger glyphs for the same layout size.
  float w1 = label.Layout(1).bounds.width;
  float w2 = label.Layout(2).bounds.width;
  EXPECT_NEAR(w1, w2, 1e-3f);
  EXPECT_GT(label.PreferredWidth(), 0);
}

// Each byte that cannot be decoded gives one U+FFFD, and decoding resumes at the next byte. The
// cut-short E2 82 therefore gives two, the three-byte surrogate three, and the z after a lone FF
// is kept.
TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"Hi", U"Hi"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\xFFz", U"a\uFFFDz"},
      {"\xE2\x82", U"\uFFFD\uFFFD"},            // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST_F(Text, DamagedFontsAreRefusedAndDrawAsBoxes) {
  std::vector<std::uint8_t> good = FontBytes();
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 5000);
  std::vector<std::uint8_t> badTable = good;
  // The font starts with a 12-byte header followed by 16-byte table records, each with its offset
  // 8 bytes in. Numbers are big-endian, so this byte is the offset's highest.
  badTable[12 + 8] = 0x7F;  // the first table now starts far outside the file
  std::vector<std::uint8_t> garbage(4096);
  std::mt19937 rng(7);
  for (auto& b : garbage) b = static_cast<std::uint8_t>(rng());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"empty", {}}, {"truncated", truncated}, {"table outside the file", badTable}, {"garbage", garbage}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so that the error found below belongs to this case's load.
    mLog.Clear();
    Font font("damaged");
    EXPECT_FALSE(font.LoadFace(FontStyle::Normal, c.bytes, c.name));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, c.name));
    EXPECT_TRUE(font.IsPlaceholder());
    TextLayout layout;
    LayoutText(font, "AB C", TextSettings{}, Rect(0, 0, 200, 50), 1, layout);
    EXPECT_EQ(layout.quads.size(), 3u);  // a box per visible character
  }
  mLog.Clear();
  Ref<Font> missing = AssetLibrary::Of(World()).LoadFont("fonts/none-such.ttf");
  EXPECT_TRUE(missing->IsPlaceholder());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "none-such.ttf"));
}

TEST_F(Text, CorruptedFontBytesNeverReadOutOfBounds) {
  // Under the sanitizers this shows any read outside the file; elsewhere it shows no crash.
  std::vector<std::uint8_t> good = FontBytes();
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(good[at] << 24 | good[at + 1] << 16 | good[at + 2] << 8 | good[at + 3]);
  };
  struct Table {
    std::uint32_t offset, length;
  };
  std::vector<Table> tables{{0, 12 + 16u * (good[4] << 8 | good[5])}};  // the directory itself
  // The length still includes the 12-byte header, but the division drops it: with 18 tables, 300 /
  // 16 is 18.
  for (std::size_t i = 0; i < tables[0].length / 16; ++i)
    tables.push_back({u32(12 + 16 * i + 8), u32(12 + 16 * i + 12)});
  std::mt19937 rng(1234);
  int refused = 0;
  for (int round = 0; round < 100; ++round) {
    std::vector<std::uint8_t> bytes = good;
    // Damage one table per round (the directory, the character map, the metrics, the glyph index,
    // the outlines, ...), at a few random places.
    const Table& t = tables[static_cast<std::size_t>(round) % tables.size()];
    // The length test skips an empty table, where the modulo would divide by zero.
    for (int k = 0; k < 8 && t.length > 0; ++k) bytes[t.offset + rng() % t.length] = static_cast<std::uint8_t>(rng());
    Font font("corrupt");
    // Either outcome is allowed for a single round: a refused face ends it, an accepted one must
    // get through a layout.
    if (!font.LoadFace(FontStyle::Normal, std::move(bytes), "corrupt")) {
      ++refused;
      continue;
    }
    TextLayout layout;
    LayoutText(font, "Skarvik 0123 WAVE &@%", TextSettings{}, Rect(0, 0, 400, 60), 2, layout);
  }
  EXPECT_GT(refused, 0);
}

TEST_F(Text, DamagedOutlinesAreRefusedGlyphByGlyph) {
  std::vector<std::uint8_t> bytes = FontBytes();
  // Both readers take big-endian numbers and hold bytes by reference, so they also see later
  // changes.
  auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]); };
  auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
  std::uint32_t head = 0, loca = 0, glyf = 0;
  for (std::uint32_t i = 0; i < u16(4); ++i) {
    std::uint32_t tag = u32(12 + 16 * i), off = u32(12 + 16 * i + 8);
    if (tag == 0x68656164u) head = off;
    if (tag == 0x6C6F6361u) loca = off;
    if (tag == 0x676C7966u) glyf = off;
  }
  ASSERT_TRUE(head && loca && glyf);
  // This field of the head table tells how loca stores glyph positions: as 32-bit offsets, or as
  // 16-bit values that hold half the offset. For glyph 36 the entry is at loca + 144 or at loca +
  // 72, and the short value is doubled.
  bool longOffsets = u16(head + 50) != 0;
  auto outline = [&](int g) { return glyf + (longOffsets ? u32(loca + 4 * g) : 2 * u16(loca + 2 * g)); };
  std::string error;
  auto probe = FontFace::FromBytes(bytes, &error);
  ASSERT_TRUE(probe) << error;
  int a = probe->GlyphIndex(U'A'), b = probe->GlyphIndex(U'B'), composite = probe->GlyphIndex(0xC1);  // Á
  ASSERT_GT(a, 0);

  // 'A' now claims 65,536 points its outline does not hold.
  std::uint32_t at = outline(a);
  int contours = static_cast<std::int16_t>(u16(at));
  ASSERT_GT(contours, 0);
  // After a 10-byte glyph header comes a 16-bit index of the last point of each contour. With two
  // contours the final one is at at + 12; set to 0xFFFF it implies points 0 to 65,535.
  std::size_t lastEnd = at + 10 + 2 * (contours - 1);
  bytes[lastEnd] = bytes[lastEnd + 1] = 0xFF;
  // 'Á', built from other glyphs, now contains itself.
  bool cyclic = composite > 0 && static_cast<std::int16_t>(u16(outline(composite))) < 0;
  if (cyclic) {
    // A negative contour count marks a composite glyph, whose first component follows the 10-byte
    // header: two bytes of flags, then the glyph number that is overwritten here.
    std::uint32_t c = outline(composite) + 10;
    bytes[c + 2] = static_cast<std::uint8_t>(composite >> 8);
    bytes[c + 3] = static_cast<std::uint8_t>(composite & 0xFF);
  }
  auto face = FontFace::FromBytes(bytes, &error);
  ASSERT_TRUE(face) << error;  // the tables are sound; only those outlines are not
  std::vector<std::uint8_t> bitmap;
  int w, h, x, y;
  EXPECT_FALSE(face->Rasterize(a, 32, bitmap, w, h, x, y));
  // B is the control: damage to other glyphs must not affect it.
  EXPECT_TRUE(face->Rasterize(b, 32, bitmap, w, h, x, y));
  if (cyclic) {
    // Following the self-reference must end in a refusal instead of endless recursion.
    EXPECT_FALSE(face->Rasterize(composite, 32, bitmap, w, h, x, y));
  }

  Font font("partly damaged");
  ASSERT_TRUE(font.LoadFace(FontStyle::Normal, bytes, "partly damaged"));
  TextLayout layout;
  LayoutText(font, "AB\u00C1", TextSettings{}, Rect(0, 0, 300, 50), 2, layout);
  // A refused glyph gets no quad here, unlike in a placeholder font, which draws a box for it.
  EXPECT_EQ(layout.quads.size(), cyclic ? 1u : 2u);  // only 'B' (and 'Á' if it was not made cyclic)
}

}  // namespace
