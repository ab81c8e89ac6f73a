// The resource registry in editor runs: kinds and their tables, entries, lookups, editing, the
// type table and the kind conversions, and the registry file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/presentation/Material.h"
#include "host/scene/Template.h"
#include "host/system/Application.h"
#include "resources/ResourceExtensions.h"
#include "resources/ResourceFiles.h"
#include "resources/TeskResource.h"
#include "resources/TypeOF.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using namespace VantorEngine::ResourceManagement;
using VantorEngine::SystemType;
using VantorEngine::TypeOF;
namespace Ext = VantorEngine::Extensions;
using VantorEngine::Serialization::PrefType;

namespace {

// ResTypes and ResNames are parallel tables, so a kind and its name must sit at the same index.
// The order is by unsigned value: -5 read as unsigned is 4294967291 and therefore comes after 13,
// which puts String at index 13, right behind Texture2D at 12. A new kind has to go into both
// tables at the place its value demands.
TEST(ResourceKinds, TablesListTheKindsInUnsignedValueOrder) {
  EXPECT_EQ(static_cast<int>(Res::String), -5);
  EXPECT_EQ(static_cast<int>(Res::XmlDocument), -1);
  EXPECT_EQ(static_cast<int>(Res::Texture2D), 13);
  ASSERT_EQ(ResTypes.size(), 18u);
  // Ascending when read as unsigned 32-bit values: 1..13, then -5..-1.
  for (std::size_t i = 1; i < ResTypes.size(); ++i)
    EXPECT_LT(static_cast<std::uint32_t>(ResTypes[i - 1]), static_cast<std::uint32_t>(ResTypes[i]));
  EXPECT_EQ(ResNames.front(), "AnimationClip");
  EXPECT_EQ(ResNames[12], "Texture2D");
  EXPECT_EQ(ResNames[13], "String");
  EXPECT_EQ(ResNames.back(), "XmlDocument");
  for (std::size_t i = 0; i < ResTypes.size(); ++i) {
    EXPECT_EQ(ToString(ResTypes[i]), ResNames[i]);
    EXPECT_EQ(ParseRes(ResNames[i]), ResTypes[i]);
  }
  // A value without a name prints as its number instead of failing. Parsing is case-sensitive and
  // gives an empty optional for an unknown name.
  EXPECT_EQ(ToString(static_cast<Res>(99)), "99");
  EXPECT_EQ(ParseRes("sprite"), std::nullopt);
}

TEST(ResourceEntries, ReferencesAreMissingWhileEmptyAndValuesNever) {
  SpriteKV empty("none", Ref<Sprite>());
  EXPECT_TRUE(empty.isMissing());
  EXPECT_FALSE(empty.obj().has_value());
  AudioClipKV clipless("none", nullptr);
  EXPECT_TRUE(clipless.isMissing());
  // An entry for a template holds a name and not an object, so it counts as missing for as long as
  // nothing is registered under that name.
  ObjectTemplateKV unregistered("Nothing", TemplateRef("NoTemplateOfThisName"));
  EXPECT_TRUE(unregistered.isMissing());
  EXPECT_FALSE(unregistered.obj().has_value());

  IntKV lives("Lives", 3);
  BoolKV hard("Hard", false);
  StringKV blank("Blank", "");
  // False and the empty text are proper values, so they must not be mistaken for a missing
  // resource. The list holds base pointers, so the question is answered through the common
  // interface.
  for (const IKeyValue* e : std::vector<const IKeyValue*>{&lives, &hard, &blank}) EXPECT_FALSE(e->isMissing());
  // any_cast wants the exact stored type, so this also fixes that an Int32 entry hands out a
  // std::int32_t.
  EXPECT_EQ(std::any_cast<std::int32_t>(lives.obj()), 3);
  EXPECT_EQ(static_cast<int>(lives), 3);
  EXPECT_FALSE(static_cast<bool>(hard));
  lives.SetKey("Hearts");
  lives.SetValue(5);
  EXPECT_EQ(lives.key(), "Hearts");
  EXPECT_EQ(lives.value(), 5);
  ColorKV sky("Sky", Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(std::any_cast<Color>(sky.obj()), Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(TypeTable, FindsTypesByExactName) {
  EXPECT_EQ(TypeOF::Find("Sprite"), TypeOF::Sprite);
  EXPECT_TRUE(TypeOF::Find("Int32")->Is<std::int32_t>());
  // The table's name and the C++ type may differ: "UiSkin" stands for GuiSkin.
  EXPECT_TRUE(TypeOF::Find("UiSkin")->Is<GuiSkin>());
  EXPECT_TRUE(TypeOF::Find("PrefType")->Is<PrefType>());
  EXPECT_EQ(TypeOF::Find("sprite"), std::nullopt);
  EXPECT_EQ(TypeOF::Find("MeshRenderer"), std::nullopt);
  EXPECT_EQ(TypeOF::AudioClip.Name(), "AudioClip");
  EXPECT_EQ(TypeOF::Int32.Name(), "Int32");
  EXPECT_EQ(TypeOF::String.Name(), "String");
}

TEST(KindConversions, TypesAndKindsTurnIntoEachOther) {
  struct Case {
    SystemType type;
    Res kind;
  };
  // The last three cases have no kind: Vector3 and SceneObject are types the registry does not
  // store, and a default SystemType describes no type at all.
  for (const Case& c :
       {Case{SystemType::Of<AudioClip>(), Res::AudioClip}, Case{SystemType::Of<Sprite>(), Res::Sprite},
        Case{SystemType::Of<GuiSkin>(), Res::UiSkin}, Case{SystemType::Of<ObjectTemplate>(), Res::ObjectTemplate},
        Case{SystemType::Of<XmlDocument>(), Res::XmlDocument}, Case{SystemType::Of<std::string>(), Res::String},
        Case{SystemType::Of<std::int32_t>(), Res::Int32}, Case{SystemType::Of<bool>(), Res::Boolean},
        Case{SystemType::Of<Color>(), Res::Color}, Case{SystemType::Of<Vector3>(), Res::None},
        Case{SystemType::Of<SceneObject>(), Res::None}, Case{SystemType(), Res::None}}) {
    SCOPED_TRACE(std::string(c.type.Name()));
    EXPECT_EQ(Ext::ToResType(c.type), c.kind);
    // The way back is checked for real kinds alone. Three different types map to None, so None
    // cannot lead back to one of them and gives an empty result, as checked below.
    if (c.kind != Res::None) {
      EXPECT_EQ(Ext::ToSystemType(c.kind), c.type);
    }
  }
  EXPECT_EQ(Ext::ToSystemType(Res::None), std::nullopt);
  EXPECT_EQ(Ext::ToSystemType(static_cast<Res>(42)), std::nullopt);
  EXPECT_EQ(Ext::ToSystemType(PrefType::Integer), TypeOF::Int32);
  EXPECT_EQ(Ext::ToSystemType(PrefType::Bool), TypeOF::Boolean);
  EXPECT_EQ(Ext::ToSystemType(PrefType::Quaternion), TypeOF::Quaternion);
  EXPECT_EQ(Ext::ToSystemType(static_cast<PrefType>(11)), std::nullopt);
  // The two groups must not overlap, and None belongs to neither.
  for (Res kind : EngineResTypes) EXPECT_TRUE(Ext::IsEngineResource(kind) && !Ext::IsXmlResource(kind));
  for (Res kind : XmlResTypes) EXPECT_TRUE(Ext::IsXmlResource(kind) && !Ext::IsEngineResource(kind));
  EXPECT_FALSE(Ext::IsEngineResource(Res::None) || Ext::IsXmlResource(Res::None));
}

// Fixture for registry tests in an editor run. SetUp prepares the directory but does not touch
// TeskResource, because the registry reads TeskResource.xml when it is first used: a test that
// wants a file has to write it before its first TeskResource call. TearDown drops the "bomb"
// template even when a test stops early, so that a later test does not find it registered.
class Registry : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    files = std::make_unique<TestSupport::ResourceFiles>(AppDataDir());
  }
  void TearDown() override {
    ObjectTemplates::Remove("bomb");
    HeadlessWorldTest::TearDown();
  }
  std::unique_ptr<TestSupport::ResourceFiles> files;
};

// No registry file is written here, and that is not an error: the instance is made empty. Its
// exclude list holds all 18 kinds, unlike a registry read from a file, whose lists hold what the
// file names.
TEST_F(Registry, ANewRegistryStartsEmptyWithEveryKindExcluded) {
  TeskResource* r = TeskResource::Instance();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(TeskResource::Instance(), r);
  EXPECT_TRUE(r->IsInitialised());
  EXPECT_FALSE(r->useReleaseDatabase);
  EXPECT_EQ(TeskResource::TotalResource(), 0);
  EXPECT_EQ(TeskResource::ResToExclude().size(), 18u);
  EXPECT_TRUE(TeskResource::ResToInclude().empty());
  EXPECT_TRUE(Ext::IsToExclude(Res::Sprite));
  EXPECT_FALSE(Ext::IsToInclude(Res::Sprite));
  TeskResource::SetResToInclude({Res::Sprite});
  EXPECT_TRUE(Ext::IsToInclude(Res::Sprite));
}

TEST_F(Registry, AddFindAndCountByKindAndExactName) {
  auto tpl = ObjectTemplates::Register("bomb", [](SceneObject&) {});
  Ref<Material> mat = Material::Create("Glass");
  EXPECT_TRUE(TeskResource::Add(Res::ObjectTemplate, "bomb", tpl));
  EXPECT_TRUE(TeskResource::Add(Res::Material, "Glass", mat));
  EXPECT_TRUE(TeskResource::Add(Res::Int32, "Lives", 3));
  EXPECT_TRUE(TeskResource::Add(Res::String, "Title", "Skarvik"));
  EXPECT_TRUE(TeskResource::Add(Res::Color, "Sky", Color(0, 0, 1, 1)));
  EXPECT_TRUE(TeskResource::Add(Res::Boolean, "Hard", true));
  // An empty reference is accepted as an entry. It counts towards the total and is the one entry
  // reported as missing below.
  EXPECT_TRUE(TeskResource::Add(Res::Sprite, "Nothing", Ref<Sprite>()));
  // A name a kind holds already is refused and the first entry stays.
  EXPECT_FALSE(TeskResource::Add(Res::Int32, "Lives", 9));
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 3);
  EXPECT_FALSE(TeskResource::Add(Res::None, "x", 1));
  EXPECT_TRUE(TeskResource::Add(static_cast<Res>(77), "x", 1));  // accepted, nothing added
  // A value of the wrong type is a type error and adds nothing.
  EXPECT_THROW(TeskResource::Add(Res::Int32, "Speed", 2.5f), std::invalid_argument);
  // The kind decides which type is accepted, so a valid material handle is still refused for a
  // sprite. A wrong type throws, while a name already taken merely returns false.
  EXPECT_THROW(TeskResource::Add(Res::Sprite, "Glass", mat), std::invalid_argument);
  EXPECT_FALSE(TeskResource::Contains(Res::Int32, "Speed"));

  EXPECT_EQ(TeskResource::Find<std::shared_ptr<const ObjectTemplate>>(Res::ObjectTemplate, "bomb"), tpl);
  EXPECT_EQ(TeskResource::Find<Ref<Material>>(Res::Material, "Glass"), mat);
  EXPECT_EQ(TeskResource::Find<std::string>(Res::String, "Title"), "Skarvik");
  EXPECT_EQ(TeskResource::Find<Color>(Res::Color, "Sky"), Color(0, 0, 1, 1));
  EXPECT_TRUE(TeskResource::Find<bool>(Res::Boolean, "Hard"));
  // Case-sensitive, per kind, and of the kind's own type.
  EXPECT_EQ(TeskResource::Find<std::shared_ptr<const ObjectTemplate>>(Res::ObjectTemplate, "Bomb"), nullptr);
  EXPECT_FALSE(TeskResource::Find<Ref<Material>>(Res::Sprite, "Glass"));
  // Asking with a type that is not the kind's own gives that type's default, here an empty text,
  // just like a name that is absent. Where the difference matters, Contains tells whether the
  // entry exists.
  EXPECT_EQ(TeskResource::Find<std::string>(Res::Int32, "Lives"), "");
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::None, "Lives"), 0);

  EXPECT_TRUE(TeskResource::Contains(Res::Material, "Glass"));
  EXPECT_FALSE(TeskResource::Contains(Res::None, "Glass"));
  EXPECT_EQ(TeskResource::Count(Res::Int32), 1);
  EXPECT_EQ(TeskResource::Count(Res::None), 0);
  // Seven additions took effect. The duplicate, the None kind, the unknown kind 77 and the two
  // type errors left nothing behind.
  EXPECT_EQ(TeskResource::TotalResource(), 7);
  EXPECT_EQ(TeskResource::MissingResource(), 1);
  EXPECT_TRUE(TeskResource::TrueForAny(Res::Int32, [](const IKeyValue& e) { return e.key() == "Lives"; }));
  // "Title" exists, but as a String; the search stays within the kind it is given.
  EXPECT_FALSE(TeskResource::TrueForAny(Res::Int32, [](const IKeyValue& e) { return e.key() == "Title"; }));

  auto ints = TeskResource::GetResources<IntKV>(Res::Int32);
  ASSERT_TRUE(ints);
  ASSERT_EQ(ints->size(), 1u);
  EXPECT_EQ((*ints)[0]->value(), 3);
  // An empty optional means that the kind cannot be listed or that its entries are not of the
  // requested class. That is different from a kind without entries.
  EXPECT_EQ(TeskResource::GetResources<IKeyValue>(Res::None), std::nullopt);
  EXPECT_EQ(TeskResource::GetResources<IKeyValue>(static_cast<Res>(50)), std::nullopt);
  EXPECT_EQ(TeskResource::GetResources<SpriteKV>(Res::Int32), std::nullopt);  // not sprite entries
  auto table = TeskResource::Resources();
  ASSERT_TRUE(table);
  // The table has a row for all 18 kinds, empty ones included, in the order of ResTypes. Int32
  // therefore sits at index 16, just before XmlDocument.
  ASSERT_EQ(table->size(), 18u);
  EXPECT_EQ((*table)[0].first, Res::AnimationClip);
  EXPECT_EQ((*table)[16].first, Res::Int32);
  EXPECT_EQ((*table)[16].second.size(), 1u);

  TeskResource::Clear();
  EXPECT_EQ(TeskResource::TotalResource(), 0);
}

