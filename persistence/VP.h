#pragma once
// The framework's preference store: small typed values (flags, counters, the best score, vectors,
// quaternions, colours) kept in one in-memory model per process and written to
// "visualprefs.vp" in the persistent data directory.
//
// Every value type has its own list, so the same key can exist once per type, and every lookup
// names the type. Setting a value changes memory only; nothing reaches the file until Save().
// The model is loaded from the file on the first operation (an empty store when there is no file).
// A damaged file makes that operation throw DamagedFile, a file that cannot be read at all
// UnreadableFile (both std::runtime_error); nothing is kept, so the next operation reads the file
// again, and the file itself is left as it was. KeepInMemory lets a program play on without it.
//
// Loading takes the data folder's lock (Host::Files::LockFolder). While another copy of the program
// holds the folder the store reads its file but never writes it (Save throws SaveRefused); while
// this process holds it, the first load there removes the temporary files of saves cut short.
//
// Complex values (vectors, quaternions, colours) are two entries: a marker "NULL" in the type's own
// list, and in the text list a hidden entry "___HIDDEN_<key>_HIDDEN___" holding the Base64 text of
// a tag byte (0: floats) followed by the components as little-endian 32-bit floats.
//
// Keys and texts must be valid UTF-8 (the file holds nothing else): a setter, or a getter about to
// create its entry, refuses any other with a logged error and changes nothing, so one bad value
// cannot make every later save fail.
//
// A file may hold entries the store itself never makes: an entry whose type names another list (or
// no PrefType), kept with its type as written, and an entry of another value type in a list (a text
// in the Integer list, say). Both stay where they were found and are saved back unchanged. The
// list decides what an entry is, so the first kind reads like any other entry of its list; the
// second reads as the getter's default (without creating anything) and is never overwritten by a
// setter, each time with an error in the engine log; DeleteKey removes it.
//
// Everything runs on the main thread; nothing here is safe to call from two threads at once.

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/core/Math.h"
#include "host/core/TypeName.h"
#include "persistence/Accessor.h"
#include "persistence/PrefType.h"
#include "persistence/Serializer.h"
#include "persistence/detail/EntryMemory.h"
#include "persistence/detail/GrowableList.h"

namespace VantorEngine::Serialization {

// Thrown by VP::Save and VP::DeleteAll while the store does not write its file; the file is left as
// it is and the model unchanged.
class SaveRefused : public std::runtime_error {
 public:
  SaveRefused(const std::string& what, bool reported) : std::runtime_error(what), mReported(reported) {}
  // The reason has been logged already (another copy of the program holds the folder, said once).
  bool Reported() const { return mReported; }

 private:
  bool mReported;
};

class VP {
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  // Tags of the hidden byte strings. Only Float is ever written.
  enum class ArrayType : std::int32_t {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
  };

  // One stored entry, whatever its value type.
  class IPref {
   public:
    virtual ~IPref() = default;
    virtual PrefType Type() const = 0;
    virtual const std::string& Key() const = 0;
    virtual void SetKey(std::string key) = 0;
    // The key begins and ends with "___" (hidden entries and framework keys).
    virtual bool IsHiddenPref() const = 0;
    // The authoring check of the key: false, with ErrorMessage set to the reason, when another entry
    // of the same list has the same key or the key is not an identifier by the source generator's
    // rules (ClassField::FindErrorInFieldName, codegen/ClassGenerator.h).
    virtual bool IsValid() = 0;
    // Absent unless IsValid found a fault.
    virtual std::optional<std::string> ErrorMessage() const = 0;
    virtual void SetErrorMessage(std::optional<std::string> message) = 0;
  };

  // T is int, float, double, std::int64_t, bool or std::string.
  template <class T>
  class Pref final : public IPref {
   public:
    // The key is made in place from anything a text is made of (the reader passes views of its data).
    template <class K>
    requires std::constructible_from<std::string, K&&> Pref(PrefType type, K&& key, T value)
        : mType(type), mValue(std::move(value)), mKey(std::forward<K>(key)) {}

    // The entries of a loaded store sit together in blocks the reader fills; any other entry comes
    // from the heap. Deleting through std::unique_ptr<IPref> reaches these, so both kinds are owned
    // the same way (see persistence/detail/EntryMemory.h).
    static void* operator new(std::size_t size) { return EntryMemory::AllocateOnHeap(size); }
    static void operator delete(void* p, std::size_t size) noexcept { EntryMemory::Release(p, size); }

    PrefType Type() const override { return mType; }
    const std::string& Key() const override { return mKey; }
    void SetKey(std::string key) override { mKey = std::move(key); }
    bool IsHiddenPref() const override { return VP::IsHiddenKey(mKey); }
    bool IsValid() override {
      std::optional<std::string> error = VP::FindErrorInEntry(*this);
      SetErrorMessage(error);
      return !error;
    }
    std::optional<std::string> ErrorMessage() const override {
      return mErrorMessage ? std::optional<std::string>(*mErrorMessage) : std::nullopt;
    }
    void SetErrorMessage(std::optional<std::string> message) override {
      mErrorMessage = message ? std::make_unique<std::string>(std::move(*message)) : nullptr;
    }

