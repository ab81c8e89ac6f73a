#pragma once
// The immediate-mode GUI: code draws boxes, labels, buttons and textures from a behaviour's
// OnGui each frame, in screen pixels with the origin at the top left and y growing downwards. What
// is drawn goes over everything else and lasts for that frame only. Styles say how: font, size,
// colours, alignment, padding; a skin holds the standard styles, and styles measure text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/presentation/Asset.h"
#include "host/presentation/Font.h"
#include "host/presentation/TextLayout.h"

namespace Host {

struct GuiStyleState {
  Color textColor = Color::White();
  Color background = Color::Clear();  // a plain fill behind the content
  Ref<Texture2D> backgroundTexture;   // drawn over the fill, stretched
};

class GuiStyle : public Object {
 public:
  explicit GuiStyle(std::string name = "") : mName(std::move(name)) {}
  const std::string& Name() const { return mName; }
  void SetName(std::string n) { mName = std::move(n); }

  GuiStyleState& Normal() { return mNormal; }
  const GuiStyleState& Normal() const { return mNormal; }
  GuiStyleState& Hover() { return mHover; }
  const GuiStyleState& Hover() const { return mHover; }
  GuiStyleState& Active() { return mActive; }
  const GuiStyleState& Active() const { return mActive; }

  // Empty: the skin's font, else the default font.
  Ref<Font> GetFont() const { return mFont; }
  void SetFont(Ref<Font> f) { mFont = f; }
  // 0: the default size (13).
  int FontSize() const { return mFontSize; }
  void SetFontSize(int s) { mFontSize = s < 0 ? 0 : s; }
  FontStyle GetFontStyle() const { return mFontStyle; }
  void SetFontStyle(FontStyle s) { mFontStyle = s; }
  TextAnchor Alignment() const { return mAlignment; }
  void SetAlignment(TextAnchor a) { mAlignment = a; }
  bool WordWrap() const { return mWordWrap; }
  void SetWordWrap(bool on) { mWordWrap = on; }
  RectOffset& Padding() { return mPadding; }
  const RectOffset& Padding() const { return mPadding; }
  RectOffset& Margin() { return mMargin; }
  const RectOffset& Margin() const { return mMargin; }

  // The size the text needs in this style, unwrapped, padding included.
  Vector2 CalcSize(std::string_view text) const;
  // The height the text needs when wrapped to `width`, padding included.
  float CalcHeight(std::string_view text, float width) const;
  void CopyFrom(const GuiStyle& other);

  int EffectiveFontSize() const { return mFontSize > 0 ? mFontSize : 13; }
  Ref<Font> ResolvedFont() const;

 private:
  std::string mName;
  GuiStyleState mNormal, mHover, mActive;
  Ref<Font> mFont;
  int mFontSize = 0;
  FontStyle mFontStyle = FontStyle::Normal;
  TextAnchor mAlignment = TextAnchor::UpperLeft;
  bool mWordWrap = false;
  RectOffset mPadding, mMargin;
};

class GuiSkin : public Asset {
 public:
  explicit GuiSkin(std::string name = "Default skin");
  GuiStyle& Box() { return mBox; }
  GuiStyle& Label() { return mLabel; }
  GuiStyle& Button() { return mButton; }
  // The font of every style that names none.
  Ref<Font> GetFont() const { return mFont; }
  void SetFont(Ref<Font> f) { mFont = f; }

 private:
  GuiStyle mBox{"box"}, mLabel{"label"}, mButton{"button"};
  Ref<Font> mFont;
};

// One thing drawn by the GUI this frame, with the style's values at the time of the call.
struct GuiCommand {
  Rect rect;  // GUI coordinates (top left origin, y down)
  GuiStyleState look;
  Ref<Texture2D> image;
  std::string text;
  Ref<Font> font;
  int fontSize = 13;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  RectOffset padding;
  Color tint = Color::White();
};

// The world's GUI state: the current skin and what was drawn since the GUI pass began.
class GuiService : public WorldService {
 public:
  static GuiService& Of(World& world);
  GuiSkin& Skin();
  void SetSkin(Ref<GuiSkin> skin) { mSkin = skin; }
  const std::vector<GuiCommand>& Commands() const { return mCommands; }
  void Add(GuiCommand c) { mCommands.push_back(std::move(c)); }
  Color tint = Color::White();
  // Where the primary button last went down, in GUI coordinates.
  Vector2 PressPosition() const { return mPress; }
  // Notes a press made in this frame (once per frame).
  void NotePress();
  // The render moment comes right before the GUI pass: a new pass begins.
  void Render() override;
  World& GetWorld() const { return mWorld ? *mWorld : World::Current(); }

 private:
  World* mWorld = nullptr;
  Ref<GuiSkin> mSkin;
  std::vector<GuiCommand> mCommands;
  Vector2 mPress{-1e9f, -1e9f};
  std::int64_t mPressFrame = -1;
};

class Gui {
 public:
  static GuiSkin& Skin();
  static void SetSkin(Ref<GuiSkin> skin);
  // A tint multiplied into everything drawn after it is set in this pass.
  static Color GetColor();
  static void SetColor(Color c);

  static void Box(Rect position, std::string_view text);
  static void Box(Rect position, std::string_view text, const GuiStyle& style);
  static void Label(Rect position, std::string_view text);
  static void Label(Rect position, std::string_view text, const GuiStyle& style);
  // True in the frame the primary button is released over the button after being pressed on it.
  static bool Button(Rect position, std::string_view text);
  static bool Button(Rect position, std::string_view text, const GuiStyle& style);
  static void DrawTexture(Rect position, Ref<Texture2D> texture);

  // The pointer in GUI coordinates.
  static Vector2 PointerPosition();
};

}  // namespace Host
