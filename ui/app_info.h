#pragma once
// The application's name, version and settings key: the caption of every message box and the
// organisation under which Qt would keep settings (the workbench keeps none).

namespace corvida::ui {

inline constexpr const char* kApplicationTitle = "Corvida";
inline constexpr const char* kApplicationVersion = "1.6";
inline constexpr const char* kSettingsKey = "Local AppWizard-Generated Applications";

} // namespace corvida::ui
