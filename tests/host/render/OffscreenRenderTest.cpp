/*
 * Renders small scenes off screen and compares chosen pixels of the picture with the colours they
 * should have. Most tests build objects, call Frame() for a captured image and probe it with Looks
 * or CountDifferent; some also read the draw statistics or the device's texture count. Picture
 * coordinates start at the bottom left, whereas GUI rectangles count from the top. The last test
 * cannot use Frame() for its final picture: it attaches a new device to the scene renderer and
 * runs the step, the GUI pass and the pixel read itself, in that order.
 */
#include <cmath>
#include <functional>

#include "RenderFixture.h"
#include "host/render/ImageCodec.h"
#include "host/render/RenderDevice.h"
#include "host/system/Files.h"

using namespace Host;

namespace {

// Lets a test supply its GUI code as a function, which is called on every OnGui(). While draw is
// empty nothing is drawn.
class GuiCode : public Behaviour {
 public:
  std::function<void()> draw;

 protected:
  void OnGui() override {
    if (draw) draw();
  }
};

using Offscreen = TestSupport::OffscreenTest;

const Color kBackground(0.2f, 0.4f, 0.6f, 0);

TEST_F(Offscreen, ASmallSceneShowsWhatItHolds) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"))
      << "fonts-noto-core is needed";
  MainCamera(kBackground);
  // 36 pixels to the unit: x = 320 + 36 * world x, y = 180 + 36 * world y.
  SpriteAt(Solid("red", Color::Red()), {-5, 0, 0}, 0);
  // The centres are at x 320 - 36 * 5 = 140 for red and 320 - 36 * 4.5 = 158 for blue. The probe
  // at x 149 lies midway, where the two overlap and the sorting order decides.
  SpriteAt(Solid("blue", Color::Blue()), {-4.5f, 0, 0}, 1);

  auto& canvasObject = UiObject("Canvas", nullptr);
  canvasObject.AddComponent<Canvas>();
  auto& labelObject = UiObject("Title", &canvasObject.GetTransform());
  Rt(labelObject).SetSizeDelta({400, 60});
  Rt(labelObject).SetAnchoredPosition({0, 100});  // x 120..520, y 250..310
  auto& label = labelObject.AddComponent<Label>();
  label.SetText("SKARVIK");
  label.SetFontSize(40);
  label.SetAlignment(TextAnchor::MiddleCenter);

  auto& panel = UiObject("Panel", &canvasObject.GetTransform());
  panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
  auto& imageObject = UiObject("Green", &panel.GetTransform());
  Rt(imageObject).SetSizeDelta({60, 60});
  Rt(imageObject).SetAnchoredPosition({200, -100});  // centred at (520, 80)
  imageObject.AddComponent<Image>().SetColor(Color::Green());

  GuiStyle boxStyle("black box");
  boxStyle.Normal().background = Color::Black();
  auto& gui = World().CreateSceneObject("Gui").AddComponent<GuiCode>();
  // The box spans y 10..40 from the top, so its middle (60, 25) is read at H - 25 in the picture.
  gui.draw = [&] { Gui::Box(Rect(10, 10, 100, 30), "", boxStyle); };

  CapturedImage img = Frame();
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  Color bg(0.2f, 0.4f, 0.6f);
  EXPECT_PRED2(Looks, img.At(600, 20), bg) << "the camera background";
  EXPECT_PRED2(Looks, img.At(130, 180), Color::Red()) << "a sprite's colour where it is drawn";
  EXPECT_PRED2(Looks, img.At(170, 180), Color::Blue());
  EXPECT_PRED2(Looks, img.At(149, 180), Color::Blue()) << "the higher sorting order on top";
  EXPECT_PRED2(Looks, img.At(110, 180), bg) << "nothing beside the sprite";
  EXPECT_GT(CountDifferent(img, Rect(120, 250, 400, 60), bg), 400) << "the label's text area is not empty";
  // This strip starts at y 312, just above the label's upper edge at 310, so a single stray text
  // pixel would be counted.
  EXPECT_EQ(CountDifferent(img, Rect(120, 312, 400, 40), bg), 0) << "and the text stays in it";
  // Half green over the background: 0.5 * 0.2 = 0.1 for red, 0.5 * 0.4 + 0.5 = 0.7 for green and
  // 0.5 * 0.6 = 0.3 for blue.
  EXPECT_PRED2(Looks, img.At(520, 80), Color(0.1f, 0.7f, 0.3f)) << "the canvas group's alpha applied";
  EXPECT_PRED2(Looks, img.At(60, H - 25), Color::Black()) << "the GUI pass on top";
  // The camera's background colour has alpha 0, yet the captured picture must be opaque.
  EXPECT_EQ(img.At(0, 0).a, 1.0f);

