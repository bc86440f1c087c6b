// The project file reader. A project it accepts is written again and must read
// back as the same project: the program never writes a file it cannot open.
#include "FuzzSupport.h"
#include "library/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    const ProjectReadResult read = ParseProjectFile(fuzz::Text(data, size));
    if (!read.Ok) {
        fuzz::Require(read.Message == 10 && read.Data.Sequences.empty(), "a refused project gives message 10, no data");
        return 0;
    }
    fuzz::RequireFinite(read.Data.Sequences, "a project holds finite coordinates");
    const ProjectReadResult again = ParseProjectFile(FormatProjectFile(ProjectFromFile(read.Data)));
    fuzz::Require(again.Ok, "a project written from a project read reads back");
    fuzz::Require(again.Data.Sequences.size() == read.Data.Sequences.size(), "the profiles survive a write");
    for (size_t k = 0; k < again.Data.Sequences.size(); ++k)
        fuzz::Require(again.Data.Sequences[k].Points.size() == read.Data.Sequences[k].Points.size(),
                      "the points survive a write");
    fuzz::Require(again.Data.EntryType == read.Data.EntryType && again.Data.ExitType == read.Data.ExitType,
                  "entry and exit types survive a write");
    return 0;
}
