/*
 * Defines the type values that stand for the built-in, host and framework types, and finds them by
 * name. Each constant pairs a C++ type's identity with its simple name through SystemType::Of, and
 * Find searches a table of pointers to those constants. The table's key is the member's name,
 * which can differ from what Name() reports. A new type therefore needs three matching changes:
 * the declaration in the class, the definition here and a row in the table.
 */
#include "resources/TypeOF.h"

#include <array>
#include <utility>

#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/physics/Physics.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Font.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Light.h"
#include "host/presentation/Material.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/XmlDocument.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Template.h"
#include "persistence/PrefType.h"
#include "resources/Res.h"

namespace VantorEngine {

// These are set up at run time, in the order written. Static initialisers in other source files
// may run earlier, so they must not read these constants.
const SystemType TypeOF::Object = SystemType::Of<Host::Object>();
const SystemType TypeOF::Boolean = SystemType::Of<bool>();
const SystemType TypeOF::Int32 = SystemType::Of<std::int32_t>();
// The key and the reported name differ here: Find("Long") gives a type whose Name() is "Int64",
// while Find("Int64") gives nothing.
const SystemType TypeOF::Long = SystemType::Of<std::int64_t>();
const SystemType TypeOF::Double = SystemType::Of<double>();
// Another such pair: the key is "Float" and Name() is "Single".
const SystemType TypeOF::Float = SystemType::Of<float>();
const SystemType TypeOF::String = SystemType::Of<std::string>();
const SystemType TypeOF::Vector2 = SystemType::Of<Host::Vector2>();
const SystemType TypeOF::Vector3 = SystemType::Of<Host::Vector3>();
const SystemType TypeOF::Vector4 = SystemType::Of<Host::Vector4>();
const SystemType TypeOF::Quaternion = SystemType::Of<Host::Quaternion>();
const SystemType TypeOF::Color = SystemType::Of<Host::Color>();
const SystemType TypeOF::Rect = SystemType::Of<Host::Rect>();
const SystemType TypeOF::RectOffset = SystemType::Of<Host::RectOffset>();
const SystemType TypeOF::SceneObject = SystemType::Of<Host::SceneObject>();
const SystemType TypeOF::Transform = SystemType::Of<Host::Transform>();
const SystemType TypeOF::RectTransform = SystemType::Of<Host::RectTransform>();
const SystemType TypeOF::Rigidbody = SystemType::Of<Host::Rigidbody>();
const SystemType TypeOF::Rigidbody2D = SystemType::Of<Host::Rigidbody2D>();
const SystemType TypeOF::Label = SystemType::Of<Host::Label>();
const SystemType TypeOF::CanvasGroup = SystemType::Of<Host::CanvasGroup>();
const SystemType TypeOF::Canvas = SystemType::Of<Host::Canvas>();
const SystemType TypeOF::SpriteRenderer = SystemType::Of<Host::SpriteRenderer>();
const SystemType TypeOF::Mesh = SystemType::Of<Host::Mesh>();
const SystemType TypeOF::Light = SystemType::Of<Host::Light>();
const SystemType TypeOF::LineRenderer = SystemType::Of<Host::LineRenderer>();
const SystemType TypeOF::TrailRenderer = SystemType::Of<Host::TrailRenderer>();
const SystemType TypeOF::Camera = SystemType::Of<Host::Camera>();
const SystemType TypeOF::Image = SystemType::Of<Host::Image>();
const SystemType TypeOF::Texture2D = SystemType::Of<Host::Texture2D>();
// The key is "UiSkin" although the host class is GuiSkin, so a search for "GuiSkin" finds nothing.
const SystemType TypeOF::UiSkin = SystemType::Of<Host::GuiSkin>();
const SystemType TypeOF::Font = SystemType::Of<Host::Font>();
const SystemType TypeOF::AudioClip = SystemType::Of<Host::AudioClip>();
const SystemType TypeOF::TextResource = SystemType::Of<Host::TextResource>();
const SystemType TypeOF::Material = SystemType::Of<Host::Material>();
const SystemType TypeOF::Sprite = SystemType::Of<Host::Sprite>();
const SystemType TypeOF::Shader = SystemType::Of<Host::Shader>();
const SystemType TypeOF::AnimationClip = SystemType::Of<Host::AnimationClip>();
const SystemType TypeOF::PhysicsMaterial3D = SystemType::Of<Host::PhysicsMaterial3D>();
const SystemType TypeOF::Physics2DMaterial = SystemType::Of<Host::Physics2DMaterial>();
const SystemType TypeOF::ObjectTemplate = SystemType::Of<Host::ObjectTemplate>();
const SystemType TypeOF::XmlDocument = SystemType::Of<Host::XmlDocument>();
// The namespace is required: inside this initialiser a plain Res means the member TypeOF::Res, not
// the enumeration.
const SystemType TypeOF::Res = SystemType::Of<ResourceManagement::Res>();
// Qualified for the same reason as Res above.
const SystemType TypeOF::PrefType = SystemType::Of<Serialization::PrefType>();

// Compares the name with each key in turn, case-sensitively: "Int32" matches the third row,
// "int32" none. The array size must equal the number of rows, now 44. One row too many does not
// compile; one too few leaves a pair with an empty key and a null pointer, which a search for an
// empty name would dereference.
std::optional<SystemType> TypeOF::Find(std::string_view name) {
  // Built on first use, after every entry above is initialised.
  static const std::array<std::pair<std::string_view, const SystemType*>, 44> kTable = {{
      {"Object", &Object},
      {"Boolean", &Boolean},
      {"Int32", &Int32},
      {"Long", &Long},
      {"Double", &Double},
      {"Float", &Float},
      {"String", &String},
      {"Vector2", &Vector2},
      {"Vector3", &Vector3},
      {"Vector4", &Vector4},
      {"Quaternion", &Quaternion},
      {"Color", &Color},
      {"Rect", &Rect},
      {"RectOffset", &RectOffset},
      {"SceneObject", &SceneObject},
      {"Transform", &Transform},
      {"RectTransform", &RectTransform},
      {"Rigidbody", &Rigidbody},
      {"Rigidbody2D", &Rigidbody2D},
      {"Label", &Label},
      {"CanvasGroup", &CanvasGroup},
      {"Canvas", &Canvas},
      {"SpriteRenderer", &SpriteRenderer},
      {"Mesh", &Mesh},
      {"Light", &Light},
      {"LineRenderer", &LineRenderer},
      {"TrailRenderer", &TrailRenderer},
      {"Camera", &Camera},
      {"Image", &Image},
      {"Texture2D", &Texture2D},
      {"UiSkin", &UiSkin},
      {"Font", &Font},
      {"AudioClip", &AudioClip},
      {"TextResource", &TextResource},
      {"Material", &Material},
      {"Sprite", &Sprite},
      {"Shader", &Shader},
      {"AnimationClip", &AnimationClip},
      {"PhysicsMaterial3D", &PhysicsMaterial3D},
      {"Physics2DMaterial", &Physics2DMaterial},
      {"ObjectTemplate", &ObjectTemplate},
      {"XmlDocument", &XmlDocument},
      {"Res", &Res},
      {"PrefType", &PrefType},
  }};
  // Returns a copy with its own name string, so the caller holds no pointer into the table. The
  // keys are distinct, so the order of rows does not affect the result.
  for (auto& [n, type] : kTable)
    if (n == name) return *type;
  // An unknown name is an ordinary outcome, not an error: nothing is logged or thrown, and the
  // caller has to test the optional before using it.
  return std::nullopt;
}

}  // namespace VantorEngine
