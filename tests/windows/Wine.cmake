# The Windows build's tests run here under Wine, quietly, in a prefix of the
# build tree's own that the build makes once, so no test pays for it.
foreach(tool wine wineboot wineserver)
	string(TOUPPER ${tool} name)
	find_program(LABIRYNT_${name} ${tool})
	if(NOT LABIRYNT_${name})
		message(FATAL_ERROR "${tool} not found. The Windows build's tests run under Wine: "
			"install it (Debian, Ubuntu: apt-get install wine), or configure with "
			"-DBUILD_TESTING=OFF to build the program alone.")
	endif()
endforeach()

# Every Windows program maps a page of its own at 0x7ffe0000, which Debian's
# Wine, built without its preloader, does not keep free: with the address
# space laid out at random, something else lies there about once in a
# thousand starts, and the program dies before it runs ("failed to map the
# shared user data"), silently where Wine is quiet.  Laid out the same each
# time, as here, nothing does.
find_program(LABIRYNT_SETARCH setarch REQUIRED)
set(LABIRYNT_WINE_STEADY ${LABIRYNT_SETARCH} --addr-no-randomize)

set(LABIRYNT_WINE_SERVER ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh)
set(LABIRYNT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No Mono or Gecko: a console program needs neither, and Wine would ask.
set(LABIRYNT_WINE_QUIET WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(LABIRYNT_WINE_ENV env WINEPREFIX=${LABIRYNT_WINEPREFIX} ${LABIRYNT_WINE_QUIET}
	${LABIRYNT_WINE_STEADY})
set(CMAKE_CROSSCOMPILING_EMULATOR ${LABIRYNT_WINE_ENV} ${LABIRYNT_WINE})

add_custom_command(
	OUTPUT ${LABIRYNT_WINEPREFIX}/system.reg
	COMMAND ${LABIRYNT_WINE_ENV} sh ${LABIRYNT_WINE_SERVER} init
		${LABIRYNT_WINEBOOT} ${LABIRYNT_WINESERVER}
	COMMENT "Making the Wine prefix")
add_custom_target(wineprefix ALL DEPENDS ${LABIRYNT_WINEPREFIX}/system.reg)

# One wineserver for the whole test run instead of one per test.  The two
# steps are a family of their own, wine: ctest adds them to any selection
# whose tests need them.
function(labirynt_wine_fixture)
	foreach(step start stop)
		add_test(NAME wine.${step}
			COMMAND ${LABIRYNT_WINE_ENV} sh ${LABIRYNT_WINE_SERVER} ${step}
				${LABIRYNT_WINE} ${LABIRYNT_WINESERVER})
	endforeach()
	set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
	set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
	set_tests_properties(wine.start wine.stop PROPERTIES LABELS wine)
endfunction()
