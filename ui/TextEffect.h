#pragma once
// A floating text: pops a short message up in the middle of the UI, growing from nothing to `size`
// times its size over `duration` seconds, then hides it. One label serves every effect; it is made
// on first use under the scene's first active canvas (of any render mode), named
// "TextEffectLabel", and the static operations place, re-parent, resize and restyle it.
//
//   TextEffect::DoEffect(2, 1.5f, "Slow motion!", Host::Color::White(), true, EaseType::BackOut);
//
// A new effect stops the one showing (its completion would hide the new text). Every effect's
// callback runs exactly once: when it ends, when a newer effect replaces it (after that one has
// started), when Vantor::Clear cut it short (at the widget's next frame; see ui/TweenEnd.h), or at
// once when it is refused for want of a canvas. A size or duration that is not a positive number
// gives the usual 2 and 1.5 seconds.

#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "host/core/Math.h"
#include "host/presentation/Presentation.h"
#include "tween/Easing.h"
#include "ui/TweenEnd.h"

namespace VantorEngine {

class TextEffect : public DesignPatterns::Singleton<TextEffect> {
 public:
  static constexpr float DefaultSize = 2;
  static constexpr float DefaultDuration = 1.5f;

  Host::Ref<Host::Label> label;  // none until the first operation makes it

  // Makes sure the label exists; false (with an error) when the scene has no active canvas.
  bool FindCanvas();

  static void DoEffect(float size, float duration, const std::string& message, Host::Color color,
                       bool disableOnPause, Interpolations::EaseType easeType,
                       std::function<void()> callback = nullptr);
  static void SetPosition(Host::Vector3 position);
  // Keeps the label's local values.
  static void SetParent(Host::Transform& transform);
  void Resize(Host::Vector2 newSize);
  static void SetFont(Host::Ref<Host::Font> font);
  static void SetFont(Host::Ref<Host::Font> font, Host::FontStyle style);
  static void SetFont(Host::Ref<Host::Font> font, Host::FontStyle style, int size);
  static void SetBestFit(int maxSize);

  // An effect is showing.
  bool IsPlaying() const { return mEffect.Pending(); }

 protected:
  void OnFrame() override;

 private:
  // The instance's label after FindCanvas, or nullptr.
  static Host::Label* UsableLabel();
  void Ended();

  TweenEnd mEffect;
  std::function<void()> mCallback;
};

}  // namespace VantorEngine
