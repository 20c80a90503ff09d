#ifndef BUFOR_ZAPISU_H
#define BUFOR_ZAPISU_H

#include <cstddef>
#include <sstream>
#include <vector>

// A string buffer that records how much had been written at each flush.
class BuforZapisu : public std::stringbuf {
public:
	std::vector<std::size_t> oproznienia;

protected:
	int sync() override
	{
		oproznienia.push_back(str().size());
		return std::stringbuf::sync();
	}
};

#endif
