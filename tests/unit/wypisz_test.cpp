#include "bufor_zapisu.h"
#include "labirynt.h"
#include "wypelnij.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kNaglowek = "     0  1  2  3  4  5  6  7  8  9\n";

std::string PustyWiersz(int r)
{
	return "  " + std::to_string(r) + std::string(30, ' ') + "\n";
}

std::string Wypisz(const Labirynt& labirynt)
{
	std::ostringstream wyjscie;
	WypiszLabirynt(wyjscie, labirynt);
	return wyjscie.str();
}

TEST(WypiszLabirynt, OpenGridIsHeaderAndTenNumberedBlankRows)
{
	const Labirynt labirynt{};
	std::string oczekiwane = kNaglowek;
	for (int r = 0; r < N; r++)
		oczekiwane += PustyWiersz(r);

	EXPECT_EQ(Wypisz(labirynt), oczekiwane);
}

TEST(WypiszLabirynt, WallsStandOneLeftOfTheirColumnDigit)
{
	Labirynt labirynt{};
	labirynt[4][0] = -1;
	labirynt[4][9] = -1;
	labirynt[9][5] = -1;

	const std::string wynik = Wypisz(labirynt);

	std::string oczekiwane = kNaglowek;
	for (int r = 0; r < N; r++) {
		if (r == 4)
			oczekiwane += "  4 X " + std::string(24, ' ') + " X \n";
		else if (r == 9)
			oczekiwane +=
			        "  9" + std::string(15, ' ') + " X " + std::string(12, ' ') + "\n";
		else
			oczekiwane += PustyWiersz(r);
	}
	EXPECT_EQ(wynik, oczekiwane);
	// Column 5's digit is at 3c + 5 = 20 in the header, its wall at 19.
	const std::size_t wiersz9 = wynik.size() - 34;
	EXPECT_EQ(wynik[20], '5');
	EXPECT_EQ(wynik[wiersz9 + 19], 'X');
}

TEST(WypiszLabirynt, EveryLineIsThirtyThreeCharacters)
{
	Labirynt labirynt;
	Wypelnij(labirynt, -1);

	std::istringstream linie(Wypisz(labirynt));
	std::string linia;
	int ile = 0;
	while (std::getline(linie, linia)) {
		EXPECT_EQ(linia.size(), 33U) << "line " << ile << ": '" << linia << "'";
		ile++;
	}
	EXPECT_EQ(ile, N + 1);
}

class InnaWartoscTest : public testing::TestWithParam<std::int32_t> {};

TEST_P(InnaWartoscTest, PrintsAsOpen)
{
	Labirynt labirynt{};
	labirynt[0][0] = GetParam();

	EXPECT_EQ(Wypisz(labirynt).substr(kNaglowek.size(), 34), PustyWiersz(0));
}

INSTANTIATE_TEST_SUITE_P(ValuesOtherThanMinusOne, InnaWartoscTest,
                         testing::Values(1, -2, 2, INT32_MAX, INT32_MIN));

TEST(WypiszLabirynt, FlushesAtTheEndOfEveryLine)
{
	const Labirynt labirynt{};
	BuforZapisu bufor;
	std::ostream wyjscie(&bufor);

	WypiszLabirynt(wyjscie, labirynt);

	std::vector<std::size_t> oczekiwane;
	for (std::size_t linia = 1; linia <= N + 1; linia++)
		oczekiwane.push_back(34 * linia);
	EXPECT_EQ(bufor.oproznienia, oczekiwane);
}

} // namespace
