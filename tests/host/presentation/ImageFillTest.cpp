/*
 * Checks the polygon an image builds for its fill settings by measuring it instead of comparing
 * vertex lists. Each test configures an image and calls BuildShape, which writes matching points
 * and texture coordinates; Area and Centroid then tell how much of the rect is covered and where.
 * Points are relative to the rect's centre here, so x runs from minus half the width to plus half.
 */
#include <cmath>

#include "PresentationFixture.h"

using namespace Host;

namespace {

// Shoelace formula: the cross products of neighbouring corners sum to twice the signed area, and
// fabs makes the winding irrelevant. The modulo joins the last corner to the first. The outline
// must not cross itself.
float Area(const std::vector<Vector2>& p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector2& u = p[i];
    const Vector2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5f;
}

Vector2 Centroid(const std::vector<Vector2>& p) {
  // Area-weighted over the fan's triangles.
  float total = 0;
  Vector2 c;
  // Writing i + 1 < size keeps the unsigned arithmetic from wrapping when the list is empty. Each
  // triangle counts as positive, so the whole outline must be visible from p[0].
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    float a = std::fabs((p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i + 1].x - p[0].x) * (p[i].y - p[0].y)) * 0.5f;
    c += (p[0] + p[i] + p[i + 1]) * (a / 3);
    total += a;
  }
  return total > 0 ? c / total : c;
}

class ImageFill : public TestSupport::PresentationTest {
 protected:
  Image& MakeImage(Vector2 size) {
    auto& o = UiObject("Image");
    Rt(o).SetSizeDelta(size);
    auto& image = o.AddComponent<Image>();
    image.SetType(ImageType::Filled);
    return image;
  }
};

TEST_F(ImageFill, TheFilledShareOfTheRectFollowsTheAmount) {
  // Equal angles do not in general cover equal areas, so the radial rows use shares where symmetry
  // makes them agree: half a turn halves any rectangle, and a quarter turn of the 60 x 60 square
  // covers 900 of 3600.
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    float amount;
    Vector2 size;
    float share;  // of the rect's area
  } cases[] = {
      {"horizontal 30%", FillMethod::Horizontal, 0, 0.3f, {100, 40}, 0.3f},
      {"vertical 80% from the top", FillMethod::Vertical, 1, 0.8f, {100, 40}, 0.8f},
      {"full circle, half", FillMethod::Radial360, 0, 0.5f, {100, 40}, 0.5f},
      {"full circle, quarter of a square", FillMethod::Radial360, 2, 0.25f, {60, 60}, 0.25f},
      {"full circle, three quarters of a square", FillMethod::Radial360, 3, 0.75f, {60, 60}, 0.75f},
      {"half circle, half", FillMethod::Radial180, 1, 0.5f, {100, 40}, 0.5f},
      {"quarter circle of a square, half", FillMethod::Radial90, 2, 0.5f, {50, 50}, 0.5f},
      {"empty", FillMethod::Radial360, 0, 0, {100, 40}, 0},
      {"full", FillMethod::Radial90, 0, 1, {100, 40}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image& image = MakeImage(c.size);
    image.SetFillMethod(c.method);
    image.SetFillOrigin(c.origin);
    image.SetFillAmount(c.amount);
    std::vector<Vector2> points, uvs;
    image.BuildShape(points, uvs);
    ASSERT_EQ(points.size(), uvs.size());
    float area = points.size() >= 3 ? Area(points) : 0;
    EXPECT_NEAR(area / (c.size.x * c.size.y), c.share, 1e-3f);
    for (auto& p : points) {
      EXPECT_LE(std::fabs(p.x), c.size.x / 2 + 1e-3f);
      EXPECT_LE(std::fabs(p.y), c.size.y / 2 + 1e-3f);
    }
  }
}

TEST_F(ImageFill, FillsStartAtTheirOriginAndSweepTheChosenWay) {
  Image& image = MakeImage({100, 100});
  std::vector<Vector2> points, uvs;
  auto centroid = [&] {
    image.BuildShape(points, uvs);
    return Centroid(points);
  };
  image.SetFillAmount(0.25f);
  image.SetFillMethod(FillMethod::Horizontal);
  image.SetFillOrigin(1);
  // A quarter of 100 is the strip from x = 25 to 50, whose centre is 37.5; a fill from the left
  // would give -37.5.
  EXPECT_GT(centroid().x, 30);  // from the right edge
  image.SetFillMethod(FillMethod::Radial360);
  image.SetFillOrigin(0);  // from the bottom, clockwise: the bottom-left quarter
  Vector2 c = centroid();
  EXPECT_LT(c.x, -10);
  EXPECT_LT(c.y, -10);
  image.SetFillClockwise(false);  // counterclockwise: the bottom-right quarter
  c = centroid();
  EXPECT_GT(c.x, 10);
  EXPECT_LT(c.y, -10);
  // Texture coordinates follow the points: the rect's corners map to the sprite's corners.
  image.SetType(ImageType::Simple);
  image.BuildShape(points, uvs);
  ASSERT_EQ(points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(uvs[i].x, points[i].x > 0 ? 1 : 0, 1e-6f);
    EXPECT_NEAR(uvs[i].y, points[i].y > 0 ? 1 : 0, 1e-6f);
  }
}

TEST_F(ImageFill, FillAmountIsClampedAndADestroyedSpriteShowsNothing) {
  Image& image = MakeImage({10, 10});
  image.SetFillAmount(1.5f);
  EXPECT_EQ(image.FillAmount(), 1);
  image.SetFillAmount(-0.5f);
  EXPECT_EQ(image.FillAmount(), 0);

  image.SetType(ImageType::Simple);
  auto& lib = AssetLibrary::Of(World());
  Ref<Texture2D> tex(lib.Create<Texture2D>("t", 4, 4, Color::Red()));
  Ref<Sprite> sprite = Sprite::Create(tex, Rect(0, 0, 4, 4));
  image.SetSprite(sprite);
  std::vector<Vector2> points, uvs;
  image.BuildShape(points, uvs);
  EXPECT_EQ(points.size(), 4u);
  lib.Destroy(sprite);
  // The image's handle goes false once the library destroys the sprite. That differs from an image
  // never given a sprite, which the fill tests above show still has a shape.
  EXPECT_FALSE(image.GetSprite());
  image.BuildShape(points, uvs);
  EXPECT_TRUE(points.empty());
}

TEST_F(ImageFill, PreservedAspectCentresTheSpriteInTheRect) {
  Image& image = MakeImage({200, 100});
  image.SetType(ImageType::Simple);
  Ref<Texture2D> tex(AssetLibrary::Of(World()).Create<Texture2D>("t", 50, 50));
  image.SetSprite(Sprite::Create(tex, Rect(0, 0, 50, 50)));
  image.SetPreserveAspect(true);
  std::vector<Vector2> points, uvs;
  image.BuildShape(points, uvs);
  // The height limits the square sprite: 50 x 50 grows to 100 x 100 in the 200 x 100 rect, leaving
  // 50 free on each side.
  EXPECT_NEAR(Area(points), 100 * 100, 1e-2f);
  EXPECT_NEAR(Centroid(points).x, 0, 1e-3f);
  image.SetNativeSize();
  EXPECT_EQ(Rt(image.GetSceneObject()).SizeDelta(), Vector2(50, 50));
}

}  // namespace
