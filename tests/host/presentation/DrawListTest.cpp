/*
 * Builds small scenes and checks the draw list made from them: its passes, its batches and their
 * vertices. A test creates objects through the fixture, calls Build, and reads the list; changes
 * to a renderer or material show in the next Build without a frame step. Components that gather
 * their data during frames, such as trails and the GUI, need Step first. Batches are compared by
 * texture, layer and blending, since a change of texture or blending starts a new one, and colours
 * are compared as bytes, where 0.5 becomes 128.
 */
#include <functional>

#include "PresentationFixture.h"
#include "host/render/SceneRenderer.h"

using namespace Host;

namespace {

// Lets a test supply its GUI code as a function and swap or remove it between frames.
class GuiDrawer : public Behaviour {
 public:
  std::function<void()> draw;

 protected:
  void OnGui() override {
    // Calling an empty std::function throws, so a drawer with nothing set must be skipped.
    if (draw) draw();
  }
};

class DrawLists : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    World().GetInput().SetScreenSize(1280, 720);
  }
  // Every call makes a separate asset with its own id, which is how the tests tell batches apart
  // even when the pixels are the same.
  Ref<Texture2D> Tex(const char* name, Color c = Color::White()) {
    return Ref<Texture2D>(AssetLibrary::Of(World()).Create<Texture2D>(name, 4, 4, c));
  }
  SpriteRenderer& SpriteAt(Ref<Texture2D> tex, Vector3 pos, int order = 0) {
    auto& o = World().CreateSceneObject("Sprite");
    o.GetTransform().SetPosition(pos);
    auto& r = o.AddComponent<SpriteRenderer>();
    // The rectangle covers the whole 4 x 4 texture, so u runs from 0 to 1 before any offset; the
    // scrolling test relies on that.
    r.SetSprite(Sprite::Create(tex, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 4));
    r.SetSortingOrder(order);
    return r;
  }
  // The list comes back by reference, not as a copy. Finish reading one result before building the
  // next, or copy what must be kept, as the trail test does.
  const DrawList& Build() { return SceneRenderer::Of(World()).BuildScene(); }
  // One id per batch, in drawing order, so neighbours that were merged show up as a single entry.
  static std::vector<ObjectId> Textures(const DrawList& l) {
    std::vector<ObjectId> out;
    for (auto& b : l.Batches()) out.push_back(b.texture);
    return out;
  }
  static std::vector<DrawLayer> Layers(const DrawList& l) {
    std::vector<DrawLayer> out;
    for (auto& b : l.Batches()) out.push_back(b.layer);
    return out;
  }
};

TEST_F(DrawLists, TheFrameDrawsBackgroundSpritesTextThenCanvases) {
  if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Camera& cam = MainCamera();
  cam.SetBackgroundColor(Color(0.2f, 0.4f, 0.6f, 0));
  auto a = Tex("a"), b = Tex("b");
  // Sprite a is created first but has the higher order, so finding b ahead of it shows that the
  // sorting order decides and not the order of creation.
  SpriteAt(a, {0, 0, 0}, 1);
  SpriteAt(b, {1, 0, 0}, 0);
  auto& text = World().CreateSceneObject("Text").AddComponent<WorldText>();
  text.SetText("Hit");
  Canvas& camCanvas = OverlayCanvas("Camera canvas");
  camCanvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
  camCanvas.SetWorldCamera(&cam);
  UiObject("Label", &camCanvas.GetTransform()).AddComponent<Label>().SetText("12");
  Canvas& overlay = OverlayCanvas();
  UiObject("Panel", &overlay.GetTransform()).AddComponent<Image>();

  const DrawList& l = Build();
  // The first pass is the camera's, with its sprites, world text and camera canvas; the second
  // holds the overlay canvas.
  ASSERT_EQ(l.Passes().size(), 2u);
  ASSERT_TRUE(l.Passes()[0].clear.has_value());
  EXPECT_EQ(*l.Passes()[0].clear, Color(0.2f, 0.4f, 0.6f, 1));  // the screen is opaque
  EXPECT_FALSE(l.Passes()[1].clear.has_value());
  ObjectId atlas = AssetLibrary::Of(World()).DefaultFont()->AtlasTexture().Id();
  ObjectId white = AssetLibrary::Of(World()).WhiteTexture().Id();
  // World text and the camera's canvas label share the atlas and so one draw call.
  EXPECT_EQ(Textures(l), (std::vector<ObjectId>{b.Id(), a.Id(), atlas, white}));
  // The merged text batch carries the layer of what opened it, WorldText, so the camera canvas has
  // no entry of its own. The Canvas entry is the overlay panel.
  EXPECT_EQ(Layers(l),
            (std::vector<DrawLayer>{DrawLayer::Sprite, DrawLayer::Sprite, DrawLayer::WorldText, DrawLayer::Canvas}));
  EXPECT_EQ(l.Passes()[1].batchCount, 1u);
}

