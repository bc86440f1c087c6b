/*
 * Gathers the session's planned wire and the current cut settings into a job and has it written as
 * G-code lines.
 */
#include "cutting/GcodeExport.h"

#include "machine/grbl/GcodeWriter.h"

namespace plz {

std::vector<std::string> GcodeOfPlannedCut(const CutSession& session, const AppState& app,
                                           const std::string& projectName) {
    // Callers get an empty list when there are no G-code settings, no wire points or a negative
    // motion time.
    if (!session.Gcode || session.Cut.Wire.Points.empty() || session.MotionSeconds < 0.0f) return {};
    GcodeJob job;
    job.Project = projectName;
    job.Material = app.CurrentMaterialName;
    job.HeatPercent = app.CutHeat;
    job.SpeedMmPerS = app.CutSpeed;
    job.WarmUpSeconds = session.WarmUpSeconds;
    job.DurationSeconds = static_cast<double>(session.MotionSeconds) + session.WarmUpSeconds;
    return WriteGcode(session.Cut.Wire, *session.Gcode, job);
}

} // namespace plz
