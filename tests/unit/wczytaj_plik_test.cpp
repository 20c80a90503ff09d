// The reader's file entry point, in a fresh working directory of its own,
// with standard output caught.
#include "bufor_zapisu.h"
#include "labirynt.h"
#include "wypelnij.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kKomunikat = "Blad: Nie mozna otworzyc pliku!\n";

class WczytajZPlikuTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::random_device los;
		katalog_ = fs::temp_directory_path() /
		           ("labirynt-test-" + std::to_string(los()) + std::to_string(los()));
		ASSERT_TRUE(fs::create_directory(katalog_));
		poprzedni_ = fs::current_path();
		fs::current_path(katalog_);
		poprzedniBufor_ = std::cout.rdbuf(&wyjscie_);
		Wypelnij(labirynt_, -1);
	}

	void TearDown() override
	{
		if (poprzedniBufor_ != nullptr)
			std::cout.rdbuf(poprzedniBufor_);
		if (!poprzedni_.empty())
			fs::current_path(poprzedni_);
		std::error_code blad;
		fs::remove_all(katalog_, blad);
	}

	static void Zapisz(const std::string& tresc)
	{
		std::ofstream("labirynt.txt", std::ios::binary) << tresc;
	}

	bool Nietkniety() const
	{
		for (const auto& wiersz : labirynt_)
			for (const auto komorka : wiersz)
				if (komorka != -1)
					return false;
		return true;
	}

	// The one line, ended and flushed, and the grid as it was.
	void SprawdzKomunikat() const
	{
		EXPECT_EQ(wyjscie_.str(), kKomunikat);
		EXPECT_EQ(wyjscie_.oproznienia, std::vector<std::size_t>{kKomunikat.size()});
		EXPECT_TRUE(Nietkniety());
	}

	Labirynt labirynt_{};
	BuforZapisu wyjscie_;

private:
	fs::path katalog_;
	fs::path poprzedni_;
	std::streambuf* poprzedniBufor_ = nullptr;
};

TEST_F(WczytajZPlikuTest, MissingFileIsOneFlushedLineAndAnUntouchedGrid)
{
	WczytajLabirynt(labirynt_);

	SprawdzKomunikat();
}

TEST_F(WczytajZPlikuTest, DirectoryIsReportedLikeAMissingFile)
{
	fs::create_directory("labirynt.txt");

	WczytajLabirynt(labirynt_);

	SprawdzKomunikat();
}

TEST_F(WczytajZPlikuTest, ReadableFileWritesNothingAndFillsItsRows)
{
	Zapisz("X.X\n");

	WczytajLabirynt(labirynt_);

	EXPECT_EQ(wyjscie_.str(), "");
	EXPECT_EQ(labirynt_[0][0], -1);
	EXPECT_EQ(labirynt_[0][1], 0);
	EXPECT_EQ(labirynt_[0][2], -1);
	EXPECT_EQ(labirynt_[0][9], 0);
	EXPECT_EQ(labirynt_[1][0], -1) << "row 1 has no line and must stay as it was";
}

} // namespace
