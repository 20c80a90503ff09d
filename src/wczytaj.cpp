#include "labirynt.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <system_error>

namespace {

constexpr const char* kPlik = "labirynt.txt";
constexpr char kSciana = 'X';

// Large enough that skipping a very long line costs few system calls, small
// enough that the resident size hardly moves.
constexpr std::size_t kBuforPliku = std::size_t{1} << 16U;

// Reads the next line, keeping only its first N bytes, so memory does not
// grow with the line.  Returns false when the read failed: nothing left to
// read, or an error anywhere in the line.
bool wczytajWiersz(std::istream& wejscie, char (&wiersz)[N + 1], std::size_t& dlugosc)
{
	wejscie.getline(wiersz, N + 1);
	if (wejscie.bad())
		return false;
	const auto pobrane = static_cast<std::size_t>(wejscie.gcount());
	if (!wejscie.fail()) {
		// getline counts the line feed it consumed, but not a missing one
		dlugosc = wejscie.eof() ? pobrane : pobrane - 1;
		return true;
	}
	if (pobrane == 0)
		return false;

	// The line is longer than N: drop the rest of it, unstored.
	dlugosc = pobrane;
	wejscie.clear(wejscie.rdstate() & ~std::ios::failbit);
	wejscie.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
	return !wejscie.bad();
}

// Windows refuses to open a directory, Linux opens it and fails the first
// read; treat both as a file that cannot be opened.
bool toKatalog(const char* nazwa)
{
	std::error_code blad;
	return std::filesystem::is_directory(nazwa, blad);
}

} // namespace

void WczytajLabirynt(std::istream& wejscie, std::int32_t labirynt[][N])
{
	char wiersz[N + 1]; // getline adds a terminating null
	std::size_t dlugosc = 0;

	for (std::int32_t i = 0; i < N; i++) {
		if (!wczytajWiersz(wejscie, wiersz, dlugosc))
			continue;
		for (std::int32_t j = 0; j < N; j++) {
			const auto k = static_cast<std::size_t>(j);
			labirynt[i][j] = k < dlugosc && wiersz[k] == kSciana ? -1 : 0;
		}
	}
}

void WczytajLabirynt(std::int32_t labirynt[][N])
{
	static char bufor[kBuforPliku];
	std::ifstream plik;
	plik.rdbuf()->pubsetbuf(bufor, kBuforPliku);
	// Binary, so that no C runtime turns Ctrl-Z into the end of the file
	// or hides a carriage return: every platform sees the same bytes.
	plik.open(kPlik, std::ios::in | std::ios::binary);
	if (!plik || toKatalog(kPlik)) {
		std::cout << "Blad: Nie mozna otworzyc pliku!" << std::endl;
		return;
	}
	WczytajLabirynt(plik, labirynt);
}