TEST_F(Registry, XmlDocumentsAreParsedAnewOnEveryLookup) {
  const std::string text = "<Panel><In/></Panel>";
  ASSERT_TRUE(TeskResource::Add(Res::XmlDocument, "Panel", text));
  // Broken text is accepted when added, because the registry stores the text and parses it on
  // lookup. The error appears with the Find below, which logs the name and returns null.
  ASSERT_TRUE(TeskResource::Add(Res::XmlDocument, "Broken", "<Panel>"));
  auto a = TeskResource::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Panel");
  auto b = TeskResource::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Panel");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->DocumentElement().remove_child("In");
  EXPECT_TRUE(b->DocumentElement().child("In"));
  auto entries = TeskResource::GetResources<StringKV>(Res::XmlDocument);
  EXPECT_EQ((*entries)[0]->value(), text);  // the stored text is unchanged
  EXPECT_EQ(TeskResource::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Broken"), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Broken"));
}

TEST_F(Registry, AddIsRefusedOnceTheWorldPlays) {
  EXPECT_TRUE(TeskResource::Add(Res::Int32, "Before", 1));
  // One step sets the world playing. From then on Add returns false and leaves the entries as they
  // were, without throwing.
  Step();
  EXPECT_FALSE(TeskResource::Add(Res::Int32, "After", 2));
  EXPECT_EQ(TeskResource::Count(Res::Int32), 1);
}

