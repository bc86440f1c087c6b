// plenzor-cli vectorise IMAGE [--threshold N] [--smoothing N] [--inner] [--dxf OUT.dxf]:
// vectorises a picture as the vectorisation window does and prints
// {"width", "height", "traced", "outlines", "millimetres"}: the pixel outlines
// found by contour tracing, the same after smoothing (pixels), and after the
// scaling to the machine's travel (millimetres), each a list of
// {"points": [[x, y], ...]} in outline order. --dxf also saves the DXF.
// Reads every picture the window opens: BMP and PBM/PGM/PPM/PAM through the
// core's readers, PNG, JPEG, GIF (and whatever else the toolkit reads)
// through the window's own image reader.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Json.h"
#include "QtPictureReader.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/MachineType.h"
#include "vectorise/ImageFiles.h"
#include "vectorise/Vectorise.h"

namespace plz::cli {
namespace {

bool WholeNumberIn(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

// Writes out to standard output once it holds enough (or always, when
// asked): a large picture's output is never held whole.
void Flush(std::string& out, bool always = false) {
    if (!always && out.size() < (size_t{1} << 16)) return;
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

template <typename PointList>
void AppendOutline(std::string& out, const PointList& points, bool first) {
    out += first ? "\n  {\"points\": [" : ",\n  {\"points\": [";
    bool firstPoint = true;
    for (const auto& p : points) {
        if (!firstPoint) out += ", ";
        firstPoint = false;
        out += '[' + JsonNumber(p.X) + ", " + JsonNumber(p.Y) + ']';
        Flush(out);
    }
    out += "]}";
}

void AppendList(std::string& out, const char* name, const std::vector<Sequence>& outlines) {
    out += std::string(", \"") + name + "\": [";
    for (size_t k = 0; k < outlines.size(); ++k) AppendOutline(out, outlines[k].Points, k == 0);
    out += outlines.empty() ? "]" : "\n]";
}

int Vectorise(const std::vector<std::string>& args) {
    std::string image, dxf;
    VectoriseOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--threshold") {
            if (!hasValue || !WholeNumberIn(args[++i], MinThreshold, MaxThreshold, options.Threshold))
                return Fail("--threshold takes a whole number from 1 to 200");
        } else if (a == "--smoothing") {
            if (!hasValue || !WholeNumberIn(args[++i], MinSmoothing, MaxSmoothing, options.Smoothing))
                return Fail("--smoothing takes a whole number from 3 to 20");
        } else if (a == "--inner") {
            options.Inner = InnerOutlines::Keep;
        } else if (a == "--dxf") {
            if (!hasValue) return Fail(UsageText("vectorise"));
            dxf = args[++i];
        } else if (a.rfind("--", 0) == 0 || !image.empty()) {
            return Fail(UsageText("vectorise"));
        } else {
            image = a;
        }
    }
    if (image.empty()) return Fail(UsageText("vectorise"));

    // The picture is thresholded row by row as it is decoded: only the grid,
    // a byte a pixel, is held besides the file's bytes.
    GridThreshold threshold(options.Threshold);
    const std::string path = ArgumentPath(image);
    ImageReadResult read = ReadPictureFileRows(path, threshold);
    if (read.Error == ImageReadError::NeedsWindow || read.Error == ImageReadError::UnknownFormat)
        read = ReadPictureWithToolkit(path, threshold);
    if (!read.Ok()) return Fail(std::string(VectoriseText::CannotShowPicture) + ": " + image + " (" + read.Detail + ")");
    const int32_t width = threshold.Grid.Width, height = threshold.Grid.Height;
    const VectoriseOutcome outcome = VectoriseGrid(threshold.Grid, options);
    if (outcome.Status == VectoriseStatus::Refused) return Fail("picture too large: " + image);
    if (outcome.Status == VectoriseStatus::NoOutline && !dxf.empty()) return Fail(VectoriseText::NoOutlineFound);

    // The shipped machine model's travel, as the window scales on it.
    MachineType machine;
    LoadMachineType(MachineTypeV12, machine);
    VectorWork work;
    work.Take(outcome.Outlines);
    if (!dxf.empty()) {
        if (SaveOutlinesDxf(work, dxf, machine.TravelX, machine.TravelY) != 1)
            return Fail(MessageText(Msg::OperationImpossible) + " (cannot write " + dxf + ")");
    } else {
        work.ScaleToMillimetres(machine.TravelX, machine.TravelY);
    }

    std::string out = "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
                      ", \"traced\": [";
    for (size_t k = 0; k < outcome.Traced.size(); ++k) AppendOutline(out, outcome.Traced[k].Points, k == 0);
    out += outcome.Traced.empty() ? "]" : "\n]";
    AppendList(out, "outlines", outcome.Outlines);
    AppendList(out, "millimetres", work.VectorOutlines);
    out += "}\n";
    Flush(out, true);
    return 0;
}

const CommandRegistration registration(
    "vectorise",
    {"traces the outlines of a picture, as the vectorisation window does",
     {"IMAGE [--threshold N] [--smoothing N] [--inner] [--dxf OUT.dxf]"},
     {{"IMAGE", "", "a picture: BMP, PBM, PGM, PPM, PAM, PNG, JPEG, GIF, or another the toolkit reads"}},
     {
         {"--threshold", "N", "the threshold that tells dark pixels from light ones, 1 to 200 (" + std::to_string(DefaultThreshold) +
                                  " when not given)"},
         {"--smoothing", "N", "how much the outlines are smoothed, 3 to 20 (" + std::to_string(DefaultSmoothing) +
                                  " when not given)"},
         {"--inner", "", "keep the outlines inside others (left out when not given)"},
         {"--dxf", "OUT.dxf", "also save the outlines, scaled to the machine's travel, as a DXF drawing"},
     }},
    Vectorise);

} // namespace
} // namespace plz::cli