    const T& Value() const { return mValue; }
    void SetValue(T value) { mValue = std::move(value); }
    // "Type Integer Key : BestScore  Value : 12"
    std::string ToString() const { return VP::DescribeEntry(mType, mKey, VP::ValueText(mValue)); }

   private:
    // The file keeps the members in the order type, key, value, error message; in memory a small
    // value sits next to the type so that an entry takes less room.
    PrefType mType;
    T mValue;
    std::string mKey;
    // Held by pointer: the entry stays small, and it is null nearly always.
    std::unique_ptr<std::string> mErrorMessage;
  };

  using PreferenceList = GrowableList<std::unique_ptr<IPref>>;
  // Always 11 lists, one per PrefType at the index of its value.
  using PreferenceLists = GrowableList<PreferenceList>;

  static constexpr std::string_view FileName = "visualprefs.vp";
  static constexpr std::string_view HiddenFormat = "___HIDDEN_{0}_HIDDEN___";
  static constexpr std::string_view ComplexeTypesValue = "NULL";
  static constexpr std::array<std::string_view, PrefTypeCount> AllNames = PrefTypeNames;
  static constexpr std::array<PrefType, PrefTypeCount> AllTypes = [] {
    std::array<PrefType, PrefTypeCount> types{};
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = *ParsePrefType(AllNames[i]);
    return types;
  }();
  static constexpr std::array<PrefType, 6> PrimitiveTypes = {PrefType::Integer, PrefType::Long,   PrefType::Float,
                                                             PrefType::Double,  PrefType::String, PrefType::Bool};
  static constexpr std::array<PrefType, 5> ComplexeTypes = {PrefType::Vector2, PrefType::Vector3, PrefType::Vector4,
                                                            PrefType::Quaternion, PrefType::Color};

  // Primitive types. A getter creates the entry with the default when the key is absent, so a later
  // Save() writes it.
  static bool GetBool(std::string_view key);
  static bool GetBool(std::string_view key, bool defaultValue);
  static void SetBool(std::string_view key, bool value);
  static int GetInt(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view key, float defaultValue);
  static void SetFloat(std::string_view key, float value);
  static double GetDouble(std::string_view key);
  static double GetDouble(std::string_view key, double defaultValue);
  static void SetDouble(std::string_view key, double value);
  static std::int64_t GetLong(std::string_view key);
  static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
  static void SetLong(std::string_view key, std::int64_t value);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static void SetString(std::string_view key, std::string_view value);

  // Complex types. The getters without default read only the hidden text and create nothing; with
  // too few components stored they yield the zero vector, the identity quaternion or opaque black.
  // A hidden text that is not Base64 throws std::invalid_argument.
  static void SetVector2(std::string_view key, Host::Vector2 value);
  static void SetVector3(std::string_view key, Host::Vector3 value);
  static void SetVector4(std::string_view key, Host::Vector4 value);
  static void SetQuaternion(std::string_view key, Host::Quaternion value);
  // Euler angles in degrees, converted with the host's convention.
  static void SetQuaternion(std::string_view key, Host::Vector3 eulerAngles);
  // The quaternion (x, y, z, w) of the four components.
  static void SetQuaternion(std::string_view key, Host::Vector4 value);
  static void SetColor(std::string_view key, Host::Color value);
  static Host::Vector2 GetVector2(std::string_view key);
  static Host::Vector3 GetVector3(std::string_view key);
  static Host::Vector4 GetVector4(std::string_view key);
  static Host::Quaternion GetQuaternion(std::string_view key);
  static Host::Color GetColor(std::string_view key);
  // With a default: the stored value when the type's own list has the key; otherwise the default is
  // stored with the type's setter and returned.
  static Host::Vector2 GetVector2(std::string_view key, Host::Vector2 defaultValue);
  static Host::Vector3 GetVector3(std::string_view key, Host::Vector3 defaultValue);
  static Host::Vector4 GetVector4(std::string_view key, Host::Vector4 defaultValue);
  static Host::Quaternion GetQuaternion(std::string_view key, Host::Quaternion defaultValue);
  static Host::Quaternion GetQuaternion(std::string_view key, Host::Vector3 defaultEulerAngles);
  static Host::Quaternion GetQuaternion(std::string_view key, Host::Vector4 defaultValue);
  static Host::Color GetColor(std::string_view key, Host::Color defaultValue);

  // Generic access through the Getter and Setter tables: T is one of bool, int, float,
  // std::int64_t, double, std::string, Host::Vector2, Vector3, Vector4, Quaternion or Color. Any
  // other T throws std::invalid_argument("There is no preference of the type <T>").
  template <class T>
  static T Get(std::string_view key);
  template <class T>
  static void Set(std::string_view key, const T& value);

