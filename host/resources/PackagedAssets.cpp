/*
 * Holds the geometry and animation side of packaged assets: checked mesh data, an OBJ text reader
 * that fills a mesh, and clips that write curve values onto transforms. The OBJ reader collects
 * positions, texture coordinates and normals in separate lists, joins them into whole vertices as
 * faces refer to them, and hands the result to the same checked setter other callers use. Clips
 * keep one curve for each pair of path and property, and sampling splits the property name again
 * to find which transform value to change. Bad input is reported by throwing
 * std::invalid_argument.
 */
#include "host/resources/PackagedAssets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "host/core/NumberText.h"
#include "host/core/TextWords.h"
#include "host/scene/SceneObject.h"

namespace Host {

namespace {
// The result is a view into the caller's characters, so it lives only as long as they do. Removing
// '\r' lets text with CRLF line ends parse like text with plain '\n'.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void ObjFault(int line, const std::string& what) {
  throw std::invalid_argument("OBJ line " + std::to_string(line) + ": " + what);
}

// The whole word must be consumed, so "1.5x" is refused rather than read as 1.5. Infinities and
// NaN are refused too.
float ObjFloat(std::string_view word, int line) {
  float v = 0;
  auto [end, ec] = Host::NumberText::FromChars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
    ObjFault(line, "\"" + std::string(word) + "\" is not a number");
  return v;
}

// A 1-based (or negative, from the end) OBJ index into a list of `count` items, made 0-based.
int ObjIndex(std::string_view word, std::size_t count, int line) {
  long long v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v == 0)
    ObjFault(line, "\"" + std::string(word) + "\" is not an index");
  // With 4 items, "1" gives 0, "4" gives 3, "-1" gives 3 and "-4" gives 0; "5" and "-5" give 4 and
  // -1, which the range check refuses.
  long long index = v > 0 ? v - 1 : static_cast<long long>(count) + v;
  if (index < 0 || index >= static_cast<long long>(count))
    ObjFault(line, "index " + std::string(word) + " is outside the " + std::to_string(count) + " items defined");
  return static_cast<int>(index);
}

// Returns false and leaves the vector alone for an unknown axis. SampleAnimation can ignore the
// result because SplitProperty yields only x, y or z for a known group.
bool SetComponent(Vector3& v, char axis, float value) {
  switch (axis) {
    case 'x': v.x = value; return true;
    case 'y': v.y = value; return true;
    case 'z': v.z = value; return true;
    default: return false;
  }
}

// The property's group and axis ("localScale.y" gives 1, 'y'); group -1 when unknown.
std::pair<int, char> SplitProperty(std::string_view property) {
  // The position in this table is the group number that SampleAnimation compares with 0, 1 and 2,
  // so the two must change together.
  static constexpr std::string_view kGroups[] = {"localPosition.", "localScale.", "localEulerAngles."};
  for (int g = 0; g < 3; ++g) {
    std::string_view prefix = kGroups[g];
    // Exactly one character may follow the prefix: "localScale.y" passes, while "localScale." and
    // "localScale.xy" do not.
    if (property.size() == prefix.size() + 1 && property.substr(0, prefix.size()) == prefix) {
      char axis = property.back();
      if (axis == 'x' || axis == 'y' || axis == 'z') return {g, axis};
    }
  }
  return {-1, 0};
}
}  // namespace

void Mesh::Set(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uv,
               std::vector<Vector3> normals) {
  // Every check runs before the first member is assigned, so a throw leaves the mesh with its
  // earlier geometry.
  if (!uv.empty() && uv.size() != vertices.size())
    throw std::invalid_argument("Mesh: " + std::to_string(uv.size()) + " texture coordinates for " +
                                std::to_string(vertices.size()) + " vertices");
  if (!normals.empty() && normals.size() != vertices.size())
    throw std::invalid_argument("Mesh: " + std::to_string(normals.size()) + " normals for " +
                                std::to_string(vertices.size()) + " vertices");
  if (triangles.size() % 3 != 0) throw std::invalid_argument("Mesh: the index count is not a multiple of 3");
  for (int i : triangles)
    if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
      throw std::invalid_argument("Mesh: index " + std::to_string(i) + " is outside the vertices");
  mVertices = std::move(vertices);
  mTriangles = std::move(triangles);
  mUv = std::move(uv);
  mNormals = std::move(normals);
}

