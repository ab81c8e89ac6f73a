/*
 * Opens a font held in memory, shapes text with it and renders glyph coverage. A load first checks
 * the file's header and table directory by hand, then gives the same bytes to FreeType for
 * metrics, character lookup and rendering, and to HarfBuzz for advances and shaping. Both
 * libraries read the shared buffer in place, so it has to outlive their handles. Shape reuses one
 * HarfBuzz buffer and Rasterize remembers the pixel size set on the FreeType face, so these const
 * methods change shared state and one face can't serve two threads at once.
 */
#include "host/render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>

namespace Host {

namespace {

// Font files store numbers high byte first: 01 02 reads as 258. Neither reader checks bounds, so
// the range has to be established before the call.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t U32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  // Subtracting instead of adding offset and length rules out overflow, and the first test keeps
  // the subtraction from wrapping. In 100 bytes, offset 90 fits a length of 10 but not 11.
  return offset <= size && length <= size - offset;
}
constexpr std::uint32_t kCollection = 0x74746366u;  // "ttcf"

// One FreeType library for the process. Everything runs on the main thread; it is never freed, as
// faces may be released by worlds destroyed during the program's exit.
FT_Library Library() {
  // The initialiser runs once, so a failed start is remembered too: each later load then gets null
  // and reports it.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// The offset of face `index`'s table directory, or nothing (and why) when the header is damaged.
bool FaceDirectory(const std::vector<std::uint8_t>& b, int index, std::uint32_t& at, std::string& why) {
  std::uint64_t n = b.size();
  if (n < 12) {
    why = "the file is too short to be a font";
    return false;
  }
  std::uint32_t tag = U32(b.data());
  if (tag == kCollection) {
    std::uint32_t count = U32(b.data() + 8);
    // The list starts at byte 12 with four bytes per font. The 64-bit product keeps a huge count
    // from wrapping round to a small one that would pass.
    if (!Fits(12, 4ull * count, n)) {
      why = "the collection's list of fonts is truncated";
      return false;
    }
    if (index < 0 || static_cast<std::uint32_t>(index) >= count) {
      why = "the collection has no font number " + std::to_string(index) + " (it holds " + std::to_string(count) + ")";
      return false;
    }
    // Font 2 has its entry at 12 + 8 = byte 20. The entry counts from the start of the file, so it
    // serves as `at` unchanged.
    at = U32(b.data() + 12 + 4 * index);
  } else {
    if (index != 0) {
      why = "the file holds one font, not a collection";
      return false;
    }
    at = 0;
  }
  // In a collection `at` comes from the file itself. Twelve bytes cover the version read below and
  // the table count TablesInside reads.
  if (!Fits(at, 12, n)) {
    why = "the font's table directory lies outside the file";
    return false;
  }
  std::uint32_t version = U32(b.data() + at);
  if (version != 0x00010000u && version != 0x74727565u && version != 0x4F54544Fu) {  // TrueType, "true", "OTTO"
    why = "the file is not a TrueType or OpenType font";
    return false;
  }
  return true;
}

// Every table of the face lies inside the file: FreeType quietly skips tables that do not, which
// would turn a truncated file into a font with missing glyphs instead of an error.
bool TablesInside(const std::vector<std::uint8_t>& b, std::uint32_t at, std::string& why) {
  // `at` must already have passed FaceDirectory, or reading the table count could run past the
  // end.
  std::uint64_t n = b.size();
  int numTables = U16(b.data() + at + 4);
  // The directory is 12 bytes plus 16 per table, so ten tables need 172 bytes from `at`.
  if (numTables == 0 || !Fits(at + 12ull, 16ull * numTables, n)) {
    why = "the font's table directory is truncated";
    return false;
  }
  for (int i = 0; i < numTables; ++i) {
    const std::uint8_t* e = b.data() + at + 12 + 16 * i;
    // Bytes 8 to 11 of an entry hold the table's offset and 12 to 15 its length. Offsets count
    // from the start of the file even in a collection, so `at` isn't added.
    if (!Fits(U32(e + 8), U32(e + 12), n)) {
      why = "a font table lies outside the file (the file is truncated or damaged)";
      return false;
    }
  }
  return true;
}

}  // namespace

// Owns the library objects and releases users before what they use. The null checks let a face
// that failed halfway through loading be destroyed as well.
struct FontFace::Handles {
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* font = nullptr;
  hb_buffer_t* buffer = nullptr;
  ~Handles() {
    if (buffer) hb_buffer_destroy(buffer);
    if (font) hb_font_destroy(font);
    if (hbFace) hb_face_destroy(hbFace);
    if (blob) hb_blob_destroy(blob);
    if (face) FT_Done_Face(face);
  }
};

FontFace::FontFace() : mHandles(std::make_unique<Handles>()) {}
// Defined here because destroying the unique_ptr needs the complete Handles type, which the header
// only declares.
FontFace::~FontFace() = default;

// Reads only headers: a face counted here can still be refused by FromShared, which also checks
// its tables and metrics.
int FontFace::FaceCount(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t at = 0;
  std::string why;
  if (bytes.size() >= 12 && U32(bytes.data()) == kCollection) {
    std::uint32_t count = U32(bytes.data() + 8);
    return Fits(12, 4ull * count, bytes.size()) ? static_cast<int>(count) : 0;
  }
  return FaceDirectory(bytes, 0, at, why) ? 1 : 0;
}

std::unique_ptr<FontFace> FontFace::FromBytes(std::vector<std::uint8_t> bytes, std::string* error, int faceIndex) {
  return FromShared(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), faceIndex, error);
}

