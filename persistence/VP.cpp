/*
 * Keeps preferences in memory as one list per value type and stores them all in one binary file.
 * Instance loads the store on first use and again after the data directory changes; typed getters
 * and setters reach it through Get and Set, which search a list by key. Vectors, quaternions and
 * colors take two entries: a marker in their own list and their floats as Base64 text under a
 * hidden key in the String list. Setters change memory only; Save, DeleteKey and DeleteAll write
 * the file. The store, the save refusal and the conversion scratch are static and used without
 * locking.
 */
#include "persistence/VP.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "codegen/ClassGenerator.h"
#include "engine/core/Debugger.h"
#include "engine/core/PreferenceSeam.h"
#include "host/core/NumberText.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"
#include "persistence/Nrbf.h"
#include "persistence/detail/Base64.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization {

// An undefined type is shown as its number, so messages about a bad type can still be built.
std::string ToString(PrefType type) {
  if (IsDefined(type)) return std::string(PrefTypeNames[IndexOf(type)]);
  return std::to_string(static_cast<std::int32_t>(type));
}

std::unique_ptr<VP> VP::mInstance;
// The data directory mInstance belongs to; Instance compares it with the current one to notice a
// change.
std::string VP::mInstanceDirectory;
// True only while Instance is reading the file, to stop a nested call from starting a second load.
bool VP::mLoading = false;
// While set, Save and DeleteAll throw instead of touching the file. TakeFolder and KeepInMemory
// set it.
std::optional<VP::Refusal> VP::mSaveRefusal;
std::string VP::mTidiedDirectory;
// Offsets that put a float's bytes in little-endian order: 0 and 0 on a little-endian machine, 3
// and 1 on a big-endian one.
int VP::endianDiff1 = 0;
int VP::endianDiff2 = 0;
// Position of the next float in the encoded bytes, shared by the two array conversions.
std::size_t VP::idx = 0;
std::unique_ptr<std::array<std::uint8_t, 4>> VP::byteBlock;
std::vector<float> VP::mFloatValues;

namespace {

// Keys and texts the file can hold: UTF-8 of at most 2^31 - 1 bytes. The writer refuses anything
// else, so a stored value that is not such a text would make every later save fail.
bool IsStorableText(std::string_view s) { return s.size() <= 0x7FFFFFFFu && IsValidUtf8(s); }

// Lets the templates hand a value of any stored type to AcceptsText: a string gives its address,
// other types give null and skip the text check. The pointer refers to the argument, so it must
// not outlive it.
template <class T>
const std::string* TextOf(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return &value;
  } else {
    return nullptr;
  }
}

// Whether a key (and a text value) may be stored; the reason is logged when not.
bool AcceptsText(std::string_view key, const std::string* text) {
  if (!IsStorableText(key)) {
    Debugger::LogError("A preference key that is not valid UTF-8 text is refused; nothing is stored");
    return false;
  }
  if (text && !IsStorableText(*text)) {
    Debugger::LogError("The text for the preference " + std::string(key) +
                       " is not valid UTF-8 text; nothing is stored");
    return false;
  }
  return true;
}

// The name of the value type an entry holds, as the file names it.
std::string_view ValueTypeName(const VP::IPref& entry) {
  // The entry is known here only as an IPref, so its dynamic type tells which Pref<T> it is.
  const std::type_info& t = typeid(entry);
  if (t == typeid(VP::Pref<int>)) return "Int32";
  if (t == typeid(VP::Pref<float>)) return "Single";
  if (t == typeid(VP::Pref<double>)) return "Double";
  if (t == typeid(VP::Pref<std::int64_t>)) return "Int64";
  if (t == typeid(VP::Pref<std::string>)) return "String";
  if (t == typeid(VP::Pref<bool>)) return "Boolean";
  return "unknown";
}

// A file may hold an entry of another value type in a list: it is kept as found, read as the
// default and never overwritten. Said in the engine log, since it is the stored data's fault.
void ReportOtherValueType(PrefType type, const VP::IPref& entry, std::string_view outcome) {
  Host::Log::Error("The " + ToString(type) + " preference " + entry.Key() + " holds a " +
                   std::string(ValueTypeName(entry)) + " value; " + std::string(outcome));
}