// All the sprites tie on order and distance and so keep their order of creation: a, b, a, b, which
// allows no merging. Each is a quad of 4 vertices and 6 indices, hence 400 and 600.
TEST_F(DrawLists, OneDrawCallPerTextureChangeInDrawingOrder) {
  MainCamera();
  Ref<Texture2D> tex[2] = {Tex("a"), Tex("b")};
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < 100; ++i) sprites.push_back(&SpriteAt(tex[i % 2], {0, 0, 0}));
  const DrawList& mixed = Build();
  EXPECT_EQ(mixed.Batches().size(), 100u);
  EXPECT_EQ(mixed.TextureChanges(), 100);
  EXPECT_EQ(mixed.Vertices().size(), 400u);
  EXPECT_EQ(mixed.Indices().size(), 600u);
  // Sorted by texture, the same sprites cost two.
  for (int i = 0; i < 100; ++i) sprites[static_cast<std::size_t>(i)]->SetSortingOrder(i % 2);
  // Even sprites, all with texture a, now have order 0 and odd ones order 1, so each texture forms
  // one unbroken run.
  const DrawList& sorted = Build();
  EXPECT_EQ(sorted.Batches().size(), 2u);
  EXPECT_EQ(sorted.TextureChanges(), 2);
  EXPECT_EQ(SceneRenderer::Of(World()).Stats().counts.sprites, 100);
}

TEST_F(DrawLists, SortingLayerThenOrderThenDistance) {
  MainCamera({0, 0, -10});
  auto near = Tex("near"), far = Tex("far"), low = Tex("low"), layered = Tex("layered");
  SpriteAt(near, {0, 0, 0});
  SpriteAt(far, {0, 0, 5});
  SpriteAt(low, {0, 0, 50}, -1);
  // Order -100 would put this first within a layer, but it is drawn last because the layer is
  // compared before the order. Among equal orders the farther sprite goes first, at 15 units from
  // the camera against 10.
  SpriteAt(layered, {0, 0, 0}, -100).SetSortingLayer(1);
  EXPECT_EQ(Textures(Build()), (std::vector<ObjectId>{low.Id(), far.Id(), near.Id(), layered.Id()}));
}

