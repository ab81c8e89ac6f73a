/*
 * Connects scene objects to the manager's content by key. On its first frame a text or sprite
 * component finds the host component it feeds, then registers itself in a static list for its
 * type. TeskLocalization::Switch walks both lists through the static OnLanguageChanged methods,
 * and every entry fetches its content again. Audio needs no list, since it looks its clip up at
 * each Play. Flag works the other way round: its click asks the manager to change language.
 */
#include "localization/LocalizedComponents.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"

namespace VantorEngine::Localization {

namespace {

// Calls `refresh` on every live entry in order, dropping the destroyed ones first. An entry added
// during the walk is reached too.
template <class T>
void RefreshAll(std::vector<Host::Ref<T>>& list) {
  // Erasing first is what lets the loop below go by index: nothing is removed during the walk, so
  // no entry shifts and gets skipped.
  std::erase_if(list, [](const Host::Ref<T>& r) { return !r; });
  // An index and a fresh size() each turn survive a reallocation when a refresh appends to the
  // list; iterators would not. An entry destroyed during the walk gives null and is passed over.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (T* t = list[i].Get()) t->_OnLanguageChanged();
}

// While LoadIfNotInScene runs, `self` is not listed yet, so a switch made inside it does not reach
// `self`; the When callback brings its first content instead. If no language can be set, `self` is
// listed all the same and the next successful switch fills it.
template <class T>
void Register(std::vector<Host::Ref<T>>& list, T& self) {
  // Content comes as soon as a language is set: at once when one is.
  if (TeskLocalization::LoadIfNotInScene()) {
    Host::Ref<T> ref(self);
    Vantor::When([] { return TeskLocalization::IsInitialized(); },
                 [ref] {
                   if (T* t = ref.Get()) t->_OnLanguageChanged();
                 });
  }
  Host::Ref<T> ref(self);
  // A second entry for the same component would refresh it twice at every switch.
  if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

}  // namespace

// --- LocalizedString ---

std::vector<Host::Ref<LocalizedString>>& LocalizedString::LocalizedStrings() {
  static std::vector<Host::Ref<LocalizedString>> list;
  return list;
}

// `type` picks which host component is sought. Returning before Register when it is absent keeps
// this component out of the list, so no switch tries to refresh it.
void LocalizedString::OnFirstFrame() {
  if (type == TextComponentType::Text) {
    label = GetSceneObject().GetComponent<Host::Label>();
    if (!label) {
      Debugger::LogError("There is no UI text label attached to this scene object", &GetSceneObject());
      return;
    }
  } else {
    worldText = GetSceneObject().GetComponent<Host::WorldText>();
    if (!worldText) {
      Debugger::LogError("There is no world text attached to this scene object", &GetSceneObject());
      return;
    }
  }
  Register(LocalizedStrings(), *this);
}

void LocalizedString::_OnLanguageChanged() {
  // A missing key becomes an empty text, so the former language's text does not stay on screen.
  std::string text = TeskLocalization::GetValueOf(key).value_or(std::string());
  if (Host::Label* l = label.Get()) l->SetText(std::move(text));
  else if (Host::WorldText* w = worldText.Get()) w->SetText(std::move(text));
}

void LocalizedString::OnLanguageChanged() { RefreshAll(LocalizedStrings()); }

// --- LocalizedSprite ---

std::vector<Host::Ref<LocalizedSprite>>& LocalizedSprite::LocalizedSprites() {
  static std::vector<Host::Ref<LocalizedSprite>> list;
  return list;
}

void LocalizedSprite::OnFirstFrame() {
  if (type == SpriteComponentType::Image) {
    image = GetSceneObject().GetComponent<Host::Image>();
    if (!image) {
      Debugger::LogError("There is no UI image attached to this scene object", &GetSceneObject());
      return;
    }
  } else {
    spriteRenderer = GetSceneObject().GetComponent<Host::SpriteRenderer>();
    if (!spriteRenderer) {
      Debugger::LogError("There is no sprite renderer attached to this scene object", &GetSceneObject());
      return;
    }
  }
  Register(LocalizedSprites(), *this);
}

void LocalizedSprite::_OnLanguageChanged() {
  // A key without a sprite gives an empty handle, which is still passed on below.
  Host::Ref<Host::Sprite> sprite = TeskLocalization::GetSprite(key);
  if (type == SpriteComponentType::SpriteRenderer) {
    if (Host::SpriteRenderer* r = spriteRenderer.Get()) r->SetSprite(sprite);
  } else if (Host::Image* i = image.Get()) {
    i->SetSprite(sprite);
  }
}

void LocalizedSprite::OnLanguageChanged() { RefreshAll(LocalizedSprites()); }

// --- LocalizedAudio ---

void LocalizedAudio::Play() {
  // Stops before the lookup, which could otherwise create the manager from its template.
  if (key.empty()) {
    Debugger::LogError("This audio key is null", &GetSceneObject());
    return;
  }
  clip = TeskLocalization::GetAudio(key);
  if (clip) SoundManager::PlayEffect(clip);
  else Debugger::LogError("There is not localized audio with the  key" + key, &GetSceneObject());
}

// --- Flag ---

void Flag::OnFirstFrame() {
  Host::Button* button = GetSceneObject().GetComponent<Host::Button>();
  if (!button) {
    Debugger::LogError("There is no UI button attached to this scene object", &GetSceneObject());
    return;
  }
  // Bound by handle: once this flag is destroyed the click reaches nothing.
  button->OnClick().Add(*this, &Flag::OnClicked);
}

void Flag::OnClicked() {
  // The switch, with its refreshes, is finished before the level load is requested.
  TeskLocalization::ChangeLanguage(language);
  if (loadNextLevel) TeskLocalization::LoadNextLevel();
}

}  // namespace VantorEngine::Localization
