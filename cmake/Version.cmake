# A release is its entry in CHANGELOG.md: the newest "## VERSION (DATE)"
# heading gives the version and the release date, and everything that
# names either takes it from here, through the build (pack.conf for the
# packing) or, for the shell tools, labirynt_changelog of packaging/lib.sh,
# the one other reader of these headings.  Between releases the file starts
# with "## Unreleased", and what is built then is a development version,
# VERSION+dev, which sorts after the last release and before any next one,
# whatever number that will get.
#
# labirynt_read_changelog(FILE) sets, in the caller's scope:
#   LABIRYNT_VERSION          X.Y.Z, or X.Y.Z+dev between releases
#   LABIRYNT_RELEASED         ON for a release, OFF between releases
#   LABIRYNT_RELEASED_VERSION X.Y.Z, the newest release, as project() takes it
#   LABIRYNT_RELEASE_DATE     its YYYY-MM-DD
#   LABIRYNT_DEB_VERSION      the Debian package's, X.Y.Z-1 or X.Y.Z+dev-1,
#                             before a snapshot adds its commit
#   LABIRYNT_WINDOWS_TWEAK    the fourth number Windows shows: 0 for a
#                             release, 1 for X.Y.Z+dev
#   LABIRYNT_PRODUCT_VERSION  the installer's: X.Y.Z, or X.Y.Z.1
# and stops where a heading is out of form.
function(labirynt_read_changelog file)
	# file(STRINGS) drops carriage returns: a file saved with CR LF reads
	# the same.
	file(STRINGS ${file} headings REGEX "^## ")
	if(NOT headings)
		message(FATAL_ERROR "${file}: no heading \"## VERSION (YYYY-MM-DD)\" or \"## Unreleased\"")
	endif()
	list(GET headings 0 newest)
	list(FILTER headings INCLUDE REGEX "^## [0-9]")
	if(NOT headings)
		message(FATAL_ERROR "${file}: no release heading \"## VERSION (YYYY-MM-DD)\"")
	endif()
	list(GET headings 0 release)
	if(NOT release MATCHES "^## ([0-9]+)\\.([0-9]+)\\.([0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
		message(FATAL_ERROR "${file}: the newest release heading is \"${release}\"; "
			"a release heading is \"## VERSION (YYYY-MM-DD)\"")
	endif()
	set(released ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
	set(date ${CMAKE_MATCH_4})
	if(newest STREQUAL release)
		set(version ${released})
		set(is_release ON)
		set(tweak 0)
	elseif(newest STREQUAL "## Unreleased")
		set(version ${released}+dev)
		set(is_release OFF)
		# Windows compares three numbers: X.Y.Z.1 is shown apart from the
		# release, and each replaces the other.
		set(tweak 1)
	else()
		message(FATAL_ERROR "${file}: \"${newest}\" is neither a release heading "
			"(\"## VERSION (YYYY-MM-DD)\") nor \"## Unreleased\"")
	endif()
	set(product ${released})
	if(tweak)
		string(APPEND product .${tweak})
	endif()
	set(LABIRYNT_VERSION ${version} PARENT_SCOPE)
	set(LABIRYNT_RELEASED ${is_release} PARENT_SCOPE)
	set(LABIRYNT_RELEASED_VERSION ${released} PARENT_SCOPE)
	set(LABIRYNT_RELEASE_DATE ${date} PARENT_SCOPE)
	set(LABIRYNT_DEB_VERSION ${version}-1 PARENT_SCOPE)
	set(LABIRYNT_WINDOWS_TWEAK ${tweak} PARENT_SCOPE)
	set(LABIRYNT_PRODUCT_VERSION ${product} PARENT_SCOPE)
endfunction()
