// Tweens of lines, trails and audio sources; none is bound to a scene object.
#include "host/core/Math.h"
#include "tween/ComponentTweens.h"
#include "tween/detail/PropertyTween.h"

namespace VantorEngine::Extensions {

using detail::PropertyTween;
using Host::Vector2;
using Host::Vector3;
using Interpolations::BindSetter;
using Interpolations::DoubleColor;
using Interpolations::InterpolablePtr;

// ---- LineRendererExtensions ----

namespace LineRendererExtensions {

// One tween carries both ends of the line: the first colour of the pair goes to the start and the
// second to the end, so the two always change in the same step.
InterpolablePtr DOColor(Host::LineRenderer& line, DoubleColor from, DoubleColor to, float duration) {
  auto setter = BindSetter<DoubleColor>(line, [](Host::LineRenderer& l, const DoubleColor& c) {
    l.SetStartColor(c.First());
    l.SetEndColor(c.Second());
  });
  return VantorEngine::To<DoubleColor>(from, setter, to, duration);
}

InterpolablePtr DOSize(Host::LineRenderer& line, Vector2 from, Vector2 to, float duration) {
  auto setter = BindSetter<Vector2>(line, [](Host::LineRenderer& l, const Vector2& w) {
    l.SetStartWidth(w.x);
    l.SetEndWidth(w.y);
  });
  return VantorEngine::To<Vector2>(from, setter, to, duration);
}

// The line seems to grow out of `from`, because only point 1 is animated. With from (0,0,0) and to
// (4,0,0), a linear tween has point 1 at (2,0,0) halfway through while point 0 stays put.
InterpolablePtr DOPosition(Host::LineRenderer& line, Vector3 from, Vector3 to, float duration) {
  // Point 0 is set when the tween is built, not when it is started, so the line changes even if
  // the tween is started later.
  line.SetPosition(0, from);
  auto setter = BindSetter<Vector3>(line, [](Host::LineRenderer& l, const Vector3& p) { l.SetPosition(1, p); });
  return VantorEngine::To<Vector3>(from, setter, to, duration);
}

}  // namespace LineRendererExtensions

// ---- TrailRendererExtensions ----

namespace TrailRendererExtensions {

// Both widths travel in one Vector2, x for the start and y for the end. The current widths are
// read at this call, so a change made before the tween starts does not move its starting point.
InterpolablePtr DOSize(Host::TrailRenderer& trail, float newStartWidth, float newEndWidth, float duration) {
  auto setter = BindSetter<Vector2>(trail, [](Host::TrailRenderer& t, const Vector2& w) {
    t.SetStartWidth(w.x);
    t.SetEndWidth(w.y);
  });
  return VantorEngine::To<Vector2>(Vector2(trail.StartWidth(), trail.EndWidth()), setter,
                                   Vector2(newStartWidth, newEndWidth), duration);
}

InterpolablePtr DOEndWidth(Host::TrailRenderer& trail, float to, float duration) {
  return PropertyTween<&Host::TrailRenderer::SetEndWidth>(trail, trail.EndWidth(), to, duration);
}

// The tween begins at the trail's current start width and ends at the value passed as `from`.
InterpolablePtr DOStartWidth(Host::TrailRenderer& trail, float from, float duration) {
  return PropertyTween<&Host::TrailRenderer::SetStartWidth>(trail, trail.StartWidth(), from, duration);
}

InterpolablePtr DOTime(Host::TrailRenderer& trail, float to, float duration) {
  return PropertyTween<&Host::TrailRenderer::SetTime>(trail, trail.Time(), to, duration);
}

}  // namespace TrailRendererExtensions

// ---- AudioSourceExtensions ----

namespace AudioSourceExtensions {

InterpolablePtr DOFade(Host::AudioSource& source, float from, float to, float duration) {
  return PropertyTween<&Host::AudioSource::SetVolume>(source, from, to, duration);
}
// Only the target is limited to 0..1, so a `to` of 1.5 fades to 1. The overload with an explicit
// start passes both volumes on as given.
InterpolablePtr DOFade(Host::AudioSource& source, float to, float duration) {
  return DOFade(source, source.Volume(), Host::Mathf::Clamp01(to), duration);
}

InterpolablePtr DOPitch(Host::AudioSource& source, float from, float to, float duration) {
  return PropertyTween<&Host::AudioSource::SetPitch>(source, from, to, duration);
}
// Unlike the fade, the target pitch is passed on without a limit.
InterpolablePtr DOPitch(Host::AudioSource& source, float to, float duration) {
  return DOPitch(source, source.Pitch(), to, duration);
}

}  // namespace AudioSourceExtensions

}  // namespace VantorEngine::Extensions