  // The PNG file holds exactly the captured picture.
  std::string path = Files::Join(PersistentDir(), "scene.png");
  ASSERT_TRUE(img.SavePng(path));
  auto bytes = Files::ReadBytes(path);
  ASSERT_TRUE(bytes);
  ImageCodec::DecodedImage decoded;
  ASSERT_TRUE(ImageCodec::Decode(bytes->data(), bytes->size(), decoded));
  EXPECT_EQ(decoded.width, W);
  EXPECT_EQ(decoded.height, H);
  // PNG is lossless, so the bytes are compared exactly, without a colour tolerance.
  EXPECT_EQ(decoded.rgba, img.rgba);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Offscreen, TheGpuDrawsOneCallPerTextureChange) {
  MainCamera(kBackground);
  Ref<Texture2D> tex[4] = {Solid("a", Color::Red()), Solid("b", Color::Green()), Solid("c", Color::Blue()),
                           Solid("d", Color::White())};
  std::vector<SpriteRenderer*> sprites;
  // Twenty columns by ten rows, with the four textures taking turns, so that each sprite's texture
  // differs from that of the one before it.
  for (int i = 0; i < 200; ++i)
    sprites.push_back(&SpriteAt(tex[i % 4], {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 5, 0}));
  Frame();
  // This is a reference to the renderer's statistics, so it is checked before another frame can
  // change them.
  const RenderStats& mixed = SceneRenderer::Of(World()).Stats();
  EXPECT_EQ(mixed.drawCalls, 200);
  EXPECT_EQ(mixed.drawCalls, mixed.textureChanges);
  // Sprite i uses texture i % 4, so the same number as sorting order brings equal textures
  // together: four groups of 50, hence four draw calls for the same 200 sprites.
  for (int i = 0; i < 200; ++i) sprites[static_cast<std::size_t>(i)]->SetSortingOrder(i % 4);
  Frame();
  EXPECT_EQ(SceneRenderer::Of(World()).Stats().drawCalls, 4);
  EXPECT_EQ(SceneRenderer::Of(World()).Stats().counts.sprites, 200);
}

TEST_F(Offscreen, MissingImagesShowThePlaceholderAndGoneOnesNothing) {
  MainCamera(kBackground);
  auto& sprite = World().CreateSceneObject("Missing").AddComponent<SpriteRenderer>();
  sprite.SetSprite(Assets::LoadSprite("no-such-image.png"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "no-such-image.png"));
  CapturedImage img = Frame();
  Color c = img.At(320, 180);
  // The placeholder is a checker of two colours, and either may fall on the probed pixel.
  EXPECT_TRUE(Near(c, Color(1, 0, 1)) || Near(c, Color::Black())) << "the checker is visible";

  // A texture destroyed while a sprite still uses it: the sprite disappears, nothing breaks.
  Ref<Texture2D> doomed = Solid("doomed", Color::Red());
  SpriteAt(doomed, {-5, 0, 0});
  EXPECT_PRED2(Looks, Frame().At(140, 180), Color::Red());
  // Taken while the sprite's texture is still on the GPU, for comparison after its removal.
  int copies = mCapture->Device().TextureCount();
  AssetLibrary::Of(World()).Destroy(doomed);
  EXPECT_PRED2(Looks, Frame().At(140, 180), Color(0.2f, 0.4f, 0.6f));
  // The copy need not vanish at once: 130 frames pass and one more capture runs before the count
  // is checked.
  Step(130);  // the GPU copy is dropped too
  mCapture->Capture(World());
  EXPECT_LT(mCapture->Device().TextureCount(), copies);
}

