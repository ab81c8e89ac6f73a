/*
 * Plays the effects of a cut, moves the blade and draws the full-screen looks. The chip, halves
 * and text effects rewind themselves in OnEnabled, then advance an age by scaled time in OnFrame,
 * so a hidden object can be shown again as if new. Aim and Throw replace the motion OnEnabled set
 * up, so they have to come after the object is shown. GameFeel builds its sprites and labels once,
 * and OnCut hands out sparks and pops from fixed pools. Its screen looks run in real time and its
 * sparks and pops in scaled time.
 */
#include "game/Effects.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "game/Controller.h"
#include "game/GameItem.h"
#include "game/Model.h"
#include "host/input/Input.h"
#include "host/presentation/Asset.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Vibration.h"

namespace Skarvik {

// --- ChipBurst ---

void ChipBurst::OnEnabled() {
  // Seeded once from the object's index, so objects with different indices start from different
  // seeds. Later showings carry on the same sequence, so a reused burst does not repeat itself.
  if (!mSeeded) {
    mRandom.Seed(0x9E3779B9u ^ (GetSceneObject().Id().index * 2654435761u));
    mSeeded = true;
  }
  // The children are gathered at the first showing, before OnFrame has grown or faded them, so the
  // scale and colour kept here are the untouched ones that later showings go back to.
  if (mChips.empty()) {
    Host::Transform& t = GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
      Chip c;
      Host::Transform* child = t.GetChild(i);
      c.transform = Host::Ref<Host::Transform>(child);
      c.renderer = Host::Ref<Host::SpriteRenderer>(child->GetSceneObject().GetComponent<Host::SpriteRenderer>());
      c.baseScale = child->LocalScale();
      if (Host::SpriteRenderer* r = c.renderer.Get()) c.color = r->GetColor();
      mChips.push_back(c);
    }
  }
  mAge = 0;
  for (Chip& c : mChips) {
    // The angle covers the full circle. With the default speeds a draw of 0.5 gives 0.6 + 1.0 *
    // 0.5 = 1.1 units per second, and the extra 0.4 lifts the whole burst a little.
    float angle = mRandom.Next() * 6.2831853f;
    float s = minSpeed + (maxSpeed - minSpeed) * mRandom.Next();
    c.velocity = Host::Vector3(std::cos(angle) * s, std::sin(angle) * s + 0.4f, 0);
    c.angularSpeed = (mRandom.Next() * 2 - 1) * spin;
    if (Host::Transform* t = c.transform.Get()) {
      t->SetLocalPosition(Host::Vector3(0, 0, 0));
      t->SetLocalScale(c.baseScale);
      t->SetLocalRotation(Host::Quaternion::Euler(Host::Vector3(0, 0, mRandom.Next() * 360)));
    }
    // The last showing left the chips nearly transparent, so the colour has to be put back.
    if (Host::SpriteRenderer* r = c.renderer.Get()) r->SetColor(c.color);
  }
}

void ChipBurst::OnFrame() {
  float dt = Host::Time::DeltaTime();
  // While time stands still nothing moves or ages.
  if (dt <= 0) return;
  mAge += dt;
  float left = 1.0f - mAge / lifetime;
  // Hiding the own object ends the burst. It is also what lets the next activation run OnEnabled
  // and start it over.
  if (left <= 0) {
    GetSceneObject().SetActive(false);
    return;
  }
  for (Chip& c : mChips) {
    c.velocity.y -= gravity * dt;
    Host::Transform* t = c.transform.Get();
    if (!t) continue;
    // Positions are local, so the chips keep following this object while they spread and fall.
    t->SetLocalPosition(t->LocalPosition() + c.velocity * dt);
    t->SetLocalRotation(t->LocalRotation() * Host::Quaternion::Euler(Host::Vector3(0, 0, c.angularSpeed * dt)));
    if (growth != 0) t->SetLocalScale(t->LocalScale() + Host::Vector3(growth, growth, 0) * dt);
    if (Host::SpriteRenderer* r = c.renderer.Get()) {
      Host::Color col = c.color;
      // Opaque for the first half of the life, then down to nothing: at a quarter left the factor
      // is 0.5. It starts from the stored colour each frame, because multiplying the shown colour
      // would compound the fade.
      col.a *= left < 0.5f ? left * 2 : 1.0f;
      r->SetColor(col);
    }
  }
}