// Shortest text that reads back as the same value.
template <class F>
std::string RoundTrip(F v) {
  char buf[64];
  auto r = Host::NumberText::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The switch of the engine's logging lives in this store. Reading it must never throw or recurse:
// while the store is loading, or when its file is damaged, the switch answers its default.
class LogSwitchStore final : public IBoolPreferences {
 public:
  bool GetBool(std::string_view key, bool defaultValue) override {
    // Instance throws when it is used during a load, so the default is given before the store is
    // asked.
    if (VP::IsLoading()) return defaultValue;
    try {
      return VP::GetBool(key, defaultValue);
    } catch (const std::exception&) {
      return defaultValue;
    }
  }
  // Unlike the getter, this lets the store's exceptions through, and the new value stays in memory
  // until a save.
  void SetBool(std::string_view key, bool value) override { VP::SetBool(key, value); }
};

LogSwitchStore gLogSwitchStore;

// Installs the store behind Vantor::EnableLog when the program starts and removes it when the
// program ends, so nothing reads it after its statics are gone.
struct LogSwitchRegistration {
  LogSwitchRegistration() { SetBoolPreferences(&gLogSwitchStore); }
  ~LogSwitchRegistration() {
    // Cleared only if still ours, so a store installed later by other code stays in place.
    if (GetBoolPreferences() == &gLogSwitchStore) SetBoolPreferences(nullptr);
  }
};
// Must stay below the VP statics and gLogSwitchStore: objects of one source file are destroyed in
// reverse order, so this one unregisters while they still exist.
LogSwitchRegistration gLogSwitchRegistration;

}  // namespace

}  // namespace VantorEngine::Serialization

// Named by the framework's link options, so that every program linking the framework links this
// file, and with it the registration above, even when it never names the store.
extern "C" {
// A const at namespace scope has internal linkage in C++; this extern declaration makes the name
// visible to the linker.
extern const int VantorEngine_PreferenceStoreLinked;
const int VantorEngine_PreferenceStoreLinked = 1;
}

