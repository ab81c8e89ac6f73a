#include "ui/Toast.h"


#include "engine/core/Vantor.h"
#include "host/input/Input.h"

namespace VantorEngine {

// The hide step of the message showing (a newer message stops it first).
Host::Routine Toast::HideAfter(float duration) {
  co_await Host::WaitForSeconds(duration);
  if (Toast* self = Instance()) {
    self->mText.clear();
    self->mShow = false;
  }
}

void Toast::OnCreated() {
  mShow = false;
  mText.clear();
  // The same function each time, so a second widget (a later scene's) does not subscribe twice.
  Vantor::onSceneChanged.Remove(&Toast::Dispose);
  Vantor::onSceneChanged.Add(&Toast::Dispose);
}

void Toast::MakeText(std::string_view text) { Instance()->Show(text, LENGHT_SHORT, Position::BottomCenter); }
void Toast::MakeText(std::string_view text, float duration) {
  Instance()->Show(text, duration, Position::BottomCenter);
}
void Toast::MakeText(std::string_view text, Position position) { Instance()->Show(text, LENGHT_SHORT, position); }
void Toast::MakeText(std::string_view text, float duration, Position position) {
  Instance()->Show(text, duration, position);
}

void Toast::Show(std::string_view text, float duration, Position position) {
  if (!(duration >= 0)) {
    Debugger::LogError("Toast: a message needs a length of 0 seconds or more: \"" + std::string(text) + "\"");
    return;
  }
  // The earlier message's hide step would cut this one short.
  if (mHide) StopRoutine(mHide);
  mText = std::string(text);
  mShow = true;
  mPosition = position;
  mHide = StartRoutine(HideAfter(duration));
  // An inactive widget runs no routine (StartRoutine says why); its message would never go.
  if (!mHide) mShow = false;
}

void Toast::Dispose() {
  Toast* self = Instance();
  if (!self) return;
  self->mShow = false;
}

bool Toast::IsVisible() { return Instance()->mShow; }

Host::Ref<Host::GuiStyle> Toast::Style() { return Host::Ref<Host::GuiStyle>(Instance()->mStyle.get()); }

void Toast::SetStyle(const Host::GuiStyle& style) {
  Toast* self = Instance();
  if (!self->mStyle) self->mStyle = std::make_unique<Host::GuiStyle>("toast");
  self->mStyle->CopyFrom(style);
}

Host::GuiStyle& Toast::EnsureStyle() {
  if (!mStyle) {
    // A copy: the skin's box style is shared by every box drawn in the GUI pass.
    mStyle = std::make_unique<Host::GuiStyle>("toast");
    mStyle->CopyFrom(Host::Gui::Skin().Box());
    mStyle->SetFontStyle(Host::FontStyle::Normal);
    mStyle->SetFontSize(14);
    mStyle->Normal().textColor = Host::Color(1, 1, 1, 1);
  }
  return *mStyle;
}

Host::Rect Toast::FindScreenPosition(Position position, Host::Rect measured, int screenWidth, int screenHeight) {
  const float W = static_cast<float>(screenWidth);
  const float H = static_cast<float>(screenHeight);
  const float halfW = static_cast<float>(screenWidth / 2);
  const float halfH = static_cast<float>(screenHeight / 2);
  const float w = measured.width, h = measured.height;
  Host::Rect r = measured;
  switch (position) {
    case Position::TopLeft: r.x = 0, r.y = 0; break;
    case Position::TopRight: r.x = W - w, r.y = 0; break;
    case Position::TopCenter: r.x = halfW - 0.5f * w, r.y = 0; break;
    case Position::BottomLeft: r.x = 0, r.y = H - h; break;
    case Position::BottomRight: r.x = W - w, r.y = H - h; break;
    case Position::BottomCenter: r.x = halfW - 0.5f * w, r.y = H - h; break;
    case Position::Center: r.x = halfW - 0.5f * w, r.y = halfH - 0.5f * h; break;
    case Position::CenterLeft: r.x = 0, r.y = halfH - 0.5f * h; break;
    case Position::CenterRight: r.x = W - w, r.y = halfH - 0.5f * h; break;
  }
  return r;
}

void Toast::OnGui() {
  if (!mShow) return;
  Host::GuiStyle& style = EnsureStyle();
  // Measured in the style it is drawn in, so a larger font gets a larger box.
  Host::Vector2 size = style.CalcSize(mText);
  mBox = FindScreenPosition(mPosition, Host::Rect(0, 0, size.x, size.y), Host::Screen::Width(), Host::Screen::Height());
  Host::Gui::Box(mBox, mText, style);
}

}  // namespace VantorEngine
