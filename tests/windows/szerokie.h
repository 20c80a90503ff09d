#ifndef SZEROKIE_H
#define SZEROKIE_H

#include <windows.h>

#include <cstddef>
#include <string>

// A command-line argument as the wide string that the W calls take: the
// file name then reaches Windows unchanged, whatever its letters.
inline std::wstring Szerokie(const char* tekst)
{
	const int dlugosc = MultiByteToWideChar(CP_ACP, 0, tekst, -1, nullptr, 0);
	if (dlugosc <= 0)
		return {};
	std::wstring wynik(static_cast<std::size_t>(dlugosc), L'\0');
	MultiByteToWideChar(CP_ACP, 0, tekst, -1, &wynik[0], dlugosc);
	wynik.pop_back();
	return wynik;
}

#endif
