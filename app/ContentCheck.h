#pragma once
// The game cannot play without its content (sprites, sounds, panels, the release database). The
// content build writes "content.list", every file it makes, beside them; the app checks that list
// before anything starts, so a missing or half-built content folder is one clear message and an
// exit, never a game that logs errors and cannot end.

#include <string>

namespace SkarvikApp {

// True when `folder` holds every file its content.list names; otherwise false with `problem`
// saying what is missing (naming the folder).
bool CheckContent(const std::string& folder, std::string& problem);

}  // namespace SkarvikApp
