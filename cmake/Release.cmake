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
	foreach(tool dpkg-deb dpkg-shlibdeps)
		find_program(LABIRYNT_${tool} ${tool})
		if(NOT LABIRYNT_${tool})
			list(APPEND LABIRYNT_PACK_MISSING "${tool} (dpkg-dev)")
		endif()
	endforeach()
endif()
if(NOT LABIRYNT_PACK_MISSING)
	add_custom_target(packages
		COMMAND ${LABIRYNT_BASH} ${PROJECT_SOURCE_DIR}/packaging/pack.sh
			${PROJECT_BINARY_DIR}/pack.conf ${PROJECT_BINARY_DIR}/packages
		VERBATIM)
	add_dependencies(packages labirynt)
	if(LABIRYNT_DEB)
		add_dependencies(packages labirynt_deb)
	endif()
else()
	list(JOIN LABIRYNT_PACK_MISSING ", " missing)
	add_custom_target(packages
		COMMAND ${CMAKE_COMMAND} -E echo "Cannot pack the release without: ${missing}"
		COMMAND ${CMAKE_COMMAND} -E false
		VERBATIM)
endif()
