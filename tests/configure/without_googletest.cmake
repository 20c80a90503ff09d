# Configures the project where no GoogleTest can be found: asking for the
# tests must stop with advice on how to go on, while a plain configure, or
# one that leaves the tests out, must build the program.
#
# usage: cmake -D SOURCE=... -D GENERATOR=... [-D TOOLCHAIN=...] -D WORK=...
#              -P without_googletest.cmake
file(REMOVE_RECURSE ${WORK})
set(hide -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
if(TOOLCHAIN)
	list(APPEND hide -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# Configures into WORK/name; leaves the exit status and the output, its
# white space folded (CMake wraps long messages), in status and out.
function(configure name)
	execute_process(
		COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} -G ${GENERATOR} ${hide} ${ARGN}
		RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
	string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
	set(status ${status} PARENT_SCOPE)
	set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_stop name why)
	configure(${name} -DBUILD_TESTING=ON ${ARGN})
	if(status EQUAL 0)
		message(FATAL_ERROR "${name}: configure went on without GoogleTest:\n${out}")
	endif()
	foreach(text "${why}" "apt-get install libgtest-dev" "-DBUILD_TESTING=OFF")
		string(FIND "${out}" "${text}" at)
		if(at EQUAL -1)
			message(FATAL_ERROR "${name}: the message lacks '${text}':\n${out}")
		endif()
	endforeach()
endfunction()

expect_stop(installed "GoogleTest was not found." -DLABIRYNT_GTEST_SOURCE_DIR=)
expect_stop(sources "${WORK}/none) holds no GoogleTest sources."
	-DLABIRYNT_GTEST_SOURCE_DIR=${WORK}/none)

# Configures and builds WORK/name, which must work; its configure output
# must say what tells.
function(expect_program name tells)
	configure(${name} ${ARGN})
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "${name}: configure failed:\n${out}")
	endif()
	string(FIND "${out}" "${tells}" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "${name}: configure did not say '${tells}':\n${out}")
	endif()
	execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/${name}
		RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "${name}: the build failed:\n${out}")
	endif()
endfunction()

expect_program(plain
	"Tests not built: GoogleTest was not found. Install it (Debian, Ubuntu: apt-get install libgtest-dev)")
expect_program(program "Build files have been written" -DBUILD_TESTING=OFF)
file(REMOVE_RECURSE ${WORK})
