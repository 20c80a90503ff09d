#include "labirynt.h"

#include <csignal>

int main()
{
#ifdef SIGPIPE
	// A reader that went away must not end the run: output errors are
	// ignored and the exit status stays 0.
	(void)std::signal(SIGPIPE, SIG_IGN);
#endif
	Labirynt labirynt{};

	WczytajLabirynt(labirynt);
	WypiszLabirynt(labirynt);
	return 0;
}
