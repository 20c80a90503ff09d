#include "labirynt.h"

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <ostream>

void WypiszLabirynt(std::ostream& wyjscie, const std::int32_t labirynt[][N])
{
	wyjscie << "   ";
	for (std::int32_t c = 0; c < N; c++)
		wyjscie << std::setw(3) << c;
	wyjscie << std::endl;

	for (std::int32_t r = 0; r < N; r++) {
		wyjscie << std::setw(3) << r;
		for (std::int32_t c = 0; c < N; c++)
			wyjscie << (labirynt[r][c] == -1 ? " X " : "   ");
		wyjscie << std::endl;
	}
}

void WypiszLabirynt(const std::int32_t labirynt[][N])
{
	WypiszLabirynt(std::cout, labirynt);
}