  // Keys.
  static bool HasKey(PrefType type, std::string_view key);
  // Removes the entry (and for a complex type its hidden text, whose own failure is logged and
  // passed over) and saves. False, with the error logged, when the type has no list or the save
  // failed; what was removed before the failure stays removed.
  static bool DeleteKey(PrefType type, std::string_view key);
  // For each type in value order, the keys that are not hidden, in list order.
  static std::map<PrefType, std::vector<std::string>> GetAllKeys();
  // Deletes the file, starts an empty store and saves it at once.
  static void DeleteAll();

  // Writes the whole model to FilePath(). Throws std::runtime_error when the file cannot be written
  // (SaveRefused while the store does not write it); the previous file and the model are then
  // unchanged.
  static void Save();
  static std::string FilePath();

  // Drops the in-memory model without saving; the next operation loads the file again. For tests
  // and for a change of the persistent data directory (a change of that directory is also noticed by
  // the next operation, which then loads the store of the new directory).
  static void Reload();
  // True while the store reads its file (the logging switch then answers its default).
  static bool IsLoading();
  // For a file that could not be loaded: starts an empty model that lives in memory only. The file
  // is neither read again nor written; Save() and DeleteAll() throw SaveRefused("The preferences are
  // not saved: <reason>"). Reload() or a change of the persistent data directory ends it.
  static void KeepInMemory(std::string reason);

  // Only the store and its graph descriptions can make a store object.
  VP(ConstructionKey, PreferenceLists preferences);
  const PreferenceLists& Preferences() const { return mPreferences; }

 private:
  friend struct BinaryGraph<VP>;
  friend struct XmlGraph<VP>;

  static VP& Instance();
  // Locks the data folder before the store reads or replaces its file there, and notes whether the
  // store may write it.
  static void TakeFolder(const std::string& directory);
  [[noreturn]] static void RefuseSaving();
  static PreferenceLists EmptyLists();
  static PreferenceList& ListOf(PrefType type);
  static IPref* FindEntry(PreferenceList& list, std::string_view key);
  template <class T>
  static T Get(PrefType type, std::string_view key, T defaultValue);
  // Whether Set would store the value; the reason is logged when not.
  template <class T>
  static bool Accepts(PrefType type, std::string_view key, const T& value);
  // False, with the reason logged and nothing changed, when the value is refused.
  template <class T>
  static bool Set(PrefType type, std::string_view key, T value);
  // Whether both entries of a complex value can take their texts.
  static bool AcceptsComplex(PrefType type, std::string_view key);
  static std::string HiddenKey(std::string_view key);
  static bool SetFloatArray(const std::string& hiddenKey, const float* values, std::size_t count);
  static std::vector<float> GetFloatArray(const std::string& hiddenKey);
  static void ResetConversionState();

  static bool IsHiddenKey(std::string_view key);
  static std::optional<std::string> FindErrorInEntry(const IPref& entry);
  static std::string DescribeEntry(PrefType type, const std::string& key, const std::string& value);
  static std::string ValueText(int v);
  static std::string ValueText(float v);
  static std::string ValueText(double v);
  static std::string ValueText(std::int64_t v);
  static std::string ValueText(bool v);
  static std::string ValueText(const std::string& v);

  static const IAccessor* FindGetter(std::type_index type);
  static const IMutator* FindSetter(std::type_index type);

  PreferenceLists mPreferences;

  static std::unique_ptr<VP> mInstance;
  static std::string mInstanceDirectory;  // the persistent data directory mInstance belongs to
  static bool mLoading;
  struct Refusal {
    std::string reason;
    bool reported = false;
  };
  static std::optional<Refusal> mSaveRefusal;  // why Save() does not write, for mInstanceDirectory
  static std::string mTidiedDirectory;         // the folder whose stale temporary files went last
  // Conversion state of the hidden byte strings, shared by every conversion.
  static int endianDiff1;
  static int endianDiff2;
  static std::size_t idx;
  static std::unique_ptr<std::array<std::uint8_t, 4>> byteBlock;
  static std::vector<float> mFloatValues;
};

template <class T>
T VP::Get(std::string_view key) {
  using U = std::remove_cvref_t<T>;
  const IAccessor* getter = FindGetter(std::type_index(typeid(U)));
  if (!getter) throw std::invalid_argument("There is no preference of the type " + Host::TypeName<U>());
  return static_cast<const Accessor<std::string_view, U>&>(*getter).Invoke(key);
}

template <class T>
void VP::Set(std::string_view key, const T& value) {
  using U = std::remove_cvref_t<T>;
  const IMutator* setter = FindSetter(std::type_index(typeid(U)));
  if (!setter) throw std::invalid_argument("There is no preference of the type " + Host::TypeName<U>());
  static_cast<const Mutator<std::string_view, U>&>(*setter).Invoke(key, value);
}

template <>
struct BinaryGraph<VP> {
  static std::vector<std::uint8_t> Write(const VP& store);
  // The same into `buffer` (its contents replaced), using its room again.
  static void WriteInto(const VP& store, std::vector<std::uint8_t>& buffer);
  static std::unique_ptr<VP> Read(ByteSource& in);
};

template <>
struct XmlGraph<VP> {
  static std::string Write(const VP& store);
  static std::unique_ptr<VP> Read(std::string_view text);
};

}  // namespace VantorEngine::Serialization