namespace VantorEngine::Serialization {

// --- store object and lifetime ---

VP::VP(ConstructionKey, PreferenceLists preferences) : mPreferences(std::move(preferences)) {}

// One empty list per defined type, because ListOf finds a list by its position and throws when
// that position is missing.
VP::PreferenceLists VP::EmptyLists() {
  PreferenceLists lists;
  for (std::size_t i = 0; i < AllTypes.size(); ++i) lists.Add(PreferenceList());
  return lists;
}

VP& VP::Instance() {
  const std::string& directory = Host::Application::PersistentDataPath();
  // Changes not yet saved go with the old store, so save before switching the data directory.
  if (mInstance && directory != mInstanceDirectory) mInstance.reset();
  if (mInstance) return *mInstance;
  // Without this check, a call made from inside Deserialize would find no instance and start
  // loading again, without end.
  if (mLoading) throw std::logic_error("The preference store was used while it was loading its file");
  TakeFolder(directory);
  std::unique_ptr<VP> loaded;
  // Only a missing file starts an empty store. Errors from an existing one reach the caller and
  // leave mInstance null, so damaged data is not mistaken for an empty store and overwritten by
  // the next Save.
  if (!Host::Files::IsMissing(FilePath())) {
    mLoading = true;
    try {
      loaded = Serializer::Deserialize<VP>(FileName, Serializer::Location::PersistentDataPath,
                                           Serializer::Format::BinaryFile);
    } catch (...) {
      // If the flag stayed set after a failed load, later calls would report a nested load instead
      // of trying the file again.
      mLoading = false;
      throw;
    }
    mLoading = false;
  } else {
    loaded = std::make_unique<VP>(ConstructionKey{}, EmptyLists());
  }
  mInstance = std::move(loaded);
  mInstanceDirectory = directory;
  return *mInstance;
}

void VP::TakeFolder(const std::string& directory) {
  // The refusal belongs to the folder used before; the lock result below decides afresh for this
  // one.
  mSaveRefusal.reset();
  switch (Host::Files::LockFolder(directory)) {
    case Host::Files::FolderLock::Owned:
      // Only this process writes here, so a temporary file beside the store is left over from a
      // save that was cut short, by an earlier run: looked for once per folder.
      if (directory != mTidiedDirectory) {
        Host::Files::RemoveStaleTemporaries(FilePath());
        mTidiedDirectory = directory;
      }
      break;
    case Host::Files::FolderLock::Taken:
      mSaveRefusal = Refusal{"another copy of the program is using the data folder \"" + directory + "\"", true};
      break;
    // Saving is allowed, but temporaries stay, since without the lock another process could be
    // writing one.
    case Host::Files::FolderLock::Unlocked: break;
  }
}

// Call only while mSaveRefusal is set, as it is dereferenced unchecked.
void VP::RefuseSaving() {
  throw SaveRefused("The preferences are not saved: " + mSaveRefusal->reason, mSaveRefusal->reported);
}

// Starts an empty store without reading the file, and refuses saving so that this store cannot
// replace the file's content. The refusal lasts until Reload or a change of data directory.
void VP::KeepInMemory(std::string reason) {
  const std::string& directory = Host::Application::PersistentDataPath();
  TakeFolder(directory);
  mInstance = std::make_unique<VP>(ConstructionKey{}, EmptyLists());
  mInstanceDirectory = directory;
  // Another copy holding the folder has been said already; it stays the reason given.
  if (!mSaveRefusal) mSaveRefusal = Refusal{std::move(reason), false};
}

// Drops unsaved changes. The file is read by the next call to Instance, which also tries the
// folder lock again.
void VP::Reload() {
  mInstance.reset();
  mSaveRefusal.reset();
}

bool VP::IsLoading() { return mLoading; }

std::string VP::FilePath() { return Host::Files::Join(Host::Application::PersistentDataPath(), FileName); }

void VP::Save() {
  // Must come before the refusal check: Instance may take the folder and so set or clear the
  // refusal.
  VP& store = Instance();
  if (mSaveRefusal) RefuseSaving();
  Serializer::Serialize(store, FileName, Serializer::Location::PersistentDataPath, Serializer::Format::BinaryFile);
}

// Does not ask Instance for the old store first, so a file too damaged to load can still be
// deleted.
void VP::DeleteAll() {
  const std::string& directory = Host::Application::PersistentDataPath();
  // Instance normally takes the folder, but it has not run for this one, so the refusal must be
  // settled here before anything is deleted.
  if (!mInstance || directory != mInstanceDirectory) TakeFolder(directory);
  if (mSaveRefusal) RefuseSaving();
  // Through a symbolic link the file it points to goes; the link stays for the save to write through.
  std::string error;
  std::optional<std::string> file = Host::Files::ResolveLinks(FilePath(), &error);
  // A file that is already missing is no error. When deletion fails, the exception leaves the
  // store in memory as it was.
  if (!file || (!Host::Files::IsMissing(*file) && !Host::Files::Delete(*file, &error))) throw std::runtime_error(error);
  mInstance = std::make_unique<VP>(ConstructionKey{}, EmptyLists());
  mInstanceDirectory = directory;
  // Writes the empty store at once, so the file exists again afterwards.
  Save();
}

// --- lists and entries ---

VP::PreferenceList& VP::ListOf(PrefType type) {
  PreferenceLists& lists = Instance().mPreferences;
  // The list count is checked too, because lists read from a file may be fewer than the defined
  // types. The returned reference is valid until the store is replaced, as by Reload or DeleteAll.
  if (!IsDefined(type) || IndexOf(type) >= static_cast<std::size_t>(lists.Count())) {
    throw std::out_of_range("There is no preference list for the type " + ToString(type));
  }
  return lists[IndexOf(type)];
}

// Linear search in which the first match wins. The list keeps ownership, so the pointer is valid
// only while the entry stays in it.
VP::IPref* VP::FindEntry(PreferenceList& list, std::string_view key) {
  for (auto& entry : list) {
    if (entry->Key() == key) return entry.get();
  }
  return nullptr;
}

template <class T>
T VP::Get(PrefType type, std::string_view key, T defaultValue) {
  PreferenceList& list = ListOf(type);
  if (IPref* found = FindEntry(list, key)) {
    const IPref& entry = *found;
    // The exact type must match before the cast; casting to a different Pref<T> would be undefined
    // behaviour.
    if (typeid(entry) == typeid(Pref<T>)) return static_cast<const Pref<T>&>(entry).Value();
    ReportOtherValueType(type, entry, "it reads as the default");
    return defaultValue;
  }
  // The entry is made with the default, unless the file could not hold it.
  if (!AcceptsText(key, TextOf(defaultValue))) return defaultValue;
  // The first default sticks: after GetInt("Lives", 5) on an absent key, GetInt("Lives", 9)
  // returns 5.
  list.Add(std::make_unique<Pref<T>>(type, std::string(key), defaultValue));
  return defaultValue;
}

// Makes the same checks as Set without storing anything, so a caller can test several entries
// before changing one.
template <class T>
bool VP::Accepts(PrefType type, std::string_view key, const T& value) {
  if (!AcceptsText(key, TextOf(value))) return false;
  if (IPref* found = FindEntry(ListOf(type), key)) {
    const IPref& entry = *found;
    if (typeid(entry) != typeid(Pref<T>)) {
      ReportOtherValueType(type, entry, "it is left unchanged");
      return false;
    }
  }
  return true;
}

template <class T>
bool VP::Set(PrefType type, std::string_view key, T value) {
  // Checked before anything changes, so a refused value leaves the store as it was.
  if (!AcceptsText(key, TextOf(value))) return false;
  PreferenceList& list = ListOf(type);
  if (IPref* found = FindEntry(list, key)) {
    IPref& entry = *found;
    if (typeid(entry) != typeid(Pref<T>)) {
      ReportOtherValueType(type, entry, "it is left unchanged");
      return false;
    }
    static_cast<Pref<T>&>(entry).SetValue(std::move(value));
    return true;
  }
  list.Add(std::make_unique<Pref<T>>(type, std::string(key), std::move(value)));
  return true;
}

// Prefix and suffix may overlap, so "___" alone counts as hidden, just as "___a___" does.
bool VP::IsHiddenKey(std::string_view key) {
  return key.size() >= 3 && key.substr(0, 3) == "___" && key.substr(key.size() - 3) == "___";
}

std::optional<std::string> VP::FindErrorInEntry(const IPref& entry) {
  // Another entry of the same list with this key makes it a duplicate.
  if (IsDefined(entry.Type())) {
    for (const auto& other : ListOf(entry.Type())) {
      // Entries are compared by address so that one does not count as its own duplicate. A
      // separate object with a stored key is therefore reported as one.
      if (other.get() != &entry && other->Key() == entry.Key()) return "PREF_DUPLICATION_ERROR";
    }
  }
  return ClassField::FindErrorInFieldName(entry.Key());
}

std::string VP::DescribeEntry(PrefType type, const std::string& key, const std::string& value) {
  return "Type " + ToString(type) + " Key : " + key + "  Value : " + value;
}
std::string VP::ValueText(int v) { return std::to_string(v); }
// A fixed six-decimal form would show 0.0000001 as 0.000000; the round-trip text keeps the value.
std::string VP::ValueText(float v) { return RoundTrip(v); }
std::string VP::ValueText(double v) { return RoundTrip(v); }
std::string VP::ValueText(std::int64_t v) { return std::to_string(v); }
std::string VP::ValueText(bool v) { return v ? "True" : "False"; }
std::string VP::ValueText(const std::string& v) { return v; }

// --- primitive types ---

bool VP::GetBool(std::string_view key) { return Get<bool>(PrefType::Bool, key, false); }
bool VP::GetBool(std::string_view key, bool d) { return Get<bool>(PrefType::Bool, key, d); }
// The result of Set is dropped in these setters, so a refused value shows only in the log.
void VP::SetBool(std::string_view key, bool value) { Set<bool>(PrefType::Bool, key, value); }
int VP::GetInt(std::string_view key) { return Get<int>(PrefType::Integer, key, 0); }
int VP::GetInt(std::string_view key, int d) { return Get<int>(PrefType::Integer, key, d); }
void VP::SetInt(std::string_view key, int value) { Set<int>(PrefType::Integer, key, value); }
float VP::GetFloat(std::string_view key) { return Get<float>(PrefType::Float, key, 0.0f); }
float VP::GetFloat(std::string_view key, float d) { return Get<float>(PrefType::Float, key, d); }
void VP::SetFloat(std::string_view key, float value) { Set<float>(PrefType::Float, key, value); }
double VP::GetDouble(std::string_view key) { return Get<double>(PrefType::Double, key, 0.0); }
double VP::GetDouble(std::string_view key, double d) { return Get<double>(PrefType::Double, key, d); }
void VP::SetDouble(std::string_view key, double value) { Set<double>(PrefType::Double, key, value); }
std::int64_t VP::GetLong(std::string_view key) { return Get<std::int64_t>(PrefType::Long, key, 0); }
std::int64_t VP::GetLong(std::string_view key, std::int64_t d) { return Get<std::int64_t>(PrefType::Long, key, d); }
void VP::SetLong(std::string_view key, std::int64_t value) { Set<std::int64_t>(PrefType::Long, key, value); }
std::string VP::GetString(std::string_view key) { return Get<std::string>(PrefType::String, key, std::string()); }
std::string VP::GetString(std::string_view key, std::string_view d) {
  return Get<std::string>(PrefType::String, key, std::string(d));
}
void VP::SetString(std::string_view key, std::string_view value) {
  Set<std::string>(PrefType::String, key, std::string(value));
}

// --- complex types ---

std::string VP::HiddenKey(std::string_view key) {
  // HiddenFormat must contain "{0}", or replace throws std::out_of_range. The value type is not
  // part of the result, so use a name for one complex type only: a Color and a Vector3 both named
  // "spot" would share one hidden text.
  std::string k(HiddenFormat);
  k.replace(k.find("{0}"), 3, key);
  return k;
}

// Run this before each conversion, since the loops advance idx. It restarts at 1 because byte 0
// holds the array type.
void VP::ResetConversionState() {
  const bool big = std::endian::native == std::endian::big;
  endianDiff1 = big ? 3 : 0;
  endianDiff2 = big ? 1 : 0;
  if (!byteBlock) byteBlock = std::make_unique<std::array<std::uint8_t, 4>>();
  idx = 1;
}

bool VP::SetFloatArray(const std::string& hiddenKey, const float* values, std::size_t count) {
  // One type byte and four bytes per float: a Vector3 takes 1 + 4 * 3 = 13 bytes.
  std::vector<std::uint8_t> bytes(1 + 4 * count);
  bytes[0] = static_cast<std::uint8_t>(ArrayType::Float);
  ResetConversionState();
  std::array<std::uint8_t, 4>& block = *byteBlock;
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(block.data(), &values[i], 4);
    // The indexes are 0, 1, 2, 3 on a little-endian machine and 3, 2, 1, 0 on a big-endian one, so
    // the file is the same on both: 1.0f, or 0x3F800000, is written as 00 00 80 3F.
    bytes[idx] = block[static_cast<std::size_t>(endianDiff1)];
    bytes[idx + 1] = block[static_cast<std::size_t>(1 + endianDiff2)];
    bytes[idx + 2] = block[static_cast<std::size_t>(2 - endianDiff2)];
    bytes[idx + 3] = block[static_cast<std::size_t>(3 - endianDiff1)];
    idx += 4;
  }
  try {
    // An exception ends as false, the same answer as for a value that Set refuses.
    return Set<std::string>(PrefType::String, hiddenKey, Base64::Encode(bytes));
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<float> VP::GetFloatArray(const std::string& hiddenKey) {
  mFloatValues.clear();
  // Asked first because GetString would create an entry for an absent key.
  if (!HasKey(PrefType::String, hiddenKey)) return {};
  // The decoding error of a text that is not Base64 goes to the caller.
  std::vector<std::uint8_t> bytes = Base64::Decode(GetString(hiddenKey));
  const std::size_t n = bytes.size();
  // Faults of the stored data go to the engine log on every run, not only in the editor.
  if (n == 0 || (n - 1) % 4 != 0) {
    Host::Log::Error("Corrupt preference file for " + hiddenKey);
    return {};
  }
  if (bytes[0] != static_cast<std::uint8_t>(ArrayType::Float)) {
    Host::Log::Error(hiddenKey + " is not a " + "Float" + " list");
    return {};
  }
  ResetConversionState();
  std::array<std::uint8_t, 4>& block = *byteBlock;
  for (std::size_t i = 0; i < (n - 1) / 4; ++i) {
    // Mirrors the index order of SetFloatArray; change both together or stored values read back
    // with their bytes mixed up.
    block[static_cast<std::size_t>(endianDiff1)] = bytes[idx];
    block[static_cast<std::size_t>(1 + endianDiff2)] = bytes[idx + 1];
    block[static_cast<std::size_t>(2 - endianDiff2)] = bytes[idx + 2];
    block[static_cast<std::size_t>(3 - endianDiff1)] = bytes[idx + 3];
    idx += 4;
    float f;
    std::memcpy(&f, block.data(), 4);
    mFloatValues.push_back(f);
  }
  // Returns a copy, as the shared vector is cleared by the next call.
  return mFloatValues;
}

// The hidden entry is tested with an empty text because the real one will be Base64, which is
// plain ASCII; what matters here is its key and the type of an entry already there.
bool VP::AcceptsComplex(PrefType type, std::string_view key) {
  // Both entries are checked first, so that a refusal leaves neither changed.
  return Accepts<std::string>(type, key, std::string(ComplexeTypesValue)) &&
         Accepts<std::string>(PrefType::String, HiddenKey(key), std::string());
}

void VP::SetVector2(std::string_view key, Host::Vector2 v) {
  if (!AcceptsComplex(PrefType::Vector2, key)) return;
  // The marker only records that the key exists for this type; the numbers are in the hidden text.
  Set<std::string>(PrefType::Vector2, key, std::string(ComplexeTypesValue));
  // The order of the components is part of the stored form and must match the order GetVector2
  // reads.
  const float f[] = {v.x, v.y};
  SetFloatArray(HiddenKey(key), f, 2);
}
void VP::SetVector3(std::string_view key, Host::Vector3 v) {
  if (!AcceptsComplex(PrefType::Vector3, key)) return;
  Set<std::string>(PrefType::Vector3, key, std::string(ComplexeTypesValue));
  const float f[] = {v.x, v.y, v.z};
  SetFloatArray(HiddenKey(key), f, 3);
}
void VP::SetVector4(std::string_view key, Host::Vector4 v) {
  if (!AcceptsComplex(PrefType::Vector4, key)) return;
  Set<std::string>(PrefType::Vector4, key, std::string(ComplexeTypesValue));
  const float f[] = {v.x, v.y, v.z, v.w};
  SetFloatArray(HiddenKey(key), f, 4);
}
void VP::SetQuaternion(std::string_view key, Host::Quaternion q) {
  if (!AcceptsComplex(PrefType::Quaternion, key)) return;
  Set<std::string>(PrefType::Quaternion, key, std::string(ComplexeTypesValue));
  const float f[] = {q.x, q.y, q.z, q.w};
  SetFloatArray(HiddenKey(key), f, 4);
}
// Only the resulting quaternion is stored, so the angles cannot be read back as they were given.
void VP::SetQuaternion(std::string_view key, Host::Vector3 eulerAngles) {
  SetQuaternion(key, Host::Quaternion::Euler(eulerAngles));
}
// The four numbers are the quaternion's own x, y, z and w, not angles.
void VP::SetQuaternion(std::string_view key, Host::Vector4 v) {
  SetQuaternion(key, Host::Quaternion(v.x, v.y, v.z, v.w));
}
void VP::SetColor(std::string_view key, Host::Color c) {
  if (!AcceptsComplex(PrefType::Color, key)) return;
  Set<std::string>(PrefType::Color, key, std::string(ComplexeTypesValue));
  const float f[] = {c.r, c.g, c.b, c.a};
  SetFloatArray(HiddenKey(key), f, 4);
}

// Reads the hidden text without looking at the marker, and creates nothing when it is absent. Too
// few floats give zero; extra ones are ignored.
Host::Vector2 VP::GetVector2(std::string_view key) {
  std::vector<float> f = GetFloatArray(HiddenKey(key));
  return f.size() >= 2 ? Host::Vector2(f[0], f[1]) : Host::Vector2::Zero();
}
Host::Vector3 VP::GetVector3(std::string_view key) {
  std::vector<float> f = GetFloatArray(HiddenKey(key));
  return f.size() >= 3 ? Host::Vector3(f[0], f[1], f[2]) : Host::Vector3::Zero();
}
Host::Vector4 VP::GetVector4(std::string_view key) {
  std::vector<float> f = GetFloatArray(HiddenKey(key));
  return f.size() >= 4 ? Host::Vector4(f[0], f[1], f[2], f[3]) : Host::Vector4::Zero();
}
Host::Quaternion VP::GetQuaternion(std::string_view key) {
  std::vector<float> f = GetFloatArray(HiddenKey(key));
  // The fallback is the identity rotation, since four zeros would not describe a rotation.
  return f.size() >= 4 ? Host::Quaternion(f[0], f[1], f[2], f[3]) : Host::Quaternion::Identity();
}
Host::Color VP::GetColor(std::string_view key) {
  std::vector<float> f = GetFloatArray(HiddenKey(key));
  return f.size() >= 4 ? Host::Color(f[0], f[1], f[2], f[3]) : Host::Color::Black();
}

Host::Vector2 VP::GetVector2(std::string_view key, Host::Vector2 d) {
  // The marker decides whether the key exists. If it does but its floats are missing or refused,
  // the result is zero, not `d`.
  if (HasKey(PrefType::Vector2, key)) return GetVector2(key);
  SetVector2(key, d);
  return d;
}
Host::Vector3 VP::GetVector3(std::string_view key, Host::Vector3 d) {
  if (HasKey(PrefType::Vector3, key)) return GetVector3(key);
  SetVector3(key, d);
  return d;
}
Host::Vector4 VP::GetVector4(std::string_view key, Host::Vector4 d) {
  if (HasKey(PrefType::Vector4, key)) return GetVector4(key);
  SetVector4(key, d);
  return d;
}
Host::Quaternion VP::GetQuaternion(std::string_view key, Host::Quaternion d) {
  if (HasKey(PrefType::Quaternion, key)) return GetQuaternion(key);
  SetQuaternion(key, d);
  return d;
}
Host::Quaternion VP::GetQuaternion(std::string_view key, Host::Vector3 defaultEulerAngles) {
  if (HasKey(PrefType::Quaternion, key)) return GetQuaternion(key);
  SetQuaternion(key, defaultEulerAngles);
  // Converts the angles again so that the caller gets the same rotation that was just stored.
  return Host::Quaternion::Euler(defaultEulerAngles);
}
Host::Quaternion VP::GetQuaternion(std::string_view key, Host::Vector4 d) {
  if (HasKey(PrefType::Quaternion, key)) return GetQuaternion(key);
  SetQuaternion(key, d);
  return Host::Quaternion(d.x, d.y, d.z, d.w);
}
Host::Color VP::GetColor(std::string_view key, Host::Color d) {
  if (HasKey(PrefType::Color, key)) return GetColor(key);
  SetColor(key, d);
  return d;
}

// --- generic access ---

namespace {
// Keeps the accessors of one value type behind type-free interfaces, so they can be found by a
// type known only at run time.
struct TypedEntry {
  std::type_index type;
  std::unique_ptr<IAccessor> getter;
  std::unique_ptr<IMutator> setter;
};

// T is named explicitly at the calls because the VP functions are overloaded; these parameter
// types select the overload to store.
template <class T>
TypedEntry MakeEntry(T (*get)(std::string_view), void (*set)(std::string_view, T)) {
  return {std::type_index(typeid(T)), std::make_unique<Accessor<std::string_view, T>>(get),
          std::make_unique<Mutator<std::string_view, T>>(set)};
}

// The Getter and Setter tables, in the order the entries were added.
const std::vector<TypedEntry>& Tables() {
  // Built on first use and kept until the program ends, so the pointers given out by FindGetter
  // and FindSetter stay valid until then.
  static const std::vector<TypedEntry> tables = [] {
    std::vector<TypedEntry> t;
    t.push_back(MakeEntry<bool>(&VP::GetBool, &VP::SetBool));
    t.push_back(MakeEntry<int>(&VP::GetInt, &VP::SetInt));
    t.push_back(MakeEntry<float>(&VP::GetFloat, &VP::SetFloat));
    t.push_back(MakeEntry<std::int64_t>(&VP::GetLong, &VP::SetLong));
    t.push_back(MakeEntry<double>(&VP::GetDouble, &VP::SetDouble));
    // SetString takes a string_view rather than a std::string, so its address does not fit
    // MakeEntry and lambdas bridge the difference.
    t.push_back(
        {std::type_index(typeid(std::string)),
         std::make_unique<Accessor<std::string_view, std::string>>([](std::string_view k) { return VP::GetString(k); }),
         std::make_unique<Mutator<std::string_view, std::string>>(
             [](std::string_view k, std::string v) { VP::SetString(k, v); })});
    t.push_back(MakeEntry<Host::Vector2>(&VP::GetVector2, &VP::SetVector2));
    t.push_back(MakeEntry<Host::Vector3>(&VP::GetVector3, &VP::SetVector3));
    t.push_back(MakeEntry<Host::Vector4>(&VP::GetVector4, &VP::SetVector4));
    t.push_back(MakeEntry<Host::Quaternion>(&VP::GetQuaternion, &VP::SetQuaternion));
    t.push_back(MakeEntry<Host::Color>(&VP::GetColor, &VP::SetColor));
    return t;
  }();
  return tables;
}
}  // namespace

// Needs an exact type match without conversions; a type not in the table, such as std::uint32_t,
// gives null.
const IAccessor* VP::FindGetter(std::type_index type) {
  for (const TypedEntry& e : Tables()) {
    if (e.type == type) return e.getter.get();
  }
  return nullptr;
}

const IMutator* VP::FindSetter(std::type_index type) {
  for (const TypedEntry& e : Tables()) {
    if (e.type == type) return e.setter.get();
  }
  return nullptr;
}

// --- keys ---

bool VP::HasKey(PrefType type, std::string_view key) {
  // Answers false here because ListOf would throw for an undefined type.
  if (!IsDefined(type)) {
    Debugger::LogError("There is no preference list for the type " + ToString(type));
    return false;
  }
  return FindEntry(ListOf(type), key) != nullptr;
}

bool VP::DeleteKey(PrefType type, std::string_view key) {
  try {
    PreferenceList& list = ListOf(type);
    for (std::size_t i = 0; i < static_cast<std::size_t>(list.Count()); ++i) {
      // Removes the first match and stops, as the later entries have moved down by one. An absent
      // key is no error: the store is still saved and the result is true.
      if (list[i]->Key() == key) {
        list.RemoveAt(i);
        break;
      }
    }
    // Relies on the enum order: complex types start at Vector2, and String must stay below it, or
    // the recursive call would never end.
    const bool complex = static_cast<std::int32_t>(type) >= static_cast<std::int32_t>(PrefType::Vector2);
    // When the hidden text's own deletion fails (its save, say), it has logged why; the marker is
    // gone all the same, and the save below still writes what is left.
    if (complex) DeleteKey(PrefType::String, HiddenKey(key));
    Save();
    return true;
  } catch (const std::exception& e) {
    // A failed save does not bring the entry back; it stays deleted in memory.
    Debugger::LogError(std::string("Could not delete the preference ") + std::string(key) + ": " + e.what());
    return false;
  }
}

std::map<PrefType, std::vector<std::string>> VP::GetAllKeys() {
  std::map<PrefType, std::vector<std::string>> keys;
  for (PrefType type : AllTypes) {
    // Creates the row even when it stays empty, so the result has one for each type in AllTypes.
    std::vector<std::string>& row = keys[type];
    for (const auto& entry : ListOf(type)) {
      // Skips hidden entries, so the stored floats of a complex value do not appear among the
      // String keys.
      if (!entry->IsHiddenPref()) row.push_back(entry->Key());
    }
  }
  return keys;
}

// --- binary form ---

std::vector<std::uint8_t> BinaryGraph<VP>::Write(const VP& store) { return Nrbf::WritePreferences(store.mPreferences); }
// Serializer::SaveFile detects this function at compile time and prefers it to Write, so repeated
// saves reuse one buffer.
void BinaryGraph<VP>::WriteInto(const VP& store, std::vector<std::uint8_t>& buffer) {
  Nrbf::WritePreferences(store.mPreferences, buffer);
}

// A std::runtime_error thrown while parsing passes through here, and Serializer::LoadFile turns it
// into DamagedFile unless it is an UnreadableFile.
std::unique_ptr<VP> BinaryGraph<VP>::Read(ByteSource& in) {
  return std::make_unique<VP>(VP::ConstructionKey{}, Nrbf::ReadPreferences(in));
}

}  // namespace VantorEngine::Serialization
