#pragma once
// Localization: the manager with its per-language tables (TeskLocalization), the components that
// follow the language (LocalizedString, LocalizedSprite, LocalizedAudio, Flag, TeskString), the CSV
// table of the game's own labels (Config, Localize), and the generated accessor class R3
// (<build>/generated/localization/R3.h, from content/TeskLocalizationTemplate.xml).

#include "localization/Config.h"
#include "localization/Language.h"
#include "localization/LocalizationTemplate.h"
#include "localization/Localize.h"
#include "localization/LocalizedComponents.h"
#include "localization/LocalizedLanguage.h"
#include "ui/Scene.h"
#include "localization/TeskLocalization.h"
#include "localization/TextFormat.h"