void ChipBurst::Aim(Host::Vector3 direction) {
  float len = direction.Magnitude();
  // Too short to normalise, so the round burst from OnEnabled stays.
  if (len < 1e-5f) return;
  Host::Vector3 along = direction * (1 / len), across(-along.y, along.x, 0);
  for (Chip& c : mChips) {
    float s = c.velocity.Magnitude();
    // With draws from 0 to 1, a chip of speed s gets 0.7 to 1.5 times s along the direction and up
    // to 0.6 times s to either side, so faster chips also spread wider.
    c.velocity = along * (s * (0.7f + 0.8f * mRandom.Next())) + across * (s * 0.6f * (mRandom.Next() * 2 - 1)) +
                 Host::Vector3(0, 0.3f, 0);
  }
}

// --- CutHalves ---

void CutHalves::OnEnabled() {
  Host::Transform& t = GetTransform();
  // Home places are read once, before the halves have moved. With fewer than two children mKnown
  // stays false, and OnFrame and Throw then do nothing.
  if (!mKnown && t.ChildCount() >= 2) {
    for (int i = 0; i < 2; ++i) {
      Host::Transform* child = t.GetChild(i);
      mHalves[i] = Half{Host::Ref<Host::Transform>(child), child->LocalPosition(), child->LocalRotation()};
    }
    mKnown = true;
  }
  mAge = 0;
  // A new showing begins with the slow drift. Throw has to follow the activation, as this line
  // would cancel an earlier throw.
  mThrown = false;
  for (Half& h : mHalves)
    if (Host::Transform* ht = h.transform.Get()) {
      ht->SetLocalPosition(h.home);
      ht->SetLocalRotation(h.homeRotation);
    }
}

void CutHalves::OnFrame() {
  if (!mKnown) return;
  float dt = Host::Time::DeltaTime();
  if (dt <= 0) return;
  mAge += dt;
  if (mThrown) {
    // Fast at first, then slowed down to the log's own flight.
    float k = (1 - std::exp(-throwDrag * mAge)) / throwDrag;
    // k is the time integral of exp(-throwDrag * t), so the offset is the path of a speed that
    // decays. At the default drag of 2.2 it approaches 1 / 2.2, about 0.45, so a half ends up at
    // most 0.45 times its start velocity from home. The drag is a divisor and must not be 0. The
    // spin is not damped.
    for (int i = 0; i < 2; ++i)
      if (Host::Transform* t = mHalves[i].transform.Get()) {
        t->SetLocalPosition(mHalves[i].home + mVelocity[i] * k);
        t->SetLocalRotation(mHalves[i].homeRotation *
                            Host::Quaternion::Euler(Host::Vector3(0, 0, mSpin[i] * mAge)));
      }
    return;
  }
  // Degrees to radians. A lean of 14 degrees makes `apart` about (0.97, -0.24), at right angles to
  // the cut line.
  float a = lean * 0.017453292f;
  // Across the cut: the left half goes left and a little down, the right half the other way.
  Host::Vector3 apart(std::cos(a), -std::sin(a), 0);
  float d = separation * mAge;
  for (int i = 0; i < 2; ++i) {
    Host::Transform* t = mHalves[i].transform.Get();
    if (!t) continue;
    float sign = i == 0 ? -1.0f : 1.0f;
    // Worked out from home and the age instead of added up frame by frame, so the frame rate does
    // not alter the path. After half a second each half is 0.35 * 0.5 = 0.175 units out.
    t->SetLocalPosition(mHalves[i].home + apart * (sign * d));
    t->SetLocalRotation(mHalves[i].homeRotation * Host::Quaternion::Euler(Host::Vector3(0, 0, -sign * turn * mAge)));
  }
}

