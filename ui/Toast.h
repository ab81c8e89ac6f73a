#pragma once
// A short text message in a box over everything else on the screen, for a few seconds, at one of
// nine screen positions. Any code calls the static MakeText operations; a new message replaces the
// one showing. The widget draws itself in the immediate-mode GUI pass with its own style.
//
// Each message lasts its own length in scaled seconds (it waits while the game is paused): showing
// a message cancels the hide step of the one before, and the hide step runs on the widget itself,
// so Vantor::Clear (at every game end and scene load) neither cuts a message short nor leaves one
// up for ever. A scene change made through Vantor::LoadLevelAfterDelay hides the message.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Singleton.h"
#include "host/core/Math.h"
#include "host/presentation/Gui.h"
#include "host/routines/Routine.h"

namespace VantorEngine {

class Toast : public DesignPatterns::Singleton<Toast> {
 public:
  // Lengths in seconds (the names are the framework's own).
  static constexpr float LENGHT_SHORT = 3.0f;
  static constexpr float LENGHT_LONG = 5.0f;

  enum class Position : std::int32_t {
    TopLeft = 0,
    TopRight = 1,
    TopCenter = 2,
    BottomLeft = 3,
    BottomRight = 4,
    BottomCenter = 5,
    Center = 6,
    CenterLeft = 7,
    CenterRight = 8,
  };

  // Shows `text` for `duration` scaled seconds (3 by default) at `position` (bottom centre by
  // default). A duration below 0 or not a number is refused with a logged error.
  static void MakeText(std::string_view text);
  static void MakeText(std::string_view text, float duration);
  static void MakeText(std::string_view text, Position position);
  static void MakeText(std::string_view text, float duration, Position position);
  // Hides the message at once; the text stays until the next message or the hide step.
  static void Dispose();
  static bool IsVisible();
  // The widget's own style; empty until set or until the first message is drawn, which makes a
  // default from a copy of the skin's box style (normal font style, size 14, white text).
  static Host::Ref<Host::GuiStyle> Style();
  // Copies `style` into the widget's style.
  static void SetStyle(const Host::GuiStyle& style);

  // Where a measured box of w by h goes on a screen of W by H whole pixels (GUI coordinates: origin
  // top left, y down). The centre lines use the integer halves of W and H.
  static Host::Rect FindScreenPosition(Position position, Host::Rect measured, int screenWidth, int screenHeight);

  // The current message, its placement and its box as last drawn.
  const std::string& Text() const { return mText; }
  Position CurrentPosition() const { return mPosition; }
  Host::Rect Box() const { return mBox; }

 protected:
  void OnCreated() override;
  void OnGui() override;

 private:
  void Show(std::string_view text, float duration, Position position);
  static Host::Routine HideAfter(float duration);
  Host::GuiStyle& EnsureStyle();

  Position mPosition = Position::BottomCenter;
  Host::Rect mBox;
  std::string mText;
  bool mShow = false;
  std::unique_ptr<Host::GuiStyle> mStyle;
  Host::RoutineHandle mHide;
};

}  // namespace VantorEngine