TEST_F(DrawLists, MaterialsAndPropertyBlocksTintAndShiftWhatTheyDraw) {
  MainCamera();
  auto& r = SpriteAt(Tex("t"), {});
  r.SetColor(Color(1, 1, 1, 0.5f));
  // This is the material the renderer draws with, so later edits through m reach the sprite
  // without setting it again.
  Ref<Material> m = r.GetMaterial();
  m->SetColor(Color(1, 0.5f, 1, 1));
  MaterialPropertyBlock block;
  // The block multiplies the material's colour and does not replace it. Red is 1 x 1 x 0.5, green
  // 1 x 0.5 x 1 and alpha 0.5 x 1 x 1, each giving 128, while blue stays at 255.
  block.SetColor("_Color", Color(0.5f, 1, 1, 1));
  r.SetPropertyBlock(block);
  const DrawList& l = Build();
  ASSERT_EQ(l.Vertices().size(), 4u);
  EXPECT_EQ(l.Vertices()[0].r, 128);
  EXPECT_EQ(l.Vertices()[0].g, 128);
  EXPECT_EQ(l.Vertices()[0].b, 255);
  EXPECT_EQ(l.Vertices()[0].a, 128);
  EXPECT_FALSE(l.Batches()[0].repeat);
  // A texture offset scrolls the sprite's texture coordinates, which then wrap.
  m->SetMainTextureOffset({0.25f, 0});
  const DrawList& moved = Build();
  EXPECT_NEAR(moved.Vertices()[0].u, 0.25f, 1e-6f);
  EXPECT_NEAR(moved.Vertices()[1].u, 1.25f, 1e-6f);
  EXPECT_TRUE(moved.Batches()[0].repeat);
  // Flipping swaps the left and right texture coordinates, so the first vertex now gets 1 + 0.25.
  r.SetFlipX(true);
  EXPECT_NEAR(Build().Vertices()[0].u, 1.25f, 1e-6f);
}

TEST_F(DrawLists, OnlyLivingActiveEnabledVisibleThingsAreDrawn) {
  Camera& cam = MainCamera();
  // Every layer except number 3 stays visible.
  cam.SetCullingMask(~(1 << 3));
  auto t = Tex("t");
  SpriteAt(t, {}).GetSceneObject().SetLayer(3);       // culled
  SpriteAt(t, {}).SetEnabled(false);                  // disabled
  SpriteAt(t, {}).GetSceneObject().SetActive(false);  // inactive
  auto& destroyed = SpriteAt(t, {});
  World().Destroy(destroyed);  // the component alone
  auto& noSprite = SpriteAt(t, {});
  // The renderer is alive and enabled here, but has nothing to show.
  noSprite.SetSprite(nullptr);
  auto lost = Tex("lost");
  SpriteAt(lost, {});
  AssetLibrary::Of(World()).Destroy(lost);  // its texture is gone
  SpriteAt(t, {});                          // the one that shows
  const DrawList& l = Build();
  ASSERT_EQ(l.Batches().size(), 1u);
  EXPECT_EQ(l.Batches()[0].texture, t.Id());
  // The batch count alone would not catch a stray sprite, since those using t would merge with the
  // visible one. Four vertices mean exactly one quad.
  EXPECT_EQ(l.Vertices().size(), 4u);
}

TEST_F(DrawLists, CanvasGroupsAndControlTintsColourTheGraphics) {
  Canvas& canvas = OverlayCanvas();
  auto& panel = UiObject("Panel", &canvas.GetTransform());
  auto& group = panel.AddComponent<CanvasGroup>();
  auto& image = UiObject("Image", &panel.GetTransform()).AddComponent<Image>();
  image.SetColor(Color(1, 0.5f, 0, 0.8f));
  group.SetAlpha(0.5f);
  const DrawList& l = Build();
  ASSERT_EQ(l.Vertices().size(), 4u);
  const DrawVertex& v = l.Vertices()[0];
  EXPECT_EQ(v.r, 255);
  EXPECT_EQ(v.g, 128);
  EXPECT_EQ(v.b, 0);
  EXPECT_EQ(v.a, 102);  // 0.8 x 0.5
  // The state tint multiplies the image's own colour: red 1 x 0.5 gives 128.
  image.SetStateTint(Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Build().Vertices()[0].r, 128);
  // At zero alpha no geometry is produced at all, rather than invisible quads.
  group.SetAlpha(0);
  EXPECT_TRUE(Build().Vertices().empty());
}

