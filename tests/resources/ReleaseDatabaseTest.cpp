// The release database: built from the registry in an editor run, shipped as the packaged template
// "TeskResourceTemplate", and answering every lookup on a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/presentation/Font.h"
#include "host/presentation/Material.h"
#include "host/scene/Template.h"
#include "host/system/Application.h"
#include "resources/R.h"
#include "resources/ResourceFiles.h"
#include "resources/TeskResource.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using namespace VantorEngine::ResourceManagement;

namespace {

class ReleaseDatabaseTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    files = std::make_unique<TestSupport::ResourceFiles>(AppDataDir());
    files->Png("Sprites/bomb.png", 16, 16);
    files->Png("Sprites/heart.png", 8, 8);
    files->Font("Fonts/Sans.ttf");
    files->Text("Materials/Glass.mat", "<Material><Float name=\"_Alpha\" value=\"0.25\"/></Material>");
  }
  void TearDown() override {
    ObjectTemplates::Remove("bomb");
    HeadlessWorldTest::TearDown();
  }
  // The template file an editor run's build step writes from this registry text.
  void BuildTemplate(const std::string& registry) {
    files->Text("TeskResource.xml", registry);
    const bool editor = Application::IsEditor();
    Application::SetEditor(true);
    {
      Host::World authoring;  // the build tool's own run
      ReleaseDatabase::CreateTemplate();
      ReleaseDatabase* db = authoring.FindObjectOfType<ReleaseDatabase>();
      ASSERT_NE(db, nullptr);
      files->Text("TeskResourceTemplate.xml", db->TemplateText());
    }
    Application::SetEditor(editor);
  }
  int Databases() { return static_cast<int>(World().FindObjectsOfType<ReleaseDatabase>(true).size()); }

  std::unique_ptr<TestSupport::ResourceFiles> files;
  const std::string registry = R"(<TeskResource>
      <Sprite name="bomb" path="Sprites/bomb"/>
      <Sprite name="lifeEmpty" path="Sprites/heart"/>
      <ObjectTemplate name="bomb" path="bomb"/>
      <Font name="Sans" path="Fonts/Sans"/>
      <Material name="Glass" path="Materials/Glass"/>
      <Int32 name="Lives" value="3"/>
      <XmlDocument name="Panel" value="&lt;Panel&gt;&lt;In/&gt;&lt;/Panel&gt;"/>
    </TeskResource>)";
};

class DeviceDatabase : public ReleaseDatabaseTest {
 protected:
  bool Editor() const override { return false; }
};

TEST_F(DeviceDatabase, TheFirstLookupInstantiatesTheTemplateOnce) {
  BuildTemplate(registry);
  EXPECT_EQ(Databases(), 0);
  Ref<Sprite> bomb = TeskResource::Find<Ref<Sprite>>(Res::Sprite, "bomb");
  ASSERT_TRUE(bomb);
  EXPECT_EQ(bomb->GetRect().width, 16);
  EXPECT_EQ(Databases(), 1);
  EXPECT_TRUE(TeskResource::Find<Ref<Sprite>>(Res::Sprite, "lifeEmpty"));
  EXPECT_EQ(R::sprite::LifeEmpty()->GetRect().width, 8);
  EXPECT_EQ(Databases(), 1);
  // Kept across scene loads.
  World().RegisterScene("Next", [](Host::World&) {});
  World().LoadScene("Next");
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 3);
  EXPECT_EQ(Databases(), 1);
}

TEST_F(DeviceDatabase, EveryKindIsLookedUpFontsAndMaterialsIncluded) {
  BuildTemplate(registry);
  Ref<Font> font = ReleaseDatabase::Find<Ref<Font>>(Res::Font, "Sans");
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->IsPlaceholder());
  Ref<Material> glass = ReleaseDatabase::Find<Ref<Material>>(Res::Material, "Glass");
  ASSERT_TRUE(glass);
  EXPECT_FLOAT_EQ(glass->GetFloat("_Alpha"), 0.25f);
  // The name of a sprite and of an object template, each under its own kind.
  EXPECT_TRUE(R::sprite::Bomb());
  EXPECT_EQ(R::objecttemplate::Bomb(), nullptr);  // not registered by this application yet
  auto tpl = ObjectTemplates::Register("bomb", [](SceneObject&) {});
  EXPECT_EQ(R::objecttemplate::Bomb(), tpl);
  EXPECT_EQ(ReleaseDatabase::Find<std::shared_ptr<const ObjectTemplate>>(Res::ObjectTemplate, "Bomb"), nullptr);
}

TEST_F(DeviceDatabase, XmlDocumentsAreNewOnEveryLookupAndTheTextStays) {
  BuildTemplate(registry);
  auto a = ReleaseDatabase::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Panel");
  auto b = ReleaseDatabase::Find<std::shared_ptr<XmlDocument>>(Res::XmlDocument, "Panel");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->DocumentElement().remove_child("In");
  EXPECT_TRUE(b->DocumentElement().child("In"));
  auto stored = ReleaseDatabase::GetResources<StringKV>(Res::XmlDocument);
  ASSERT_TRUE(stored && stored->size() == 1);
  EXPECT_EQ((*stored)[0]->value(), "<Panel><In/></Panel>");
}