TEST_F(Offscreen, ChangedPixelsAndNewGlyphsReachTheScreen) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
  MainCamera(kBackground);
  Ref<Texture2D> tex = Solid("t", Color::Red());
  SpriteAt(tex, {0, 0, 0});
  // This frame has to come before the change, so that the red pixels are already on the GPU and
  // green can only appear through a new upload.
  EXPECT_PRED2(Looks, Frame().At(320, 180), Color::Red());
  tex->Fill(Color::Green());
  tex->Apply();
  EXPECT_PRED2(Looks, Frame().At(320, 180), Color::Green());

  auto& canvas = UiObject("Canvas", nullptr);
  canvas.AddComponent<Canvas>();
  auto& o = UiObject("Score", &canvas.GetTransform());
  Rt(o).SetSizeDelta({600, 80});
  Rt(o).SetAnchoredPosition({0, 120});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(48);
  label.SetText("I");
  // The label's rectangle on screen: 600x80 around (320, 180 + 120), which is x 20..620 and y
  // 260..340.
  Rect area(20, 260, 600, 80);
  Color bg(0.2f, 0.4f, 0.6f);
  int thin = CountDifferent(Frame(), area, bg);
  label.SetText("WMWMWM");  // glyphs the atlas does not hold yet
  int wide = CountDifferent(Frame(), area, bg);
  EXPECT_GT(thin, 20);
  // Six broad letters must cover far more than one thin stroke. Glyphs missing from the uploaded
  // atlas would leave the count too low.
  EXPECT_GT(wide, thin * 8);
}

TEST_F(Offscreen, CamerasDrawTheirViewportsInDepthOrder) {
  Camera& left = MainCamera(Color::Red());
  left.SetViewportRect({0, 0, 0.5f, 1});
  auto& o = World().CreateSceneObject("Right camera");
  o.GetTransform().SetPosition({0, 0, -10});
  Camera& right = o.AddComponent<Camera>();
  right.SetBackgroundColor(Color::Blue());
  // The two cameras share the 640 pixel width at x 320, so the probes at x 100 and x 540 each fall
  // in one half.
  right.SetViewportRect({0.5f, 0, 0.5f, 1});
  CapturedImage img = Frame();
  EXPECT_PRED2(Looks, img.At(100, 100), Color::Red());
  EXPECT_PRED2(Looks, img.At(540, 100), Color::Blue());
  // An overlay camera drawing over the whole screen without clearing keeps what is under it.
  auto& top = World().CreateSceneObject("Top camera");
  top.GetTransform().SetPosition({0, 0, -10});
  Camera& topCam = top.AddComponent<Camera>();
  topCam.SetDepth(5);
  // Clearing only depth keeps the colours already drawn, and the higher depth value makes this
  // camera draw after the other two.
  topCam.SetClearFlags(CameraClearFlags::Depth);
  // The half-width cameras show the world's origin in the middle of their own halves, at x 160 and
  // x 480. The full-width camera puts it at x 320, where white is expected.
  SpriteAt(Solid("white", Color::White()), {0, 0, 0});
  img = Frame();
  EXPECT_PRED2(Looks, img.At(100, 100), Color::Red());
  EXPECT_PRED2(Looks, img.At(320, 180), Color::White());
}

