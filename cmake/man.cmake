# Writes a manual page from its template: the @NAMES@ filled in, and of the
# template's sections on reporting a problem the one for the way the
# program came to its user, or none.  Those sections stand between
# comment lines of their own:
#   .\" reporting: WAY     up to the next such line; WAY is reportbug or
#                          maintainer
#   .\" reporting: end     the end of the last one
# REPORTS is the way:
#   reportbug   a package of Debian's archive, whose users report through
#               Debian's bug tracker
#   maintainer  the project's own packages and builds: to MAINTAINER, the
#               maintainer's name and address; without one, as none
#   none        nowhere: the page names no address at all
#
# usage: cmake -D IN=man/labirynt.1.in -D OUT=FILE -D REPORTS=WAY
#              [-D MAINTAINER="Name <address>"] -D VERSION=1.5.0
#              -D DATE=2026-12-16 -D EXAMPLES=/usr/share/doc/labirynt/examples
#              -P man.cmake
# or, included, labirynt_man_page(IN OUT REPORTS MAINTAINER VERSION DATE
# EXAMPLES) in a configure.
cmake_minimum_required(VERSION 3.25)

# roff's escapes for what a page quotes as text: a backslash is an escape,
# and a hyphen a place to break.
function(labirynt_man_text text out)
	string(REPLACE "\\" "\\e" text "${text}")
	string(REPLACE "-" "\\-" text "${text}")
	set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(labirynt_man_page in out reports maintainer version date examples)
	if(reports STREQUAL "maintainer" AND maintainer STREQUAL "")
		set(reports none)
	endif()
	if(NOT reports MATCHES "^(reportbug|maintainer|none)$")
		message(FATAL_ERROR "A manual page reports problems by reportbug, maintainer or none, not \"${reports}\"")
	endif()
	file(READ ${in} text)
	set(page "")
	set(keep ON)
	set(marker "\n.\\\" reporting: ")
	while(NOT text STREQUAL "")
		string(FIND "${text}" "${marker}" at)
		if(at EQUAL -1)
			if(keep)
				string(APPEND page "${text}")
			endif()
			break()
		endif()
		math(EXPR at "${at} + 1")
		if(keep)
			string(SUBSTRING "${text}" 0 ${at} part)
			string(APPEND page "${part}")
		endif()
		string(SUBSTRING "${text}" ${at} -1 text)
		string(FIND "${text}" "\n" end)
		if(end EQUAL -1)
			message(FATAL_ERROR "${in}: ends in a reporting marker")
		endif()
		string(SUBSTRING "${text}" 0 ${end} line)
		math(EXPR end "${end} + 1")
		string(SUBSTRING "${text}" ${end} -1 text)
		string(REGEX REPLACE "^\\.\\\\\" reporting: " "" way "${line}")
		if(NOT way MATCHES "^(reportbug|maintainer|end)$")
			message(FATAL_ERROR "${in}: \"${line}\" names no way of reporting")
		endif()
		if(way STREQUAL "end" OR way STREQUAL reports)
			set(keep ON)
		else()
			set(keep OFF)
		endif()
	endwhile()
	set(LABIRYNT_VERSION "${version}")
	set(LABIRYNT_RELEASE_DATE "${date}")
	labirynt_man_text("${examples}" LABIRYNT_EXAMPLES_MAN)
	labirynt_man_text("${maintainer}" LABIRYNT_MAINTAINER_MAN)
	file(CONFIGURE OUTPUT ${out} CONTENT "${page}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	if(NOT DEFINED MAINTAINER)
		set(MAINTAINER "")
	endif()
	labirynt_man_page(${IN} ${OUT} "${REPORTS}" "${MAINTAINER}" "${VERSION}" "${DATE}" "${EXAMPLES}")
endif()
