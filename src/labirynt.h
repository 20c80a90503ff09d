#ifndef LABIRYNT_H
#define LABIRYNT_H

#include <cstdint>
#include <iosfwd>

constexpr std::int32_t N = 10;

// Row by row, indexed [row][column]: -1 is a wall, 0 an open cell.
using Labirynt = std::int32_t[N][N];

// Fills the rows named by the lines of "labirynt.txt" in the working
// directory; when the file cannot be opened, says so on standard output.
void WczytajLabirynt(std::int32_t labirynt[][N]);

// Writes the grid as a numbered table to standard output.
void WypiszLabirynt(const std::int32_t labirynt[][N]);

// The same two jobs on any stream, so that they can be driven without
// touching the file system or the console.
void WczytajLabirynt(std::istream& wejscie, std::int32_t labirynt[][N]);
void WypiszLabirynt(std::ostream& wyjscie, const std::int32_t labirynt[][N]);

#endif
