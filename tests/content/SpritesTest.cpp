// The rendered sprites in the build tree: every name the game registers, at its size, with
// transparent surroundings, life icons that read the right way round, and cut halves that fit
// their whole log exactly.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
};

Image Load(const std::string& name) {
  Image image;
  const std::string path = std::string(VANTOR_SPRITES_DIR) + "/" + name + ".png";
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (pixels == nullptr) {
    ADD_FAILURE() << "cannot load " << path;
    return image;
  }
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
  stbi_image_free(pixels);
  return image;
}

double Saturation(const std::uint8_t* pixel) {
  const int high = std::max({pixel[0], pixel[1], pixel[2]});
  const int low = std::min({pixel[0], pixel[1], pixel[2]});
  return high == 0 ? 0.0 : static_cast<double>(high - low) / high;
}

double Luminance(const std::uint8_t* pixel) { return 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2]; }

struct SpriteSize {
  const char* name;
  int width;
  int height;
};

// The sprite names the game's resource registry lists, with the size each is drawn at.
const SpriteSize RegisteredSprites[] = {
    {"background", 1920, 1080},   {"bomb", 256, 256},         {"lifeEmpty", 128, 128},    {"lifeFilled", 128, 128},
    {"UI_STAR_NORMAL", 128, 128}, {"wood01", 64, 64},         {"wood02", 64, 64},         {"wood03", 64, 64},
    {"wood04", 64, 64},           {"wood05", 64, 64},         {"wood06", 64, 64},         {"wood07", 64, 64},
    {"woodA", 512, 176},          {"woodB", 512, 136},        {"woodB_part_0", 512, 136}, {"woodB_part_1", 512, 136},
    {"woodC", 512, 232},          {"woodC_part_0", 512, 232}, {"woodC_part_1", 512, 232}, {"woodBtn", 512, 176},
};
}  // namespace

TEST(Sprites, EveryRegisteredSpriteIsBuiltAtItsSize) {
  for (const SpriteSize& sprite : RegisteredSprites) {
    SCOPED_TRACE(sprite.name);
    const Image image = Load(sprite.name);
    EXPECT_EQ(image.width, sprite.width);
    EXPECT_EQ(image.height, sprite.height);
  }
}

TEST(Sprites, BackgroundIsAnOpaqueWideScreenPicture) {
  const Image background = Load("background");
  ASSERT_FALSE(background.rgba.empty());
  EXPECT_GE(background.width, 1920);
  EXPECT_EQ(background.width * 9, background.height * 16);
  for (int y = 0; y < background.height; ++y) {
    for (int x = 0; x < background.width; ++x) {
      ASSERT_EQ(background.Alpha(x, y), 255) << "at " << x << "," << y;
    }
  }
}

TEST(Sprites, ItemsAndIconsStandOnTransparency) {
  for (const SpriteSize& sprite : RegisteredSprites) {
    if (std::string(sprite.name) == "background") {
      continue;
    }
    SCOPED_TRACE(sprite.name);
    const Image image = Load(sprite.name);
    ASSERT_FALSE(image.rgba.empty());
    EXPECT_EQ(image.Alpha(0, 0), 0);
    EXPECT_EQ(image.Alpha(image.width - 1, 0), 0);
    EXPECT_EQ(image.Alpha(0, image.height - 1), 0);
    EXPECT_EQ(image.Alpha(image.width - 1, image.height - 1), 0);
    std::size_t solid = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        solid += image.Alpha(x, y) == 255 ? 1 : 0;
      }
    }
    // Something is drawn: even the thin splinter and the see-through lost life cover a twentieth.
    EXPECT_GT(static_cast<double>(solid) / (image.width * image.height), 0.05);
  }
}