TEST_F(DeviceDatabase, LookingUpNoKindLoadsNothing) {
  BuildTemplate(registry);
  EXPECT_EQ(ReleaseDatabase::Find<Ref<Sprite>>(Res::None, "bomb"), Ref<Sprite>());
  EXPECT_EQ(TeskResource::Find<Ref<Sprite>>(Res::None, "bomb"), Ref<Sprite>());
  EXPECT_EQ(Databases(), 0);
  // Nor does listing the entries: without a database the list is empty, and none is made.
  auto none = ReleaseDatabase::GetResources<IKeyValue>(Res::Sprite);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(ReleaseDatabase::GetResources<IKeyValue>(Res::None), std::nullopt);
  EXPECT_EQ(Databases(), 0);
  EXPECT_TRUE(R::sprite::Bomb());  // the later lookup still finds the template
  EXPECT_EQ(ReleaseDatabase::GetResources<IKeyValue>(Res::Sprite)->size(), 2u);
}

TEST_F(DeviceDatabase, AMissingTemplateIsReportedOnEveryLookup) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    mLog.Clear();
    EXPECT_FALSE(TeskResource::Find<Ref<Sprite>>(Res::Sprite, "bomb"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, AppDataDir()));  // names where it looked
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "TeskResourceTemplate"));
  }
  EXPECT_EQ(Databases(), 0);
  // Once the file is there, the next lookup finds it.
  BuildTemplate(registry);
  EXPECT_TRUE(TeskResource::Find<Ref<Sprite>>(Res::Sprite, "bomb"));
}

TEST_F(DeviceDatabase, ADamagedTemplateIsAnErrorNamingTheFile) {
  for (const char* text : {"<TeskResourceTemplate><Sprite name=\"a\"", "<TeskResource/>",
                           "<TeskResourceTemplate><Int32 name=\"a\" value=\"x\"/></TeskResourceTemplate>",
                           "<TeskResourceTemplate mode=\"x\"/>"}) {
    SCOPED_TRACE(text);
    files->Text("TeskResourceTemplate.xml", text);
    mLog.Clear();
    EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "a"), 0);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, files->Path("TeskResourceTemplate.xml")));
    EXPECT_EQ(Databases(), 0);
  }
}

TEST_F(DeviceDatabase, TheTemplateKeepsDuplicateNamesInOrderAndTheFirstIsFound) {
  files->Text("TeskResourceTemplate.xml", R"(<TeskResourceTemplate>
      <Int32 name="n" value="1"/><Int32 name="n" value="2"/></TeskResourceTemplate>)");
  EXPECT_EQ(ReleaseDatabase::Find<std::int32_t>(Res::Int32, "n"), 1);
  EXPECT_EQ(ReleaseDatabase::GetResources<IntKV>(Res::Int32)->size(), 2u);
  ReleaseDatabase::Add(Res::Int32, "m", 5);
  EXPECT_EQ(ReleaseDatabase::Find<std::int32_t>(Res::Int32, "m"), 5);
  EXPECT_THROW(ReleaseDatabase::Add(Res::Int32, "x", std::string("5")), std::invalid_argument);
}

TEST_F(ReleaseDatabaseTest, CreateTemplateCopiesTheRegistryKindByKind) {
  files->Text("TeskResource.xml", registry);
  ReleaseDatabase::CreateTemplate();
  SceneObject* object = World().Find("TeskResourceTemplate (Singleton)");
  ASSERT_NE(object, nullptr);
  ReleaseDatabase* db = object->GetComponent<ReleaseDatabase>();
  ASSERT_NE(db, nullptr);
  auto table = TeskResource::Resources();
  ASSERT_TRUE(table);
  for (auto& [kind, entries] : *table) {
    SCOPED_TRACE(ToString(kind));
    auto copied = db->Entries(kind);
    ASSERT_EQ(copied.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(copied[i]->key(), entries[i]->key());
      EXPECT_NE(copied[i], entries[i]);  // copies, not the registry's own entries
    }
  }
  EXPECT_EQ(db->FindObject(Res::Font, "Sans").type(), typeid(Ref<Font>));
  // The text names every entry's packaged resource; the template by its registered name.
  std::string text = db->TemplateText();
  EXPECT_NE(text.find("<Sprite name=\"lifeEmpty\" path=\"Sprites/heart\""), std::string::npos);
  EXPECT_NE(text.find("<ObjectTemplate name=\"bomb\" path=\"bomb\""), std::string::npos);
  EXPECT_NE(text.find("<Int32 name=\"Lives\" value=\"3\""), std::string::npos);
  // An asset made in code has no packaged name and is reported.
  ASSERT_TRUE(TeskResource::Add(Res::Material, "Made", Material::Create("Made")));
  World().Destroy(*object);  // one database at a time: a second would be removed as a duplicate
  ReleaseDatabase::CreateTemplate();
  std::vector<std::string> unnamed;
  World().FindObjectsOfType<ReleaseDatabase>().back()->TemplateText(&unnamed);
  EXPECT_EQ(unnamed, std::vector<std::string>{"Material Made"});
}

TEST_F(ReleaseDatabaseTest, InTheEditorTheRegistryAnswersUnlessTheReleaseDatabaseIsAskedFor) {
  BuildTemplate(R"(<TeskResource><Int32 name="Lives" value="3"/></TeskResource>)");
  // The registry changes after the build; the editor sees the registry, or the database on request.
  files->Text("TeskResource.xml", R"(<TeskResource><Int32 name="Lives" value="4"/></TeskResource>)");
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 4);
  EXPECT_EQ(Databases(), 0);
  TeskResource::Instance()->useReleaseDatabase = true;
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 3);
  EXPECT_EQ(Databases(), 1);
  // Outside the editor the release database answers, whatever the registry says.
  Application::SetEditor(false);
  TeskResource::Instance();
  EXPECT_EQ(TeskResource::Find<std::int32_t>(Res::Int32, "Lives"), 3);
}

}  // namespace