TEST_F(DrawLists, WithoutCamerasTheScreenIsBlackAndOverlaysStillDraw) {
  Canvas& canvas = OverlayCanvas();
  auto& img = UiObject("Image", &canvas.GetTransform());
  Rt(img).SetSizeDelta({100, 50});
  img.AddComponent<Image>();
  const DrawList& l = Build();
  // Even with no camera a first pass exists to clear the screen; the overlay follows in the
  // second.
  ASSERT_EQ(l.Passes().size(), 2u);
  EXPECT_EQ(*l.Passes()[0].clear, Color::Black());
  ASSERT_EQ(l.Vertices().size(), 4u);
  // Overlay geometry is in screen pixels: the image is centred on the screen.
  float minX = 1e9f, maxX = -1e9f;
  for (auto& v : l.Vertices()) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
  }
  // The screen's centre is at x = 640 and the image is 100 wide: 640 - 50 and 640 + 50.
  EXPECT_NEAR(minX, 590, 1e-3f);
  EXPECT_NEAR(maxX, 690, 1e-3f);
}

TEST_F(DrawLists, ACameraCanvasFallsBackToTheOverlayWhenItsCameraGoes) {
  Camera& cam = MainCamera();
  Canvas& canvas = OverlayCanvas();
  canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas.SetWorldCamera(&cam);
  UiObject("Image", &canvas.GetTransform()).AddComponent<Image>();
  const DrawList& l = Build();
  ASSERT_EQ(l.Passes().size(), 1u);  // drawn in the camera's pass
  EXPECT_EQ(l.Passes()[0].batchCount, 1u);
  // The canvas settings are left alone; losing the camera is enough to move its image to the
  // overlay pass.
  World().Destroy(cam.GetSceneObject());
  const DrawList& after = Build();
  ASSERT_EQ(after.Passes().size(), 2u);  // the black screen, then the overlay
  EXPECT_EQ(after.Passes()[1].batchCount, 1u);
}

TEST_F(DrawLists, TheSkyBackdropDrawsBehindACameraThatAsksForIt) {
  Camera& cam = MainCamera();
  cam.SetClearFlags(CameraClearFlags::Skybox);
  EXPECT_TRUE(Build().Batches().empty());  // no backdrop material: the background colour
  Ref<Material> sky = Material::Create("Sky", "Skybox/Panoramic");
  RenderSettings::SetSkybox(sky);
  const DrawList& l = Build();
  ASSERT_EQ(l.Batches().size(), 1u);
  EXPECT_EQ(l.Batches()[0].layer, DrawLayer::Background);
  EXPECT_EQ(l.Vertices()[0].r, 255);  // the default tint, doubled
  sky->SetFloat("_Rotation", 90);
  // A rotation of 90 degrees is a quarter turn, so u moves by -90 / 360 = -0.25.
  EXPECT_NEAR(Build().Vertices()[0].u, -0.25f, 1e-6f);
  // The backdrop material is still set, but a solid colour camera does not draw it.
  cam.SetClearFlags(CameraClearFlags::SolidColor);
  EXPECT_TRUE(Build().Batches().empty());
}

TEST_F(DrawLists, LinesRunFromTheirStartToTheirEndValues) {
  Camera& cam = MainCamera();
  auto& line = World().CreateSceneObject("Line").AddComponent<LineRenderer>();
  line.SetPositions({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}});
  line.SetStartWidth(1);
  line.SetEndWidth(0.2f);
  line.SetStartColor(Color::Red());
  line.SetEndColor(Color::Blue());
  const DrawList& l = Build();
  // Each point gives two vertices, one on either edge of the line: 2i and 2i + 1 for point i.
  // Three points make 6 vertices, and the two segments between them take 6 indices each.
  ASSERT_EQ(l.Vertices().size(), 6u);
  EXPECT_EQ(l.Indices().size(), 12u);
  const auto& v = l.Vertices();
  EXPECT_NEAR(v[0].y - v[1].y, 1, 1e-4f);     // full width at the start
  EXPECT_NEAR(v[4].y - v[5].y, 0.2f, 1e-4f);  // end width at the end
  EXPECT_EQ(v[0].r, 255);
  EXPECT_EQ(v[5].b, 255);
  // Vertex 2 belongs to the middle point, where red has faded from 1 to 0.5.
  EXPECT_EQ(v[2].r, 128);  // halfway
  (void)cam;
}

