#pragma once
// The record names of the store's classes, shared by the MS-NRBF writer and reader.

#include <string_view>

namespace VantorEngine::Serialization::Nrbf::Names {

inline constexpr std::string_view Library = "VantorEngine";
inline constexpr std::string_view Store = "VantorEngine.Serialization.VP";
inline constexpr std::string_view PrefTypeClass = "VantorEngine.Serialization.PrefType";
inline constexpr std::string_view IPref = "VantorEngine.Serialization.VP+IPref";
inline constexpr std::string_view IPrefArray = "VantorEngine.Serialization.VP+IPref[]";
// L1, a list of entries, and L2, the list of those lists.
inline constexpr std::string_view InnerList =
    "System.Collections.Generic.List`1[[VantorEngine.Serialization.VP+IPref, VantorEngine, Version=1.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]]";
inline constexpr std::string_view InnerListArray =
    "System.Collections.Generic.List`1[[VantorEngine.Serialization.VP+IPref, VantorEngine, Version=1.0.0.0, "
    "Culture=neutral, PublicKeyToken=null]][]";
inline constexpr std::string_view OuterList =
    "System.Collections.Generic.List`1[[System.Collections.Generic.List`1[[VantorEngine.Serialization.VP+IPref, "
    "VantorEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]], mscorlib, Version=2.0.5.0, "
    "Culture=neutral, PublicKeyToken=7cec85d7bea7798e]]";
// Pref`1 of each value type, in the order of the value-type index used by the writer and reader:
// Int32, Single, Double, Int64, String, Boolean.
inline constexpr std::string_view PrefInt32 =
    "VantorEngine.Serialization.VP+Pref`1[[System.Int32, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";
inline constexpr std::string_view PrefSingle =
    "VantorEngine.Serialization.VP+Pref`1[[System.Single, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";
inline constexpr std::string_view PrefDouble =
    "VantorEngine.Serialization.VP+Pref`1[[System.Double, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";
inline constexpr std::string_view PrefInt64 =
    "VantorEngine.Serialization.VP+Pref`1[[System.Int64, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";
inline constexpr std::string_view PrefString =
    "VantorEngine.Serialization.VP+Pref`1[[System.String, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";
inline constexpr std::string_view PrefBoolean =
    "VantorEngine.Serialization.VP+Pref`1[[System.Boolean, mscorlib, Version=2.0.5.0, Culture=neutral, "
    "PublicKeyToken=7cec85d7bea7798e]]";

}  // namespace VantorEngine::Serialization::Nrbf::Names
