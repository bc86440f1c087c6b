#pragma once
#include <functional>
#include <string>
// Names of the label table's entries: the texts the procedures and the editor
// put on the panels. The number is the entry's place in every language file.
namespace plz {

// The text of a label table entry, in the language in use.
using LabelText = std::function<std::string(int number)>;

} // namespace plz

namespace plz::Lbl {

// Editor and preview
inline constexpr int SplitPathHint = 1;          // click a point of a path to split it
inline constexpr int NewEntryHint = 2;           // click the new entry point
inline constexpr int AngleCaption = 3;           // "Angle (°) :"
inline constexpr int StretchKeysHint = 4;        // what Ctrl, Shift and Alt do while stretching
inline constexpr int SelectionSize = 5;          // "Sélection : " before the selection's size
inline constexpr int NoOutlineShown = 6;         // the preview shows nothing
inline constexpr int NoOutlineUnderPointer = 7;  // the click in the preview missed every outline
inline constexpr int NothingPlaced = 8;          // the block is empty
inline constexpr int AlongX = 9;                 // "Suivant X : " of the measure
inline constexpr int AlongY = 10;                // " mm - Suivant Y : " of the measure

// Manual panel
inline constexpr int ReturnToRest = 11;
inline constexpr int SeekingSwitches = 12;
inline constexpr int OffsetToRest = 13;
inline constexpr int AtRest = 14;
inline constexpr int PreparingParking = 15;
inline constexpr int MovingToParking = 16;
inline constexpr int Parked = 17;
inline constexpr int WireMoving = 18;
inline constexpr int WireHot = 19;
inline constexpr int WarmingUp = 20;
inline constexpr int Jogging = 30;
inline constexpr int HomingVertical = 33;
inline constexpr int HomingHorizontal = 34;
inline constexpr int VerticalOriginReached = 35;
inline constexpr int HorizontalOriginReached = 38;
inline constexpr int SimulatedControllerName = 39;  // the simulated G-code machine in the machine list
// Why a control of the panel is greyed or what it does on this machine (tooltips)
inline constexpr int HomingNotEnabled = 40;      // the machine's homing setting is off
inline constexpr int HomesAxesTogether = 41;     // one homing option homes every axis
inline constexpr int NoParkingPlace = 42;        // parking would only be the return to rest
// A lost link: when the machine last answered, and the heat it then had.
inline constexpr int NoAnswerSince = 43;
inline constexpr int HeatLastKnownOn = 44;
inline constexpr int HeatLastKnownOff = 45;
// Why a G-code machine's port gave no controller (after the port's name).
inline constexpr int PortNotOpened = 46;
inline constexpr int PortLost = 47;
inline constexpr int NoControllerAnswers = 48;
inline constexpr int SimulationRestarted = 49;  // the simulated machine is back at rest, cold

// Editor: what is placed lies outside the block though it is no larger
// (lblDepassementBloc's own caption says it is larger)
inline constexpr int OutsideBlock = 50;
// Editor: why a block box refused what was typed (shown beside the boxes, one line)
inline constexpr int BlockNotANumber = 52;       // empty or not a number
inline constexpr int BlockTooSmall = 53;         // zero, negative or not above 1 mm
inline constexpr int BlockTooLarge = 54;         // above what the machine takes

// Cut tab: the duration text and the run
inline constexpr int DurationIncluding = 21;     // "dont " before the warm-up seconds
inline constexpr int DurationWarmUp = 22;        // " s. de mise en température."
inline constexpr int HeatAt = 23;                // "(Chauffe à", also the heat state's caption
inline constexpr int CutHoming = 24;
inline constexpr int CutStoppedOnSegment = 25;
inline constexpr int CutReturning = 26;
inline constexpr int CutAtRest = 27;
inline constexpr int CutWarmUp = 28;
inline constexpr int CutApproach = 51;           // the wire on its cold way to the first point
inline constexpr int CutSegment = 29;
inline constexpr int SpeedAt = 31;               // "vitesse à"
inline constexpr int Duration = 32;              // "Durée :"

// Vectorisation window
inline constexpr int ColourPicture = 36;
inline constexpr int BlackWhitePicture = 37;

// Wing panels: the towers' readouts and where a plan's warning applies
inline constexpr int LeftTower = 55;
inline constexpr int RightTower = 56;
inline constexpr int AtPoint = 57;               // "point" before a point's number
inline constexpr int TowerDistanceRange = 58;    // a distance between the towers outside 10..10000 mm
inline constexpr int AtPoints = 59;              // "points" before a run's first and last numbers

} // namespace plz::Lbl
