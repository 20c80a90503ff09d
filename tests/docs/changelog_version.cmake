# Prints what the build makes of the changelog CHANGELOG: the version, the
# release date, whether it is a release, and the installer's version, on
# one line; or stops as the build would.
#
# usage: cmake -D CHANGELOG=FILE -P changelog_version.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Version.cmake)
labirynt_read_changelog(${CHANGELOG})
message(NOTICE "${LABIRYNT_VERSION} ${LABIRYNT_RELEASE_DATE} ${LABIRYNT_RELEASED} "
	"${LABIRYNT_PRODUCT_VERSION} ${LABIRYNT_DEB_VERSION}")
