#pragma once
// The axes a machine drives: the two ends of the wire on its towers. Two
// axes (X, Y) move both towers as one; four drive them apart, the second
// tower's axes named after the first's (Z, A on a G-code controller). The
// letters are what the settings file stores and the G-code names.
#include <algorithm>
#include <cctype>
#include <string>

namespace plz {

class MachineAxes {
public:
    MachineAxes() = default;  // two axes
    // Letters as typed or stored, in any case.
    explicit MachineAxes(std::string letters) : letters_(std::move(letters)) {
        std::transform(letters_.begin(), letters_.end(), letters_.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    static MachineAxes Two() { return MachineAxes("XY"); }
    static MachineAxes Four() { return MachineAxes("XYZA"); }

    const std::string& Letters() const { return letters_; }
    int Count() const { return static_cast<int>(letters_.size()); }
    // The second tower has axes of its own.
    bool FourAxes() const { return letters_ == "XYZA"; }
    // Only the two sets above are machines.
    bool Valid() const { return letters_ == "XY" || FourAxes(); }
    bool operator==(const MachineAxes&) const = default;

private:
    std::string letters_ = "XY";
};

} // namespace plz
