// The FC reader (root and tip profiles), then the loader's steps for it: the tip
// placed beside the root, both mirrored, finished.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    ProfilesRead read = ReadFc(fuzz::Text(data, size));
    if (!read.Ok()) return 0;
    fuzz::Require(!read.Profiles.empty() && read.Profiles.size() <= 2, "FC gives one or two profiles");
    fuzz::RequireFinite(read.Profiles, "FC profiles hold finite coordinates");
    if (read.Profiles.size() == 2) PlaceBeside(read.Profiles[0], read.Profiles[1], false);
    for (Sequence& s : read.Profiles) MirrorProfileX(s);
    fuzz::FinishLoad(std::move(read.Profiles));
    return 0;
}
