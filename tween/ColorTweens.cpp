// Tweens of colour and alpha: UI images and labels, sprites, canvas groups, camera backgrounds,
// lights and materials, with the endless colour cycles, the score counter and the pop-up text.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/collections/ArrayExtensions.h"
#include "engine/collections/ListExtensions.h"
#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "tween/ComponentTweens.h"
#include "tween/detail/PropertyTween.h"

namespace VantorEngine::Extensions {

using detail::Bound;
using detail::BoundPropertyTween;
using detail::PropertyTween;
using Host::Color;
using Host::Vector2;
using Host::Vector3;
using Interpolations::BindSetter;
using Interpolations::Interpolable;
using Interpolations::InterpolablePtr;

namespace {

// The completion callbacks below keep this Ref instead of a plain reference, because they run long
// after the call that made them. They test Get() before touching the object.
Host::Ref<Host::SceneObject> ObjectOf(const Host::Component& component) {
  return Host::Ref<Host::SceneObject>(component.GetSceneObject());
}

// Colour with the alpha replaced, for the SetAlpha helpers of graphics and sprites.
template <class G>
void ReplaceAlpha(G& target, float alpha) {
  // The colour is read afresh at each call, so red, green and blue changed by other code during a
  // fade are kept. The camera, light and material fades work differently: they hold on to the
  // colour they saw at the start.
  Color c = target.GetColor();
  c.a = alpha;
  target.SetColor(c);
}

// The next colour of a cycle; none when there is nothing left to pick from.
using Pick = std::function<std::optional<Color>()>;

// Turns a to-only colour tween into an endless cycle: after each play the next pick becomes the new
// start, and the swap makes the play start at the colour just reached and end at the pick. `bindTo`
// (for this call only) binds the cycle to that component's scene object. A pick that finds no
// colour (a shared list emptied by its owner) ends the cycle on the colour reached, with an error.
InterpolablePtr Cycle(InterpolablePtr tween, Pick next, float interval, const Host::Component* bindTo) {
  // A null tween is passed straight on. This happens for a material without the asked colour
  // property, where DOColor logs the error and returns null, so callers of a material cycle must
  // expect null too.
  if (!tween) return nullptr;
  // The picker moves into the callback and lives there, together with any shared list it holds, so
  // the cycle needs nothing from the stack of the function that started it.
  tween->OnComplete([next = std::move(next)](Interpolable& t) {
    std::optional<Color> pick = next();
    if (!pick) {
      Debugger::LogError("DOPickColor: the list of colours is empty, the colour cycle ends");
      t.Terminate();
      return;
    }
    // The order matters. Say the play just went from red to blue and the pick is green: this line
    // makes the tween green to blue, and Reverse then turns it into blue to green, so the next
    // play continues from the blue on screen without a jump.
    t.SetNewStart(std::any(*pick));
    t.Reverse();
  });
  // A count of -1 repeats without end. Restart plays each round from start to end, which suits the
  // callback above, since it has already put the right colours at both ends.
  tween->SetRepeatInterval(interval).SetRepeat(-1, Interpolations::LoopType::Restart);
  // The camera's DOColor makes its tween with PropertyTween and never calls Bound, so for a camera
  // cycle the tie to the scene object is made here. Materials pass null and skip this step.
  if (bindTo) tween->SetSceneObject(ObjectOf(*bindTo));
  return tween;
}

// This picker always has a colour to give, so a cycle built on it never takes the empty-list exit
// in Cycle.
Pick RandomPicks() {
  return []() -> std::optional<Color> { return Vantor::RandomColor(); };
}

// These overloads give List and Array the same two function names, so the one PickCycle template
// serves both; the compiler chooses by the type of the colours.
Color RandomOf(const List<Color>& colors) { return ListExtensions::Random(colors); }
Color RandomOf(const Array<Color>& colors) { return ArrayExtensions::Random(colors); }
void ShuffleInPlace(List<Color>& colors) { ListExtensions::Shuffle(colors); }
void ShuffleInPlace(Array<Color>& colors) { ArrayExtensions::Shuffle(colors); }

// Builds a picking cycle over `colors`, which the cycle shares with whoever else holds them: the
// first colour is a random one, and before every later pick the colours are shuffled in place, so
// the holder sees the new order. `toColor(first)` builds the target's to-only colour tween.
template <class Colors, class ToColor>
InterpolablePtr PickCycle(std::shared_ptr<Colors> colors, ToColor toColor, float interval,
                          const Host::Component* bindTo) {
  // A missing list is a caller's mistake and throws at once, before a tween exists. A list that
  // becomes empty later is handled by the picker instead, which ends the cycle with a logged
  // error.
  if (!colors) throw std::invalid_argument("DOPickColor: no list of colours was given");
  // Only a random read happens here, with no shuffle, so the holder's order stays as it was until
  // the first play completes.
  Color first = RandomOf(*colors);  // an empty list raises the error of Random
  // The picker captures the shared pointer by value, which keeps the colours alive for as long as
  // the cycle can still ask for one, even if the caller lets go of its own pointer.
  Pick next = [colors]() -> std::optional<Color> {
    // The size is checked at every pick because another holder may empty the list between plays.
    // Without the check, Random would raise its error from inside the tween's completion callback.
    if (colors->size() == 0) return std::nullopt;
    ShuffleInPlace(*colors);
    // Nothing excludes the colour just shown, so a pick may repeat it. With a single colour in the
    // list, each play after the first runs from that colour to itself.
    return RandomOf(*colors);
  };
  return Cycle(toColor(first), std::move(next), interval, bindTo);
}

// The cycle of a caller that keeps its colours to itself shuffles a copy of them.
template <class Colors>
std::shared_ptr<Colors> CopyOf(const Colors& colors) {
  // The copy is made once, when the cycle is created. Later changes to the caller's list do not
  // reach the cycle, the cycle's shuffles do not reach the caller, and the caller may destroy its
  // list right away.
  return std::make_shared<Colors>(colors);
}

constexpr const char* kMainColor = "_Color";

// A missing property is logged, not thrown. DOColor turns the false into a null tween, so its
// callers have to check the result before chaining calls on it.
bool HasColorProperty(const Host::Material& material, const std::string& name) {
  if (material.HasProperty(name)) return true;
  Debugger::LogError("This material has no  " + name + " property");
  return false;
}

}  // namespace

// ---- ImageExtensions ----

namespace ImageExtensions {

void SetAlpha(Host::Image& image, float alpha) { ReplaceAlpha(image, alpha); }

// Each step goes through SetAlpha, which changes the alpha alone, so a fade can run beside code
// that changes the image's other channels.
InterpolablePtr DOFade(Host::Image& image, float from, float to, float duration) {
  return BoundPropertyTween<&SetAlpha>(image, from, to, duration);
}
InterpolablePtr DOFade(Host::Image& image, float to, float duration) {
  // The starting alpha is read now, when the tween is made, and not when it first plays. A change
  // to the image in between is not taken into account. The other forms that take only an end value
  // work the same way.
  return DOFade(image, image.GetColor().a, to, duration);
}

InterpolablePtr DOColor(Host::Image& image, Color from, Color to, float duration) {
  return BoundPropertyTween<&Host::Image::SetColor>(image, from, to, duration);
}
InterpolablePtr DOColor(Host::Image& image, Color to, float duration) {
  return DOColor(image, image.GetColor(), to, duration);
}

// The first play goes from the image's present colour to a random one drawn here; each later
// target is drawn only when the play before it completes.
InterpolablePtr DORandomColor(Host::Image& image, float interval, float duration) {
  Color first = Vantor::RandomColor();
  return Cycle(DOColor(image, first, duration), RandomPicks(), interval, &image);
}

// The caller's own list is used, so its order changes as the cycle shuffles it, and colours added
// or removed later affect the coming picks. PickCycle calls toColor before it returns, so
// capturing the image by reference adds no lifetime need beyond that of DOColor itself.
InterpolablePtr DOPickColor(Host::Image& image, std::shared_ptr<List<Color>> colors, float interval, float duration) {
  auto toColor = [&image, duration](Color first) { return DOColor(image, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &image);
}
InterpolablePtr DOPickColor(Host::Image& image, std::shared_ptr<Array<Color>> colors, float interval, float duration) {
  auto toColor = [&image, duration](Color first) { return DOColor(image, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &image);
}
InterpolablePtr DOPickColor(Host::Image& image, const List<Color>& colors, float interval, float duration) {
  return DOPickColor(image, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Image& image, const Array<Color>& colors, float interval, float duration) {
  return DOPickColor(image, CopyOf(colors), interval, duration);
}

InterpolablePtr DOFillAmount(Host::Image& image, float from, float to, float duration) {
  // A start below 0 and an end above 1 are trimmed to the limits: -0.2 to 1.4 plays as 0 to 1.
  if (from < 0) from = 0;
  if (to > 1) to = 1;
  // The start value is shown at once, in this call, without waiting for the tween's first step.
  image.SetFillAmount(from);
  return BoundPropertyTween<&Host::Image::SetFillAmount>(image, from, to, duration);
}
InterpolablePtr DOFillAmountIn(Host::Image& image, float duration) { return DOFillAmount(image, 0, 1, duration); }
// The start is a fixed 1, not the present fill: an image standing at 0.4 jumps to full and then
// empties. DOFillAmountIn likewise drops it to 0 first.
InterpolablePtr DOFillAmountOut(Host::Image& image, float duration) { return DOFillAmount(image, 1, 0, duration); }

}  // namespace ImageExtensions

// ---- SpriteRendererExtensions ----

namespace SpriteRendererExtensions {

void SetAlpha(Host::SpriteRenderer& sprite, float alpha) { ReplaceAlpha(sprite, alpha); }

InterpolablePtr DOFade(Host::SpriteRenderer& sprite, float from, float to, float duration) {
  // The address resolves to the SetAlpha of this namespace, the one for sprites. Each target type
  // has its own, so the same expression serves images, sprites and labels.
  return BoundPropertyTween<&SetAlpha>(sprite, from, to, duration);
}
InterpolablePtr DOFade(Host::SpriteRenderer& sprite, float to, float duration) {
  return DOFade(sprite, sprite.GetColor().a, to, duration);
}

InterpolablePtr DOColor(Host::SpriteRenderer& sprite, Color from, Color to, float duration) {
  return BoundPropertyTween<&Host::SpriteRenderer::SetColor>(sprite, from, to, duration);
}
InterpolablePtr DOColor(Host::SpriteRenderer& sprite, Color to, float duration) {
  return DOColor(sprite, sprite.GetColor(), to, duration);
}

// The sprite is handed to Cycle as well as to DOColor, so that the endless cycle, and not just a
// single play, is tied to the sprite's scene object.
InterpolablePtr DORandomColor(Host::SpriteRenderer& sprite, float interval, float duration) {
  Color first = Vantor::RandomColor();
  return Cycle(DOColor(sprite, first, duration), RandomPicks(), interval, &sprite);
}

InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, std::shared_ptr<List<Color>> colors, float interval,
                            float duration) {
  auto toColor = [&sprite, duration](Color first) { return DOColor(sprite, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &sprite);
}
InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, std::shared_ptr<Array<Color>> colors, float interval,
                            float duration) {
  auto toColor = [&sprite, duration](Color first) { return DOColor(sprite, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &sprite);
}
// The const reference selects the copying form. Pass a shared pointer instead when the cycle
// should follow later changes to the list.
InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, const List<Color>& colors, float interval, float duration) {
  return DOPickColor(sprite, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, const Array<Color>& colors, float interval, float duration) {
  return DOPickColor(sprite, CopyOf(colors), interval, duration);
}

}  // namespace SpriteRendererExtensions

// ---- TextExtensions ----

namespace TextExtensions {

void SetAlpha(Host::Label& label, float alpha) { ReplaceAlpha(label, alpha); }

InterpolablePtr DOFade(Host::Label& label, float from, float to, float duration) {
  return BoundPropertyTween<&SetAlpha>(label, from, to, duration);
}
InterpolablePtr DOFade(Host::Label& label, float to, float duration) {
  return DOFade(label, label.GetColor().a, to, duration);
}

InterpolablePtr DOColor(Host::Label& label, Color from, Color to, float duration) {
  return BoundPropertyTween<&Host::Label::SetColor>(label, from, to, duration);
}
InterpolablePtr DOColor(Host::Label& label, Color to, float duration) {
  return DOColor(label, label.GetColor(), to, duration);
}

// A null pointer throws here and an empty list raises the error of Random, both before the label
// is touched.
InterpolablePtr DOPickColor(Host::Label& label, std::shared_ptr<List<Color>> colors, float interval, float duration) {
  auto toColor = [&label, duration](Color first) { return DOColor(label, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &label);
}
InterpolablePtr DOPickColor(Host::Label& label, std::shared_ptr<Array<Color>> colors, float interval, float duration) {
  auto toColor = [&label, duration](Color first) { return DOColor(label, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &label);
}
InterpolablePtr DOPickColor(Host::Label& label, const List<Color>& colors, float interval, float duration) {
  return DOPickColor(label, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Label& label, const Array<Color>& colors, float interval, float duration) {
  return DOPickColor(label, CopyOf(colors), interval, duration);
}

InterpolablePtr DOScore(Host::Label& label, int from, int to, float duration) {
  // Each step replaces the whole text with the plain decimal number: 1250 shows as "1250" and -5
  // as "-5". A prefix such as "Score: " would be lost, so it belongs in a separate label.
  auto setter = BindSetter<int>(label, [](Host::Label& l, const int& v) { l.SetText(std::to_string(v)); });
  return Bound(VantorEngine::To<int>(from, setter, to, duration), label);
}

// Shows a message that grows from zero scale to the given size and then hides itself. The object
// is activated here because the previous pop-up on the same label left it inactive when it
// completed.
InterpolablePtr DOZoomOut(Host::Label& label, Vector3 to, const std::string& message, Color color, float duration) {
  label.SetText(message);
  label.SetColor(color);
  label.GetSceneObject().SetActive(true);
  // The value being animated belongs to the transform, but the tween is bound through the label,
  // the component the caller handed in.
  auto tween =
      Bound(PropertyTween<&Host::Transform::SetLocalScale>(label.GetTransform(), Vector3::Zero(), to, duration), label);
  // The label itself is not captured, only a Ref to its scene object. If Get() gives null by the
  // time the zoom completes, there is nothing left to hide and the callback does nothing.
  tween->OnComplete([object = ObjectOf(label)](Interpolable&) {
    if (Host::SceneObject* o = object.Get()) o->SetActive(false);
  });
  return tween;
}

}  // namespace TextExtensions

// ---- CanvasGroupExtensions ----

namespace CanvasGroupExtensions {

InterpolablePtr DOFade(Host::CanvasGroup& group, float from, float to, float duration) {
  // Writing the start alpha now keeps the group from being seen at its old alpha before the
  // tween's first step.
  group.SetAlpha(from);
  return BoundPropertyTween<&Host::CanvasGroup::SetAlpha>(group, from, to, duration);
}

InterpolablePtr DOFadeIn(Host::CanvasGroup& group, float duration) {
  // DOFadeOut leaves the object inactive when it completes, so a fade in has to switch it on again
  // before there is anything to see.
  group.GetSceneObject().SetActive(true);
  return DOFade(group, 0, 1, duration);
}

// The fade always starts from full alpha, so a group at 0.3 jumps to 1 first. The object is
// switched off only on completion, which lets the whole fade be seen.
InterpolablePtr DOFadeOut(Host::CanvasGroup& group, float duration) {
  auto tween = DOFade(group, 1, 0, duration);
  tween->OnComplete([object = ObjectOf(group)](Interpolable&) {
    if (Host::SceneObject* o = object.Get()) o->SetActive(false);
  });
  return tween;
}

}  // namespace CanvasGroupExtensions

// ---- CameraExtensions: background colour ----

namespace CameraExtensions {

InterpolablePtr DOFade(Host::Camera& camera, float from, float to, float duration) {
  // Red, green and blue are captured once, here, and written back at every step. Another change to
  // the background colour while the fade runs is therefore overwritten; only the alpha comes from
  // the tween.
  Color base = camera.BackgroundColor();
  auto setter = BindSetter<float>(
      camera, [base](Host::Camera& c, const float& a) { c.SetBackgroundColor(Color(base.r, base.g, base.b, a)); });
  return VantorEngine::To<float>(from, setter, to, duration);
}
InterpolablePtr DOFade(Host::Camera& camera, float to, float duration) {
  return DOFade(camera, camera.BackgroundColor().a, to, duration);
}

InterpolablePtr DOColor(Host::Camera& camera, Color from, Color to, float duration) {
  // No Bound call is made for a single camera tween, unlike those of images, sprites and labels.
  // Code that wants it tied to the camera's scene object must do so on the returned tween.
  return PropertyTween<&Host::Camera::SetBackgroundColor>(camera, from, to, duration);
}
InterpolablePtr DOColor(Host::Camera& camera, Color to, float duration) {
  return DOColor(camera, camera.BackgroundColor(), to, duration);
}

InterpolablePtr DOPickColor(Host::Camera& camera, std::shared_ptr<List<Color>> colors, float interval, float duration) {
  auto toColor = [&camera, duration](Color first) { return DOColor(camera, first, duration); };
  // Passing the camera here binds the cycle to its scene object, which the plain DOColor tween it
  // is built from does not do.
  return PickCycle(std::move(colors), toColor, interval, &camera);
}
InterpolablePtr DOPickColor(Host::Camera& camera, std::shared_ptr<Array<Color>> colors, float interval,
                            float duration) {
  auto toColor = [&camera, duration](Color first) { return DOColor(camera, first, duration); };
  return PickCycle(std::move(colors), toColor, interval, &camera);
}
InterpolablePtr DOPickColor(Host::Camera& camera, const List<Color>& colors, float interval, float duration) {
  return DOPickColor(camera, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Camera& camera, const Array<Color>& colors, float interval, float duration) {
  return DOPickColor(camera, CopyOf(colors), interval, duration);
}

}  // namespace CameraExtensions

// ---- LightExtensions ----

namespace LightExtensions {

InterpolablePtr DOFade(Host::Light& light, float from, float to, float duration) {
  // As with the camera, the light's colour is fixed at this moment, so a DOColor running on the
  // same light would have its red, green and blue overwritten by this fade.
  Color base = light.GetColor();
  auto setter = BindSetter<float>(
      light, [base](Host::Light& l, const float& a) { l.SetColor(Color(base.r, base.g, base.b, a)); });
  return VantorEngine::To<float>(from, setter, to, duration);
}
InterpolablePtr DOFade(Host::Light& light, float to, float duration) {
  return DOFade(light, light.GetColor().a, to, duration);
}

InterpolablePtr DOColor(Host::Light& light, Color from, Color to, float duration) {
  return PropertyTween<&Host::Light::SetColor>(light, from, to, duration);
}
InterpolablePtr DOColor(Host::Light& light, Color to, float duration) {
  return DOColor(light, light.GetColor(), to, duration);
}

// The values go to the light unchanged, with no limits applied here, unlike DOFillAmount.
InterpolablePtr DOIntensity(Host::Light& light, float from, float to, float duration) {
  return PropertyTween<&Host::Light::SetIntensity>(light, from, to, duration);
}
InterpolablePtr DOIntensity(Host::Light& light, float to, float duration) {
  return DOIntensity(light, light.Intensity(), to, duration);
}

InterpolablePtr DOShadowStrength(Host::Light& light, float from, float to, float duration) {
  return PropertyTween<&Host::Light::SetShadowStrength>(light, from, to, duration);
}
// This is the form that takes only an end value, under a name of its own; it starts from the
// strength the light has now.
InterpolablePtr DOShadowStrengthTo(Host::Light& light, float to, float duration) {
  return DOShadowStrength(light, light.ShadowStrength(), to, duration);
}

}  // namespace LightExtensions

// ---- MaterialExtensions ----

namespace MaterialExtensions {

InterpolablePtr DOFade(Host::Material& material, float from, float to, float duration) {
  // The check comes before the colour is read and before a tween is made, so a material without
  // the property is left untouched and the caller gets null.
  if (!material.HasProperty(kMainColor)) {
    Debugger::LogError("This material has no _Color property");
    return nullptr;
  }
  Color base = material.GetColor();
  auto setter = BindSetter<float>(material, [base](Host::Material& m, const float& a) {
    m.SetColor(kMainColor, Color(base.r, base.g, base.b, a));
  });
  return VantorEngine::To<float>(from, setter, to, duration);
}
InterpolablePtr DOFade(Host::Material& material, float to, float duration) {
  return DOFade(material, material.GetColor().a, to, duration);
}

InterpolablePtr DOColor(Host::Material& material, const std::string& propertyName, Color from, Color to,
                        float duration) {
  if (!HasColorProperty(material, propertyName)) return nullptr;
  // The setter keeps its own copy of the name, because the tween outlives this call. The forms
  // without a name depend on that: they pass kMainColor, which becomes a temporary string that is
  // gone once the call returns.
  auto setter =
      BindSetter<Color>(material, [propertyName](Host::Material& m, const Color& c) { m.SetColor(propertyName, c); });
  return VantorEngine::To<Color>(from, setter, to, duration);
}
InterpolablePtr DOColor(Host::Material& material, const std::string& propertyName, Color to, float duration) {
  return DOColor(material, propertyName, material.GetColor(propertyName), to, duration);
}
InterpolablePtr DOColor(Host::Material& material, Color from, Color to, float duration) {
  return DOColor(material, kMainColor, from, to, duration);
}
InterpolablePtr DOColor(Host::Material& material, Color to, float duration) {
  return DOColor(material, kMainColor, to, duration);
}

InterpolablePtr DORandomColor(Host::Material& material, const std::string& propertyName, float interval,
                              float duration) {
  Color first = Vantor::RandomColor();
  // No component is given, so the cycle is not tied to a scene object, and since random picks
  // never run out, nothing in these functions ends it. If the property is missing, the null from
  // DOColor passes through Cycle to the caller.
  return Cycle(DOColor(material, propertyName, first, duration), RandomPicks(), interval, nullptr);
}
InterpolablePtr DORandomColor(Host::Material& material, float interval, float duration) {
  return DORandomColor(material, kMainColor, interval, duration);
}

InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                            std::shared_ptr<List<Color>> colors, float interval, float duration) {
  // Capturing the name by reference is enough here, since toColor runs before PickCycle returns
  // and DOColor copies the name into its setter.
  auto toColor = [&material, &propertyName, duration](Color first) {
    return DOColor(material, propertyName, first, duration);
  };
  return PickCycle(std::move(colors), toColor, interval, nullptr);
}
InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                            std::shared_ptr<Array<Color>> colors, float interval, float duration) {
  auto toColor = [&material, &propertyName, duration](Color first) {
    return DOColor(material, propertyName, first, duration);
  };
  return PickCycle(std::move(colors), toColor, interval, nullptr);
}
InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName, const List<Color>& colors,
                            float interval, float duration) {
  return DOPickColor(material, propertyName, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName, const Array<Color>& colors,
                            float interval, float duration) {
  return DOPickColor(material, propertyName, CopyOf(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Material& material, std::shared_ptr<List<Color>> colors, float interval,
                            float duration) {
  // Moving the pointer hands on the same list without copying it, so the shuffles stay visible to
  // its other holders.
  return DOPickColor(material, kMainColor, std::move(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Material& material, std::shared_ptr<Array<Color>> colors, float interval,
                            float duration) {
  return DOPickColor(material, kMainColor, std::move(colors), interval, duration);
}
InterpolablePtr DOPickColor(Host::Material& material, const List<Color>& colors, float interval, float duration) {
  // The list is passed on by reference and copied once, in the overload that takes a property
  // name.
  return DOPickColor(material, kMainColor, colors, interval, duration);
}
InterpolablePtr DOPickColor(Host::Material& material, const Array<Color>& colors, float interval, float duration) {
  return DOPickColor(material, kMainColor, colors, interval, duration);
}

// The end is an absolute offset, not a distance: from (0.25, 0) to (1, 0) the texture moves by
// 0.75.
InterpolablePtr DOOffset(Host::Material& material, Vector2 to, float duration) {
  return PropertyTween<&Host::Material::SetMainTextureOffset>(material, material.MainTextureOffset(), to, duration);
}
InterpolablePtr DOOffset(Host::Material& material, const std::string& propertyName, Vector2 to, float duration) {
  auto setter = BindSetter<Vector2>(
      material, [propertyName](Host::Material& m, const Vector2& o) { m.SetTextureOffset(propertyName, o); });
  // The start is the named texture's offset at the time of this call, while the setter looks the
  // property up by its copied name at each step.
  return VantorEngine::To<Vector2>(material.GetTextureOffset(propertyName), setter, to, duration);
}

}  // namespace MaterialExtensions

}  // namespace VantorEngine::Extensions
