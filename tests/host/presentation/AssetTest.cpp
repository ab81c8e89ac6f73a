/*
 * Checks how textures, sprites and materials are loaded, shared, changed and destroyed. Image
 * tests write real files into the application data folder and load them back through the world's
 * asset library, reading the captured log to tell a clean load from a placeholder. Lifetime tests
 * destroy an asset and then look at it through whatever still refers to it, such as a sprite or a
 * renderer. Material tests cover which properties a shader brings along and when a renderer stops
 * sharing its material.
 */
#include "PresentationFixture.h"
#include "host/render/ImageCodec.h"
#include "host/system/Files.h"

using namespace Host;

namespace {

class Assets : public TestSupport::PresentationTest {
 protected:
  // A 3 x 2 PNG: top row red, green, blue; bottom row white, black, transparent.
  std::string WritePng(const std::string& name) {
    // Four bytes per pixel in the order red, green, blue, alpha, with the top row first. The pixel
    // checks of the loading test depend on this layout.
    const std::uint8_t px[] = {255, 0,   0,   255, 0, 255, 0, 255, 0, 0, 255, 255,
                               255, 255, 255, 255, 0, 0,   0, 255, 0, 0, 0,   0};
    std::string path = Files::Join(AppDataDir(), name);
    Files::CreateDirectories(AppDataDir());
    // Has to be an EXPECT: GoogleTest's ASSERT macros return without a value, which does not
    // compile in a function that returns a string.
    EXPECT_TRUE(ImageCodec::WritePng(path, 3, 2, px));
    return path;
  }
  AssetLibrary& Lib() { return AssetLibrary::Of(World()); }
};

TEST_F(Assets, ImagesLoadWithTheBottomRowFirst) {
  WritePng("tiles.png");
  Ref<Texture2D> tex = Lib().LoadTexture("tiles.png");  // relative: inside the application data folder
  ASSERT_TRUE(tex);
  EXPECT_FALSE(tex->IsPlaceholder());
  EXPECT_EQ(tex->Width(), 3);
  EXPECT_EQ(tex->Height(), 2);
  // Row 0 is the bottom of the picture, so the file's first row is found at y = 1 and its second
  // at y = 0.
  EXPECT_EQ(tex->GetPixel(0, 1), Color::Red());
  EXPECT_EQ(tex->GetPixel(2, 1), Color::Blue());
  EXPECT_EQ(tex->GetPixel(0, 0), Color::White());
  EXPECT_EQ(tex->GetPixel(2, 0), Color::Clear());
  // Each coordinate is clamped on its own: x = -5 becomes 0 and y = 9 becomes 1, which is the red
  // pixel at the top left.
  EXPECT_EQ(tex->GetPixel(-5, 9), Color::Red());  // clamped to the edge
  EXPECT_EQ(tex->Name(), "tiles");
  EXPECT_EQ(Lib().LoadTexture("tiles.png"), tex);  // loaded once

  // At one pixel per unit the 3 x 2 image is 3 x 2 units large. Its bounds are centred on the
  // origin and so start at (-1.5, -1).
  Ref<Sprite> sprite = Lib().LoadSprite("tiles.png", 1);
  EXPECT_EQ(sprite->GetTexture(), tex);
  EXPECT_EQ(sprite->Size(), Vector2(3, 2));
  Rect b = sprite->Bounds();
  EXPECT_EQ(b, Rect(-1.5f, -1, 3, 2));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Assets, MissingOrDamagedImagesShowAPlaceholderAndSaySo) {
  std::string truncated = WritePng("cut.png");
  auto bytes = *Files::ReadBytes(truncated);
  // The first half still begins with a valid PNG signature, so this damage shows only further into
  // decoding, whereas the noise file fails from its first bytes.
  bytes.resize(bytes.size() / 2);
  Files::WriteAtomic(truncated, bytes);
  Files::WriteAtomic(Files::Join(AppDataDir(), "noise.png"), std::string("definitely not an image"));
  for (const char* name : {"missing.png", "cut.png", "noise.png"}) {
    SCOPED_TRACE(name);
    // Cleared on each pass so that the error found below can only come from this load.
    mLog.Clear();
    Ref<Sprite> s = Lib().LoadSprite(name);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->GetTexture()->IsPlaceholder());
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, name));
    EXPECT_GT(s->Size().x, 0.5f);  // big enough to be seen
    Color c = s->GetTexture()->GetPixel(0, 0);
    // The placeholder is made of magenta and black, and either may lie in the corner.
    EXPECT_TRUE(c == Color(1, 0, 1, 1) || c == Color::Black());
  }
}

