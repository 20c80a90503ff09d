# The tests need GoogleTest; the program does not.  A plain configure
# builds the tests when GoogleTest is there and otherwise says in one line
# how to get them.  Asking for the tests (-DBUILD_TESTING=ON, as the presets
# that test do) where it is missing stops with the whole advice.
set(LABIRYNT_GTEST_SOURCE_DIR "" CACHE PATH
	"GoogleTest's sources, to build it here instead of using an installed one")

function(labirynt_no_googletest why)
	# Indented lines keep their breaks in CMake's output.
	message(FATAL_ERROR "${why} The tests need it; either install it:\n"
		"    Debian, Ubuntu:  apt-get install libgtest-dev\n"
		"    MSYS2 (UCRT64):  pacman -S mingw-w64-ucrt-x86_64-gtest\n"
		"    vcpkg:           vcpkg install gtest\n"
		"  or point LABIRYNT_GTEST_SOURCE_DIR at its sources\n"
		"    (Debian: apt-get install googletest puts them in /usr/src/googletest),\n"
		"  or configure with -DBUILD_TESTING=OFF to build the program alone.")
endfunction()

# Leaves in why what is missing, or nothing when GoogleTest is there.
macro(labirynt_look_for_googletest)
	set(why)
	if(LABIRYNT_GTEST_SOURCE_DIR)
		# Debian ships GoogleTest built for Linux only: the cross build
		# compiles it from its sources.
		if(NOT EXISTS ${LABIRYNT_GTEST_SOURCE_DIR}/CMakeLists.txt)
			set(why "LABIRYNT_GTEST_SOURCE_DIR (${LABIRYNT_GTEST_SOURCE_DIR}) holds no GoogleTest sources.")
		endif()
	else()
		find_package(GTest QUIET)
		if(NOT GTest_FOUND)
			set(why "GoogleTest was not found.")
		endif()
	endif()
endmacro()

set(labirynt_tests_asked OFF)
if(DEFINED CACHE{BUILD_TESTING})
	set(labirynt_tests_asked ON)
endif()
option(BUILD_TESTING "Build the tests" ON)
if(NOT BUILD_TESTING)
	return()
endif()

labirynt_look_for_googletest()
if(why AND labirynt_tests_asked)
	labirynt_no_googletest("${why}")
elseif(why)
	# Left out of the cache, so that the next configure looks again.
	message(STATUS "Tests not built: ${why} Install it (Debian, Ubuntu: apt-get install "
		"libgtest-dev) and configure again; BUILDING.md has the other ways.")
	unset(BUILD_TESTING CACHE)
	set(BUILD_TESTING OFF)
	return()
endif()

if(LABIRYNT_GTEST_SOURCE_DIR)
	set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
	set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
	set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
	add_subdirectory(${LABIRYNT_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
	set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
endif()
