# Installation and the release archives.  On Windows everything sits beside
# the executable, the way a zip file is expected to look there.
include(GNUInstallDirs)

configure_file(man/labirynt.1.in labirynt.1 @ONLY)
configure_file(man/labirynt.pl.1.in labirynt.pl.1 @ONLY)

set(LABIRYNT_GUIDES README.md README.pl.md)
if(LABIRYNT_FOR_WINDOWS)
	set(LABIRYNT_DOCDIR .)
	install(TARGETS labirynt RUNTIME DESTINATION .)
	install(FILES examples/labirynt.txt DESTINATION .)
	set(LABIRYNT_ARCHIVE ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
	set(LABIRYNT_ARCHIVE_FORMAT zip)
else()
	set(LABIRYNT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
	install(TARGETS labirynt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
	install(FILES ${PROJECT_BINARY_DIR}/labirynt.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
	install(FILES ${PROJECT_BINARY_DIR}/labirynt.pl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1
		RENAME labirynt.1)
	install(FILES examples/labirynt.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
	set(LABIRYNT_ARCHIVE
		${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
	set(LABIRYNT_ARCHIVE_FORMAT tar.gz)
endif()
install(FILES ${LABIRYNT_GUIDES} LICENSE CHANGELOG.md DESTINATION ${LABIRYNT_DOCDIR})

# The Debian package gets a dynamically linked twin of the program, as
# Debian's rules ask: its libraries then come with the system's updates.
set(LABIRYNT_DEB OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
	AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	set(LABIRYNT_DEB ON)
	add_executable(labirynt_deb $<TARGET_OBJECTS:labirynt_main>)
	target_link_libraries(labirynt_deb PRIVATE labirynt_core)
	set_target_properties(labirynt_deb PROPERTIES
		OUTPUT_NAME labirynt
		RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/deb)
	# For the record of the build system: the libraries it links.
	set(LABIRYNT_DEB_MAP ${PROJECT_BINARY_DIR}/deb/labirynt.map)
	target_link_options(labirynt_deb PRIVATE -Wl,-Map=${LABIRYNT_DEB_MAP})
endif()

set(LABIRYNT_MAINTAINER "labirynt authors <labirynt@example.org>" CACHE STRING
	"Maintainer of the Debian package: a name and a mail address")

if(LABIRYNT_MAINTAINER MATCHES "[\r\n]")
	message(FATAL_ERROR "LABIRYNT_MAINTAINER must be one line: a name and a mail address")
endif()

# The packing script reads this, a setting a line, each value as it stands
# after the first '=': nothing in it is quoted, and nothing is run.  The
# tests that pack into a folder of their own read it too.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pack.conf CONTENT "\
name=${PROJECT_NAME}
version=${PROJECT_VERSION}
summary=${PROJECT_DESCRIPTION}
maintainer=${LABIRYNT_MAINTAINER}
source=${PROJECT_SOURCE_DIR}
changelog=${PROJECT_SOURCE_DIR}/CHANGELOG.md
build=${PROJECT_BINARY_DIR}
archive=${LABIRYNT_ARCHIVE}
format=${LABIRYNT_ARCHIVE_FORMAT}
cmake=${CMAKE_COMMAND}
strip=${CMAKE_STRIP}
man=${PROJECT_BINARY_DIR}/labirynt.1
man_pl=${PROJECT_BINARY_DIR}/labirynt.pl.1
docdir=${LABIRYNT_DOCDIR}
map=${LABIRYNT_MAP}
deb_program=$<$<BOOL:${LABIRYNT_DEB}>:$<TARGET_FILE:labirynt_deb>>
deb_map=${LABIRYNT_DEB_MAP}
cxx=${CMAKE_CXX_COMPILER}
rc=${CMAKE_RC_COMPILER}
make_program=${CMAKE_MAKE_PROGRAM}
")

# What packing needs besides bash, tar and gzip.
set(LABIRYNT_PACK_MISSING)
if(NOT LABIRYNT_BASH)
	list(APPEND LABIRYNT_PACK_MISSING bash)
endif()
if(LABIRYNT_FOR_WINDOWS)
	find_program(LABIRYNT_ZIP zip)
	if(NOT LABIRYNT_ZIP)
		list(APPEND LABIRYNT_PACK_MISSING zip)
	endif()
endif()
if(LABIRYNT_DEB)
	foreach(tool dpkg-deb dpkg-shlibdeps dpkg-gencontrol)
		find_program(LABIRYNT_${tool} ${tool})
		if(NOT LABIRYNT_${tool})
			list(APPEND LABIRYNT_PACK_MISSING "${tool} (dpkg-dev)")
		endif()
	endforeach()
endif()
# A checkout packs its source archive with git; an unpacked source archive
# is itself the release's source.
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
	find_program(LABIRYNT_GIT git)
	if(NOT LABIRYNT_GIT)
		list(APPEND LABIRYNT_PACK_MISSING git)
	endif()
endif()

# The release is packed once, by the package tests, into packages/ of the
# build folder, and what ships is what they checked.  A release build
# (-DLABIRYNT_RELEASE=ON, as the release presets set it) stops where it
# could not pack or check everything.
option(LABIRYNT_RELEASE "Pack the release and run every check of it, or stop" OFF)
function(labirynt_release_needs what)
	if(LABIRYNT_RELEASE)
		message(FATAL_ERROR "A release needs ${what}.")
	endif()
	message(STATUS "Not in this build's checks, for want of ${what}")
endfunction()
if(LABIRYNT_PACK_MISSING)
	list(JOIN LABIRYNT_PACK_MISSING ", " missing)
	labirynt_release_needs("${missing} to pack it")
endif()
if(LABIRYNT_RELEASE AND NOT BUILD_TESTING)
	message(FATAL_ERROR "A release is packed and checked by its tests: configure it with "
		"-DBUILD_TESTING=ON.")
endif()
