# A release is its entry in CHANGELOG.md: the newest "## VERSION (DATE)"
# heading gives the version and the release date.  Between releases the
# file starts with "## Unreleased", and what is built then is VERSION+dev,
# which sorts after the last release and before any next one, whatever
# number that will get.  Everything that names the version takes it from
# here, or, in the shell tools, from labirynt_changelog of packaging/lib.sh,
# the one other reader of these headings.
#
# labirynt_read_changelog(FILE) sets LABIRYNT_VERSION (X.Y.Z or X.Y.Z+dev),
# LABIRYNT_RELEASED (ON or OFF), LABIRYNT_RELEASED_VERSION and
# LABIRYNT_RELEASE_DATE (the newest release's X.Y.Z and YYYY-MM-DD),
# LABIRYNT_DEB_VERSION (X.Y.Z-1, X.Y.Z+dev-1 before a snapshot adds its
# commit), and the numbers Windows shows and compares: only three, so
# X.Y.Z+dev is X.Y.Z.1 (LABIRYNT_WINDOWS_TWEAK 1), shown apart from the
# release, and each replaces the other (LABIRYNT_PRODUCT_VERSION, the
# installer's, X.Y.Z or X.Y.Z.1).  A heading out of form stops the build.
function(labirynt_read_changelog file)
	# file(STRINGS) drops carriage returns: a file saved with CR LF reads
	# the same.
	file(STRINGS ${file} headings REGEX "^## ")
	set(form "\"## VERSION (YYYY-MM-DD)\"")
	if(NOT headings)
		message(FATAL_ERROR "${file}: no heading ${form} or \"## Unreleased\"")
	endif()
	list(GET headings 0 newest)
	list(FILTER headings INCLUDE REGEX "^## [0-9]")
	set(release "")
	if(headings)
		list(GET headings 0 release)
	endif()
	if(NOT release MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
		message(FATAL_ERROR "${file}: the newest release heading is \"${release}\", not ${form}")
	endif()
	set(LABIRYNT_RELEASED_VERSION ${CMAKE_MATCH_1} PARENT_SCOPE)
	set(LABIRYNT_RELEASE_DATE ${CMAKE_MATCH_2} PARENT_SCOPE)
	set(version ${CMAKE_MATCH_1})
	set(product ${CMAKE_MATCH_1})
	if(newest STREQUAL release)
		set(released ON)
		set(tweak 0)
	elseif(newest STREQUAL "## Unreleased")
		set(released OFF)
		set(tweak 1)
		string(APPEND version +dev)
		string(APPEND product .1)
	else()
		message(FATAL_ERROR "${file}: \"${newest}\" is neither ${form} nor \"## Unreleased\"")
	endif()
	set(LABIRYNT_VERSION ${version} PARENT_SCOPE)
	set(LABIRYNT_RELEASED ${released} PARENT_SCOPE)
	set(LABIRYNT_DEB_VERSION ${version}-1 PARENT_SCOPE)
	set(LABIRYNT_WINDOWS_TWEAK ${tweak} PARENT_SCOPE)
	set(LABIRYNT_PRODUCT_VERSION ${product} PARENT_SCOPE)
endfunction()