// Sets only velocities and spins. The age keeps running from the showing, so a throw made later
// than the showing would make the halves jump to where that age puts them.
void CutHalves::Throw(Host::Vector3 direction) {
  float len = direction.Magnitude();
  if (!mKnown || len < 1e-5f) return;
  Host::Vector3 along = direction * (1 / len), across(-along.y, along.x, 0);
  float a = lean * 0.017453292f;
  // The first half lies on the left of the drawn cut: it goes to whichever side of the blade's way
  // is nearer that.
  Host::Vector3 left(-std::cos(a), std::sin(a), 0);
  // For a swipe to the right `across` points up and the dot product is about 0.24, so side is 1
  // and the first half goes up. For a swipe to the left `across` points down, side is -1, and the
  // first half goes up again.
  float side = Host::Vector3::Dot(left, across) >= 0 ? 1.0f : -1.0f;
  // Both halves share the part along the blade's way and differ in the part across it: at the
  // default speed 1.3 across and about 0.59 along.
  mVelocity[0] = (across * side + along * 0.45f) * throwSpeed;
  mVelocity[1] = (across * -side + along * 0.45f) * throwSpeed;
  // Each turns away from the other: the one thrown to the blade's left turns left.
  mSpin[0] = throwSpin * side;
  // Four fifths of the first half's spin, 240 against 300 degrees per second by default, so the
  // two do not turn as mirror images.
  mSpin[1] = -throwSpin * side * 0.8f;
  mThrown = true;
}

// --- TextBurst ---

void TextBurst::OnEnabled() {
  // Other constants than in ChipBurst, so a text and a burst with the same index do not share a
  // seed.
  if (!mSeeded) {
    mRandom.Seed(0x85EBCA6Bu ^ (GetSceneObject().Id().index * 2246822519u));
    mSeeded = true;
  }
  mAge = 0;
  // Sideways up to the full drift either way, upward between 0.3 and 1 times it, so a text does
  // not sink.
  mVelocity = Host::Vector3((mRandom.Next() * 2 - 1) * drift, (0.3f + 0.7f * mRandom.Next()) * drift, 0);
}

void TextBurst::OnFrame() {
  float dt = Host::Time::DeltaTime();
  if (dt <= 0) return;
  mAge += dt;
  Host::Transform& t = GetTransform();
  // Moves on from wherever the text was placed. OnEnabled does not reset the position, so whoever
  // shows the text has to set it.
  t.SetLocalPosition(t.LocalPosition() + mVelocity * dt);
  if (auto* text = GetComponent<Host::WorldText>()) {
    float f = mAge / lifetime;
    Host::Color c = text->GetColor();
    // Opaque up to 35 percent of the life, then linear: at f = 0.675 the alpha is 0.5. The object
    // is not hidden here, so the max holds the alpha at 0 once the lifetime is over.
    c.a = f < 0.35f ? 1.0f : std::max(0.0f, 1 - (f - 0.35f) / 0.65f);
    text->SetColor(c);
  }
}

// --- BladeTrail ---

// The input of a frame is the same in every behaviour, so whichever of the blade's frame call and
// the controller's move comes first in the frame notes the press the same.
void BladeTrail::NotePress() {
  if (Host::Input::GetMouseButtonDown(0)) mPressFrame = Host::Time::FrameCount();
}

// Needed in frames without a move: a press whose first move comes some frames later would
// otherwise go unnoticed.
void BladeTrail::OnFrame() { NotePress(); }