TEST_F(Registry, TheRegistryFileIsReadOnFirstUse) {
  files->Png("Sprites/bomb.png", 4, 4);
  files->Wav("Audio/Boom.wav", 0.1);
  // Nine of these elements are entries; ResToInclude and PathsToInclude are settings and do not
  // count. The sprite "gone" has no path, which makes it a missing entry and not a damaged file.
  files->Text("TeskResource.xml", R"(<TeskResource useReleaseDatabase="false">
    <!-- a comment is fine -->
    <ResToInclude kind="Sprite"/> <PathsToInclude path="Sprites"/>
    <Sprite name="bomb" path="Sprites/bomb"/>
    <Sprite name="gone"/>
    <AudioClip name="Boom" path="Audio/Boom"/>
    <ObjectTemplate name="bomb" path="bomb"/>
    <Int32 name="Lives" value="-3"/>
    <Boolean name="Hard" value="True"/>
    <Color name="Sky" value="0.5 0.25 1"/>
    <String name="Title" value="Log &amp; Bomb"/>
    <XmlDocument name="Panel" value="&lt;Panel/&gt;"/>
  </TeskResource>)");
  // This is the first use of the registry in the test, so the file is read here. That is why the
  // image, the sound and the XML had to be written before it.
  EXPECT_EQ(TeskResource::TotalResource(), 9);
  EXPECT_EQ(TeskResource::Find<Ref<Sprite>>(Res::Sprite, "bomb")->GetRect().width, 4);
  EXPECT_TRUE(TeskResource::Find<std::shared_ptr<AudioClip>>(Res::AudioClip, "Boom"));
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), -3);
  EXPECT_TRUE(TeskResource::Find<bool>(Res::Boolean, "Hard"));
  // Three components are enough for a colour; the alpha becomes 1.
  EXPECT_EQ(TeskResource::Find<Color>(Res::Color, "Sky"), Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(TeskResource::Find<std::string>(Res::String, "Title"), "Log & Bomb");
  EXPECT_TRUE(TeskResource::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Panel"));
  EXPECT_EQ(TeskResource::ResToInclude(), std::vector<Res>{Res::Sprite});
  EXPECT_TRUE(TeskResource::ResToExclude().empty());
  EXPECT_EQ(TeskResource::PathsToInclude(), std::vector<std::string>{"Sprites"});
  // "bomb" is both a sprite and an object template; the template is found once it is registered.
  EXPECT_EQ(TeskResource::MissingResource(), 2);
  EXPECT_EQ(TeskResource::Find<std::shared_ptr<const ObjectTemplate>>(Res::ObjectTemplate, "bomb"), nullptr);
  auto tpl = ObjectTemplates::Register("bomb", [](SceneObject&) {});
  EXPECT_EQ(TeskResource::Find<std::shared_ptr<const ObjectTemplate>>(Res::ObjectTemplate, "bomb"), tpl);
  EXPECT_EQ(TeskResource::MissingResource(), 1);

  // The text form reads back to the same registry.
  auto copy = TeskResource::Parse(TeskResource::Instance()->ToText());
  // Comparing text with text covers names, values, escapes and order together. The count of two
  // sprites shows that the missing one survives the round trip as well.
  EXPECT_EQ(copy->ToText(), TeskResource::Instance()->ToText());
  EXPECT_EQ(copy->Count(Res::Sprite), 2);
}

TEST_F(Registry, ADamagedRegistryFileIsAnErrorNamingItAndTheRegistryStartsEmpty) {
  // The first text is not well-formed XML; the others parse as XML but break one rule of the
  // registry. Among them are a number with trailing characters, 99999999999 which exceeds the
  // 32-bit maximum of 2147483647, an infinite colour component, an entry without a name, a value
  // given to a reference kind and a name used twice within one kind.
  const std::vector<std::string> damaged = {
      "<TeskResource><Sprite name=\"a\" path=\"x\"></TeskResource",
      "<Registry/>",
      "<TeskResource><Sprites name=\"a\"/></TeskResource>",
      "<TeskResource><Int32 name=\"a\" value=\"12x\"/></TeskResource>",
      "<TeskResource><Int32 name=\"a\" value=\"99999999999\"/></TeskResource>",
      "<TeskResource><Int32 name=\"a\"/></TeskResource>",
      "<TeskResource><Color name=\"a\" value=\"1 inf 0\"/></TeskResource>",
      "<TeskResource><Boolean name=\"a\" value=\"yes\"/></TeskResource>",
      "<TeskResource><Sprite path=\"Sprites/x\"/></TeskResource>",
      "<TeskResource><Sprite name=\"a\" value=\"1\"/></TeskResource>",
      "<TeskResource><String name=\"a\" value=\"1\"/><String name=\"a\" value=\"2\"/></TeskResource>",
      "<TeskResource><None name=\"a\"/></TeskResource>",
      "<TeskResource useReleaseDatabase=\"maybe\"/>",
      "<TeskResource><ResToInclude kind=\"Sprites\"/></TeskResource>",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TeskResource::Parse(text), std::runtime_error);
  }
  // Entry 3 is the one with the value "12x", which the last check looks for in the log, so the
  // order of the list matters. Parse throws on this text, but Instance catches the failure, logs
  // it with the path and goes on with an empty registry.
  files->Text("TeskResource.xml", damaged[3]);
  TeskResource* r = TeskResource::Instance();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(TeskResource::TotalResource(), 0);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, files->Path("TeskResource.xml")));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "12x"));
}

