#pragma once
// The G-code of the cut the validation panel shows, for the cut tab's export
// and the command line.
#include <string>
#include <vector>

#include "core/Project.h"
#include "panels/CutSession.h"

namespace plz {

// Empty when no G-code machine is chosen or no wire is planned.
std::vector<std::string> GcodeOfPlannedCut(const CutSession& session, const AppState& app,
                                           const std::string& projectName);

} // namespace plz
