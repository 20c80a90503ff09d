#ifndef WYPELNIJ_H
#define WYPELNIJ_H

#include "labirynt.h"

#include <cstdint>

// Sets every cell of the grid to one value.
inline void Wypelnij(Labirynt& labirynt, std::int32_t wartosc)
{
	for (auto& wiersz : labirynt)
		for (auto& komorka : wiersz)
			komorka = wartosc;
}

#endif