TEST_F(Assets, DestroyedAssetsReadAsEmptyEverywhere) {
  Ref<Texture2D> tex(Lib().Create<Texture2D>("t", 8, 8, Color::Red()));
  Ref<Sprite> sprite = Sprite::Create(tex, Rect(0, 0, 8, 8));
  auto& o = World().CreateSceneObject("S");
  auto& r = o.AddComponent<SpriteRenderer>();
  r.SetSprite(sprite);
  int before = Lib().Count();
  // Destroys the texture while the sprite still refers to it. The sprite itself survives, which is
  // why the count drops by one only, but it has no texture and an empty UV rectangle from then on.
  Lib().Destroy(tex);
  EXPECT_FALSE(tex);
  EXPECT_FALSE(sprite->GetTexture());
  EXPECT_EQ(sprite->UvRect(), Rect());
  EXPECT_EQ(Lib().Count(), before - 1);
  Lib().Destroy(sprite);
  EXPECT_FALSE(r.GetSprite());
  Vector3 corners[4];
  // With its sprite gone the renderer has no area to report, and it says so through the return
  // value.
  EXPECT_FALSE(r.GetWorldCorners(corners));
  Lib().Destroy(sprite);  // twice: nothing happens
}

TEST_F(Assets, TexturesTrackChangesForTheirGpuCopy) {
  Texture2D tex("t", 4, 4);
  std::uint32_t v = tex.Version();
  // Forgets the changes made by creating the texture, so that the range read below comes from the
  // marked rows alone.
  tex.ResetDirty();
  tex.MarkRowsChanged(1, 2);
  int y0 = -1, y1 = -1;
  EXPECT_GT(tex.Version(), v);
  // Both ends of the range are inclusive: marking 1 and 2 gives back 1 and 2.
  ASSERT_TRUE(tex.DirtyRows(y0, y1));
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(y1, 2);
  tex.Apply();  // a full change: no partial copy
  // False means there is no partial range to copy, not that nothing has changed.
  EXPECT_FALSE(tex.DirtyRows(y0, y1));
  tex.Resize(100000, 3);
  // The width is cut to the limit of 16384 and an error is logged, so the call still leaves a
  // usable size.
  EXPECT_EQ(tex.Width(), 16384);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "out of range"));
}

TEST_F(Assets, MaterialsHoldNamedPropertiesDeclaredByTheirShader) {
  struct Case {
    const char* shader;
    bool color, mainTex, rotation;
  } cases[] = {
      {"Sprites/Default", true, true, false},  {"Unlit/Texture", false, true, false},
      {"Unlit/Color", true, false, false},     {"Skybox/Panoramic", false, true, true},
      {"Custom/Unknown", false, false, false},
  };
  // An unknown shader name still makes a material, only one that declares none of these
  // properties.
  for (auto& c : cases) {
    SCOPED_TRACE(c.shader);
    Material m("m", c.shader);
    EXPECT_EQ(m.HasProperty("_Color"), c.color);
    EXPECT_EQ(m.HasProperty("_MainTex"), c.mainTex);
    EXPECT_EQ(m.HasProperty("_Rotation"), c.rotation);
  }
  Material m("m", "Unlit/Texture");
  EXPECT_EQ(m.GetColor(), Color());  // missing: a neutral value
  // Setting a property the shader does not declare adds it to the material, after which it counts
  // as present.
  m.SetColor("_Tint", Color::Red());
  m.SetFloat("_Speed", 2.5f);
  m.SetMainTextureOffset({0.25f, 0});
  m.SetTextureScale("_MainTex", {2, 2});
  EXPECT_TRUE(m.HasProperty("_Tint"));
  EXPECT_EQ(m.GetColor("_Tint"), Color::Red());
  EXPECT_EQ(m.GetFloat("_Speed"), 2.5f);
  EXPECT_EQ(m.MainTextureOffset(), Vector2(0.25f, 0));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 2));
  EXPECT_EQ(Material("d").GetColor(), Color::White());
}

TEST_F(Assets, ARenderersOwnMaterialIsACopyOfTheSharedOne) {
  Ref<Material> shared = Material::Create("Shared");
  shared->SetColor(Color::Red());
  auto& a = World().CreateSceneObject("A").AddComponent<SpriteRenderer>();
  auto& b = World().CreateSceneObject("B").AddComponent<SpriteRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  // Asking for the renderer's own material makes a copy and keeps it. Painting that copy blue must
  // therefore leave both the shared material and the second renderer red.
  Ref<Material> own = a.GetMaterial();
  EXPECT_FALSE(own == shared);
  EXPECT_EQ(a.GetMaterial(), own);  // made once
  own->SetColor(Color::Blue());
  EXPECT_EQ(shared->GetColor(), Color::Red());
  EXPECT_EQ(b.SharedMaterial()->GetColor(), Color::Red());
  // Without any material a default one is made.
  auto& c = World().CreateSceneObject("C").AddComponent<SpriteRenderer>();
  EXPECT_EQ(c.GetMaterial()->GetColor(), Color::White());
  MaterialPropertyBlock block;
  block.SetColor("_Color", Color::Green());
  c.SetPropertyBlock(block);
  EXPECT_TRUE(c.HasPropertyBlock());
  MaterialPropertyBlock read;
  // Fills the block passed in, so the check reads what the renderer holds and not the block that
  // was set.
  c.GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_Color"), Color::Green());
}

}  // namespace
