#pragma once
// Every control text a language set translates, window by window, in the
// order a set is applied: welcome window, About box, cutting-unavailable
// notice, machine-type dialog, image window, main window.
#include <string>
#include <string_view>
#include <vector>

namespace plz {

struct ControlSlot {
    std::string Window;  // objectName of the window holding the control
    std::string Key;     // "objectName.property", see ControlText
};

const std::vector<ControlSlot>& TranslatedControls();

// True when the key names a slot of TranslatedControls in that window.
bool IsTranslatedControl(std::string_view window, std::string_view key);

} // namespace plz
