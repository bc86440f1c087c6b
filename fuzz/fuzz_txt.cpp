// The TXT point-list reader, then the loader's steps for it: each profile
// placed right of the one before, closed and reversed, finished.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    ProfilesRead read = ReadTxt(fuzz::Text(data, size));
    if (!read.Ok()) return 0;
    fuzz::RequireFinite(read.Profiles, "TXT profiles hold finite coordinates");
    for (size_t k = 1; k < read.Profiles.size(); ++k) PlaceBeside(read.Profiles[k - 1], read.Profiles[k], true);
    for (Sequence& s : read.Profiles) CloseAndReverse(s);
    fuzz::FinishLoad(std::move(read.Profiles));
    return 0;
}
