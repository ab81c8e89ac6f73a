#pragma once
// Turns the world into draw lists, on the CPU only. The scene, per camera in depth order: the
// camera's background (colour or sky backdrop), then sprites, lines and trails by sorting layer and
// order (farther first among equals), then world text, then the canvases that camera draws; after
// all cameras, the overlay canvases. The GUI pass is a list of its own, built after OnGui ran.
// Everything is looked up through the presentation registry's handles during the build only.

#include <vector>

#include "host/presentation/TextLayout.h"
#include "host/render/DrawList.h"

namespace Host {

class World;
class Transform;
class Camera;
class Canvas;
class SpriteRenderer;
class LineRenderer;
class TrailRenderer;
class WorldText;
class Image;
class Label;
class Renderer;

struct FrameCounts {
  int sprites = 0, lines = 0, trails = 0, worldTexts = 0, images = 0, labels = 0, guiItems = 0;
  int missingGlyphs = 0;  // characters drawn as boxes because no face of their font has them
};

class FrameBuilder {
 public:
  void BuildScene(World& world, DrawList& out);
  void BuildGui(World& world, DrawList& out);
  const FrameCounts& Counts() const { return mCounts; }

 private:
  struct Item {
    Renderer* renderer;
    int kind;  // 0 sprite, 1 line, 2 trail
    int layer, order;
    float distance;
    std::size_t index;
  };
  void Background(World& world, Camera& cam, DrawList& out);
  void Sprite(SpriteRenderer& r, DrawList& out);
  void Line(LineRenderer& r, const Camera& cam, DrawList& out);
  void Trail(TrailRenderer& r, const Camera& cam, double now, DrawList& out);
  void Text(WorldText& t, World& world, DrawList& out);
  void CanvasTree(Canvas& c, DrawList& out);
  void Walk(Transform& t, const Matrix4x4& parent, float alpha, float ppu, DrawList& out);
  void ImageShape(Image& image, const Matrix4x4& m, float alpha, DrawList& out);
  void LabelText(Label& label, const Matrix4x4& m, float alpha, float ppu, DrawList& out);
  void Strip(ObjectId texture, DrawLayer layer, Vector3 viewDir, DrawList& out);
  void SmoothStrip(int between);

  FrameCounts mCounts;
  std::vector<Item> mItems;
  TextLayout mLayout;
  std::vector<Vector2> mPoints, mUvs;
  std::vector<DrawVertex> mFan;
  // The strip being built: points, widths, colours and u coordinates.
  std::vector<Vector3> mStripPoints;
  std::vector<float> mStripWidths, mStripU, mAges;
  std::vector<Vector3> mSmoothPoints;  // the smoothed curve, swapped with the strip's points
  std::vector<float> mSmoothAges;
  std::vector<Color> mStripColors;
};

}  // namespace Host
