/*
 * Words the game's texts through the localization manager and tells the default font which
 * language to shape. A missing text comes back as an empty string, so callers need no check of
 * their own.
 */
#include "game/GameText.h"

#include <iterator>

#include "host/presentation/Asset.h"
#include "host/presentation/Font.h"
#include "host/presentation/PresentationService.h"
#include "host/scene/World.h"
#include "localization/TeskLocalization.h"

namespace Skarvik {

using VantorEngine::Localization::TeskLocalization;

std::string GameText(std::string_view key) { return TeskLocalization::GetValueOf(key).value_or(std::string()); }

std::string GameText(std::string_view key, int number) {
  return TeskLocalization::GetFormatedValueOf(key, number).value_or(std::string());
}

std::string TextLanguageTag(Language language) {
  // ISO 639-1, in the order of the enumeration; Chinese in the simplified script the game ships.
  static const char* const kTags[] = {"en", "fr", "es", "it", "de", "ko", "zh-Hans", "ja", "ru", "pt", "pl",
                                      "bn", "bs", "ca", "cs", "cy", "da", "fi", "hi", "hr", "hu", "id",
                                      "nl", "sk", "sq", "sr", "sv", "sw", "ta", "th", "tr", "vi"};
  // Catches a language added without a tag, but not a changed order; the table must be kept in
  // step by hand.
  static_assert(std::size(kTags) == VantorEngine::Localization::LanguageCount);
  const auto i = static_cast<std::size_t>(language);
  // A negative value turns into a huge index in the cast, so it also falls back to "en".
  return i < std::size(kTags) ? kTags[i] : "en";
}

int UseLanguageInTexts() {
  Host::World& world = Host::World::Current();
  if (Host::Font* font = Host::AssetLibrary::Of(world).DefaultFont().Get())
    font->SetLanguage(TextLanguageTag(TeskLocalization::CurrentLanguage()));
  // Runs after SetLanguage, since the glyphs prepared depend on the font's language.
  return Host::PresentationService::Of(world).PrepareTexts();
}

}  // namespace Skarvik