std::unique_ptr<FontFace> FontFace::FromShared(FontBytes bytes, int faceIndex, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<FontFace> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!bytes) return fail("there are no font bytes");
  const std::vector<std::uint8_t>& b = *bytes;
  std::uint32_t directory = 0;
  std::string why;
  // The order matters: TablesInside reads at `directory`, which FaceDirectory has to set and
  // range-check first.
  if (!FaceDirectory(b, faceIndex, directory, why) || !TablesInside(b, directory, why)) return fail(why);
  FT_Library library = Library();
  if (!library) return fail("the font library could not be started");

  // The constructor is private, so make_unique can't be used. From here on each early return
  // destroys the half-built face and its open handles.
  std::unique_ptr<FontFace> face(new FontFace());
  // FreeType doesn't copy the memory it is given, so the face takes its share of the bytes before
  // opening them.
  face->mBytes = bytes;
  Handles& h = *face->mHandles;
  if (FT_New_Memory_Face(library, b.data(), static_cast<FT_Long>(b.size()), faceIndex, &h.face) != 0) {
    h.face = nullptr;
    return fail("the font tables could not be read");
  }
  if (!FT_IS_SCALABLE(h.face)) return fail("the font has no outlines");
  // GlyphIndex passes code points straight to FreeType, which is only right with the Unicode map
  // selected.
  if (FT_Select_Charmap(h.face, FT_ENCODING_UNICODE) != 0) return fail("the font has no Unicode character map");
  face->mUnitsPerEm = h.face->units_per_EM;
  face->mNumGlyphs = static_cast<int>(h.face->num_glyphs);
  // ScaleForEm divides by the units per em, and out-of-range glyphs fall back to glyph 0, so
  // neither value may be zero.
  if (face->mUnitsPerEm <= 0 || face->mNumGlyphs <= 0) return fail("the font's units per em or glyph count are zero");
  face->mAscent = h.face->ascender;
  face->mDescent = h.face->descender;
  // The gap is what the line height adds to the glyph extent: height 1200, ascender 900 and
  // descender -200 leave 100. A height below the extent gives 0.
  face->mLineGap = std::max(0, h.face->height - (h.face->ascender - h.face->descender));
  if (face->mAscent - face->mDescent <= 0) return fail("the font has no usable vertical metrics");

  // HarfBuzz reads the same bytes, which the face keeps alive.
  h.blob = hb_blob_create(reinterpret_cast<const char*>(b.data()), static_cast<unsigned>(b.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  h.hbFace = hb_face_create(h.blob, static_cast<unsigned>(faceIndex));
  h.font = hb_font_create(h.hbFace);
  // With the scale equal to the units per em, HarfBuzz reports positions in font units, the same
  // units as the vertical metrics.
  hb_font_set_scale(h.font, face->mUnitsPerEm, face->mUnitsPerEm);
  h.buffer = hb_buffer_create();
  if (!hb_buffer_allocation_successful(h.buffer)) return fail("the shaper could not be started");
  return face;
}

std::string FontFace::FamilyName() const {
  const char* name = mHandles->face->family_name;
  return name ? name : "";
}

int FontFace::GlyphIndex(char32_t cp) const {
  FT_UInt g = FT_Get_Char_Index(mHandles->face, static_cast<FT_ULong>(cp));
  return static_cast<int>(g) < mNumGlyphs ? static_cast<int>(g) : 0;
}

int FontFace::AdvanceUnits(int glyph) const {
  // An out-of-range glyph is measured as glyph 0, whereas Rasterize refuses it.
  if (glyph < 0 || glyph >= mNumGlyphs) glyph = 0;
  return hb_font_get_glyph_h_advance(mHandles->font, static_cast<hb_codepoint_t>(glyph));
}

void FontFace::Shape(const char32_t* text, std::size_t textLength, std::size_t start, std::size_t length,
                     std::vector<ShapedFaceGlyph>& out, const std::string& language) const {
  hb_buffer_t* buf = mHandles->buffer;
  // The buffer still holds the previous call's text, language and results.
  hb_buffer_reset(buf);
  static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
  // Passing the whole text with a window lets neighbours influence joining, and clusters count
  // from the start of `text`: start 5, length 3 gives clusters from 5 to 7.
  hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text), static_cast<int>(textLength),
                      static_cast<unsigned>(start), static_cast<int>(length));
  // Has to come before the guess, which fills in only what is still unset.
  if (!language.empty()) hb_buffer_set_language(buf, hb_language_from_string(language.c_str(), -1));
  hb_buffer_guess_segment_properties(buf);
  // The scripts shipped are all written left to right.
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_shape(mHandles->font, buf, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  for (unsigned i = 0; i < count; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
}

bool FontFace::Rasterize(int glyph, int pixelSize, std::vector<std::uint8_t>& bitmap, int& width, int& height,
                         int& xOffset, int& yOffset) const {
  // Cleared before the first check, so a false return leaves zero sizes; `bitmap` then keeps its
  // old contents.
  width = height = xOffset = yOffset = 0;
  if (glyph < 0 || glyph >= mNumGlyphs || pixelSize <= 0) return false;
  FT_Face face = mHandles->face;
  // The size stays set on the face between calls. mPixelSize starts at 0, which no valid request
  // equals, so the first call sets it.
  if (mPixelSize != pixelSize) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    mPixelSize = pixelSize;
  }
  // Light hinting snaps only vertically, so the shaped advances still hold.
  if (FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 || bm.width > 4096 || bm.rows > 4096)
    return false;
  width = static_cast<int>(bm.width);
  height = static_cast<int>(bm.rows);
  xOffset = face->glyph->bitmap_left;
  // FreeType counts bitmap_top upwards from the baseline; a top row 12 pixels above it becomes -12
  // with y down.
  yOffset = -face->glyph->bitmap_top;
  bitmap.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    // Source rows can be padded beyond the width, so they are stepped by pitch, while the output
    // is packed tightly.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    std::copy(src, src + width, bitmap.data() + static_cast<std::size_t>(row) * width);
  }
  return true;
}

}  // namespace Host
