// Prints an executable's version resource as Windows itself reads it, for
// the file's properties: the fixed version numbers, then the strings of its
// first translation.
//
// usage: version_info EXE
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const char* const kNazwy[] = {"FileVersion",      "ProductVersion", "ProductName",
                              "OriginalFilename", "LegalCopyright", "FileDescription"};

void Wersja(const char* nazwa, DWORD starsze, DWORD mlodsze)
{
	std::printf("%s %u.%u.%u.%u\n", nazwa, unsigned{HIWORD(starsze)}, unsigned{LOWORD(starsze)},
	            unsigned{HIWORD(mlodsze)}, unsigned{LOWORD(mlodsze)});
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: version_info EXE\n");
		return 2;
	}
	DWORD uchwyt = 0;
	const DWORD rozmiar = GetFileVersionInfoSizeA(argv[1], &uchwyt);
	if (rozmiar == 0) {
		std::fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
		return 1;
	}
	std::vector<char> dane(rozmiar);
	if (!GetFileVersionInfoA(argv[1], 0, rozmiar, dane.data())) {
		std::fprintf(stderr, "cannot read the version resource\n");
		return 1;
	}

	void* wartosc = nullptr;
	UINT dlugosc = 0;
	if (!VerQueryValueA(dane.data(), "\\", &wartosc, &dlugosc) ||
	    dlugosc < sizeof(VS_FIXEDFILEINFO)) {
		std::fprintf(stderr, "no fixed file information\n");
		return 1;
	}
	const auto* stale = static_cast<const VS_FIXEDFILEINFO*>(wartosc);
	Wersja("FILEVERSION", stale->dwFileVersionMS, stale->dwFileVersionLS);
	Wersja("PRODUCTVERSION", stale->dwProductVersionMS, stale->dwProductVersionLS);

	if (!VerQueryValueA(dane.data(), "\\VarFileInfo\\Translation", &wartosc, &dlugosc) ||
	    dlugosc < 2 * sizeof(WORD)) {
		std::fprintf(stderr, "no translation\n");
		return 1;
	}
	const auto* tlumaczenie = static_cast<const WORD*>(wartosc);
	for (const char* nazwa : kNazwy) {
		char sciezka[128];
		std::snprintf(sciezka, sizeof sciezka, "\\StringFileInfo\\%04x%04x\\%s",
		              tlumaczenie[0], tlumaczenie[1], nazwa);
		if (VerQueryValueA(dane.data(), sciezka, &wartosc, &dlugosc) && dlugosc > 0)
			std::printf("%s=%s\n", nazwa, static_cast<const char*>(wartosc));
		else
			std::printf("%s is missing\n", nazwa);
	}
	return 0;
}
