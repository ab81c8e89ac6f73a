/*
 * Turns a world's cameras, renderers, texts, canvases and GUI commands into passes of quads,
 * strips and fans in a draw list. BuildScene works camera by camera: background, sorted sprites,
 * lines and trails, then world texts, then the canvases bound to that camera; canvases without a
 * camera share one last pass. BuildGui clears the list it is given and adds to counters that only
 * BuildScene resets, so a frame's scene is built first and its list must be consumed or separate.
 * The member arrays are scratch space overwritten from item to item, and Line and Trail fill the
 * strip arrays that Strip reads.
 */
#include "host/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Material.h"
#include "host/presentation/PresentationService.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/presentation/WorldText.h"
#include "host/scene/World.h"

namespace Host {

namespace {

// Adding 0.5 rounds to the nearest step: 0.5 becomes 128. Tints that push a channel above 1
// saturate at 255 instead of wrapping.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

DrawVertex Vert(Vector3 p, float u, float v, Color c) {
  return {p.x, p.y, p.z, u, v, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Colour, offset and scale a material puts on what it draws.
struct MaterialLook {
  // The defaults change nothing when multiplied or added in, so a renderer without a material
  // needs no special case.
  Color tint = Color::White();
  Vector2 offset;
  Vector2 scale{1, 1};
  bool moved = false;
  Ref<Texture2D> mainTexture;
};

MaterialLook LookOf(const Renderer& r) {
  MaterialLook look;
  if (const Material* m = r.SharedMaterial().Get()) {
    if (m->Properties().Has("_Color", MaterialPropertyType::Color)) look.tint = m->GetColor();
    if (m->Properties().Has("_MainTex", MaterialPropertyType::Texture)) {
      look.offset = m->GetTextureOffset("_MainTex");
      look.scale = m->GetTextureScale("_MainTex");
      look.mainTexture = m->GetTexture("_MainTex");
      // Tells Sprite whether the texture coordinates need transforming and may leave the 0 to 1
      // range.
      look.moved = !(look.offset == Vector2()) || !(look.scale == Vector2(1, 1));
    }
  }
  if (const MaterialPropertyBlock* b = r.PropertyBlock();
      b && b->Properties().Has("_Color", MaterialPropertyType::Color))
    look.tint = look.tint * b->GetColor("_Color");
  return look;
}

// Leaves out the parents; Walk multiplies their matrices in on the way down.
Matrix4x4 LocalMatrix(const Transform& t) {
  return Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

Rect FullScreen(World& w) {
  const InputState& in = w.GetInput();
  return {0, 0, static_cast<float>(in.ScreenWidth()), static_cast<float>(in.ScreenHeight())};
}

Color Opaque(Color c) { return {c.r, c.g, c.b, 1}; }

}  // namespace

void FrameBuilder::BuildScene(World& world, DrawList& out) {
  out.Clear();
  // The counters add up over the whole frame, across cameras, so an item seen by two cameras
  // counts twice.
  mCounts = {};
  PresentationService& ps = PresentationService::Of(world);
  ps.UpdateTrails();
  ps.LayoutCanvases();
  AssetLibrary& lib = AssetLibrary::Of(world);
  lib.WhiteTexture();
  double now = world.GetTime().time;

  std::vector<Camera*> cams = CamerasInDrawOrder(world);
  std::vector<Canvas*> canvases = RootCanvasesInDrawOrder(world);
  // Without a camera nothing else would clear the screen, so a black pass is begun for the overlay
  // canvases to draw over.
  if (cams.empty()) out.BeginPass(Matrix4x4::Identity(), FullScreen(world), Color::Black());

  for (Camera* cam : cams) {
    Background(world, *cam, out);
    Vector3 camPos = cam->GetTransform().Position(), forward = cam->GetTransform().Forward();

    mItems.clear();
    const auto& renderers = ps.Renderers();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
      Renderer* r = renderers[i].Get();
      if (!r || !r->IsActiveAndEnabled() || !cam->DrawsLayer(r->GetSceneObject().Layer())) continue;
      // The type is settled once here, which is what makes the static_casts in the drawing loop
      // valid. Other renderers get -1 and are left out.
      int kind = dynamic_cast<SpriteRenderer*>(r)
                     ? 0
                     : (dynamic_cast<LineRenderer*>(r) ? 1 : (dynamic_cast<TrailRenderer*>(r) ? 2 : -1));
      if (kind < 0) continue;
      // Depth along the view direction, not straight-line distance: with the camera at z -10
      // looking along +z, an object at z 5 has depth 15 however far it lies to the side.
      float d = Vector3::Dot(r->GetTransform().Position() - camPos, forward);
      mItems.push_back({r, kind, r->SortingLayer(), r->SortingOrder(), d, i});
    }
    // Layer decides first, then order, then depth with the farthest first so nearer items cover
    // it. std::sort doesn't keep equal items in place, so the list index settles ties and
    // overlapping items don't swap from frame to frame.
    std::sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.index < b.index;
    });
    for (const Item& it : mItems) {
      out.SetAdditive(it.renderer->Additive());
      if (it.kind == 0) Sprite(*static_cast<SpriteRenderer*>(it.renderer), out);
      else if (it.kind == 1) Line(*static_cast<LineRenderer*>(it.renderer), *cam, out);
      else Trail(*static_cast<TrailRenderer*>(it.renderer), *cam, now, out);
    }
    // Otherwise the last renderer's blending would carry over to the texts and canvases.
    out.SetAdditive(false);

    struct TextItem {
      WorldText* text;
      int order;
      float distance;
      std::size_t index;
    };
    std::vector<TextItem> texts;
    const auto& all = ps.WorldTexts();
    for (std::size_t i = 0; i < all.size(); ++i) {
      WorldText* t = all[i].Get();
      if (!t || !t->IsActiveAndEnabled() || t->Text().empty() || !cam->DrawsLayer(t->GetSceneObject().Layer()))
        continue;
      texts.push_back({t, t->SortingOrder(), Vector3::Dot(t->GetTransform().Position() - camPos, forward), i});
    }
    // The same rule as for renderers, without layers. Texts are added after the whole renderer
    // list, so a sprite's sorting order can't lift it above a text.
    std::sort(texts.begin(), texts.end(), [](const TextItem& a, const TextItem& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.index < b.index;
    });
    for (auto& t : texts) Text(*t.text, world, out);

    for (Canvas* c : canvases)
      if (c->RenderCamera() == cam) CanvasTree(*c, out);
  }

