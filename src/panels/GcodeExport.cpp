/*
 * Takes the same job a run would get, names it, and has the chosen machine write it as text.
 */
#include "panels/GcodeExport.h"


namespace plz {

std::vector<std::string> GcodeOfPlannedCut(const CutSession& session, const AppState& app,
                                           const std::string& projectName) {
    // Negative seconds mean an untimed plan, which LancerDecoupe refuses too.
    if (session.Cut.Wire.Points.empty() || session.MotionSeconds < 0.0f) return {};
    CutJob job = session.PlannedJob();
    job.Project = projectName;
    job.Material = app.CurrentMaterialName;
    return session.Machine().Program(job);
}

} // namespace plz
