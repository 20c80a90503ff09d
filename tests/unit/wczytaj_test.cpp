#include "labirynt.h"
#include "wypelnij.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <ios>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

namespace {

// One text per row: 'X' a wall, '.' an open cell, '?' a row the reader must
// leave as it found it.
using Obraz = std::array<std::string, N>;

// The rows given, then rows the reader must not touch.
Obraz Wiersze(std::initializer_list<const char*> wiersze)
{
	Obraz obraz;
	obraz.fill("??????????");
	std::copy(wiersze.begin(), wiersze.end(), obraz.begin());
	return obraz;
}

const Obraz kNietkniety = Wiersze({});

// Compares against the picture, where '?' stands for the value the grid held
// before the reader ran.
void SprawdzObraz(const Labirynt& labirynt, const Obraz& obraz, std::int32_t przedtem)
{
	for (std::int32_t i = 0; i < N; i++) {
		for (std::int32_t j = 0; j < N; j++) {
			const char znak = obraz.at(static_cast<std::size_t>(i))
			                          .at(static_cast<std::size_t>(j));
			const std::int32_t oczekiwana = znak == 'X'   ? -1
			                                : znak == '.' ? 0
			                                              : przedtem;
			EXPECT_EQ(labirynt[i][j], oczekiwana) << "cell (" << i << ", " << j << ")";
		}
	}
}

struct PrzypadekPliku {
	const char* nazwa;
	std::string tresc;
	Obraz obraz;
};

// Names each generated test after its case.
template <typename Przypadek>
std::string NazwaPrzypadku(const testing::TestParamInfo<Przypadek>& przypadek)
{
	return przypadek.param.nazwa;
}

std::string Powtorz(char znak, std::size_t ile)
{
	return std::string(ile, znak);
}

const PrzypadekPliku kPrzypadki[] = {
        {"Empty", "", kNietkniety},
        {"ThreeLines", "X........X\n.X......X.\n..X....X..\n",
         Wiersze({"X........X", ".X......X.", "..X....X.."})},
        {"LinesPastTheTenthIgnored",
         "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\nXXXXXXXXXX\nXXXXXXXXXX\n",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."}},
        {"TwelveWallsStayInTheirRow", "XXXXXXXXXXXX\n.\n", Wiersze({"XXXXXXXXXX", ".........."})},
        {"ExactlyTenThenLineFeed", "XXXXXXXXXX\nX\n", Wiersze({"XXXXXXXXXX", "X........."})},
        {"OnlyCapitalXIsAWall", "xX#. \t\x01\xc5\xbbX\n", Wiersze({".X.......X"})},
        {"NulBytesAreOpenAndDoNotEndTheLine", std::string("\0X\0X", 4) + "\nX",
         Wiersze({".X.X......", "X........."})},
        {"LastLineWithoutLineFeed", "X\n..X", Wiersze({"X.........", "..X......."})},
        {"EmptyLineInTheMiddle", "X\n\n.X\n", Wiersze({"X.........", "..........", ".X........"})},
        {"ByteOrderMarkShiftsRowZero", "\xef\xbb\xbfX.X\nX\n",
         Wiersze({"...X.X....", "X........."})},
        {"CarriageReturnsAreOpen", "X.X\r\n\r\nXXXXXXXXX\r\n",
         Wiersze({"X.X.......", "..........", "XXXXXXXXX."})},
        {"LongLineDoesNotSpill", Powtorz('X', 100000) + "\n" + Powtorz('.', 70000) + "X\nX",
         Wiersze({"XXXXXXXXXX", "..........", "X........."})},
        {"OnlyLineFeeds", "\n\n\n", Wiersze({"..........", "..........", ".........."})},
};

void PrintTo(const PrzypadekPliku& przypadek, std::ostream* wyjscie)
{
	*wyjscie << przypadek.nazwa;
}

class WczytajLabiryntTest : public testing::TestWithParam<PrzypadekPliku> {};

// Each case runs over a grid of open cells and over one of walls, so that a
// row the reader left alone cannot pass for one it wrote.
TEST_P(WczytajLabiryntTest, FillsExactlyTheRowsItsLinesReach)
{
	for (const std::int32_t przedtem : {0, -1}) {
		SCOPED_TRACE(przedtem);
		Labirynt labirynt;
		Wypelnij(labirynt, przedtem);
		std::istringstream wejscie(GetParam().tresc);

		WczytajLabirynt(wejscie, labirynt);

		SprawdzObraz(labirynt, GetParam().obraz, przedtem);
	}
}

INSTANTIATE_TEST_SUITE_P(Files, WczytajLabiryntTest, testing::ValuesIn(kPrzypadki),
                         NazwaPrzypadku<PrzypadekPliku>);

TEST(WczytajLabirynt, CrLfAndLfGiveTheSameGrid)
{
	const std::string lf = "XXXXXXXXXX\nX........X\nX.XX.....\n\nX..X....XX\n";
	std::string crlf;
	for (const char znak : lf)
		crlf += znak == '\n' ? std::string("\r\n") : std::string(1, znak);

	Labirynt zLf{};
	Labirynt zCrLf{};
	std::istringstream wejscieLf(lf);
	std::istringstream wejscieCrLf(crlf);
	WczytajLabirynt(wejscieLf, zLf);
	WczytajLabirynt(wejscieCrLf, zCrLf);

	for (std::int32_t i = 0; i < N; i++)
		for (std::int32_t j = 0; j < N; j++)
			EXPECT_EQ(zLf[i][j], zCrLf[i][j]) << "cell (" << i << ", " << j << ")";
}

// Serves its text a few bytes at a time and fails once, at a chosen offset,
// the way a file buffer fails on an I/O error: by throwing from underflow.
// After that one failure it serves the rest, so a reader that went on
// reading would be caught.
class BuforZBledem : public std::streambuf {
public:
	BuforZBledem(std::string tresc, std::size_t bladPo)
	    : tresc_(std::move(tresc)), bladPo_(bladPo)
	{
	}

protected:
	int_type underflow() override
	{
		if (gptr() != nullptr && gptr() < egptr())
			return traits_type::to_int_type(*gptr());
		if (pozycja_ == bladPo_ && !zglosil_) {
			zglosil_ = true;
			throw std::ios_base::failure("read error");
		}
		if (pozycja_ >= tresc_.size())
			return traits_type::eof();
		const std::size_t koniec =
		        pozycja_ < bladPo_ && !zglosil_ ? bladPo_ : tresc_.size();
		const std::size_t ile =
		        std::min<std::size_t>({3, koniec - pozycja_, tresc_.size() - pozycja_});
		char* poczatek = &tresc_[pozycja_];
		setg(poczatek, poczatek, poczatek + ile);
		pozycja_ += ile;
		return traits_type::to_int_type(*poczatek);
	}

private:
	std::string tresc_;
	std::size_t bladPo_;
	std::size_t pozycja_ = 0;
	bool zglosil_ = false;
};

struct PrzypadekBledu {
	const char* nazwa;
	std::string tresc;
	std::size_t bladPo;
	Obraz obraz;
};

const PrzypadekBledu kBledy[] = {
        {"AtTheStart", "X\nX\n", 0, kNietkniety},
        {"InTheMiddleOfALine", "X.X\nXXXXXXX\nX\n", 7, Wiersze({"X.X......."})},
        {"AtTheStartOfALine", "X\n.X\nX\n", 5, Wiersze({"X.........", ".X........"})},
        {"WhileSkippingALongLine", "X\n" + Powtorz('X', 40) + "\nX\n", 30, Wiersze({"X........."})},
        {"JustBeforeTheLastLineFeed", "X\nXX\n", 4, Wiersze({"X........."})},
};

void PrintTo(const PrzypadekBledu& przypadek, std::ostream* wyjscie)
{
	*wyjscie << przypadek.nazwa;
}

class BladOdczytuTest : public testing::TestWithParam<PrzypadekBledu> {};

TEST_P(BladOdczytuTest, LeavesTheFailedRowAndAllLaterRowsUntouched)
{
	for (const std::int32_t przedtem : {0, -1}) {
		SCOPED_TRACE(przedtem);
		Labirynt labirynt;
		Wypelnij(labirynt, przedtem);
		BuforZBledem bufor(GetParam().tresc, GetParam().bladPo);
		std::istream wejscie(&bufor);

		EXPECT_NO_THROW(WczytajLabirynt(wejscie, labirynt));

		SprawdzObraz(labirynt, GetParam().obraz, przedtem);
		EXPECT_TRUE(wejscie.bad());
	}
}

INSTANTIATE_TEST_SUITE_P(ReadErrors, BladOdczytuTest, testing::ValuesIn(kBledy),
                         NazwaPrzypadku<PrzypadekBledu>);

} // namespace