// The game shows a life still available with "lifeEmpty" and a lost one with "lifeFilled", so the
// first must be the bright, full icon and the second the dim, grey one.
TEST(Sprites, AvailableLifeIsBrightAndLostLifeIsGrey) {
  const auto meanSaturation = [](const Image& image) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.Alpha(x, y) > 200) {
          sum += Saturation(image.At(x, y));
          ++count;
        }
      }
    }
    return count == 0 ? 0.0 : sum / count;
  };
  const Image available = Load("lifeEmpty");
  const Image lost = Load("lifeFilled");
  ASSERT_FALSE(available.rgba.empty());
  ASSERT_FALSE(lost.rgba.empty());
  EXPECT_GT(meanSaturation(available), 0.5);
  EXPECT_LT(meanSaturation(lost), 0.15);
  // The available heart is solid in the middle; the lost one is see-through there.
  EXPECT_EQ(available.Alpha(64, 64), 255);
  EXPECT_LT(lost.Alpha(80, 60), 160);
}

namespace {
struct CutLog {
  const char* name;
  double topX;  // the cut line runs from (topX, 0) to (bottomX, height)
  double bottomX;
  double faceDepth;  // how far the cut face bulges into each half
};
const CutLog CutLogs[] = {
    {"woodA", 278, 234, 30},
    {"woodB", 274, 238, 24},
    {"woodC", 282, 230, 40},
};
}  // namespace

TEST(Sprites, CutHalvesFitTheWholeLog) {
  for (const CutLog& log : CutLogs) {
    SCOPED_TRACE(log.name);
    const Image whole = Load(log.name);
    const Image halves[2] = {Load(std::string(log.name) + "_part_0"), Load(std::string(log.name) + "_part_1")};
    ASSERT_FALSE(whole.rgba.empty());
    for (const Image& half : halves) {
      ASSERT_EQ(half.width, whole.width);
      ASSERT_EQ(half.height, whole.height);
    }
    const double dx = log.bottomX - log.topX;
    const double dy = whole.height;
    const double length = std::hypot(dx, dy);
    int wrongSide = 0;
    int wrongOutline = 0;
    int wrongColour = 0;
    double faceDifference[2] = {0.0, 0.0};
    int facePixels[2] = {0, 0};
    for (int y = 0; y < whole.height; ++y) {
      for (int x = 0; x < whole.width; ++x) {
        // Signed distance of the pixel centre from the cut line, positive on part 0's side.
        const double distance = (dx * (y + 0.5) - dy * (x + 0.5 - log.topX)) / length;
        if (std::fabs(distance) <= 2.0) {
          continue;  // the anti-aliased seam
        }
        const int own = distance > 0.0 ? 0 : 1;
        const Image& mine = halves[own];
        const Image& other = halves[1 - own];
        wrongSide += other.Alpha(x, y) != 0 ? 1 : 0;
        wrongOutline += std::abs(mine.Alpha(x, y) - whole.Alpha(x, y)) > 1 ? 1 : 0;
        if (std::fabs(distance) > log.faceDepth + 6.0) {
          for (int c = 0; c < 4; ++c) {
            // The renderer's filters may round a texture a step or two differently under a clip.
            if (std::abs(mine.At(x, y)[c] - whole.At(x, y)[c]) > 3) {
              ++wrongColour;
              break;
            }
          }
        } else if (std::fabs(distance) > 6.0 && std::fabs(distance) < log.faceDepth * 0.5 && whole.Alpha(x, y) == 255) {
          faceDifference[own] += Luminance(mine.At(x, y)) - Luminance(whole.At(x, y));
          ++facePixels[own];
        }
      }
    }
    EXPECT_EQ(wrongSide, 0) << "pixels of a half on the other half's side";
    EXPECT_EQ(wrongOutline, 0) << "pixels where a half's outline differs from the whole";
    EXPECT_EQ(wrongColour, 0) << "pixels away from the cut that differ from the whole";
    // Next to the cut each half shows its lighter inner wood instead of bark.
    for (int half = 0; half < 2; ++half) {
      ASSERT_GT(facePixels[half], 100);
      EXPECT_GT(faceDifference[half] / facePixels[half], 10.0) << "half " << half;
    }
  }
}
