option(LABIRYNT_RELEASE "Pack the release and register its checks, or stop" OFF)
function(labirynt_release_needs what)
	if(LABIRYNT_RELEASE)
		message(FATAL_ERROR "A release needs ${what}.")
	endif()
endfunction()

# Installation, and the release: its archives, its Debian package and their
# record.  On Windows everything sits beside the executable, the way a zip
# file is expected to look there.
include(GNUInstallDirs)


# What is installed follows the package it goes into: the Debian package
# takes its copyright and changelog from debian/, and each copy of the
# guides keeps the parts marked for it.
set(LABIRYNT_INSTALL_FOR archive CACHE STRING
	"The package an install is for: archive (tar.gz, zip, a plain install) or deb")
set_property(CACHE LABIRYNT_INSTALL_FOR PROPERTY STRINGS archive deb)
if(LABIRYNT_FOR_WINDOWS)
	set(LABIRYNT_DOCDIR .)
	set(guide_tags windows)
	install(TARGETS labirynt RUNTIME DESTINATION .)
	install(FILES examples/labirynt.txt DESTINATION .)
	set(LABIRYNT_ARCHIVE ${PROJECT_NAME}-${LABIRYNT_VERSION}-win64)
	set(LABIRYNT_ARCHIVE_FORMAT zip)
