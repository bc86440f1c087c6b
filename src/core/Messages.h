#pragma once
// Names of the message table's entries. Every message box the program shows
// is one of these; the number is the entry's place in every language file.
namespace plz::Msg {

inline constexpr int CoincidentPoints = 1;       // two consecutive points coincide: no wire offset
inline constexpr int LibraryFolderCreated = 2;   // the library folder was missing and is created (with the starter library)
inline constexpr int OldSettingsKeys = 3;        // the settings file still holds the old home-offset keys
inline constexpr int HeatAboveMaximum = 4;       // a stored heat is above the machine's maximum
inline constexpr int TooOldLibrary = 5;          // the interpolator library is too old to run
inline constexpr int InitialisationFailed = 6;   // the USB interface did not initialise
inline constexpr int LibraryMissing = 7;         // no interpolator library: cutting is disabled
inline constexpr int ParkBeforeClosing = 8;      // the wire is not parked: park before closing?
inline constexpr int ConfirmClose = 9;           // switch the machine off and confirm the close
inline constexpr int ReadFailed = 10;            // the file cannot be read
inline constexpr int SaveBeforeReplacing = 11;   // save the current project first?
inline constexpr int BadExtension = 12;          // the file's extension is not one the program opens
inline constexpr int CutOnFirstPoint = 13;       // a path cannot be cut at its first point
inline constexpr int CutOnLastPoint = 14;        // a path cannot be cut at its last point
inline constexpr int NotANumber = 15;            // a box holds something other than a decimal number
inline constexpr int ZeroDimension = 16;         // the project is flat in one direction
inline constexpr int Truncated = 17;             // the cut leaves the machine's travel and is clipped
inline constexpr int OverwriteMaterial = 18;     // a material of that name exists: overwrite it?
inline constexpr int LineCannotBeDeleted = 19;   // the default material cannot be deleted
inline constexpr int ConfirmDeleteMaterial = 20; // delete this material?
inline constexpr int HeatOutOfRange = 21;        // the material's heat is outside the machine's range
inline constexpr int Initialising = 22;          // the machine's interface was found and is initialised
inline constexpr int ReturnQuestion = 23;        // run the return to the rest position?
inline constexpr int AtRest = 24;                // the wire is at its rest position (manual panel)
inline constexpr int Cancelled = 25;             // a move was stopped by the person
inline constexpr int HomeLoopOpen = 26;          // the home switches' loop is open
inline constexpr int LimitLoopOpen = 27;         // the limit switches' loop is open
inline constexpr int ParkingQuestion = 28;       // move to the parking position?
inline constexpr int Parked = 29;                // the parking position is reached
inline constexpr int SwitchesInactive = 30;      // the machine's switches are not active
inline constexpr int LimitSwitchOpen = 31;       // a limit switch is open before a procedure
inline constexpr int HomeSwitchOpen = 32;        // a home switch is open before a procedure
inline constexpr int HomingThirdPass = 33;       // leaving the home switches takes more than 2 mm
inline constexpr int HomingFailing = 34;         // the home switches stay open: homing impossible
inline constexpr int MachineStopButton = 35;     // the machine's own STOP button stopped heat and motion
inline constexpr int DurationFailed = 36;        // the cut's duration could not be computed
inline constexpr int NothingToCut = 37;          // the project holds nothing to cut
inline constexpr int MaterialChanged = 38;       // store the shown values with the material?
inline constexpr int EndOfCut = 39;              // cut done, wire at rest, heat off
inline constexpr int HeatNotSwitchedOff = 40;    // the link was lost and the heat may still be on
inline constexpr int StoppedBeforeMotion = 41;   // STOP before the cut's first move: heat off
inline constexpr int Interrupted = 42;           // STOP during a cut's homing or return
inline constexpr int Abandoned = 43;             // the wire is left away from its rest position
inline constexpr int ReturnedAfterCut = 44;      // the wire is back at rest after a stopped cut
inline constexpr int SwitchOpenAtStart = 45;     // a switch is open: the cut cannot start
inline constexpr int HomeSwitchDuringCut = 46;   // a home switch opened during the cut
inline constexpr int LimitSwitchDuringCut = 47;  // a limit switch opened during the cut
inline constexpr int EmergencyStopDuringCut = 48;// the emergency push-button ended the cut
// Entry 49 is empty in every language.
inline constexpr int CopyCancelled = 50;         // no destination folder was chosen
inline constexpr int Copied = 51;                // every file was copied
inline constexpr int OffsetTruncated = 52;       // the offset cut leaves the travel and is clipped
inline constexpr int NothingInBlock = 53;        // no path lies in the block
inline constexpr int OperationImpossible = 54;   // an operation failed (a file not written or copied)
inline constexpr int ZoomHelp = 55;              // how to zoom
inline constexpr int SpeedAboveMaximum = 56;     // a stored speed is above the machine's maximum
inline constexpr int OverwriteExpertMaterial = 57; // the name is an Expert-mode material: overwrite it?
inline constexpr int SpeedOutOfRange = 58;       // the material's speed is outside the machine's range
inline constexpr int SpeedLocked = 59;           // this material's speed cannot be changed
inline constexpr int ElementsLeftOut = 60;       // texts or pictures of a drawing were left out of its outlines
inline constexpr int GcodeNotWritten = 61;       // the G-code file could not be written
inline constexpr int GcodeValueRefused = 62;     // a value of a G-code machine is not valid (the field follows)
inline constexpr int SettingsNotWritten = 63;    // the settings file could not be written
inline constexpr int ConfirmCloseSimulation = 64; // confirm the close of a simulation (no machine to switch off)
inline constexpr int GrblNoController = 65;      // no GRBL controller answers on the machine's port (which, why)
inline constexpr int GrblTravelSmaller = 66;     // the controller's travel is smaller than the machine's: go on?
inline constexpr int GrblError = 67;             // the controller refused a line: stopped, heat off (code, meaning)
inline constexpr int GrblAlarm = 68;             // the controller raised an alarm: stopped, heat off (code, meaning)
inline constexpr int GcodeNoPort = 69;           // the G-code machine has no serial port to cut through
inline constexpr int ProcedureRunning = 70;      // another machine procedure runs: this one does not start
inline constexpr int CloseDuringProcedure = 71;  // closing while the machine works: stop it and close?
inline constexpr int CloseWithWireInFoam = 72;   // closing with the wire in the foam: leave it there?
inline constexpr int LinkLost = 73;              // the link was lost with the heat last known off
inline constexpr int GrblPositionUnknown = 74;   // the controller restarted: is the wire where it says? (position)
inline constexpr int GrblHomingDisabled = 75;    // $H refused: homing is not enabled on the controller ($22)
inline constexpr int GrblUnlocked = 76;          // a reset stopped the axes in motion: position may be lost, unlocked
inline constexpr int StretchLeavesTravel = 77;   // the typed stretch takes the drawing out of the travel: stretch anyway?
inline constexpr int NacaUnknownDigits = 78;     // the digits typed name no 4- or 5-digit NACA section
inline constexpr int LibraryFileNotWritten = 79; // the section could not be written into the library folder
inline constexpr int PanelValueRefused = 80;     // the panel dialog: a value cannot be used (the field says which)

} // namespace plz::Msg