TEST_F(DrawLists, TheGuiPassDrawsInScreenPixelsFromTheTop) {
  if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  auto& drawer = World().CreateSceneObject("Gui").AddComponent<GuiDrawer>();
  drawer.draw = [] { Gui::Box(Rect(10, 20, 100, 50), "Hello"); };
  // OnGui runs during the frame, so the step must come before BuildGui.
  Step();
  const DrawList& gui = SceneRenderer::Of(World()).BuildGui();
  ASSERT_EQ(gui.Passes().size(), 1u);
  ASSERT_GE(gui.Vertices().size(), 4u + 5 * 4);  // the box and its glyphs
  const auto& v = gui.Vertices();
  EXPECT_EQ(v[0].x, 10);
  // GUI rectangles measure y downwards from the top, the draw list upwards from the bottom. The
  // box spans 20 to 70 from the top, so its lower edge is at 720 - 70 = 650 and its upper one at
  // 700.
  EXPECT_EQ(v[0].y, 720 - 70);
  EXPECT_EQ(v[2].y, 720 - 20);
  for (std::size_t i = 4; i < v.size(); ++i) {  // the text stays in the box
    EXPECT_GE(v[i].x, 10);
    EXPECT_LE(v[i].x, 110);
    EXPECT_GE(v[i].y, 650);
    EXPECT_LE(v[i].y, 700);
  }
  // Nothing drawn in a frame: nothing to draw.
  drawer.draw = nullptr;
  Step();
  EXPECT_TRUE(SceneRenderer::Of(World()).BuildGui().Batches().empty());
}

// The blade's trail: a Catmull-Rom curve through its points, a pointed head, drawn additively in a
// batch of its own.
TEST_F(DrawLists, ATrailIsSmoothedTaperedAndAdditiveWhenAsked) {
  MainCamera();
  auto& o = World().CreateSceneObject("Blade");
  auto& trail = o.AddComponent<TrailRenderer>();
  // Long enough that the first point is still alive after the last step. The minimum distance
  // below is far under the one-unit moves, so each of them is recorded.
  trail.SetTime(10);
  trail.SetMinVertexDistance(0.01f);
  trail.SetStartWidth(0.2f);
  trail.SetEndWidth(0.2f);
  // A right angle: (0, 0), (1, 0), (1, 1).
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)}) {
    o.GetTransform().SetPosition(p);
    // The trail samples its object's position once a frame; without a step per move the corner
    // would be lost.
    Step();
  }
  // Copies the vertices out, because the smoothed strip is still needed after later builds.
  auto strip = [&] {
    const DrawList& l = Build();
    std::vector<DrawVertex> v(l.Vertices().begin(), l.Vertices().end());
    return std::make_pair(v, l.Batches().empty() ? false : l.Batches().back().additive);
  };
  auto [straight, plainAdditive] = strip();
  EXPECT_FALSE(plainAdditive);
  ASSERT_EQ(straight.size(), 6u) << "a pair of vertices per point";

  // Smoothing is applied when the list is built, to points already recorded, so no new step is
  // needed. Four added points cut each segment into 5 parts: 2 x 5 + 1 = 11 points, 22 vertices.
  trail.SetSmoothing(4);
  // Named copies, not structured bindings: lambdas below use them, which clang 14 does not allow.
  const std::vector<DrawVertex> smooth = strip().first;
  ASSERT_EQ(smooth.size(), 2u * (2 * 5 + 1)) << "four more points in each of the two segments";
  // The curve passes through the recorded points and turns smoothly there: across the corner
  // point its direction changes by far less than the straight strip's right angle.
  auto centre = [&](std::size_t i) {
    return Vector3((smooth[2 * i].x + smooth[2 * i + 1].x) / 2, (smooth[2 * i].y + smooth[2 * i + 1].y) / 2, 0);
  };
  // Point 5 ends the first segment, so it is the recorded corner (1, 0).
  EXPECT_NEAR(centre(5).x, 1, 1e-4f);
  EXPECT_NEAR(centre(5).y, 0, 1e-4f);
  Vector3 in = (centre(5) - centre(4)).Normalized(), out = (centre(6) - centre(5)).Normalized();
  // The cosine of 45 degrees is about 0.707, while a right angle would give 0.
  EXPECT_GT(Vector3::Dot(in, out), 0.7f) << "a turn of under 45 degrees at the corner, not 90";
  EXPECT_GT(centre(3).x, 0.5f);
  EXPECT_LT(centre(3).x, 0.9f) << "points spread along the segment";

  trail.SetHeadTaper(0.5f);
  trail.SetAdditive(true);
  // The pair is kept in a variable because the reference on the next line points into it.
  auto taperedStrip = strip();
  const std::vector<DrawVertex>& tapered = taperedStrip.first;
  EXPECT_TRUE(taperedStrip.second);
  std::size_t n = tapered.size();
  auto width = [&](std::size_t i) {
    return Vector3::Distance(Vector3(tapered[2 * i].x, tapered[2 * i].y, 0),
                             Vector3(tapered[2 * i + 1].x, tapered[2 * i + 1].y, 0));
  };
  // Pairs run from the oldest point to the newest, so the last one, number 10 of 0 to 10, lies at
  // the object.
  EXPECT_NEAR(width(n / 2 - 1), 0, 1e-4f) << "pointed at the object";
  EXPECT_NEAR(width(0), 0.2f, 1e-3f) << "full width away from the head";
  EXPECT_LT(width(n / 2 - 2), 0.2f);
}

