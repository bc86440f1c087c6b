#pragma once
// The sections and keys of the settings file that more than one part of the
// program reads or writes. The names are the file's format: files of earlier
// versions, the Windows program's among them, hold them as they are here.
#include <string>
#include <string_view>

namespace plz::Ini {

// The folder and the project last opened or saved.
inline constexpr const char* FilesSection = "Fichiers";
inline constexpr const char* LastFolderKey = "DernierRepertoire";
inline constexpr const char* LastProjectKey = "DernierProjet";

// The material in use, and one section a material with its heat and speed.
inline constexpr const char* MaterialsSection = "BDDMatieres";
inline constexpr const char* MaterialInUseKey = "MatiereUtilisee";
inline constexpr const char* MaterialSectionPrefix = "Matiere_";
inline constexpr const char* HeatKey = "ChauffeDecoupe";
inline constexpr const char* SpeedKey = "VitesseDecoupe";
inline constexpr const char* KerfKey = "Saignee";  // mm per side; absent: none
inline std::string MaterialSection(std::string_view material) { return MaterialSectionPrefix + std::string(material); }

inline constexpr const char* ParametersSection = "Parametres";
inline constexpr const char* LanguageKey = "Langue";

inline constexpr const char* ProgramSection = "Logiciel";
inline constexpr const char* ModeKey = "Mode";

// The machine type chosen in the welcome window, and the machine's other choices.
inline constexpr const char* MachineSection = "Machine";
inline constexpr const char* MachineTypeKey = "Type";
// The G-code machine chosen on the cut tab (its name; empty for the built-in type).
inline constexpr const char* ChosenGcodeMachineKey = "MachineGCode";
// How the welcome window's machine is reached: "interpolateur" (the model's
// vendor library) or "simulation". Empty (older files, or the person asked to
// choose again) shows the welcome window at the next start.
inline constexpr const char* WelcomeLinkKey = "Lien";

} // namespace plz::Ini
