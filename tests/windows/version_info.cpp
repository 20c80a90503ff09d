// Prints an executable's version resource as Windows itself reads it, for
// the file's properties: the fixed version numbers, then the strings of
// each of its translations, in UTF-8.
//
// usage: version_info EXE
#include "szerokie.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kNazwy[] = {"FileVersion",    "ProductVersion",   "ProductName",
                              "InternalName",   "OriginalFilename", "CompanyName",
                              "LegalCopyright", "FileDescription"};

void Wersja(const char* nazwa, DWORD starsze, DWORD mlodsze)
{
	std::printf("%s %u.%u.%u.%u\n", nazwa, unsigned{HIWORD(starsze)}, unsigned{LOWORD(starsze)},
	            unsigned{HIWORD(mlodsze)}, unsigned{LOWORD(mlodsze)});
}

// The value's length counts its terminating NUL, where it has one.
std::string Utf8(const wchar_t* tekst, UINT znaki)
{
	const int n = static_cast<int>(znaki);
	const int dlugosc = WideCharToMultiByte(CP_UTF8, 0, tekst, n, nullptr, 0, nullptr, nullptr);
	if (dlugosc <= 0)
		return {};
	std::string wynik(static_cast<std::size_t>(dlugosc), '\0');
	WideCharToMultiByte(CP_UTF8, 0, tekst, n, &wynik[0], dlugosc, nullptr, nullptr);
	return wynik.substr(0, wynik.find('\0'));
}

void Napisy(const void* dane, unsigned jezyk, unsigned strona)
{
	std::printf("Translation %04x %04x\n", jezyk, strona);
	for (const char* nazwa : kNazwy) {
		char sciezka[128];
		std::snprintf(sciezka, sizeof sciezka, "\\StringFileInfo\\%04x%04x\\%s", jezyk,
		              strona, nazwa);
		const std::wstring szeroka(sciezka, sciezka + std::strlen(sciezka));
		void* wartosc = nullptr;
		UINT dlugosc = 0;
		if (VerQueryValueW(dane, szeroka.c_str(), &wartosc, &dlugosc) && dlugosc > 0)
			std::printf("%s=%s\n", nazwa,
			            Utf8(static_cast<const wchar_t*>(wartosc), dlugosc).c_str());
		else
			std::printf("%s is missing\n", nazwa);
	}
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: version_info EXE\n");
		return 2;
	}
	const std::wstring plik = Szerokie(argv[1]);
	DWORD uchwyt = 0;
	const DWORD rozmiar = GetFileVersionInfoSizeW(plik.c_str(), &uchwyt);
	if (rozmiar == 0) {
		std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
		return 1;
	}
	std::vector<char> dane(rozmiar);
	if (!GetFileVersionInfoW(plik.c_str(), 0, rozmiar, dane.data())) {
		std::fprintf(stderr, "cannot read the version resource\n");
		return 1;
	}

	void* wartosc = nullptr;
	UINT dlugosc = 0;
	if (!VerQueryValueW(dane.data(), L"\\", &wartosc, &dlugosc) ||
	    dlugosc < sizeof(VS_FIXEDFILEINFO)) {
		std::fprintf(stderr, "no fixed file information\n");
		return 1;
	}
	const auto* stale = static_cast<const VS_FIXEDFILEINFO*>(wartosc);
	Wersja("FILEVERSION", stale->dwFileVersionMS, stale->dwFileVersionLS);
	Wersja("PRODUCTVERSION", stale->dwProductVersionMS, stale->dwProductVersionLS);
	// Explorer shows no flag, but tools that sort versions read it.
	std::printf("FILEFLAGS%s\n",
	            (stale->dwFileFlags & stale->dwFileFlagsMask & VS_FF_PRERELEASE) != 0
	                    ? " PRERELEASE"
	                    : "");

	if (!VerQueryValueW(dane.data(), L"\\VarFileInfo\\Translation", &wartosc, &dlugosc) ||
	    dlugosc < 2 * sizeof(WORD)) {
		std::fprintf(stderr, "no translation\n");
		return 1;
	}
	// A language and a code page for each translation.
	const auto* tlumaczenia = static_cast<const WORD*>(wartosc);
	for (UINT i = 0; i + 1 < dlugosc / sizeof(WORD); i += 2)
		Napisy(dane.data(), tlumaczenia[i], tlumaczenia[i + 1]);
	return 0;
}
