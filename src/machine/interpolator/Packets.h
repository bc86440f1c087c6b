#pragma once
// The 65-byte packet exchanged with the interpolator, the command letters and
// reply bits, and the byte and number helpers the packet builders use.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plz {

using CommandBuffer = std::array<uint8_t, 65>;

void ClearCommandBuffer(CommandBuffer& buffer);

// Command letters.
inline constexpr uint8_t CmdConfigure = 'T';
inline constexpr uint8_t CmdData = 'D';
inline constexpr uint8_t CmdBuffer = 'B';
inline constexpr uint8_t CmdInformation = 'I';
inline constexpr uint8_t CmdOrigin = 'O';
inline constexpr uint8_t CmdPower = 'P';
inline constexpr uint8_t CmdStop = 'S';

// Buffer command arguments.
inline constexpr uint8_t QueueEmpty = 0;
inline constexpr uint8_t QueueOpen = 1;
inline constexpr uint8_t QueueStart = 128;

// Reply byte 12: motion status bits.
inline constexpr uint8_t MotionOver = 2;
inline constexpr uint8_t MotionStoppedByCommand = 4;
inline constexpr uint8_t MotionHomeLoopOpened = 16;
inline constexpr uint8_t MotionLimitLoopOpened = 32;
inline constexpr uint8_t MotionStopButton = 64;
inline constexpr uint8_t MotionRanToEnd = 128;
// Reply byte 7 and byte 8.
inline constexpr uint8_t HeatOnBit = 16;
inline constexpr uint8_t HomeSwitchOpenBit = 2;
inline constexpr uint8_t LimitSwitchOpenBit = 4;
// Reply byte 2 after Origin 0: the switches of the table are active.
inline constexpr uint8_t SwitchesActiveBit = 2;

// Link status codes.
inline constexpr int32_t LinkDone = 1;
inline constexpr int32_t LinkNotFound = -200;
inline constexpr int32_t LinkSendFailed = -202;
inline constexpr int32_t LinkLibraryMissing = -500;

// The four bytes of a 32-bit value, least significant first. Values outside
// 0..2^31-1 are written as their low 32 bits (two's complement).
std::array<uint8_t, 4> Le4(int64_t value);
// Joins four bytes back, least significant first, as an unsigned 32-bit value.
int64_t FromLe4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// Reads the little-endian field of width bytes at offset of a buffer.
int64_t ReadLe(const CommandBuffer& buffer, size_t offset, size_t width);
// Writes the low 16 bits of a value, low byte first.
void WriteLe16(CommandBuffer& buffer, size_t offset, int64_t value);

// Converts a number written in one base to another. Base 10 is a plain
// integer; bases up to 35 use the digits 0-9 then A-Z (either case on input);
// above 35 each digit is written in decimal and digits are separated by ".".
// An unreadable digit gives an empty text.
std::string ConvertBase(std::string_view value, int fromBase, int toBase);

// The smallest integer not below x.
int64_t CeilingOf(double x);

// The French text of a link status code.
std::string LinkErrorText(int32_t code);

} // namespace plz