else()
	set(LABIRYNT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
	set(guide_tags linux tar.gz)
	install(TARGETS labirynt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
	install(FILES ${PROJECT_BINARY_DIR}/labirynt.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
	install(FILES ${PROJECT_BINARY_DIR}/labirynt.pl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1
		RENAME labirynt.1)
	install(FILES examples/labirynt.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
	# A toolchain may name its processor for the user, where the machines
	# its program runs on have no one name (arm32, for every Raspberry Pi).
	if(NOT LABIRYNT_PROCESSOR)
		set(LABIRYNT_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
	endif()
	set(LABIRYNT_ARCHIVE
		${PROJECT_NAME}-${LABIRYNT_VERSION}-${CMAKE_SYSTEM_NAME}-${LABIRYNT_PROCESSOR})
	set(LABIRYNT_ARCHIVE_FORMAT tar.gz)
endif()
if(LABIRYNT_INSTALL_FOR STREQUAL "deb")
	set(guide_tags linux deb)
else()
	install(FILES LICENSE CHANGELOG.md DESTINATION ${LABIRYNT_DOCDIR})
endif()
# The Debian version: X.Y.Z-1 for a release (cmake/Version.cmake).  A
# development version, X.Y.Z+dev-1, stays the same from commit to commit,
# so a snapshot adds its commit's time and hash, which sorts it after the
# snapshots before it, and still before the next release:
# X.Y.Z+dev-1+gitYYYYMMDD.HHMMSS.HASH.  packaging/deb.sh writes it, with
# dch, into the build's copy of debian/changelog, never into the
# repository; the build inside dpkg-buildpackage then finds it there.
# debian/changelog itself is Debian's tools' alone: packaging/changelog.sh
# writes it at each version, and nothing here reads it back.
#
# The program is upstream's, and builds without debian/: from the source
# archive with debian/ taken out, as a distribution that packages it its
# own way does.  Then the guides name the project's Debian package by the
# version it gives every release, X.Y.Z-1, and no Debian package is made.
set(LABIRYNT_DEBIAN OFF)
if(EXISTS ${PROJECT_SOURCE_DIR}/debian/control)
	set(LABIRYNT_DEBIAN ON)
endif()
# The release commit and its time, for the snapshot's version and for
# the packing (the notices name it; every file takes its time): git
# archive writes them into packaging/commit; a checkout asks git, and is
# configured again after each commit.  Neither: unknown, and empty.
file(STRINGS packaging/commit labirynt_commit LIMIT_COUNT 1)
if(labirynt_commit MATCHES "^\\$Format" AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
	find_program(LABIRYNT_GIT git)
	if(LABIRYNT_GIT)
		execute_process(COMMAND ${LABIRYNT_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%H\ %ct
			OUTPUT_VARIABLE labirynt_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
		execute_process(COMMAND ${LABIRYNT_GIT} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
			OUTPUT_VARIABLE labirynt_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
		if(EXISTS "${labirynt_git_dir}/logs/HEAD")
			set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${labirynt_git_dir}/logs/HEAD)
		endif()
	endif()
endif()
set(labirynt_commit_hash)
set(labirynt_commit_time)
if(labirynt_commit MATCHES "^([0-9a-f]+) ([0-9]+)$")
	set(labirynt_commit_hash ${CMAKE_MATCH_1})
	set(labirynt_commit_time ${CMAKE_MATCH_2})
	if(NOT LABIRYNT_RELEASED)
		string(SUBSTRING ${labirynt_commit_hash} 0 12 labirynt_hash)
		set(labirynt_epoch $ENV{SOURCE_DATE_EPOCH})
		set(ENV{SOURCE_DATE_EPOCH} ${labirynt_commit_time})
		string(TIMESTAMP labirynt_time "%Y%m%d.%H%M%S" UTC)
		set(ENV{SOURCE_DATE_EPOCH} "${labirynt_epoch}")
		string(APPEND LABIRYNT_DEB_VERSION "+git${labirynt_time}.${labirynt_hash}")
	endif()
endif()

set(guides)
foreach(guide README.md README.pl.md)
	add_custom_command(OUTPUT guides/${guide}
		COMMAND ${CMAKE_COMMAND} -D IN=${PROJECT_SOURCE_DIR}/${guide}
			-D OUT=${PROJECT_BINARY_DIR}/guides/${guide} "-D TAGS=${guide_tags}"
			-D VERSION=${LABIRYNT_VERSION} -D DEB_VERSION=${LABIRYNT_DEB_VERSION}
			-P ${PROJECT_SOURCE_DIR}/cmake/guide.cmake
		DEPENDS ${guide} cmake/guide.cmake
		VERBATIM)
	list(APPEND guides ${PROJECT_BINARY_DIR}/guides/${guide})
endforeach()
add_custom_target(guides ALL DEPENDS ${guides})
install(FILES ${guides} DESTINATION ${LABIRYNT_DOCDIR})

# The Debian architecture the compiler builds for, where dpkg knows it:
# the one whose hardening flags the program is checked against.
set(LABIRYNT_DPKG_HOST_ARCH)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_LIBRARY_ARCHITECTURE)
	find_program(LABIRYNT_DPKG_ARCHITECTURE dpkg-architecture)
	if(LABIRYNT_DPKG_ARCHITECTURE)
		execute_process(COMMAND ${LABIRYNT_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE}
				-q DEB_HOST_ARCH
			OUTPUT_VARIABLE LABIRYNT_DPKG_HOST_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
endif()

# The Debian package, where this build makes one: built by
# dpkg-buildpackage from the release's source, for that architecture,
# natively or across.  A toolchain whose program is for no one Debian
# architecture sets LABIRYNT_DEB to OFF.
option(LABIRYNT_DEB "Make a Debian package beside the archive where dpkg knows the architecture" ON)
set(LABIRYNT_DEB_ARCH "" CACHE STRING
	"Debian architecture of the .deb a release makes beside its archive; empty: none")
if(NOT LABIRYNT_DEB OR NOT LABIRYNT_DEBIAN)
	set_property(CACHE LABIRYNT_DEB_ARCH PROPERTY VALUE "")
elseif(LABIRYNT_DEB_ARCH STREQUAL "")
	set_property(CACHE LABIRYNT_DEB_ARCH PROPERTY VALUE "${LABIRYNT_DPKG_HOST_ARCH}")
endif()

# The manual pages tell the user where to report a problem, by the way the
# program came to them (LABIRYNT_REPORTS, cmake/man.cmake): a package of
# Debian's archive through Debian's bug tracker, as debian/rules asks;
# anything else to the maintainer of a release, whom the release maker
# gives (packaging/changelog.sh release, from DEBFULLNAME and DEBEMAIL) and
# debian/control keeps.  Where none is known, the pages name no address: a
# development build, a build without debian/, and a maintainer at an
# address that cannot exist (.invalid, as debian/control has it until a
# release names one).
set(LABIRYNT_REPORTS maintainer CACHE STRING
	"Where the manual pages send a problem: reportbug, maintainer or none")
set_property(CACHE LABIRYNT_REPORTS PROPERTY STRINGS reportbug maintainer none)
set(LABIRYNT_MAINTAINER "")
# dpkg's parser reads the field (packaging/control, on libdpkg-perl,
# which every release build has with dpkg-dev); a plain build without it
# names no one.
if(LABIRYNT_DEBIAN AND LABIRYNT_RELEASED)
	execute_process(COMMAND perl packaging/control maintainer WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
		RESULT_VARIABLE failed OUTPUT_VARIABLE LABIRYNT_MAINTAINER ERROR_VARIABLE why
		OUTPUT_STRIP_TRAILING_WHITESPACE)
	if(failed)
		labirynt_release_needs("perl with libdpkg-perl to read its maintainer: ${why}")
		message(STATUS "The manual pages name no maintainer: ${why}")
	endif()
	if(failed OR LABIRYNT_MAINTAINER MATCHES "\\.invalid>$")
		set(LABIRYNT_MAINTAINER "")
	endif()
endif()
if(LABIRYNT_DEBIAN)
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/control)
endif()
# The pages' example starts where the install they come with puts the
# sample maze: /usr for the Debian package, the prefix of a plain install
# (/usr/local, where the guides also copy the tar.gz's).
include(cmake/man.cmake)
foreach(page labirynt.1 labirynt.pl.1)
	labirynt_man_page(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/${page}
		"${LABIRYNT_REPORTS}" "${LABIRYNT_MAINTAINER}" "${LABIRYNT_VERSION}"
		"${LABIRYNT_RELEASE_DATE}" "${CMAKE_INSTALL_FULL_DOCDIR}/examples")
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/${page}.in)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS cmake/man.cmake)

# The build profiles under which packaging/tools.control names the tools
# that pack a release and those of this target (the cross compiler and its
# libraries), so that the record lists them beside debian/control's:
# pkg.labirynt.release, and pkg.labirynt.TARGET where the toolchain file
# names the target (windows, arm64, arm32).
set(LABIRYNT_PROFILE pkg.labirynt.release)
if(LABIRYNT_TARGET)
	string(APPEND LABIRYNT_PROFILE ",pkg.labirynt.${LABIRYNT_TARGET}")
endif()

set(LABIRYNT_SOURCE_ARCHIVE ${PROJECT_NAME}-${LABIRYNT_VERSION}-source.tar.gz)
set(labirynt_deb ${PROJECT_NAME}_${LABIRYNT_DEB_VERSION}_${LABIRYNT_DEB_ARCH})

# The packing script reads this, a setting a line, each value as it stands
# after the first '=': nothing in it is quoted, and nothing is run.  The
# tests that pack into a folder of their own read it too.  A release is
# tagged by its version; a development version has no tag.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pack.conf CONTENT "\
name=${PROJECT_NAME}
version=${LABIRYNT_VERSION}
tag=$<$<BOOL:${LABIRYNT_RELEASED}>:v${LABIRYNT_VERSION}>
product_version=${LABIRYNT_PRODUCT_VERSION}
deb_version=${LABIRYNT_DEB_VERSION}
commit=${labirynt_commit_hash}
time=${labirynt_commit_time}
source_archive=${LABIRYNT_SOURCE_ARCHIVE}
msi=$<$<BOOL:${LABIRYNT_FOR_WINDOWS}>:${LABIRYNT_ARCHIVE}.msi>
deb=$<$<BOOL:${LABIRYNT_DEB_ARCH}>:${labirynt_deb}.deb>
record=$<IF:$<BOOL:${LABIRYNT_DEB_ARCH}>,${labirynt_deb},${LABIRYNT_ARCHIVE}>.buildinfo
source=${PROJECT_SOURCE_DIR}
build=${PROJECT_BINARY_DIR}
archive=${LABIRYNT_ARCHIVE}
format=${LABIRYNT_ARCHIVE_FORMAT}
cmake=${CMAKE_COMMAND}
docdir=${LABIRYNT_DOCDIR}
map=${LABIRYNT_MAP}
deb_arch=${LABIRYNT_DEB_ARCH}
record_arch=${LABIRYNT_DPKG_HOST_ARCH}
profile=${LABIRYNT_PROFILE}
")

# What packing needs besides bash, tar and gzip.
set(LABIRYNT_PACK_NEEDS dpkg-genbuildinfo dpkg-distaddfile dpkg-parsechangelog)
if(NOT LABIRYNT_RELEASED)
	# A snapshot's version goes into the build's copy of debian/changelog.
	list(APPEND LABIRYNT_PACK_NEEDS dch)
endif()
if(LABIRYNT_FOR_WINDOWS)
	# The installer: packaging/msi.sh.
	list(APPEND LABIRYNT_PACK_NEEDS zip wixl msibuild faketime)
endif()
if(LABIRYNT_DEB_ARCH)
	list(APPEND LABIRYNT_PACK_NEEDS dpkg-buildpackage dh)
endif()
# A checkout packs its source archive with git; an unpacked source archive
# is itself the release's source.
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
	list(APPEND LABIRYNT_PACK_NEEDS git)
endif()
set(LABIRYNT_PACK_MISSING)
# The release's record is Debian's (dpkg-genbuildinfo), of debian/control.
if(NOT LABIRYNT_DEBIAN)
	list(APPEND LABIRYNT_PACK_MISSING "debian/ (the Debian packaging of the source tree)")
endif()
if(NOT LABIRYNT_BASH)
	list(APPEND LABIRYNT_PACK_MISSING bash)
endif()
foreach(tool IN LISTS LABIRYNT_PACK_NEEDS)
	string(MAKE_C_IDENTIFIER "LABIRYNT_${tool}" found)
	find_program(${found} ${tool})
	if(NOT ${found})
		list(APPEND LABIRYNT_PACK_MISSING ${tool})
	endif()
endforeach()

# The release, packed into packages/ of the build folder: the archive of
# the installed tree, the Debian package, their record and SHA256SUMS.  A
# release build (-DLABIRYNT_RELEASE=ON, as the release presets set it)
# also registers the release's checks, which read that folder, and stops
# where a tool for packing or checking is missing.
set(LABIRYNT_PACKAGES ${PROJECT_BINARY_DIR}/packages)
if(NOT LABIRYNT_PACK_MISSING)
	add_custom_target(packages
		COMMAND ${LABIRYNT_BASH} ${PROJECT_SOURCE_DIR}/packaging/pack.sh
			${PROJECT_BINARY_DIR}/pack.conf ${LABIRYNT_PACKAGES}
		DEPENDS labirynt guides
		USES_TERMINAL
		VERBATIM)
endif()

if(LABIRYNT_PACK_MISSING)
	list(JOIN LABIRYNT_PACK_MISSING ", " missing)
	labirynt_release_needs("${missing} to pack it")
	message(STATUS "No packages target, for want of ${missing}")
endif()
if(LABIRYNT_RELEASE AND NOT BUILD_TESTING)
	message(FATAL_ERROR "A release is checked by its tests: configure it with -DBUILD_TESTING=ON.")
endif()
