// Prints the icon that Explorer shows for an executable, as Windows itself
// finds it among the file's resources: for each image of icon group 1 its
// size and colour depth, then its pixels, X for a dark one and . for a
// light one, top row first.  A pixel that is not opaque is a ?.
//
// usage: icon_info EXE
#include "szerokie.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

struct Zasob {
	const BYTE* dane;
	std::size_t rozmiar;
};

struct Obraz {
	unsigned szerokosc;
	unsigned wysokosc;
	unsigned bity;
	unsigned id;
};

// Resources are little-endian whatever the host.
unsigned Liczba(const BYTE* dane, std::size_t gdzie, int bajty)
{
	unsigned wynik = 0;
	for (int i = bajty - 1; i >= 0; --i)
		wynik = wynik << 8 | unsigned{dane[gdzie + static_cast<std::size_t>(i)]};
	return wynik;
}

Zasob Wczytaj(HMODULE modul, LPCWSTR nazwa, LPCWSTR typ)
{
	HRSRC zasob = FindResourceW(modul, nazwa, typ);
	HGLOBAL uchwyt = zasob ? LoadResource(modul, zasob) : nullptr;
	const void* dane = uchwyt ? LockResource(uchwyt) : nullptr;
	if (!dane)
		return {nullptr, 0};
	return {static_cast<const BYTE*>(dane), SizeofResource(modul, zasob)};
}

// GRPICONDIRENTRY: a byte each for width and height (0 for 256), then the
// bit count at 6 and the RT_ICON's id at 12.
Obraz Wpis(const Zasob& grupa, unsigned numer)
{
	const std::size_t gdzie = 6 + 14 * std::size_t{numer};
	const unsigned szerokosc = Liczba(grupa.dane, gdzie, 1);
	const unsigned wysokosc = Liczba(grupa.dane, gdzie + 1, 1);
	return {szerokosc ? szerokosc : 256, wysokosc ? wysokosc : 256,
	        Liczba(grupa.dane, gdzie + 6, 2), Liczba(grupa.dane, gdzie + 12, 2)};
}

char Piksel(const BYTE* bgra, bool przezroczysty)
{
	if (przezroczysty || bgra[3] != 255)
		return '?';
	const unsigned jasnosc =
	        114 * unsigned{bgra[0]} + 587 * unsigned{bgra[1]} + 299 * unsigned{bgra[2]};
	return jasnosc < 128000 ? 'X' : '.';
}

// A BITMAPINFOHEADER of twice the height (colours, then the AND mask), the
// colours in BGRA from the bottom row up, then the mask, a bit a pixel.
bool Rysuj(const Zasob& ikona, const Obraz& obraz)
{
	const std::size_t w = obraz.szerokosc, h = obraz.wysokosc;
	const std::size_t maska = (w + 31) / 32 * 4;
	if (ikona.rozmiar < 40 + h * (4 * w + maska) || Liczba(ikona.dane, 0, 4) != 40 ||
	    Liczba(ikona.dane, 4, 4) != w || Liczba(ikona.dane, 8, 4) != 2 * h ||
	    Liczba(ikona.dane, 14, 2) != 32 || obraz.bity != 32) {
		std::fprintf(stderr, "image %u is not a %ux%u 32-bit DIB\n", obraz.id,
		             obraz.szerokosc, obraz.wysokosc);
		return false;
	}
	const BYTE* kolory = ikona.dane + 40;
	const BYTE* bity = kolory + 4 * w * h;
	for (std::size_t y = h; y-- > 0;) {
		std::string wiersz;
		for (std::size_t x = 0; x < w; ++x) {
			const bool przezroczysty =
			        (bity[y * maska + x / 8] >> (7 - x % 8) & 1) != 0;
			wiersz += Piksel(kolory + 4 * (y * w + x), przezroczysty);
		}
		std::printf("%s\n", wiersz.c_str());
	}
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: icon_info EXE\n");
		return 2;
	}
	HMODULE modul =
	        LoadLibraryExW(Szerokie(argv[1]).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
	if (!modul) {
		std::fprintf(stderr, "cannot open %s (error %lu)\n", argv[1], GetLastError());
		return 1;
	}
	const Zasob grupa = Wczytaj(modul, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
	const unsigned liczba = grupa.dane && grupa.rozmiar >= 6 ? Liczba(grupa.dane, 4, 2) : 0;
	if (liczba == 0 || grupa.rozmiar < 6 + 14 * std::size_t{liczba}) {
		std::fprintf(stderr, "no icon group 1\n");
		return 1;
	}
	for (unsigned numer = 0; numer < liczba; ++numer) {
		const Obraz obraz = Wpis(grupa, numer);
		std::printf("%ux%u %u bpp\n", obraz.szerokosc, obraz.wysokosc, obraz.bity);
		const Zasob ikona = Wczytaj(modul, MAKEINTRESOURCEW(obraz.id), RT_ICON);
		if (!ikona.dane || !Rysuj(ikona, obraz))
			return 1;
	}
	FreeLibrary(modul);
	return 0;
}
