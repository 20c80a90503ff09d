include(CheckCXXSourceCompiles)

# A static executable starts without the dynamic loader and runs anywhere
# the same kernel does.  Where the code is position-independent it is a
# static PIE, which relocates itself at start-up and so keeps ASLR; where
# the C library has no static PIE start file (Debian's armel), it is
# static at a fixed address.
# Sanitizer runtimes cannot be linked statically, and some toolchains ship
# no static libraries at all: those link dynamically.
# MSVC's linker would only warn about -static; its static runtime is chosen
# through CMAKE_MSVC_RUNTIME_LIBRARY instead.
function(labirynt_link_static_if_possible target)
	if(NOT LABIRYNT_STATIC OR CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR MSVC
		OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
		return()
	endif()
	set(ways -static)
	if(CMAKE_POSITION_INDEPENDENT_CODE AND NOT LABIRYNT_FOR_WINDOWS)
		set(ways -static-pie -static)
		set(CMAKE_REQUIRED_FLAGS -fPIE)
	endif()
	foreach(how IN LISTS ways)
		set(CMAKE_REQUIRED_LINK_OPTIONS ${how})
		check_cxx_source_compiles([[
			#include <filesystem>
			#include <fstream>
			#include <iostream>
			int main() {
				std::ifstream f("x");
				std::cout << std::filesystem::is_directory("x") << std::endl;
			}
		]] LABIRYNT_CAN_LINK${how})
		if(LABIRYNT_CAN_LINK${how})
			target_link_options(${target} PRIVATE ${how})
			return()
		endif()
	endforeach()
endfunction()
