# Static analysis and formatting, run as tests so that one workflow checks
# them all.
find_program(LABIRYNT_CLANG_TIDY NAMES clang-tidy clang-tidy-14 REQUIRED)
find_program(LABIRYNT_CPPCHECK cppcheck REQUIRED)
find_program(LABIRYNT_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
find_program(LABIRYNT_MAN man REQUIRED)

file(GLOB labirynt_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
file(GLOB labirynt_all_code CONFIGURE_DEPENDS
	${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
	${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
	${PROJECT_SOURCE_DIR}/tests/windows/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)

add_test(NAME lint.clang_tidy
	COMMAND ${LABIRYNT_CLANG_TIDY} -p ${CMAKE_BINARY_DIR} --quiet --warnings-as-errors=*
		${labirynt_sources})
add_test(NAME lint.cppcheck
	COMMAND ${LABIRYNT_CPPCHECK} --std=c++17 --language=c++ --error-exitcode=1
		--enable=warning,style,performance,portability --inline-suppr --quiet
		-I ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
add_test(NAME lint.clang_format
	COMMAND ${LABIRYNT_CLANG_FORMAT} --dry-run --Werror ${labirynt_all_code})
# man prints its warnings on standard error and still exits 0.
add_test(NAME lint.man_page
	COMMAND sh -c "\"$1\" --warnings -l \"$2\" 2>&1 >/dev/null | grep . >&2 && exit 1; exit 0" sh
		${LABIRYNT_MAN} ${PROJECT_BINARY_DIR}/labirynt.1)