TEST_F(DrawLists, AnAdditiveSpriteBreaksTheBatchAndNothingElseChanges) {
  MainCamera();
  auto a = Tex("a");
  SpriteAt(a, {0, 0, 0}, 0);
  // The glow sits between the other two in sorting order. It may not be moved aside to save a
  // batch, so turning it additive splits the run into three.
  SpriteRenderer& glow = SpriteAt(a, {1, 0, 0}, 1);
  SpriteAt(a, {2, 0, 0}, 2);
  EXPECT_EQ(Build().Batches().size(), 1u);
  glow.SetAdditive(true);
  const DrawList& l = Build();
  ASSERT_EQ(l.Batches().size(), 3u);
  EXPECT_FALSE(l.Batches()[0].additive);
  EXPECT_TRUE(l.Batches()[1].additive);
  EXPECT_FALSE(l.Batches()[2].additive);
  // Texture changes are counted apart from batches: a switch of blending alone adds a batch but no
  // texture change.
  EXPECT_EQ(l.TextureChanges(), 1) << "the same texture throughout";
}

TEST_F(DrawLists, AnOutlinedWorldTextDrawsEightCopiesBehindInItsColour) {
  if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  MainCamera();
  auto& text = World().CreateSceneObject("Text").AddComponent<WorldText>();
  text.SetText("Hit");
  text.SetColor(Color(0, 1, 0, 0.5f));
  // Measured without an outline, so the test does not depend on how many quads the text needs.
  std::size_t plain = Build().Vertices().size();
  ASSERT_GT(plain, 0u);
  text.SetOutlineWidth(3);
  text.SetOutlineColor(Color(0, 0, 0, 1));
  const DrawList& l = Build();
  // Eight outline copies and the text itself make nine times the vertices.
  ASSERT_EQ(l.Vertices().size(), plain * 9);
  // The outline first, at the text's alpha; the glyphs last, in the text's colour.
  EXPECT_EQ(l.Vertices().front().g, 0);
  // The outline's own alpha of 1 is multiplied by the text's 0.5, so it fades along with the text.
  EXPECT_EQ(l.Vertices().front().a, 128);
  EXPECT_EQ(l.Vertices().back().g, 255);
}

}  // namespace
