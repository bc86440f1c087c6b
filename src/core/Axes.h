#pragma once
// The axes a machine drives: the two ends of the wire on its towers. Two
// axes (X, Y) move both towers as one; four drive them apart, named in the
// order left X, left Y, right X, right Y by four distinct letters among
// X Y Z A B C U V W: XYZA as four-axis GRBL forks name them, XYUV as
// LinuxCNC does. The letters are what the settings file stores and the
// G-code names.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace plz {

class MachineAxes {
public:
    MachineAxes() = default;  // two axes
    // Letters as typed or stored, in any case, blanks around them ignored.
    explicit MachineAxes(const std::string& letters) {
        letters_.clear();
        for (char c : letters)
            if (c != ' ' && c != '\t') letters_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    static MachineAxes Two() { return MachineAxes("XY"); }
    static MachineAxes Four() { return MachineAxes("XYZA"); }

    // The letters a G-code axis word may have.
    static constexpr const char* Known = "XYZABCUVW";

    const std::string& Letters() const { return letters_; }
    int Count() const { return static_cast<int>(letters_.size()); }
    // The second tower has axes of its own: four distinct known letters.
    bool FourAxes() const {
        if (letters_.size() != 4) return false;
        for (size_t k = 0; k < 4; ++k) {
            if (std::string_view(Known).find(letters_[k]) == std::string_view::npos) return false;
            if (letters_.find(letters_[k]) != k) return false;
        }
        return true;
    }
    // XY, or four axes as above.
    bool Valid() const { return letters_ == "XY" || FourAxes(); }
    // The letter of axis 0..3 (left X, left Y, right X, right Y); on two
    // axes the right tower's are the left's.
    char Letter(int axis) const {
        const size_t k = static_cast<size_t>(std::clamp(axis, 0, 3));
        if (FourAxes()) return letters_[k];
        return k % 2 == 0 ? 'X' : 'Y';
    }
    bool operator==(const MachineAxes&) const = default;

private:
    std::string letters_ = "XY";
};

} // namespace plz