Vector3 Mesh::BoundsCenter() const {
  if (mVertices.empty()) return {};
  // Starting from a real vertex rather than zero keeps the origin out of the box: x values 2 and 6
  // give a centre of 4, not 3.
  Vector3 lo = mVertices.front(), hi = lo;
  for (auto& v : mVertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

// Walks the vertices just as BoundsCenter does; a single vertex, or a flat mesh along its flat
// axis, gives a size of 0.
Vector3 Mesh::BoundsSize() const {
  if (mVertices.empty()) return {};
  Vector3 lo = mVertices.front(), hi = lo;
  for (auto& v : mVertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
}

// Works in one pass over the lines and touches the target only in the final Set, so a fault on any
// line leaves the mesh as it was.
void Mesh::ParseObj(std::string_view text, Mesh& into) {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  // Each distinct (position, uv, normal) corner becomes one vertex of the mesh.
  struct Corner {
    // Zero-based places in positions, uvs and normals; -1 in t or n means the corner named none.
    int v, t, n;
    bool operator==(const Corner&) const = default;
  };
  std::vector<Corner> corners;
  std::vector<int> triangles;
  bool anyUv = false, anyNormal = false;
  int lineNo = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Counted before blank and comment lines are skipped, so the number in a fault matches the
    // line in the text.
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = Trim(line.substr(0, hash));
    auto w = SplitWords(line);
    if (w.empty()) continue;
    if (w[0] == "v") {
      // w[0] is the keyword, so four words mean three coordinates. Further words on the line are
      // not read.
      if (w.size() < 4) ObjFault(lineNo, "a vertex needs three coordinates");
      positions.push_back({ObjFloat(w[1], lineNo), ObjFloat(w[2], lineNo), ObjFloat(w[3], lineNo)});
    } else if (w[0] == "vt") {
      if (w.size() < 3) ObjFault(lineNo, "a texture coordinate needs two values");
      uvs.push_back({ObjFloat(w[1], lineNo), ObjFloat(w[2], lineNo)});
    } else if (w[0] == "vn") {
      if (w.size() < 4) ObjFault(lineNo, "a normal needs three values");
      normals.push_back({ObjFloat(w[1], lineNo), ObjFloat(w[2], lineNo), ObjFloat(w[3], lineNo)});
    } else if (w[0] == "f") {
      if (w.size() < 4) ObjFault(lineNo, "a face needs at least three corners");
      std::vector<int> face;
      for (std::size_t i = 1; i < w.size(); ++i) {
        std::string_view c = w[i];
        auto s1 = c.find('/');
        // A corner is written "7", "7/2", "7/2/3" or "7//3". The counts passed are those of the
        // items read so far, so a face can refer only to earlier lines, and negative indices count
        // back from this point.
        Corner k{ObjIndex(c.substr(0, s1), positions.size(), lineNo), -1, -1};
        if (s1 != std::string_view::npos) {
          std::string_view rest = c.substr(s1 + 1);
          auto s2 = rest.find('/');
          std::string_view t = rest.substr(0, s2);
          if (!t.empty()) {
            k.t = ObjIndex(t, uvs.size(), lineNo);
            anyUv = true;
          }
          // A second slash promises a normal: "7/2/" passes an empty word to ObjIndex, which
          // faults.
          if (s2 != std::string_view::npos) {
            k.n = ObjIndex(rest.substr(s2 + 1), normals.size(), lineNo);
            anyNormal = true;
          }
        }
        // Corners equal in all three indices share a vertex, while the same position with another
        // normal becomes a second one.
        auto it = std::find(corners.begin(), corners.end(), k);
        if (it == corners.end()) {
          corners.push_back(k);
          face.push_back(static_cast<int>(corners.size() - 1));
        } else {
          face.push_back(static_cast<int>(it - corners.begin()));
        }
      }
      // Corners a b c d become (a, b, c) and (a, c, d); n corners give n - 2 triangles.
      for (std::size_t i = 1; i + 1 < face.size(); ++i) {
        triangles.push_back(face[0]);
        triangles.push_back(face[i]);
        triangles.push_back(face[i + 1]);
      }
    }
  }
  std::vector<Vector3> verts;
  std::vector<Vector2> uv;
  std::vector<Vector3> nrm;
  if (corners.empty()) {
    verts = positions;  // a point cloud: the vertices alone
  } else {
    // Vertices follow the order of corners, which is what the triangle indices refer to. Positions
    // that no face uses are left out.
    for (auto& c : corners) {
      verts.push_back(positions[static_cast<std::size_t>(c.v)]);
      // Once any corner has a texture coordinate, those without one get zeros, since Set demands
      // one per vertex. Normals follow the same rule.
      if (anyUv) uv.push_back(c.t >= 0 ? uvs[static_cast<std::size_t>(c.t)] : Vector2{});
      if (anyNormal) nrm.push_back(c.n >= 0 ? normals[static_cast<std::size_t>(c.n)] : Vector3{});
    }
  }
  into.Set(std::move(verts), std::move(triangles), std::move(uv), std::move(nrm));
}

float AnimationClip::Length() const {
  float length = 0;
  // Curves without keys are passed over, as back() on an empty list is undefined. A clip with no
  // keys at all has length 0.
  for (auto& b : mCurves)
    if (b.curve.Length() > 0) length = std::max(length, b.curve.Keys().back().time);
  return length;
}

bool AnimationClip::IsAnimatableProperty(std::string_view property) { return SplitProperty(property).first >= 0; }

// Replacing in place keeps at most one binding for each path and property, so no two curves
// compete for the same value during sampling.
void AnimationClip::SetCurve(std::string path, std::string property, AnimationCurve curve) {
  if (!IsAnimatableProperty(property))
    throw std::invalid_argument("AnimationClip: \"" + property + "\" is not a property a clip can drive");
  for (auto& b : mCurves)
    if (b.path == path && b.property == property) {
      b.curve = std::move(curve);
      return;
    }
  mCurves.push_back({std::move(path), std::move(property), std::move(curve)});
}

void AnimationClip::SampleAnimation(SceneObject& root, float time) const {
  float length = Length();
  // With length 2, time 5 becomes 1 and -0.5 becomes 1.5, while time 2 itself wraps to 0. The
  // length test avoids fmod by zero, which gives NaN. Without looping, the time reaches the curves
  // unchanged.
  if (mLoop && length > 0) {
    time = std::fmod(time, length);
    if (time < 0) time += length;
  }
  for (auto& b : mCurves) {
    Transform* t = b.path.empty() ? &root.GetTransform() : root.GetTransform().Find(b.path);
    if (!t) continue;
    auto [group, axis] = SplitProperty(b.property);
    float value = b.curve.Evaluate(time);
    // Each branch reads the whole vector, changes one axis and writes it back, so axes without a
    // curve keep their value and separate x, y and z curves add up.
    if (group == 0) {
      Vector3 p = t->LocalPosition();
      SetComponent(p, axis, value);
      t->SetLocalPosition(p);
    } else if (group == 1) {
      Vector3 s = t->LocalScale();
      SetComponent(s, axis, value);
      t->SetLocalScale(s);
    } else if (group == 2) {
      Vector3 e = t->LocalEulerAngles();
      SetComponent(e, axis, value);
      t->SetLocalEulerAngles(e);
    }
  }
}

}  // namespace Host