void BladeTrail::MoveTo(Host::Vector3 position) {
  NotePress();
  // Compared before the move is recorded. With the last move in frame 80 and a press in frame 100,
  // a move in frame 103 starts a swipe, and one in frame 104 does not, since 103 is not below 100.
  bool swipeStarts = mLastMoveFrame < mPressFrame;
  mLastMoveFrame = Host::Time::FrameCount();
  GetTransform().SetPosition(position);
  // The trail records at the render moment, so emptied now it starts at the new place.
  if (swipeStarts) {
    if (auto* trail = GetComponent<Host::TrailRenderer>()) trail->Clear();
    // The glow around the blade is trails on its children.
    Host::Transform& t = GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
      if (auto* glow = t.GetChild(i)->GetSceneObject().GetComponent<Host::TrailRenderer>()) glow->Clear();
  }
  // Real time, so slow motion does not shorten the rest measured between two swipes.
  double now = Host::Time::RealtimeSinceStartupAsDouble();
  // On the blade's own source, so the effect source stays free for the cuts (the big log listens to
  // it), with the player's effect switch and volume.
  if (now - mLastMove > restSeconds && swish)
    if (auto* source = GetComponent<Host::AudioSource>(); source && VantorEngine::SoundManager::Instance()->HasEffect())
      source->PlayOneShot(swish, VantorEngine::SoundManager::EffectVolume());
  // Recorded for every move, silent or not, so an unbroken swipe swishes once at its start.
  mLastMove = now;
}

}  // namespace Skarvik

// --- GameFeel ---

