// Packaged resources loaded by name from the application data directory: every kind, the names that
// are refused, and missing or damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/audio/Audio.h"
#include "host/presentation/Font.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Material.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/Resources.h"
#include "host/resources/TemplateRef.h"
#include "host/resources/XmlDocument.h"
#include "host/scene/Template.h"
#include "resources/ResourceFiles.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

// Fixture whose tests write small files into the application data directory through the files
// helper, load them by name with Resources, and judge the result by the returned object and by the
// errors collected in mLog. The helper is made after the base set-up because it is given the
// directory from AppDataDir(). A test writes a file before it loads the name, since a loaded
// object is kept and handed out again within one world.
class PackagedResources : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    files = std::make_unique<TestSupport::ResourceFiles>(AppDataDir());
  }
  // An error was logged that names the resource and, when given, the file.
  void ExpectError(const std::string& name, const std::string& file = "") {
    // The name is searched for with its quotation marks, so "none" would not match a message about
    // "Sprites/none". The file is a plain substring, which lets callers pass a directory or just
    // an extension such as ".wav". Both must stand in the same error entry.
    bool found = false;
    for (auto& e : mLog.Entries())
      if (e.level == LogLevel::Error && e.message.find("\"" + name + "\"") != std::string::npos &&
          (file.empty() || e.message.find(file) != std::string::npos))
        found = true;
    EXPECT_TRUE(found) << "no error naming " << name << " " << file;
  }
  std::unique_ptr<TestSupport::ResourceFiles> files;
};

