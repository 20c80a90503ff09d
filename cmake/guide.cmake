# Writes one copy of a user's guide: the lines marked for other copies, or
# for the source tree alone, left out, and runs of blank lines made one.
# Marks stand on lines of their own: <!-- only: TAG... --> up to
# <!-- end -->, or, for lines that the repository's own page must not
# show, <!-- only: TAG... up to -->, which makes them a comment there.
#
# The files of a release are named by their version, which the repository's
# guides cannot know: there, labirynt-VERSION-... and labirynt_VERSION_...
# (WERSJA in the Polish guide) stand for it, and each copy names its own:
# the version in labirynt-VERSION-..., the Debian package's version, with
# its revision, in labirynt_VERSION_... (as labirynt_1.5.0-1_amd64.deb).
#
# usage: cmake -D IN=README.md -D OUT=FILE -D "TAGS=linux;tar.gz"
#              [-D VERSION=1.5.0 -D DEB_VERSION=1.5.0-1] -P guide.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} text)
set(out)
set(inside OFF)
set(keep OFF)
set(blank OFF)
# Line by line through the text itself: a list would split at ';' and join
# at unbalanced '['.
while(NOT text STREQUAL "")
	string(FIND "${text}" "\n" end)
	if(end EQUAL -1)
		set(line "${text}")
		set(text "")
	else()
		string(SUBSTRING "${text}" 0 ${end} line)
		math(EXPR end "${end} + 1")
		string(SUBSTRING "${text}" ${end} -1 text)
	endif()
	# The tags end before " -->", or with the line in the form that the
	# repository's page does not show.
	if(line MATCHES "^<!-- only: ([^>]*[^ >-])( -->)?$")
		string(REPLACE " " ";" marked "${CMAKE_MATCH_1}")
		set(keep OFF)
		foreach(tag IN LISTS TAGS)
			if(tag IN_LIST marked)
				set(keep ON)
			endif()
		endforeach()
		set(inside ON)
	elseif(inside AND (line STREQUAL "<!-- end -->" OR line STREQUAL "-->"))
		set(inside OFF)
	elseif(NOT inside OR keep)
		if(NOT line STREQUAL "")
			string(APPEND out "${line}\n")
			set(blank OFF)
		elseif(NOT blank)
			string(APPEND out "\n")
			set(blank ON)
		endif()
	endif()
endwhile()
if(DEFINED VERSION)
	if(NOT DEFINED DEB_VERSION)
		set(DEB_VERSION ${VERSION})
	endif()
	foreach(word VERSION WERSJA)
		string(REPLACE "labirynt-${word}-" "labirynt-${VERSION}-" out "${out}")
		string(REPLACE "labirynt_${word}_" "labirynt_${DEB_VERSION}_" out "${out}")
	endforeach()
endif()
file(WRITE ${OUT} "${out}")
