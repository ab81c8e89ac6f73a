/*
 * Turns GUI calls into a list of draw commands for the current world. The static calls look up
 * that world's service, resolve a style into plain values and append a command, so list order is
 * call order. The render step empties the list, resets the tint and notes a press, and must run
 * before the calls of a pass. Buttons also read input at the call itself, comparing the pointer
 * with the remembered press position.
 */
#include "host/presentation/Gui.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/Texture2D.h"

namespace Host {

Ref<Font> GuiStyle::ResolvedFont() const {
  if (mFont) return mFont;
  World& w = World::Current();
  if (Ref<Font> f = GuiService::Of(w).Skin().GetFont()) return f;
  return AssetLibrary::Of(w).DefaultFont();
}

Vector2 GuiStyle::CalcSize(std::string_view text) const {
  Ref<Font> font = ResolvedFont();
  Vector2 s = MeasureText(*font, text, EffectiveFontSize(), mFontStyle);
  // The text size is rounded up before padding is added: a measured width of 40.2 with 12 of
  // horizontal padding gives 41 + 12 = 53.
  return {std::ceil(s.x) + static_cast<float>(mPadding.Horizontal()),
          std::ceil(s.y) + static_cast<float>(mPadding.Vertical())};
}

float GuiStyle::CalcHeight(std::string_view text, float width) const {
  Ref<Font> font = ResolvedFont();
  // The floor of 1 matters because a width of 0 is what the next call passes for no wrapping. A
  // width of 10 with 12 of horizontal padding would give -2, and wraps at 1 instead.
  float inner = std::max(1.0f, width - static_cast<float>(mPadding.Horizontal()));
  Vector2 s = MeasureText(*font, text, EffectiveFontSize(), mFontStyle, 1, mWordWrap ? inner : 0);
  return std::ceil(s.y) + static_cast<float>(mPadding.Vertical());
}

// Copies everything but the name, so the target keeps its own identity.
void GuiStyle::CopyFrom(const GuiStyle& o) {
  mNormal = o.mNormal;
  mHover = o.mHover;
  mActive = o.mActive;
  mFont = o.mFont;
  mFontSize = o.mFontSize;
  mFontStyle = o.mFontStyle;
  mAlignment = o.mAlignment;
  mWordWrap = o.mWordWrap;
  mPadding = o.mPadding;
  mMargin = o.mMargin;
}

GuiSkin::GuiSkin(std::string name) : Asset(std::move(name)) {
  mBox.Normal() = {Color(0.85f, 0.85f, 0.85f, 1), Color(0.1f, 0.1f, 0.1f, 0.75f), {}};
  mBox.SetAlignment(TextAnchor::UpperCenter);
  mBox.Padding() = {4, 4, 4, 4};
  mBox.Margin() = {4, 4, 4, 4};
  mLabel.Normal() = {Color(0.9f, 0.9f, 0.9f, 1), Color::Clear(), {}};
  mLabel.SetWordWrap(true);
  mLabel.Padding() = {2, 2, 1, 2};
  mButton.Normal() = {Color(0.9f, 0.9f, 0.9f, 1), Color(0.25f, 0.25f, 0.25f, 0.9f), {}};
  mButton.Hover() = {Color::White(), Color(0.35f, 0.35f, 0.35f, 0.9f), {}};
  mButton.Active() = {Color::White(), Color(0.15f, 0.15f, 0.15f, 0.95f), {}};
  mButton.SetAlignment(TextAnchor::MiddleCenter);
  mButton.Padding() = {6, 6, 3, 3};
  mButton.Margin() = {4, 4, 4, 4};
}

GuiService& GuiService::Of(World& world) {
  auto& s = world.GetService<GuiService>();
  s.mWorld = &world;
  return s;
}

GuiSkin& GuiService::Skin() {
  // Created on first use, and again if the skin was set to an empty reference, so the dereference
  // below has an object.
  if (!mSkin) mSkin = Ref<GuiSkin>(AssetLibrary::Of(GetWorld()).Create<GuiSkin>());
  return *mSkin;
}

void GuiService::Render() {
  mCommands.clear();
  // Without this reset, a tint set in one pass would colour the next.
  tint = Color::White();
  NotePress();
}

void GuiService::NotePress() {
  World& w = GetWorld();
  const InputState& in = w.GetInput();
  // The frame check lets the render step and every button call this in one frame, with only the
  // first call recording the press.
  if (!in.ButtonDown(0) || mPressFrame == w.GetTime().frameCount) return;
  mPressFrame = w.GetTime().frameCount;
  Vector3 p = in.PointerPosition();
  // Input has y growing upwards, so it is flipped: on a screen 600 high, y = 580 becomes 20.
  mPress = {p.x, static_cast<float>(in.ScreenHeight()) - p.y};
}

namespace {
GuiService& Service() { return GuiService::Of(World::Current()); }

// Copies the text and the style's values, so changing the style or freeing the text afterwards
// does not alter a queued command.
GuiCommand Command(Rect r, std::string_view text, const GuiStyle& style, const GuiStyleState& look) {
  GuiCommand c;
  c.rect = r;
  c.look = look;
  c.text = std::string(text);
  c.font = style.ResolvedFont();
  c.fontSize = style.EffectiveFontSize();
  c.fontStyle = style.GetFontStyle();
  c.alignment = style.Alignment();
  c.wordWrap = style.WordWrap();
  c.padding = style.Padding();
  c.tint = Service().tint;
  return c;
}
}  // namespace

GuiSkin& Gui::Skin() { return Service().Skin(); }
void Gui::SetSkin(Ref<GuiSkin> skin) { Service().SetSkin(skin); }
Color Gui::GetColor() { return Service().tint; }
void Gui::SetColor(Color c) { Service().tint = c; }

Vector2 Gui::PointerPosition() {
  const InputState& in = World::Current().GetInput();
  Vector3 p = in.PointerPosition();
  return {p.x, static_cast<float>(in.ScreenHeight()) - p.y};
}

void Gui::Box(Rect position, std::string_view text) { Box(position, text, Skin().Box()); }
void Gui::Box(Rect position, std::string_view text, const GuiStyle& style) {
  Service().Add(Command(position, text, style, style.Normal()));
}
void Gui::Label(Rect position, std::string_view text) { Label(position, text, Skin().Label()); }
void Gui::Label(Rect position, std::string_view text, const GuiStyle& style) {
  Service().Add(Command(position, text, style, style.Normal()));
}
bool Gui::Button(Rect position, std::string_view text) { return Button(position, text, Skin().Button()); }
bool Gui::Button(Rect position, std::string_view text, const GuiStyle& style) {
  GuiService& s = Service();
  s.NotePress();  // the service may be new this frame
  const InputState& in = s.GetWorld().GetInput();
  Vector2 p = PointerPosition();
  bool over = position.Contains(p);
  bool pressedHere = position.Contains(s.PressPosition());
  // Depends on where the press began, not on where the pointer is now, so the button keeps its
  // active look while the pointer is dragged off it.
  bool held = in.Button(0) && pressedHere;
  const GuiStyleState& look = held ? style.Active() : (over ? style.Hover() : style.Normal());
  s.Add(Command(position, text, style, look));
  // The press position stays until the next press, so a release many frames later is still checked
  // against it. Before the first press it lies at -1e9 on both axes, outside any ordinary
  // rectangle.
  return in.ButtonUp(0) && over && pressedHere;
}

void Gui::DrawTexture(Rect position, Ref<Texture2D> texture) {
  GuiCommand c;
  c.rect = position;
  c.image = texture;
  c.look.background = Color::Clear();
  c.tint = Service().tint;
  Service().Add(std::move(c));
}

}  // namespace Host