// All files are written before the first load, because some resources pull in others by name: the
// material names a shader and the bomb texture, and the skin names the font. Names leave out the
// extension, which follows from the type asked for.
TEST_F(PackagedResources, EachKindLoadsFromItsFileOncePerWorld) {
  files->Png("Sprites/bomb.png", 8, 4);
  files->Wav("Audio/Boom.wav", 0.25);
  files->Font("Fonts/Sans.ttf");
  files->Text("Texts/hello.txt", "hello, world");
  files->Text("Shaders/Glow.shader", "void main() {}");
  // One face with four corners, each pairing a vertex with the texture coordinate of the same
  // number. The loader splits it, so four vertices and four coordinates give two triangles.
  files->Text("Meshes/quad.obj",
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
  files->Text("Materials/Glow.mat",
              "<Material shader=\"Sprites/Default\"><Color name=\"_Color\" value=\"1 0 0 1\"/>"
              "<Float name=\"_Power\" value=\"2.5\"/><Texture name=\"_MainTex\" path=\"Sprites/bomb\" scale=\"2 "
              "2\"/></Material>");
  files->Text(
      "Skins/Menu.guiskin",
      "<GuiSkin font=\"Fonts/Sans\"><Label fontSize=\"20\" textColor=\"0 1 0\" alignment=\"MiddleCenter\"/></GuiSkin>");
  files->Text("Anims/Bob.anim",
              "<AnimationClip loop=\"true\"><Curve path=\"\" property=\"localPosition.y\">"
              "<Key time=\"0\" value=\"0\"/><Key time=\"2\" value=\"4\" inTangent=\"2\" "
              "outTangent=\"2\"/></Curve></AnimationClip>");
  files->Text("Physics/Ice.physicsmaterial", "<PhysicsMaterial3D dynamicFriction=\"0.05\" staticFriction=\"0.1\"/>");
  files->Text("Physics/Rubber.physicsmaterial2d", "<Physics2DMaterial friction=\"0.9\" bounciness=\"0.8\"/>");

  Ref<Sprite> sprite = Resources::Load<Sprite>("Sprites/bomb");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->Name(), "bomb");
  EXPECT_EQ(sprite->GetRect(), Rect(0, 0, 8, 4));
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/bomb"), sprite);  // once per world
  // The same image file serves two kinds. The sprite spans the whole 8 by 4 picture and shares the
  // texture object that a direct load returns.
  Ref<Texture2D> texture = Resources::Load<Texture2D>("Sprites/bomb");
  ASSERT_TRUE(texture);
  EXPECT_EQ(sprite->GetTexture(), texture);
  // NameOf goes back from an object to the full name it was loaded under, while Name() holds the
  // last part alone. Here it is given the id behind a Ref; for the clip below it is given a plain
  // pointer.
  EXPECT_EQ(Resources::NameOf(sprite.Id()), "Sprites/bomb");

  auto clip = Resources::Load<AudioClip>("Audio/Boom");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->Length(), 0.25f, 1e-3f);
  EXPECT_EQ(clip->Name(), "Boom");
  EXPECT_EQ(Resources::Load<AudioClip>("Audio/Boom"), clip);
  EXPECT_EQ(Resources::NameOf(clip.get()), "Audio/Boom");

  Ref<Font> font = Resources::Load<Font>("Fonts/Sans");
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->IsPlaceholder());

  Ref<TextResource> text = Resources::Load<TextResource>("Texts/hello");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "hello, world");
  EXPECT_EQ(Resources::Load<Shader>("Shaders/Glow")->Source(), "void main() {}");

  Ref<Mesh> mesh = Resources::Load<Mesh>("Meshes/quad");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->VertexCount(), 4);
  EXPECT_EQ(mesh->TriangleCount(), 2);
  EXPECT_EQ(mesh->Uv().size(), 4u);
  EXPECT_EQ(mesh->BoundsSize(), Vector3(1, 1, 0));

  Ref<Material> material = Resources::Load<Material>("Materials/Glow");
  ASSERT_TRUE(material);
  EXPECT_EQ(material->GetColor(), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(material->GetFloat("_Power"), 2.5f);
  // Equality with the texture loaded earlier shows that references inside a resource file go
  // through the same per-world store and make no second copy.
  EXPECT_EQ(material->MainTexture(), texture);
  EXPECT_EQ(material->GetTextureScale("_MainTex"), Vector2(2, 2));

  Ref<GuiSkin> skin = Resources::Load<GuiSkin>("Skins/Menu");
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->GetFont(), font);
  EXPECT_EQ(skin->Label().FontSize(), 20);
  // The file gives three numbers for the colour, and the alpha left out becomes 1.
  EXPECT_EQ(skin->Label().Normal().textColor, Color(0, 1, 0, 1));
  EXPECT_EQ(skin->Label().Alignment(), TextAnchor::MiddleCenter);

  Ref<AnimationClip> anim = Resources::Load<AnimationClip>("Anims/Bob");
  ASSERT_TRUE(anim);
  EXPECT_TRUE(anim->Loop());
  EXPECT_FLOAT_EQ(anim->Length(), 2);
  SceneObject& bobbing = World().CreateSceneObject("bobbing");
  anim->SampleAnimation(bobbing, 3);  // loops: the same as 1 s
  // The expected height comes from the curve itself, so the test does not fix the interpolation
  // formula. The check that follows is needed as well: if sampling did nothing and the curve gave
  // 0, this comparison alone would pass.
  EXPECT_NEAR(bobbing.GetTransform().LocalPosition().y, anim->Curves()[0].curve.Evaluate(1), 1e-5f);
  EXPECT_GT(bobbing.GetTransform().LocalPosition().y, 0);

  Ref<PhysicsMaterial3D> ice = Resources::Load<PhysicsMaterial3D>("Physics/Ice");
  ASSERT_TRUE(ice);
  EXPECT_FLOAT_EQ(ice->dynamicFriction, 0.05f);
  EXPECT_FLOAT_EQ(ice->bounciness, 0);  // the default
  Ref<Physics2DMaterial> rubber = Resources::Load<Physics2DMaterial>("Physics/Rubber");
  ASSERT_TRUE(rubber);
  EXPECT_FLOAT_EQ(rubber->bounciness, 0.8f);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(PackagedResources, ASpriteFileCutsItsRectangleOutOfATexture) {
  files->Png("Atlas/sheet.png", 64, 32);
  // The texture is named as a resource, not as a file. pivotY is left out on purpose and reads as
  // 0.5, the middle.
  files->Text("Sprites/star.sprite",
              "<Sprite texture=\"Atlas/sheet\" x=\"16\" y=\"0\" width=\"16\" height=\"32\" pivotX=\"0\" "
              "pixelsPerUnit=\"32\"/>");
  Ref<Sprite> star = Resources::Load<Sprite>("Sprites/star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->Name(), "star");
  EXPECT_EQ(star->GetRect(), Rect(16, 0, 16, 32));
  EXPECT_EQ(star->Pivot(), Vector2(0, 0.5f));
  EXPECT_FLOAT_EQ(star->PixelsPerUnit(), 32);
  EXPECT_EQ(star->GetTexture(), Resources::Load<Texture2D>("Atlas/sheet"));
  // Size is in world units: 16 by 32 pixels at 32 pixels per unit gives 0.5 by 1.
  EXPECT_EQ(star->Size(), Vector2(0.5f, 1));
}

TEST_F(PackagedResources, NamesThatLeaveTheDataDirectoryAreRefused) {
  // A real file outside the data directory, which each of these names would reach.
  TestSupport::ResourceFiles outside(mData.Path());
  outside.Text("secret.txt", "secret");
  // This file gives the name with an embedded zero byte something to hit. Cut off at the zero,
  // "inside\0x" would become "inside" and load; the explicit length of 8 keeps the whole name
  // together.
  files->Text("inside.txt", "inside");
  std::filesystem::create_directories(AppDataDir() + "/links");
  // With this link, "links/up/secret" leaves the directory without containing "..", so looking at
  // the text of the name is not enough to refuse it.
  std::filesystem::create_symlink(mData.Path(), AppDataDir() + "/links/up");
  for (std::string name :
       std::vector<std::string>{"../secret", "links/../../secret", mData.Path() + "/secret", "links\\..\\..\\secret",
                                "links/up/secret", std::string("inside\0x", 8), std::string()}) {
    SCOPED_TRACE(name);
    mLog.Clear();
    EXPECT_FALSE(Resources::Load<TextResource>(name));
    // The log was cleared for this name and Exists has not run yet, so the count of one belongs to
    // Load alone.
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
    EXPECT_FALSE(Resources::Exists<TextResource>(name));
  }
  EXPECT_TRUE(Resources::Load<TextResource>("inside"));
  EXPECT_TRUE(Resources::Load<TextResource>("./inside"));
  std::string why;
  // The name is refused for containing a step upwards, although "a/../b" would end inside the
  // directory. The reason is handed back through the second argument.
  EXPECT_FALSE(Resources::IsAcceptableName("a/../b", &why));
  EXPECT_NE(why.find("leaves"), std::string::npos);
}

TEST_F(PackagedResources, AMissingFileIsAnErrorNamingItAndTheExtensionsTried) {
  EXPECT_FALSE(Resources::Load<Sprite>("Sprites/none"));
  ExpectError("Sprites/none", AppDataDir());
  EXPECT_TRUE(mLog.Contains(".png"));
  EXPECT_FALSE(Resources::Load<AudioClip>("Audio/none"));
  ExpectError("Audio/none", ".wav");
  EXPECT_FALSE(Resources::Load<XmlDocument>("none"));
  // Templates are not files: the name is looked up among the registered ones, so the error has no
  // path to check.
  EXPECT_FALSE(Resources::Load<ObjectTemplate>("NoSuchTemplate"));
  ExpectError("NoSuchTemplate");
  // Names are case-sensitive.
  files->Text("Texts/Case.txt", "x");
  EXPECT_FALSE(Resources::Load<TextResource>("Texts/case"));
  EXPECT_FALSE(Resources::Exists<TextResource>("Texts/case"));
  EXPECT_TRUE(Resources::Exists<TextResource>("Texts/Case"));
}

TEST_F(PackagedResources, ADamagedFileIsAnErrorNamingItNeverACrash) {
  struct Case {
    const char* file;
    std::string content;
    std::function<bool()> load;  // true when something was (wrongly) loaded
  };
  // A sound 8 by 8 texture for the .sprite cases, so that they fail through their own rectangle:
  // in cut.sprite x 4 plus width 8 reaches 12, past the edge, and half.sprite lacks y and height.
  files->Png("Atlas/small.png", 8, 8);
  // It starts with the PNG signature, so a reader that looked no further than the signature would
  // accept it; the failure has to come from decoding.
  const std::string garbage = "\x89PNG\r\n\x1a\n this is not an image";
  // Some cases cannot be read at all, others are well formed but break a rule: a misspelt element,
  // a value that is not a number, a negative size or friction, a face naming vertex 9 of 2, two
  // keys at the same time, a property that cannot be animated.
  const std::vector<Case> cases = {
      {"Sprites/bad.png", garbage, [] { return bool(Resources::Load<Sprite>("Sprites/bad")); }},
      {"Textures/bad.png", garbage, [] { return bool(Resources::Load<Texture2D>("Textures/bad")); }},
      {"Sprites/cut.sprite", "<Sprite texture=\"Atlas/small\" x=\"4\" y=\"0\" width=\"8\" height=\"8\"/>",
       [] { return bool(Resources::Load<Sprite>("Sprites/cut")); }},
      {"Sprites/half.sprite", "<Sprite texture=\"Atlas/small\" x=\"0\" width=\"8\"/>",
       [] { return bool(Resources::Load<Sprite>("Sprites/half")); }},
      {"Audio/bad.wav", "RIFF\xff\xff\xff\x7fWAVEfmt ", [] { return bool(Resources::Load<AudioClip>("Audio/bad")); }},
      {"Fonts/bad.ttf", "not a font at all", [] { return bool(Resources::Load<Font>("Fonts/bad")); }},
      {"Materials/bad.mat", "<Material><Colour name=\"_Color\" value=\"1 1 1\"/></Material>",
       [] { return bool(Resources::Load<Material>("Materials/bad")); }},
      {"Materials/nan.mat", "<Material><Float name=\"x\" value=\"nan\"/></Material>",
       [] { return bool(Resources::Load<Material>("Materials/nan")); }},
      {"Skins/bad.guiskin", "<GuiSkin><Label fontSize=\"-3\"/></GuiSkin>",
       [] { return bool(Resources::Load<GuiSkin>("Skins/bad")); }},
      {"Meshes/bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", [] { return bool(Resources::Load<Mesh>("Meshes/bad")); }},
      {"Anims/bad.anim",
       "<AnimationClip><Curve property=\"localScale.x\"><Key time=\"1\" value=\"0\"/><Key time=\"1\" "
       "value=\"2\"/></Curve></AnimationClip>",
       [] { return bool(Resources::Load<AnimationClip>("Anims/bad")); }},
      {"Anims/prop.anim", "<AnimationClip><Curve property=\"colour.r\"/></AnimationClip>",
       [] { return bool(Resources::Load<AnimationClip>("Anims/prop")); }},
      {"Physics/bad.physicsmaterial2d", "<Physics2DMaterial friction=\"-1\"/>",
       [] { return bool(Resources::Load<Physics2DMaterial>("Physics/bad")); }},
      {"Physics/trunc.physicsmaterial", "<PhysicsMaterial3D dynamicFriction=\"0.1\"",
       [] { return bool(Resources::Load<PhysicsMaterial3D>("Physics/trunc")); }},
      {"Docs/bad.xml", "<a><b></a>", [] { return bool(Resources::Load<XmlDocument>("Docs/bad")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    files->Bytes(c.file, c.content);
    mLog.Clear();
    EXPECT_FALSE(c.load());
    // The message must carry the full path of the damaged file. For a sprite file that means the
    // .sprite itself and not the texture it names.
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, files->Path(c.file)));
  }
}

// Documents can be edited by their holder, so two loads must not share one: removing a child from
// the first leaves the second whole.
TEST_F(PackagedResources, XmlDocumentsAreParsedAfreshOnEveryLoad) {
  files->Text("Docs/panel.xml", "<Panel><In duration=\"0.5\"/></Panel>");
  auto a = Resources::Load<XmlDocument>("Docs/panel");
  auto b = Resources::Load<XmlDocument>("Docs/panel");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->DocumentElement().remove_child("In");
  EXPECT_TRUE(b->DocumentElement().child("In"));
  // Parse reports bad text by throwing, whereas Load turns the same failure into a logged error
  // and an empty result.
  EXPECT_THROW(XmlDocument::Parse("<open>"), std::invalid_argument);
  EXPECT_THROW(XmlDocument::Parse(""), std::invalid_argument);
}

TEST_F(PackagedResources, TemplatesAreTheOnesRegisteredUnderTheName) {
  auto tpl = ObjectTemplates::Register("PackagedCrate", [](SceneObject&) {});
  EXPECT_EQ(Resources::Load<ObjectTemplate>("PackagedCrate"), tpl);
  EXPECT_TRUE(Resources::Exists<ObjectTemplate>("PackagedCrate"));
  TemplateRef ref("PackagedCrate");
  EXPECT_EQ(ref.Get(), tpl);
  ObjectTemplates::Remove("PackagedCrate");
  // The reference keeps the name and looks the template up when used. It turns false after the
  // removal even though tpl still holds the object.
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Name(), "PackagedCrate");
}

TEST_F(PackagedResources, ObjFacesAreSplitIntoTrianglesAndNegativeIndicesCountFromTheEnd) {
  Mesh mesh;
  // Negative indices count back from the last vertex read: with five vertices, -5 is index 0 and
  // -1 is index 4. The face is split as a fan around its first corner, so five corners give three
  // triangles that all start at 0.
  Mesh::ParseObj("# a pentagon\nv 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf -5 -4 -3 -2 -1\n", mesh);
  EXPECT_EQ(mesh.VertexCount(), 5);
  EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
  // In order: a vertex with two coordinates, a face with two corners, index 0 where counting
  // starts at 1, a coordinate that is not a number, and a texture coordinate that was not defined.
  for (const char* bad : {"v 0 0\n", "v 0 0 0\nf 1 1\n", "v 0 0 0\nf 0 1 1\n", "v a 0 0\n", "v 0 0 0\nf 1/5 1 1\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Mesh::ParseObj(bad, mesh), std::invalid_argument);
  }
}

}  // namespace