namespace Skarvik {

namespace {

// A white dot, opaque in the middle and fading to nothing at its rim.
Host::Ref<Host::Sprite> SoftDot(Host::AssetLibrary& lib) {
  constexpr int n = 64;
  auto& tex = lib.Create<Host::Texture2D>("FeelSoftDot", n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres mapped to -1..1: x = 0 gives -0.984 and x = 63 gives 0.984, which keeps the
      // dot symmetric.
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      // The corners lie about 1.39 from the middle. Without the limit the square below would make
      // them visible again.
      float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      tex.SetPixel(x, y, Host::Color(1, 1, 1, (1 - r) * (1 - r)));
    }
  tex.Apply();
  return Host::Ref<Host::Sprite>(lib.Create<Host::Sprite>("FeelSoftDot", Host::Ref<Host::Texture2D>(tex),
                                                          Host::Rect(0, 0, n, n), Host::Vector2(0.5f, 0.5f), n));
}

// Clear in the middle, darkening towards the edges and most in the corners.
Host::Ref<Host::Sprite> Vignette(Host::AssetLibrary& lib) {
  constexpr int n = 64;
  auto& tex = lib.Create<Host::Texture2D>("FeelVignette", n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      // Divided by the square root of 2, so the corners come to about 1 and the middle of an edge
      // to about 0.71.
      float r = std::sqrt(dx * dx + dy * dy) / 1.4142f;
      float a = std::clamp((r - 0.35f) / 0.65f, 0.0f, 1.0f);
      // Smoothstep, so the darkening has no visible start or end. The middle of an edge gets an
      // alpha of about 0.57.
      tex.SetPixel(x, y, Host::Color(0.02f, 0.03f, 0.12f, a * a * (3 - 2 * a)));
    }
  tex.Apply();
  return Host::Ref<Host::Sprite>(lib.Create<Host::Sprite>("FeelVignette", Host::Ref<Host::Texture2D>(tex),
                                                          Host::Rect(0, 0, n, n), Host::Vector2(0.5f, 0.5f), n));
}

// A plain white picture to be coloured through the renderer. If the texture is gone, width and
// height fall back to 1, so the rectangle is not empty.
Host::Ref<Host::Sprite> Plain(Host::AssetLibrary& lib) {
  Host::Ref<Host::Texture2D> white = lib.WhiteTexture();
  Host::Texture2D* t = white.Get();
  float w = t ? static_cast<float>(t->Width()) : 1, h = t ? static_cast<float>(t->Height()) : 1;
  return Host::Ref<Host::Sprite>(
      lib.Create<Host::Sprite>("FeelPlain", white, Host::Rect(0, 0, w, h), Host::Vector2(0.5f, 0.5f), w));
}

// Fast at first, then settling, for t from 0 to 1: 0.5 gives 0.75.
float EaseOut(float t) { return 1 - (1 - t) * (1 - t); }

}  // namespace

// Reaches the controller that is active at this moment. With none in the scene, nothing is
// subscribed and OnGameStart is not called.
void GameFeel::OnEnabled() { Controller::RegisterEvent(GameEvent::Start, *this, &GameFeel::OnGameStart); }

void GameFeel::OnDisabled() { Controller::UnRegisterEvent(GameEvent::Start, *this, &GameFeel::OnGameStart); }

void GameFeel::OnFirstFrame() { Build(); }

// Returns a reference, so the empty string is static and outlives the call. mComboText keeps its
// old words after the label is hidden, hence the check of the label itself.
const std::string& GameFeel::ComboText() const {
  static const std::string none;
  Host::WorldText* t = mCombo.text.Get();
  return t && t->GetSceneObject().ActiveSelf() ? mComboText : none;
}

Host::SpriteRenderer& GameFeel::Overlay(const char* name, Host::Ref<Host::Sprite> sprite, int order, bool additive) {
  Host::World& world = GetSceneObject().GetWorld();
  Host::SceneObject& o = world.CreateSceneObject(name);
  o.GetTransform().SetParent(mCamera.Get(), false);
  // The 5 has to match the distance CoverView asks the camera about, or the picture would be
  // scaled for the wrong depth.
  o.GetTransform().SetLocalPosition(Host::Vector3(0, 0, 5));
  auto& r = o.AddComponent<Host::SpriteRenderer>();
  r.SetSprite(sprite);
  r.SetSortingOrder(order);
  r.SetAdditive(additive);
  r.SetEnabled(false);
  return r;
}

void GameFeel::Build() {
  if (mBuilt) return;
  Host::Camera* camera = Host::Camera::Main();
  // Leaves mBuilt false, so OnCut can try again once there is a main camera.
  if (!camera) return;
  mBuilt = true;
  mCamera = Host::Ref<Host::Transform>(camera->GetTransform());
  Host::World& world = GetSceneObject().GetWorld();
  Host::AssetLibrary& lib = Host::AssetLibrary::Of(world);
  Host::Ref<Host::Sprite> dot = SoftDot(lib), plain = Plain(lib);
  // Over the items, under the blade (40) and the texts: the slow motion's look; over all of the
  // world: the fade and the flash.
  mTintSprite = Host::Ref<Host::SpriteRenderer>(Overlay("SlowTint", plain, 34, false));
  mVignetteSprite = Host::Ref<Host::SpriteRenderer>(Overlay("SlowVignette", Vignette(lib), 35, false));
  mFadeSprite = Host::Ref<Host::SpriteRenderer>(Overlay("EndFade", plain, 60, false));
  mFlashSprite = Host::Ref<Host::SpriteRenderer>(Overlay("BombFlash", plain, 61, false));
  // The tints are set here with alpha 0, and SetAlpha later changes just the alpha. The vignette
  // needs none, as its colour is in its texture.
  if (auto* r = mTintSprite.Get()) r->SetColor(Host::Color(0.35f, 0.6f, 1.0f, 0));
  if (auto* r = mFadeSprite.Get()) r->SetColor(Host::Color(0.05f, 0.02f, 0.08f, 0));
  if (auto* r = mFlashSprite.Get()) r->SetColor(Host::Color(1, 0.97f, 0.9f, 0));

  Host::SceneObject& root = world.CreateSceneObject("Feel");
  auto text = [&](const char* name, int size, Host::Color outline) {
    Host::SceneObject& o = world.CreateSceneObject(name);
    o.GetTransform().SetParent(&root.GetTransform(), false);
    auto& t = o.AddComponent<Host::WorldText>();
    t.SetFontSize(size);
    t.SetCharacterSize(0.05f);
    t.SetFontStyle(Host::FontStyle::Bold);
    t.SetAnchor(Host::TextAnchor::MiddleCenter);
    t.SetAlignment(Host::TextAlignment::Center);
    t.SetSortingOrder(32);
    t.SetOutlineWidth(static_cast<float>(size) * 0.06f);
    t.SetOutlineColor(outline);
    o.SetActive(false);
    return Host::Ref<Host::WorldText>(t);
  };
  // A fixed pool handed out in turn by OnCut. A ninth pop while eight are showing takes over the
  // oldest.
  mPops.resize(8);
  for (Pop& p : mPops) p.text = text("ScorePop", 44, Host::Color(0.25f, 0.12f, 0.02f, 1));
  mCombo.text = text("Combo", 60, Host::Color(0.35f, 0.05f, 0.0f, 1));
  mSparks.resize(6);
  for (Spark& s : mSparks) {
    Host::SceneObject& o = world.CreateSceneObject("CutFlash");
    o.GetTransform().SetParent(&root.GetTransform(), false);
    auto& r = o.AddComponent<Host::SpriteRenderer>();
    r.SetSprite(dot);
    r.SetSortingOrder(39);
    r.SetAdditive(true);
    r.SetEnabled(false);
    s.sprite = Host::Ref<Host::SpriteRenderer>(r);
  }
}

// Switches the renderer off when the alpha is too small to see, so an idle overlay is not drawn
// over the whole screen.
void GameFeel::SetAlpha(Host::SpriteRenderer* r, float a) {
  if (!r) return;
  bool shown = a > 0.002f;
  if (r->Enabled() != shown) r->SetEnabled(shown);
  if (!shown) return;
  Host::Color c = r->GetColor();
  c.a = a;
  r->SetColor(c);
}

// Stretches the sprite to the view, with overscan as a margin: a half width of 3 and a sprite 1
// wide give 2 * 3 * 1.15 = 6.9. Disabled sprites are skipped, so SetAlpha has to run first in the
// frame.
void GameFeel::CoverView(Host::SpriteRenderer* r, float overscan) {
  Host::Camera* camera = Host::Camera::Main();
  if (!r || !r->Enabled() || !camera) return;
  Host::Sprite* s = r->GetSprite().Get();
  if (!s) return;
  Host::Vector2 half = camera->HalfExtentsAt(5), size = s->Size();
  if (size.x <= 0 || size.y <= 0) return;
  r->GetTransform().SetLocalScale(
      Host::Vector3(2 * half.x * overscan / size.x, 2 * half.y * overscan / size.y, 1));
}

void GameFeel::NoteBlade(Host::Vector3 position) {
  std::int64_t frame = Host::Time::FrameCount();
  // Resets the count once per press. Without the frame check, several calls in the press frame
  // would each wipe out the cuts already counted.
  if (Host::Input::GetMouseButtonDown(0) && mPressFrame != frame) {
    mPressFrame = frame;
    mSwipeCuts = 0;
  }
  Host::Vector3 d = position - mBlade;
  d.z = 0;
  // Only a step from at most two frames ago counts, since a longer gap would measure the jump from
  // the last swipe's end. A blade that hardly moved keeps its former direction, so mBladeDirection
  // is never zero.
  if (frame - mBladeFrame <= 2 && d.SqrMagnitude() > 1e-8f) mBladeDirection = d.Normalized();
  mBlade = position;
  mBladeFrame = frame;
}

void GameFeel::ShowPop(Pop& pop, Host::Vector3 at, int count) {
  Host::WorldText* t = pop.text.Get();
  if (!t) return;
  pop.age = 0;
  pop.from = Host::Vector3(at.x, at.y, -2);
  // Told apart by address: the combo label shows the count, and a score pop ignores it.
  if (&pop == &mCombo) {
    mComboText = "Combo x" + std::to_string(count);
    t->SetText(mComboText);
    t->SetColor(Host::Color(1, 0.62f, 0.15f, 1));
  } else {
    t->SetText("+1");
    t->SetColor(Host::Color(1, 0.95f, 0.62f, 1));
  }
  t->GetTransform().SetPosition(pop.from);
  t->GetSceneObject().SetActive(true);
}

void GameFeel::OnCut(GameItem& item, Host::Vector3 point) {
  Build();
  std::int64_t frame = Host::Time::FrameCount();
  // The same test as in NoteBlade, sharing mPressFrame, so the two may come in either order within
  // a frame.
  if (Host::Input::GetMouseButtonDown(0) && mPressFrame != frame) {
    mPressFrame = frame;
    mSwipeCuts = 0;
  }
  // A bomb leaves before the spark, the pops and the swipe count, so it neither adds to a combo
  // nor breaks one.
  if (item.itemType() == ItemType::Bomb) {
    OnBomb(point);
    return;
  }
  Host::Vector3 dir = mBladeDirection;
  // Aims just a burst that is already showing, because its OnEnabled would overwrite the
  // velocities.
  if (Host::SceneObject* p = item.particle.Get())
    if (auto* burst = p->GetComponent<ChipBurst>(); burst && p->ActiveSelf()) burst->Aim(dir);
  if (!mSparks.empty()) {
    Spark& s = mSparks[mNextSpark++ % mSparks.size()];
    if (Host::SpriteRenderer* r = s.sprite.Get()) {
      s.age = 0;
      Host::Transform& t = r->GetTransform();
      t.SetPosition(Host::Vector3(point.x, point.y, -1.5f));
      // Turns the spark's long side, its x axis, along the swipe: a direction of (0, 1) gives 90
      // degrees.
      t.SetRotation(Host::Quaternion::Euler(Host::Vector3(0, 0, std::atan2(dir.y, dir.x) * 57.29578f)));
      r->SetColor(Host::Color(1, 0.95f, 0.8f, 0.9f));
      r->SetEnabled(true);
    }
  }
  if (item.itemType() == ItemType::BigWood) return;  // its hits have labels of their own
  // Each cut sounds a little different: its sound (started by the item's own reaction this frame)
  // plays a few percent higher or lower.
  VantorEngine::SoundManager::SetEffectPitch(0.9f + 0.25f * mRandom.Next());
  if (auto* wood = dynamic_cast<Wood*>(&item))
    if (Host::SceneObject* sliced = wood->slicedWood.Get())
      if (auto* halves = sliced->GetComponent<CutHalves>()) halves->Throw(dir);
  if (!mPops.empty()) ShowPop(mPops[mNextPop++ % mPops.size()], item.GetTransform().Position(), 1);
  // By default the third log of a swipe brings up "Combo x3", and a fourth restarts the same label
  // as "Combo x4". Big logs returned above and are not counted.
  if (++mSwipeCuts >= comboMinimum) ShowPop(mCombo, point + Host::Vector3(0, 0.35f, 0), mSwipeCuts);
}

void GameFeel::OnBomb(Host::Vector3) {
  // Undoes the random pitch that an earlier log cut may have left behind.
  VantorEngine::SoundManager::SetEffectPitch(1);
  mFlash = 1;
  // OnFrame raises the fade by 0.9 per real second, so it gets there in about 0.6 seconds.
  mFadeTarget = 0.55f;
  mShake = 0.5f;
  Host::Vibration::Vibrate(220);
}

void GameFeel::OnLifeLost() { Host::Vibration::Vibrate(70); }

void GameFeel::OnGameStart() {
  // The fade has to be cleared here, as OnFrame only ever raises it.
  mFade = mFadeTarget = 0;
  mFlash = 0;
  mSwipeCuts = 0;
  if (Host::WorldText* t = mCombo.text.Get()) t->GetSceneObject().SetActive(false);
}

void GameFeel::OnFrame() {
  if (!mBuilt) return;
  float real = Host::Time::UnscaledDeltaTime(), dt = Host::Time::DeltaTime();
  // Letting go ends the swipe, and with it the combo count.
  if (!Host::Input::GetMouseButton(0)) mSwipeCuts = 0;

  // The slow motion's look comes in quickly and eases back; a pause (time stopped) holds it.
  float scale = Host::Time::TimeScale();
  if (scale > 0) {
    // In over 0.15 real seconds, out over 0.6.
    if (scale < 0.999f) mSlow = std::min(1.0f, mSlow + real / 0.15f);
    else mSlow = std::max(0.0f, mSlow - real / 0.6f);
  }
  // Smoothstep over the linear mSlow, so the look starts and ends softly: 0.25 becomes about 0.16.
  float slow = mSlow * mSlow * (3 - 2 * mSlow);
  mFlash = std::max(0.0f, mFlash - real / 0.4f);
  if (mFade < mFadeTarget) mFade = std::min(mFadeTarget, mFade + real * 0.9f);
  SetAlpha(mTintSprite.Get(), 0.16f * slow);
  SetAlpha(mVignetteSprite.Get(), 0.85f * slow);
  SetAlpha(mFadeSprite.Get(), mFade);
  // Squared, so the flash drops quickly: after 0.2 of its 0.4 real seconds the alpha is 0.25.
  SetAlpha(mFlashSprite.Get(), mFlash * mFlash);
  for (auto* r : {mTintSprite.Get(), mVignetteSprite.Get(), mFadeSprite.Get(), mFlashSprite.Get()}) CoverView(r, 1.15f);

  if (mShake > 0) {
    mShake -= real;
    if (Host::Transform* cam = mCamera.Get()) {
      if (mShake <= 0) {
        // The shake sets the rotation outright, so it ends at none at all. A camera with a resting
        // rotation of its own would lose it here.
        cam->SetRotation(Host::Quaternion::Identity());
      } else {
        // With 0.25 seconds left, up to 1.5 degrees about each axis.
        float k = mShake / 0.5f * 3.0f;  // degrees, dying away
        cam->SetRotation(Host::Quaternion::Euler(
            Host::Vector3((mRandom.Next() * 2 - 1) * k, (mRandom.Next() * 2 - 1) * k, (mRandom.Next() * 2 - 1) * k)));
      }
    }
  }

  if (dt > 0) {
    for (Spark& s : mSparks) {
      Host::SpriteRenderer* r = s.sprite.Get();
      if (!r || !r->Enabled()) continue;
      s.age += dt;
      float f = s.age / 0.16f;
      if (f >= 1) {
        r->SetEnabled(false);
        continue;
      }
      // Widens from 0.5 to 1.4 over its 0.16 seconds. Halfway it is already 0.5 + 0.9 * 0.75 =
      // 1.175.
      float w = 0.5f + 0.9f * EaseOut(f);
      r->GetTransform().SetLocalScale(Host::Vector3(w, w * 0.32f, 1));
      Host::Color c = r->GetColor();
      c.a = 0.9f * (1 - f);
      r->SetColor(c);
    }
    auto animate = [&](Pop& p, float life, float rise) {
      Host::WorldText* t = p.text.Get();
      if (!t || !t->GetSceneObject().ActiveSelf()) return;
      p.age += dt;
      float f = p.age / life;
      if (f >= 1) {
        t->GetSceneObject().SetActive(false);
        return;
      }
      // Pops from 0.6 up to 1.2 in the first 15 percent of the life, then settles to 1 by 35
      // percent. At f = 0.25 it is 1.1.
      float grow = f < 0.15f ? 0.6f + 0.6f * (f / 0.15f) : 1.2f - 0.2f * std::min(1.0f, (f - 0.15f) / 0.2f);
      Host::Transform& tr = t->GetTransform();
      // Measured from the starting place, so the rise ends exactly `rise` units up whatever the
      // frame rate.
      tr.SetPosition(p.from + Host::Vector3(0, rise * EaseOut(f), 0));
      tr.SetLocalScale(Host::Vector3(grow, grow, 1));
      Host::Color c = t->GetColor();
      // Opaque up to 55 percent of the life, then linear to 0: at f = 0.775 the alpha is 0.5.
      c.a = f < 0.55f ? 1.0f : 1 - (f - 0.55f) / 0.45f;
      t->SetColor(c);
    };
    for (Pop& p : mPops) animate(p, 0.7f, 0.35f);
    animate(mCombo, 1.1f, 0.25f);
  }
}

}  // namespace Skarvik
