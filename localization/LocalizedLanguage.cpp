/*
 * Holds one language's tables as plain lists that are searched from the front, so a lookup costs
 * time in proportion to the table's length. Every keyed getter goes through First and every keyed
 * setter through Put, which agree that the first entry with a key is the one that counts.
 */
#include "localization/LocalizedLanguage.h"

#include "host/resources/Resources.h"

namespace VantorEngine::Localization {

namespace {

// The pointer leads into the vector and holds only until the list changes; the getters copy the
// value out at once.
template <class Entry>
const Entry* First(const std::vector<Entry>& list, std::string_view key) {
  for (const Entry& e : list)
    if (e.key() == key) return &e;
  return nullptr;
}

// Later duplicates of the key stay untouched, and First never reaches them.
template <class Entry, class T>
void Put(std::vector<Entry>& list, std::string_view key, T value) {
  for (Entry& e : list)
    if (e.key() == key) {
      e.SetValue(std::move(value));
      return;
    }
  list.emplace_back(std::string(key), std::move(value));
}

}  // namespace

void LocalizedLanguage::SetLanguage(Language value) {
  std::string path = "Flags/" + Localization::ToString(value) + "_FLAG";
  // Only the letters A to Z change; any other byte, such as "/" or "_", passes through.
  for (char& c : path) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Most languages have no flag picture: looked for first, so its absence is not logged.
  _flag = Host::Resources::Exists<Host::Texture2D>(path) ? Host::Resources::Load<Host::Texture2D>(path)
                                                           : Host::Ref<Host::Texture2D>();
  language = value;
}

void LocalizedLanguage::SetString(std::string_view key, std::string value) { Put(_strings, key, std::move(value)); }
void LocalizedLanguage::SetAudio(std::string_view key, std::shared_ptr<Host::AudioClip> value) {
  Put(_audios, key, std::move(value));
}
void LocalizedLanguage::SetSprite(std::string_view key, Host::Ref<Host::Sprite> value) { Put(_sprites, key, value); }

std::optional<std::string> LocalizedLanguage::GetString(std::string_view key) const {
  // An entry with an empty text still returns a value, so callers can tell it from an absent key.
  if (const StringKV* e = First(_strings, key)) return e->value();
  return std::nullopt;
}
std::shared_ptr<Host::AudioClip> LocalizedLanguage::GetAudio(std::string_view key) const {
  // Here null stands both for an absent key and for an entry stored without a clip.
  const AudioClipKV* e = First(_audios, key);
  return e ? e->value() : nullptr;
}
Host::Ref<Host::Sprite> LocalizedLanguage::GetSprite(std::string_view key) const {
  const SpriteKV* e = First(_sprites, key);
  return e ? e->value() : Host::Ref<Host::Sprite>();
}

}  // namespace VantorEngine::Localization