// Same fixture with the editor flag off, so the tests run as they would on a device.
class DeviceRegistry : public Registry {
 protected:
  bool Editor() const override { return false; }
};

// The file is there, yet no instance is made from it. Changes are refused and questions get empty
// answers instead of failing, so callers need no check for a device. TrueForAny is false even for
// a test that accepts anything, because there is no entry to try.
TEST_F(DeviceRegistry, OnADeviceThereIsNoRegistry) {
  files->Text("TeskResource.xml", "<TeskResource><Int32 name=\"Lives\" value=\"3\"/></TeskResource>");
  EXPECT_EQ(TeskResource::Instance(), nullptr);
  EXPECT_FALSE(TeskResource::Add(Res::Int32, "More", 1));
  EXPECT_FALSE(TeskResource::Contains(Res::Int32, "Lives"));
  EXPECT_EQ(TeskResource::Count(Res::Int32), 0);
  EXPECT_EQ(TeskResource::TotalResource(), 0);
  EXPECT_EQ(TeskResource::GetResources<IKeyValue>(Res::Int32), std::nullopt);
  EXPECT_EQ(TeskResource::Resources(), std::nullopt);
  EXPECT_FALSE(TeskResource::TrueForAny(Res::Int32, [](const IKeyValue&) { return true; }));
  EXPECT_TRUE(TeskResource::PathsToInclude().empty());
  EXPECT_FALSE(Ext::IsToExclude(Res::Sprite));
  // Lookups go to the release database, which has no template here.
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 0);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "TeskResourceTemplate"));
  // The editor flag is read on each use.
  Application::SetEditor(true);
  // The null instance seen earlier is not remembered: with the flag on, the registry is created
  // now and reads the file written at the start.
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 3);
}

}  // namespace