TEST_F(Offscreen, TheSkyBackdropAndLinesShow) {
  Camera& cam = MainCamera(kBackground);
  cam.SetClearFlags(CameraClearFlags::Skybox);
  Ref<Material> sky = Material::Create("Sky", "Skybox/Panoramic");
  // The expected sky colour (0.5, 1, 0) has twice the red and green given here.
  sky->SetColor("_Tint", Color(0.25f, 0.5f, 0, 0.5f));
  RenderSettings::SetSkybox(sky);
  auto& line = World().CreateSceneObject("Line").AddComponent<LineRenderer>();
  line.SetPositions({{-20, 2, 0}, {20, 2, 0}});  // y = 180 + 72
  // A width of 0.5 is 18 pixels, so the line covers y 243..261. The probe at y 252 is its middle
  // and the one at y 240 is just below it. Its ends lie far outside the picture, whose half width
  // is under 9 units.
  line.SetStartWidth(0.5f);
  line.SetEndWidth(0.5f);
  line.SetStartColor(Color::Red());
  line.SetEndColor(Color::Red());
  CapturedImage img = Frame();
  EXPECT_PRED2(Looks, img.At(50, 50), Color(0.5f, 1, 0));
  EXPECT_PRED2(Looks, img.At(320, 252), Color::Red());
  EXPECT_PRED2(Looks, img.At(320, 240), Color(0.5f, 1, 0));
}

TEST_F(Offscreen, AnUnwritablePictureIsReportedNotClaimed) {
  MainCamera(kBackground);
  // The parent folders do not exist, so the save must return false and log an error that names the
  // file.
  EXPECT_FALSE(mCapture->SavePng(World(), Files::Join(PersistentDir(), "no/such/folder/x.png")));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "x.png"));
  // An image that was never captured has no pixels, and saving it must fail even though its folder
  // can be written.
  EXPECT_FALSE(CapturedImage().SavePng(Files::Join(PersistentDir(), "empty.png")));
}

}  // namespace

// A browser that loses the WebGL context gives it back empty: the device made for it must upload
// every texture again, the font atlas (drawn so far only in changed rows) whole.
TEST_F(Offscreen, ADeviceMadeAfterTheContextWasLostDrawsEverythingAgain) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  MainCamera(kBackground);
  SpriteAt(Solid("t", Color::Red()), {0, 0, 0});
  auto& canvas = UiObject("Canvas", nullptr);
  canvas.AddComponent<Canvas>();
  auto& o = UiObject("Score", &canvas.GetTransform());
  Rt(o).SetSizeDelta({600, 80});
  Rt(o).SetAnchoredPosition({0, 120});
  auto& label = o.AddComponent<Label>();
  label.SetFontSize(48);
  label.SetText("I");
  // Puts the first version of the atlas on the device, so that the longer text changes a texture
  // that is already there.
  Frame();
  label.SetText("WMWMWM");  // new glyphs: the atlas is updated in rows
  CapturedImage before = Frame();
  int textures = mCapture->Device().TextureCount();
  // At least the sprite's texture and the font atlas.
  ASSERT_GE(textures, 2);

  mCapture->Device().ForgetContext();
  EXPECT_EQ(mCapture->Device().TextureCount(), 0);
  auto restored = std::make_shared<RenderDevice>();
  ASSERT_TRUE(restored->Initialize());
  restored->SetTarget(0, W, H);
  // mCapture still holds the forgotten device, so the renderer is handed the new one directly and
  // the picture is taken without Frame().
  SceneRenderer::Of(World()).AttachDevice(restored);
  Step();
  SceneRenderer::Of(World()).RenderGuiPass();
  CapturedImage after;
  ASSERT_TRUE(restored->ReadPixels(after.rgba));
  // ReadPixels() is given only the pixel buffer, so the size is set by hand before the picture is
  // probed.
  after.width = W;
  after.height = H;
  EXPECT_EQ(restored->TextureCount(), textures);
  EXPECT_PRED2(Looks, after.At(320, 180), Color::Red());
  Rect area(20, 260, 600, 80);
  Color bg(0.2f, 0.4f, 0.6f);
  // Had only the last changed atlas rows been uploaded, glyphs would be missing and the counts
  // would differ.
  EXPECT_EQ(CountDifferent(after, area, bg), CountDifferent(before, area, bg));
  // Equal counts would also come from two empty areas, so some text must really be there.
  EXPECT_GT(CountDifferent(after, area, bg), 100);
  // The forgotten device draws nothing and goes without GL calls.
  EXPECT_EQ(mCapture->Device().Draw(SceneRenderer::Of(World()).SceneList()), 0);
}
