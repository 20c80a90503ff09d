// Any byte string is the content of a maze file.  The reader's grid must
// match a deliberately plain reading of the same bytes, and the printer
// must turn any grid into eleven lines of 33 characters.
#include "labirynt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Split at line feeds, at most N lines; a wall exactly where byte j of line
// i is 'X'.  Rows without a line keep the value they were given.
void CzytajWprost(const std::string& dane, Labirynt& labirynt)
{
	std::size_t poczatek = 0;
	for (std::int32_t i = 0; i < N && poczatek < dane.size(); i++) {
		std::size_t koniec = dane.find('\n', poczatek);
		if (koniec == std::string::npos)
			koniec = dane.size();
		const std::size_t dlugosc = koniec - poczatek;
		for (std::int32_t j = 0; j < N; j++) {
			const auto k = static_cast<std::size_t>(j);
			labirynt[i][j] = k < dlugosc && dane[poczatek + k] == 'X' ? -1 : 0;
		}
		poczatek = koniec + 1;
	}
}

void Wypelnij(Labirynt& labirynt, std::int32_t ziarno)
{
	for (std::int32_t i = 0; i < N; i++)
		for (std::int32_t j = 0; j < N; j++)
			labirynt[i][j] = (i + j + ziarno) % 2 == 0 ? -1 : 0;
}

void Sprawdz(bool warunek)
{
	if (!warunek)
		std::abort();
}

// 33 characters and a line feed
constexpr std::size_t kLinia = 34;

void SprawdzWydruk(const Labirynt& labirynt)
{
	std::ostringstream wyjscie;
	WypiszLabirynt(wyjscie, labirynt);
	const std::string wydruk = wyjscie.str();
	Sprawdz(wydruk.size() == static_cast<std::size_t>(N + 1) * kLinia);
	for (std::size_t linia = 0; linia <= static_cast<std::size_t>(N); linia++)
		Sprawdz(wydruk.find('\n', linia * kLinia) == linia * kLinia + kLinia - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bajty, std::size_t rozmiar)
{
	const std::string dane(reinterpret_cast<const char*>(bajty), rozmiar);

	// Two opposite fillings, so a row left alone cannot pass for one written.
	for (std::int32_t ziarno = 0; ziarno < 2; ziarno++) {
		Labirynt labirynt;
		Labirynt wzorzec;
		Wypelnij(labirynt, ziarno);
		Wypelnij(wzorzec, ziarno);
		std::istringstream wejscie(dane);

		WczytajLabirynt(wejscie, labirynt);
		CzytajWprost(dane, wzorzec);

		for (std::int32_t i = 0; i < N; i++) {
			for (std::int32_t j = 0; j < N; j++) {
				Sprawdz(labirynt[i][j] == -1 || labirynt[i][j] == 0);
				Sprawdz(labirynt[i][j] == wzorzec[i][j]);
			}
		}
		SprawdzWydruk(labirynt);
	}
	return 0;
}