  // Begun only when the first overlay canvas turns up, with that canvas's projection, and shared
  // by the ones after it. It is given no clear colour, so the cameras' picture stays underneath.
  bool overlayPass = false;
  for (Canvas* c : canvases) {
    if (c->RenderCamera()) continue;
    if (!overlayPass) {
      out.BeginPass(c->ViewProjection(), FullScreen(world));
      overlayPass = true;
    }
    CanvasTree(*c, out);
  }
}

// Both paths end with a pass in the camera's own projection, which the items BuildScene adds next
// rely on.
void FrameBuilder::Background(World& world, Camera& cam, DrawList& out) {
  Rect viewport = cam.PixelRect();
  CameraClearFlags flags = cam.ClearFlags();
  // Skybox mode without a sky material leaves this null and falls through to a plain clear in the
  // background colour.
  Material* sky = flags == CameraClearFlags::Skybox ? PresentationService::Of(world).Skybox().Get() : nullptr;
  if (sky) {
    // The backdrop: the panorama stretched over the viewport, turned by "_Rotation" degrees.
    out.BeginPass(Matrix4x4::Ortho(0, 1, 0, 1, -1, 1), viewport, Opaque(cam.BackgroundColor()));
    // The tint is doubled, so mid grey (0.5) leaves the panorama unchanged. Alpha is put back to 1
    // below, after the colour has been scaled.
    Color tint = sky->HasProperty("_Tint") ? sky->GetColor("_Tint") * 2.0f : Color::White();
    if (sky->HasProperty("_Exposure")) tint = tint * sky->GetFloat("_Exposure");
    tint.a = 1;
    Texture2D* tex = sky->MainTexture().Get();
    // Turning by 90 degrees shifts the left edge by -0.25, a quarter of the panorama.
    float u0 = -sky->GetFloat("_Rotation") / 360.0f;
    // The view shows the middle half of the texture's height, and a quarter of its width per unit
    // of aspect ratio: 1920 by 1080 spans about 0.44. That keeps a panorama twice as wide as high
    // in proportion. A zero height counts as square.
    float span = 0.25f * (viewport.height > 0 ? viewport.width / viewport.height : 1.0f);
    DrawVertex v[4] = {Vert({0, 0, 0}, u0, 0.25f, tint), Vert({1, 0, 0}, u0 + span, 0.25f, tint),
                       Vert({1, 1, 0}, u0 + span, 0.75f, tint), Vert({0, 1, 0}, u0, 0.75f, tint)};
    ObjectId id = tex ? tex->Id() : AssetLibrary::Of(world).WhiteTexture().Id();
    // The texture has to repeat, as `u0` can be negative and `u0 + span` can pass 1.
    out.AddQuad(id, tex != nullptr, DrawLayer::Background, v);
    // A second pass for the camera's projection, without a clear colour that would wipe out the
    // backdrop.
    out.BeginPass(cam.ViewProjectionMatrix(), viewport);
    return;
  }
  std::optional<Color> clear;
  // Other clear flags leave `clear` empty, so what earlier passes drew stays.
  if (flags == CameraClearFlags::SolidColor || flags == CameraClearFlags::Skybox) clear = Opaque(cam.BackgroundColor());
  out.BeginPass(cam.ViewProjectionMatrix(), viewport, clear);
}

void FrameBuilder::Sprite(SpriteRenderer& r, DrawList& out) {
  // The qualifier is needed because inside this class Sprite names the method.
  Host::Sprite* s = r.GetSprite().Get();
  if (!s) return;
  Texture2D* tex = s->GetTexture().Get();
  if (!tex) return;
  Rect b = s->Bounds(), uv = s->UvRect();
  float u0 = uv.x, u1 = uv.XMax(), v0 = uv.y, v1 = uv.YMax();
  // Flipping swaps texture coordinates rather than corners, so the quad's position and winding
  // stay the same.
  if (r.FlipX()) std::swap(u0, u1);
  if (r.FlipY()) std::swap(v0, v1);
  MaterialLook look = LookOf(r);
  // Applied after the flip. A scale of 2 with offset 0.25 maps 0 to 1 onto 0.25 to 2.25, which is
  // why a moved texture is drawn repeating whatever its own wrap mode.
  if (look.moved) {
    u0 = u0 * look.scale.x + look.offset.x;
    u1 = u1 * look.scale.x + look.offset.x;
    v0 = v0 * look.scale.y + look.offset.y;
    v1 = v1 * look.scale.y + look.offset.y;
  }
  Color c = r.GetColor() * look.tint;
  Matrix4x4 m = LocalToWorldMatrix(r.GetTransform());
  DrawVertex v[4] = {Vert(m.MultiplyPoint3x4({b.XMin(), b.YMin(), 0}), u0, v0, c),
                     Vert(m.MultiplyPoint3x4({b.XMax(), b.YMin(), 0}), u1, v0, c),
                     Vert(m.MultiplyPoint3x4({b.XMax(), b.YMax(), 0}), u1, v1, c),
                     Vert(m.MultiplyPoint3x4({b.XMin(), b.YMax(), 0}), u0, v1, c)};
  out.AddQuad(tex->Id(), look.moved || tex->WrapMode() == TextureWrapMode::Repeat, DrawLayer::Sprite, v);
  ++mCounts.sprites;
}

// Draws a ribbon through mStripPoints, turned to face the viewer. The caller must have filled
// mStripWidths, mStripColors and mStripU with one entry per point, as they are indexed together
// without checks.
void FrameBuilder::Strip(ObjectId texture, DrawLayer layer, Vector3 viewDir, DrawList& out) {
  // Each point makes two vertices and the strip has to fit one batch, so points past the limit are
  // not drawn.
  std::size_t n = std::min<std::size_t>(mStripPoints.size(), DrawList::MaxBatchVertices / 2);
  if (n < 2) return;
  std::uint16_t* idx;
  std::uint16_t base;
  // Four points take 8 vertices and 18 indices. Add hands back where to write both, and `base`,
  // the number of the first vertex for the indices below.
  DrawVertex* v = out.Add(texture, false, layer, static_cast<int>(n * 2), static_cast<int>((n - 1) * 6), idx, base);
  auto normalOf = [&](Vector3 d) {
    // At right angles to both the view and the segment, so the ribbon shows its full width. A
    // segment pointing along the view gives a zero product, and a perpendicular in the xy plane
    // stands in.
    Vector3 nrm = Vector3::Cross(viewDir, d).Normalized();
    return nrm == Vector3() ? Vector3(-d.y, d.x, 0).Normalized() : nrm;
  };
  Vector3 lastDir{1, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    // A zero vector marks a missing neighbour at either end, and also a neighbour at the same
    // position.
    Vector3 prev = i > 0 ? (mStripPoints[i] - mStripPoints[i - 1]).Normalized() : Vector3();
    Vector3 next = i + 1 < n ? (mStripPoints[i + 1] - mStripPoints[i]).Normalized() : Vector3();
    Vector3 dir = (prev + next).Normalized();
    // The sum is zero where the path doubles back on itself or neither side has a direction. It
    // then takes the next segment's direction, else the previous one's, else the last direction
    // used.
    if (dir == Vector3()) dir = next == Vector3() ? (prev == Vector3() ? lastDir : prev) : next;
    lastDir = dir;
    Vector3 nrm = normalOf(dir);
    // Mitre joints keep the width across the corner, up to twice the width at sharp turns.
    float k = 1;
    if (!(prev == Vector3()) && !(next == Vector3())) {
      // The cosine of half the turn. A right-angle corner gives 0.707 and widens the joint 1.41
      // times; from a 120 degree turn on, the floor of 0.5 holds it at 2.
      float c = Vector3::Dot(nrm, normalOf(next));
      k = 1.0f / std::max(c, 0.5f);
    }
    Vector3 off = nrm * (mStripWidths[i] * 0.5f * k);
    v[i * 2] = Vert(mStripPoints[i] + off, mStripU[i], 1, mStripColors[i]);
    v[i * 2 + 1] = Vert(mStripPoints[i] - off, mStripU[i], 0, mStripColors[i]);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Point i owns vertices a and a + 1, the next point a + 2 and a + 3; the two triangles between
    // them share the diagonal from a to a + 3.
    auto a = static_cast<std::uint16_t>(base + i * 2);
    const std::uint16_t q[6] = {a,
                                static_cast<std::uint16_t>(a + 1),
                                static_cast<std::uint16_t>(a + 3),
                                static_cast<std::uint16_t>(a + 3),
                                static_cast<std::uint16_t>(a + 2),
                                a};
    std::copy(q, q + 6, idx + i * 6);
  }
}

void FrameBuilder::Line(LineRenderer& r, const Camera& cam, DrawList& out) {
  const auto& pos = r.Positions();
  if (pos.size() < 2) return;
  Matrix4x4 m = r.UseWorldSpace() ? Matrix4x4::Identity() : LocalToWorldMatrix(r.GetTransform());
  mStripPoints.clear();
  for (auto& p : pos) mStripPoints.push_back(m.MultiplyPoint3x4(p));
  // Repeating the first point closes the loop with an ordinary segment, whose length counts
  // towards the total below.
  if (r.Loop()) mStripPoints.push_back(mStripPoints.front());
  std::vector<float> along(mStripPoints.size(), 0);
  for (std::size_t i = 1; i < mStripPoints.size(); ++i)
    along[i] = along[i - 1] + Vector3::Distance(mStripPoints[i], mStripPoints[i - 1]);
  float total = along.back();
  MaterialLook look = LookOf(r);
  mStripWidths.clear();
  mStripColors.clear();
  mStripU.clear();
  for (std::size_t i = 0; i < mStripPoints.size(); ++i) {
    // Width and colour follow distance, not point number: points at 0, 1 and 4 along the line get
    // t of 0, 0.25 and 1. If the points coincide, the total is 0 and the point number is used to
    // avoid dividing by it.
    float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(mStripPoints.size() - 1);
    mStripWidths.push_back(Mathf::Lerp(r.StartWidth(), r.EndWidth(), t));
    mStripColors.push_back(Color::Lerp(r.StartColor(), r.EndColor(), t) * look.tint);
    mStripU.push_back(t);
  }
  // Without a material texture the white one lets the line's colours through unchanged.
  Texture2D* tex = look.mainTexture.Get();
  World& w = r.GetSceneObject().GetWorld();
  Strip(tex ? tex->Id() : AssetLibrary::Of(w).WhiteTexture().Id(), DrawLayer::Line, cam.GetTransform().Forward(), out);
  ++mCounts.lines;
}

void FrameBuilder::Trail(TrailRenderer& r, const Camera& cam, double now, DrawList& out) {
  // Fills the points and their ages side by side, ending at the object. Both arrays must stay the
  // same length from here on.
  r.DrawPoints(mStripPoints, mAges, now);
  if (mStripPoints.size() < 2) return;
  // Two points already make a straight line, so smoothing starts at three. It lengthens both
  // arrays, so the point count is read only afterwards.
  if (r.Smoothing() > 0 && mStripPoints.size() >= 3) SmoothStrip(r.Smoothing());
  MaterialLook look = LookOf(r);
  mStripWidths.clear();
  mStripColors.clear();
  mStripU.clear();
  // A lifetime of zero would divide by zero below.
  float life = r.Time() > 0 ? r.Time() : 1;
  float taper = r.HeadTaper();
  // Distance back from the object (the last point), for the pointed head.
  float fromHead = 0;
  std::size_t n = mStripPoints.size();
  mStripWidths.resize(n);
  // Runs from the object backwards, because the taper depends on distance from the head.
  // mStripWidths holds only the taper factor for now; the next loop multiplies the real width in.
  for (std::size_t k = n; k-- > 0;) {
    if (k + 1 < n) fromHead += Vector3::Distance(mStripPoints[k], mStripPoints[k + 1]);
    float w = 1;
    if (taper > 0 && fromHead < taper) {
      float h = fromHead / taper;
      // Halfway along the taper the width is already 0.5 * 1.5 = 0.75 of full. The curve is level
      // where it reaches 1, so no kink shows there.
      w = h * (2 - h);  // rounds off towards the full width
    }
    mStripWidths[k] = w;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // An age of 0.5 in a life of 2 gives t 0.25 and u 0.75, so the texture's u = 1 edge sits at
    // the object. Ages past the lifetime stay at the end values.
    float t = Mathf::Clamp01(mAges[i] / life);  // 0 at the object, 1 at the end of the trail
    mStripWidths[i] *= Mathf::Lerp(r.StartWidth(), r.EndWidth(), t);
    mStripColors.push_back(Color::Lerp(r.StartColor(), r.EndColor(), t) * look.tint);
    mStripU.push_back(1 - t);
  }
  Texture2D* tex = look.mainTexture.Get();
  World& w = r.GetSceneObject().GetWorld();
  Strip(tex ? tex->Id() : AssetLibrary::Of(w).WhiteTexture().Id(), DrawLayer::Line, cam.GetTransform().Forward(), out);
  ++mCounts.trails;
}

// Replaces the strip's points (and their ages) by a Catmull-Rom curve through them, `between`
// points added in each segment; the ends are continued straight.
void FrameBuilder::SmoothStrip(int between) {
  // Needs at least two points, as the continued ends read the second and second-to-last. n points
  // become (n - 1) * (between + 1) + 1: four with `between` 2 become ten.
  std::size_t n = mStripPoints.size();
  mSmoothPoints.clear();
  mSmoothAges.clear();
  auto at = [&](std::ptrdiff_t i) {
    // Mirrors the neighbour through the end point: ends at 0 with a neighbour at 3 continue to -3.
    if (i < 0) return mStripPoints[0] * 2 - mStripPoints[1];
    if (i >= static_cast<std::ptrdiff_t>(n)) return mStripPoints[n - 1] * 2 - mStripPoints[n - 2];
    return mStripPoints[static_cast<std::size_t>(i)];
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    auto k = static_cast<std::ptrdiff_t>(i);
    Vector3 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    // j = 0 gives p1 itself, so the original points stay on the curve. t stops short of 1, as the
    // next segment starts with that point; the very last one is added after the loop.
    for (int j = 0; j <= between; ++j) {
      float t = static_cast<float>(j) / static_cast<float>(between + 1);
      float t2 = t * t, t3 = t2 * t;
      Vector3 p = (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
      mSmoothPoints.push_back(p);
      mSmoothAges.push_back(Mathf::Lerp(mAges[i], mAges[i + 1], t));
    }
  }
  mSmoothPoints.push_back(mStripPoints[n - 1]);
  mSmoothAges.push_back(mAges[n - 1]);
  // The results go to separate arrays because the curve still reads its old neighbours. Swapping
  // avoids a copy and keeps both allocations for the next trail.
  mStripPoints.swap(mSmoothPoints);
  mAges.swap(mSmoothAges);
}

void FrameBuilder::Text(WorldText& t, World& world, DrawList& out) {
  Ref<Font> fontRef = t.GetFont() ? t.GetFont() : AssetLibrary::Of(world).DefaultFont();
  Font* font = fontRef.Get();
  if (!font) return;
  t.Layout(*font, mLayout);
  mCounts.missingGlyphs += mLayout.missingGlyphs;
  float k = t.UnitScale();
  // The layout's own units are scaled first and then placed by the transform, so the outline
  // offsets below are in layout units too.
  Matrix4x4 m = LocalToWorldMatrix(t.GetTransform()) * Matrix4x4::Scale({k, k, 1});
  Color c = t.GetColor();
  ObjectId atlas = font->AtlasTexture().Id();
  if (float o = t.OutlineWidth(); o > 0) {
    // Eight offset copies in the outline colour under the glyphs.
    Color oc = t.OutlineColor();
    // The outline fades with the text: both at half alpha give 0.25.
    oc.a *= c.a;
    // The diagonals use 0.7, close to 1 over the square root of 2, so the eight copies lie at
    // nearly the same distance.
    static constexpr float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    for (const auto& d : kDirs) {
      float dx = d[0] * o, dy = d[1] * o;
      for (const TextQuad& q : mLayout.quads) {
        DrawVertex v[4] = {Vert(m.MultiplyPoint3x4({q.x0 + dx, q.y0 + dy, 0}), q.uv0.x, q.uv0.y, oc),
                           Vert(m.MultiplyPoint3x4({q.x1 + dx, q.y0 + dy, 0}), q.uv1.x, q.uv0.y, oc),
                           Vert(m.MultiplyPoint3x4({q.x1 + dx, q.y1 + dy, 0}), q.uv1.x, q.uv1.y, oc),
                           Vert(m.MultiplyPoint3x4({q.x0 + dx, q.y1 + dy, 0}), q.uv0.x, q.uv1.y, oc)};
        out.AddQuad(atlas, false, DrawLayer::WorldText, v);
      }
    }
  }
  for (const TextQuad& q : mLayout.quads) {
    DrawVertex v[4] = {Vert(m.MultiplyPoint3x4({q.x0, q.y0, 0}), q.uv0.x, q.uv0.y, c),
                       Vert(m.MultiplyPoint3x4({q.x1, q.y0, 0}), q.uv1.x, q.uv0.y, c),
                       Vert(m.MultiplyPoint3x4({q.x1, q.y1, 0}), q.uv1.x, q.uv1.y, c),
                       Vert(m.MultiplyPoint3x4({q.x0, q.y1, 0}), q.uv0.x, q.uv1.y, c)};
    out.AddQuad(atlas, false, DrawLayer::WorldText, v);
  }
  ++mCounts.worldTexts;
}

void FrameBuilder::CanvasTree(Canvas& c, DrawList& out) {
  Transform& root = c.GetTransform();
  // Walk applies the root's own local matrix, so only what lies above the root goes in here; using
  // the root's world matrix would apply its local part twice.
  Matrix4x4 parent = root.Parent() ? LocalToWorldMatrix(*root.Parent()) : Matrix4x4::Identity();
  Walk(root, parent, 1.0f, c.PixelsPerUnit(), out);
}

// Visits a parent before its children and siblings in index order, so later objects are drawn over
// earlier ones. The matrix and alpha are passed by value down the recursion and don't leak to
// siblings.
void FrameBuilder::Walk(Transform& t, const Matrix4x4& parent, float alpha, float ppu, DrawList& out) {
  SceneObject& o = t.GetSceneObject();
  // The object's own flag is enough inside the tree, as the walk never gets below an inactive
  // parent.
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  // Group alphas multiply on the way down, 0.5 inside 0.5 giving 0.25, unless a group ignores its
  // parents and starts again from its own value.
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled())
    alpha = g->IgnoreParentGroups() ? g->Alpha() : alpha * g->Alpha();
  if (alpha <= 0) return;  // nothing below shows
  Matrix4x4 m = parent * LocalMatrix(t);
  for (auto& comp : o.Components()) {
    auto* g = dynamic_cast<Graphic*>(comp.get());
    if (!g || g->IsDestroyed() || !g->Enabled()) continue;
    // Other kinds of Graphic draw nothing themselves, but the object's children are still visited.
    if (auto* image = dynamic_cast<Image*>(g)) ImageShape(*image, m, alpha, out);
    else if (auto* label = dynamic_cast<Label*>(g)) LabelText(*label, m, alpha, ppu, out);
  }
  for (int i = 0; i < t.ChildCount(); ++i) Walk(*t.GetChild(i), m, alpha, ppu, out);
}

void FrameBuilder::ImageShape(Image& image, const Matrix4x4& m, float alpha, DrawList& out) {
  Color c = image.GetColor() * image.StateTint();
  c.a *= alpha;
  if (c.a <= 0) return;
  image.BuildShape(mPoints, mUvs);
  if (mPoints.size() < 3) return;
  Host::Sprite* s = image.GetSprite().Get();
  Texture2D* tex = s ? s->GetTexture().Get() : nullptr;
  // A sprite whose texture is missing draws nothing, while an image with no sprite at all becomes
  // a plain shape in its colour, using the white texture.
  if (s && !tex) return;
  ObjectId id = tex ? tex->Id() : AssetLibrary::Of(image.GetSceneObject().GetWorld()).WhiteTexture().Id();
  mFan.clear();
  // BuildShape's outline is in the object's local space; each corner is paired with the texture
  // coordinate of the same index.
  for (std::size_t i = 0; i < mPoints.size(); ++i)
    mFan.push_back(Vert(m.MultiplyPoint3x4({mPoints[i].x, mPoints[i].y, 0}), mUvs[i].x, mUvs[i].y, c));
  out.AddFan(id, tex && tex->WrapMode() == TextureWrapMode::Repeat, DrawLayer::Canvas, mFan.data(),
             static_cast<int>(mFan.size()));
  ++mCounts.images;
}

void FrameBuilder::LabelText(Label& label, const Matrix4x4& m, float alpha, float ppu, DrawList& out) {
  if (label.Text().empty()) return;
  Color c = label.GetColor() * label.StateTint();
  c.a *= alpha;
  if (c.a <= 0) return;
  Ref<Font> font = label.ResolvedFont();
  if (!font) return;
  // The layout depends on the canvas's pixels per unit, handed down through Walk; the quads are in
  // local space and `m` places them.
  const TextLayout& layout = label.Layout(ppu);
  mCounts.missingGlyphs += layout.missingGlyphs;
  ObjectId atlas = font->AtlasTexture().Id();
  for (const TextQuad& q : layout.quads) {
    DrawVertex v[4] = {Vert(m.MultiplyPoint3x4({q.x0, q.y0, 0}), q.uv0.x, q.uv0.y, c),
                       Vert(m.MultiplyPoint3x4({q.x1, q.y0, 0}), q.uv1.x, q.uv0.y, c),
                       Vert(m.MultiplyPoint3x4({q.x1, q.y1, 0}), q.uv1.x, q.uv1.y, c),
                       Vert(m.MultiplyPoint3x4({q.x0, q.y1, 0}), q.uv0.x, q.uv1.y, c)};
    out.AddQuad(atlas, false, DrawLayer::Canvas, v);
  }
  ++mCounts.labels;
}

void FrameBuilder::BuildGui(World& world, DrawList& out) {
  out.Clear();
  GuiService* gui = world.FindService<GuiService>();
  // With no commands the list stays cleared and has no pass, so there is nothing to draw.
  if (!gui || gui->Commands().empty()) return;
  Rect screen = FullScreen(world);
  float h = screen.height;
  // One unit is one pixel, with the origin at the bottom left and y up.
  out.BeginPass(Matrix4x4::Ortho(0, screen.width, 0, h, -1, 1), screen);
  ObjectId white = AssetLibrary::Of(world).WhiteTexture().Id();
  auto quad = [&](ObjectId tex, Rect r, Color c) {
    DrawVertex v[4] = {Vert({r.XMin(), r.YMin(), 0}, 0, 0, c), Vert({r.XMax(), r.YMin(), 0}, 1, 0, c),
                       Vert({r.XMax(), r.YMax(), 0}, 1, 1, c), Vert({r.XMin(), r.YMax(), 0}, 0, 1, c)};
    out.AddQuad(tex, false, DrawLayer::Gui, v);
  };
  for (const GuiCommand& cmd : gui->Commands()) {
    // Command rectangles measure y down from the top. On a screen 600 high, y 10 and height 50
    // give a bottom edge at 540.
    Rect r(cmd.rect.x, h - cmd.rect.y - cmd.rect.height, cmd.rect.width, cmd.rect.height);
    // The order sets what covers what: background colour, background texture, image, then text.
    if (cmd.look.background.a > 0) quad(white, r, cmd.look.background * cmd.tint);
    if (Texture2D* bt = cmd.look.backgroundTexture.Get()) quad(bt->Id(), r, cmd.tint);
    if (Texture2D* im = cmd.image.Get()) quad(im->Id(), r, cmd.tint);
    Font* font = cmd.font.Get();
    if (!cmd.text.empty() && font) {
      // With y up, the bottom padding is what moves the content's origin: a rectangle at 540 with
      // 5 below starts its text area at 545.
      Rect content(r.x + cmd.padding.left, r.y + cmd.padding.bottom, r.width - cmd.padding.Horizontal(),
                   r.height - cmd.padding.Vertical());
      TextSettings s;
      s.fontSize = cmd.fontSize;
      s.style = cmd.fontStyle;
      s.anchor = cmd.alignment;
      s.wrap = cmd.wordWrap;
      // Overwrites the layout Text also uses, so its quads must be added before the next command
      // is laid out.
      LayoutText(*font, cmd.text, s, content, 1, mLayout);
      mCounts.missingGlyphs += mLayout.missingGlyphs;
      Color c = cmd.look.textColor * cmd.tint;
      ObjectId atlas = font->AtlasTexture().Id();
      for (const TextQuad& q : mLayout.quads) {
        DrawVertex v[4] = {Vert({q.x0, q.y0, 0}, q.uv0.x, q.uv0.y, c), Vert({q.x1, q.y0, 0}, q.uv1.x, q.uv0.y, c),
                           Vert({q.x1, q.y1, 0}, q.uv1.x, q.uv1.y, c), Vert({q.x0, q.y1, 0}, q.uv0.x, q.uv1.y, c)};
        out.AddQuad(atlas, false, DrawLayer::Gui, v);
      }
    }
    // Counts commands, including those that added no quad.
    ++mCounts.guiItems;
  }
}

}  // namespace Host
