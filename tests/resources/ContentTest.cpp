// The game's built art and sounds, reached through R by name in a headless run, in an editor run
// (from the registry) and on a device (from the release database the build wrote).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/scene/Template.h"
#include "host/system/Application.h"
#include "resources/R.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using namespace VantorEngine::ResourceManagement;

namespace {

class BuiltContent : public TestSupport::HeadlessWorldTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
#ifndef VANTOR_BUILT_CONTENT_DIR
    GTEST_SKIP() << "the content is not built (VANTOR_BUILD_CONTENT=OFF)";
#else
    ApplicationSettings s;
    s.persistentDataPath = PersistentDir();
    s.dataPath = VANTOR_BUILT_CONTENT_DIR;
    s.isEditor = GetParam();
    Application::Configure(s);
#endif
  }
  void TearDown() override {
    ObjectTemplates::Remove("WoodA");
    HeadlessWorldTest::TearDown();
  }
};

TEST_P(BuiltContent, EverySpriteAndClipIsReachableByName) {
  using S = R::sprite;
  for (auto get :
       {S::Background,   S::Bomb,         S::LifeEmpty, S::LifeFilled,   S::UI_STAR_NORMAL, S::Wood01, S::Wood02,
        S::Wood03,       S::Wood04,       S::Wood05,    S::Wood06,       S::Wood07,         S::WoodA,  S::WoodB,
        S::WoodB_part_0, S::WoodB_part_1, S::WoodC,     S::WoodC_part_0, S::WoodC_part_1,   S::WoodBtn}) {
    Ref<Sprite> sprite = get();
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->GetTexture()->IsPlaceholder()) << sprite->Name();
  }
  EXPECT_EQ(S::Bomb()->GetRect(), Rect(0, 0, 256, 256));
  EXPECT_EQ(S::Background()->GetRect(), Rect(0, 0, 1920, 1080));
  EXPECT_EQ(S::WoodB_part_1()->GetRect(), Rect(0, 0, 512, 136));
  EXPECT_EQ(S::LifeEmpty()->Name(), "lifeEmpty");

  using A = R::audioclip;
  for (auto get : {A::BladeEffect, A::Explosion, A::Music, A::WoodCutEffect01, A::WoodCutEffect02, A::WoodCutEffect03,
                   A::WoodCutEffect04})
    ASSERT_TRUE(get());
  EXPECT_NEAR(A::Music()->Length(), 32.0f, 0.05f);
  EXPECT_EQ(A::Music()->Channels(), 2);
  EXPECT_NEAR(A::BladeEffect()->Length(), 0.30f, 0.02f);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
  // On a device everything came from one instantiation of the release database.
  EXPECT_EQ(World().FindObjectsOfType<ReleaseDatabase>().size(), GetParam() ? 0u : 1u);
}

TEST_P(BuiltContent, TheGamesTemplatesAreFoundOnceTheApplicationRegistersThem) {
  EXPECT_EQ(R::objecttemplate::WoodA(), nullptr);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);  // an absent template is an empty result, not an error
  auto wood = ObjectTemplates::Register("WoodA", [](SceneObject&) {});
  EXPECT_EQ(R::objecttemplate::WoodA(), wood);
  EXPECT_EQ(R::objecttemplate::WoodB(), nullptr);
}

// R is written by hand from the registry: its sections must list the registry's names in order.
TEST_P(BuiltContent, TheAccessorClassListsTheRegistrysNames) {
  auto names = [](Res kind) {
    std::string joined;
    for (auto& e : TeskResource::Instance() ? TeskResource::Instance()->Entries(kind)
                                            : *ReleaseDatabase::GetResources<IKeyValue>(kind))
      joined += (joined.empty() ? "" : ",") + e->key();
    return joined;
  };
  R::sprite::Bomb();  // on a device, instantiates the database
  EXPECT_EQ(names(Res::Sprite), R::sprite::Names);
  EXPECT_EQ(names(Res::AudioClip), R::audioclip::Names);
  EXPECT_EQ(names(Res::ObjectTemplate), R::objecttemplate::Names);
  EXPECT_EQ(names(Res::Font), R::font::Names);
  EXPECT_EQ(names(Res::Int32), R::int32::Names);
  EXPECT_STREQ(R::tags::Names, "Untagged,Respawn,Finish,EditorOnly,MainCamera,Player,GameController");
  EXPECT_EQ(R::layers::GameItem, 1 << 8);
}

INSTANTIATE_TEST_SUITE_P(Runs, BuiltContent, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Editor" : "Device"; });

}  // namespace
