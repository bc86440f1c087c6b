#pragma once
// The drawing formats the program reads (DXF, airfoil DAT, HP-GL, EPS, SVG) and the
// DXF it writes. A reader gives the drawing's points in drawing order as
// ExchangePoints: the points of one polyline are consecutive and share a
// 2-character tag, and a change of tag starts a new polyline. Every polyline
// gets its own tag, two consecutive polylines never share one, and with two or
// more polylines the last tag differs from the first, so the loader, which
// splits only when first and last tags differ, never merges two outlines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sequence.h"

namespace plz {

// Reader results: 1 on success; every failure is below -99.
inline constexpr int32_t ReadSucceeded = 1;
inline constexpr int32_t ReadCannotOpen = -100;    // missing, unreadable or a folder
inline constexpr int32_t ReadBadFormat = -101;     // not a file of the format its extension names
inline constexpr int32_t ReadBadNumber = -102;     // a coordinate that is not a finite number
inline constexpr int32_t ReadNothingDrawn = -103;  // the file holds no outline the program can draw
inline constexpr int32_t ReadTooLarge = -104;      // more points than the program will hold
inline constexpr int32_t ReadUnknownType = -105;   // the extension names no drawing format
// The file ends early (a DXF cut short inside its entities): the points read
// before the break are given, and the person must be told the drawing is partial.
inline constexpr int32_t ReadIncomplete = 2;
inline bool IsReadFailure(int32_t result) { return result < -99; }

// Where a reader stopped: the line (1-based) of the failure or of the break of
// a file cut short; 0 when the reader does not count lines.
struct ReadDetails {
    int64_t Line = 0;
};
// A short English phrase for a reader result, for logs and the command line.
const char* ReadResultText(int32_t result);

enum class DrawingFormat { Dxf, Dat, Plt, Eps, Svg, Unknown };
// Only the all-lower-case and all-upper-case extensions are recognised.
DrawingFormat DrawingFormatOf(std::string_view path);

// Reads the drawing at path. On success points holds the drawing; on failure
// it is left empty. comment, when given, receives the reader's remark (the
// airfoil's name line for DAT, what an SVG held that is not an outline,
// empty otherwise).
int32_t LireFichier(std::vector<ExchangePoint>& points, const std::string& path, std::string* comment = nullptr,
                    ReadDetails* details = nullptr);

// The readers on bytes already in memory.
int32_t ReadDrawing(DrawingFormat format, std::string_view bytes, std::vector<ExchangePoint>& points,
                    std::string* comment = nullptr, ReadDetails* details = nullptr);
int32_t ReadDxf(std::string_view bytes, std::vector<ExchangePoint>& points, ReadDetails* details = nullptr);
int32_t ReadDat(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* name = nullptr);
int32_t ReadPlt(std::string_view bytes, std::vector<ExchangePoint>& points);
int32_t ReadEps(std::string_view bytes, std::vector<ExchangePoint>& points);
// remark receives what the drawing held that is not an outline (texts,
// pictures), in English, or stays empty; it is set on failure too.
int32_t ReadSvg(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* remark = nullptr);

// Writes points as a DXF drawing, one polyline per run of equal tags, through a
// temporary file and a rename. Returns 1 when written, 0 on failure (nothing
// to write, or the file could not be written).
int32_t EcrireFichier(const std::vector<ExchangePoint>& points, const std::string& path, std::string_view comment);
// The DXF text EcrireFichier writes (AutoCAD R12 ASCII, millimetres).
std::string WriteDxf(const std::vector<ExchangePoint>& points, std::string_view comment);

// The tag the reader gives polyline index of count polylines (both 0-based
// index, count > index).
void PolylineTag(size_t index, size_t count, char tag[2]);

} // namespace plz
