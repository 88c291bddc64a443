// The game variables that the game code and the scripts share, and their saved form.
//
// Named variables: one process-wide map from a byte-string name (case matters) to
// an 8-byte cell, read as a signed integer (low half), as a double (all 8 bytes) or
// as two 32-bit halves. An absent name reads as zero in every view. The map is
// erased when the script engine stops and by the game's reset, and travels in every
// save as an "SCR " chunk (WriteVariableChunk / ReadVariableChunk).
//
// Global variables: a second map of the same shape that no save holds and no reset
// clears. Memory variable names: the names whose values also live in the system
// data shared by every save slot (UpdateVariableChunk patches them in place).
//
// A chunk comes from a file: every length, terminator and cell is checked against
// the bytes really there before it is read or written. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// The 8 bytes of a cell as one little-endian word: low half = first 4 bytes.
using NamedVarCell = uint64_t;
using NamedVarMap = std::map<std::string, NamedVarCell>;

// The chunk's fixed head: magic, version, total length.
inline constexpr size_t kVariableChunkHeadSize = 12;

// ---- the process-wide stores ---------------------------------------------------------------
NamedVarMap& NamedVariables();
NamedVarMap& GlobalVariables();
std::vector<std::string>& MemoryVariableNames();

// ---- named variables -----------------------------------------------------------------------
int32_t GetNamedVarInt(const std::string& name);
double GetNamedVar64(const std::string& name);
NamedVarCell GetNamedVarBits(const std::string& name);
bool HasNamedVar(const std::string& name);
// Low half = value, high half = 0; creates the variable when absent.
void SetNamedVar(const std::string& name, int32_t value);
// The 8 bytes of the double.
void SetNamedVar64(const std::string& name, double value);
// The raw cell (the pair view: low = first, high = second).
void SetNamedVarBits(const std::string& name, NamedVarCell bits);
void EraseNamedVar(const std::string& name);
// Erases every named variable (stopping the engine, the game's reset).
void ClearNamedVariables();

// The two 32-bit halves of a cell and back.
inline int32_t CellFirst(NamedVarCell cell) {
    return static_cast<int32_t>(static_cast<uint32_t>(cell));
}
inline int32_t CellSecond(NamedVarCell cell) {
    return static_cast<int32_t>(static_cast<uint32_t>(cell >> 32));
}
inline NamedVarCell MakeCell(int32_t first, int32_t second) {
    return static_cast<uint64_t>(static_cast<uint32_t>(first)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(second)) << 32);
}

// ---- memory variable names -----------------------------------------------------------------
// Appends the name unless an equal one is listed.
void AddMemoryVariableName(const std::string& name);
// "SystemFlag", "CompleteFlag", "MazeClear", "MazeID", in this order.
void AddDefaultMemoryVariables();

// ---- the "SCR " chunk ------------------------------------------------------------------------
// Appends a chunk holding every entry of the map in its order; false (nothing
// appended) when the chunk would pass the 32-bit length field.
bool WriteVariableChunk(std::vector<uint8_t>& out, const NamedVarMap& source);
// Empties the target, then reads every entry of the chunk. False, with the target
// left empty, when the magic is not "SCR " or the chunk is malformed (its length
// passes the bytes given, a name has no terminator, a cell is cut short; logged).
bool ReadVariableChunk(NamedVarMap& target, std::span<const uint8_t> chunk);
// Overwrites in place the cell of every chunk entry whose name the map holds; the
// chunk's size never changes. False when the map is empty, the magic is not "SCR "
// or the chunk is malformed (then nothing is written).
bool UpdateVariableChunk(std::span<uint8_t> chunk, const NamedVarMap& source);
