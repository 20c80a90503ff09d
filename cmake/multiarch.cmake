# Debian's cross compilers bring copies of the target's C and C++ libraries
# (libc6-dev-arm64-cross and the like) that Debian's security updates do
# not reach; the target architecture's own packages (libc6-dev:arm64,
# libstdc++-12-dev:arm64), installed through multiarch, get them.  This
# points the cross compiler at those: their headers before its own, their
# start files and libraries before its own.
#
# usage (in a toolchain file, after CMAKE_CXX_COMPILER):
#   labirynt_use_multiarch(TRIPLET DEBIAN_ARCH)
macro(labirynt_use_multiarch triplet arch)
	execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion
		OUTPUT_VARIABLE _labirynt_gcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _labirynt_failed)
	if(_labirynt_failed)
		message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run: install g++-${triplet}")
	endif()
	string(REGEX REPLACE "\\..*" "" _labirynt_gcc "${_labirynt_gcc}")
	set(_labirynt_lib /usr/lib/${triplet})
	set(_labirynt_gcclib /usr/lib/gcc/${triplet}/${_labirynt_gcc})
	foreach(_labirynt_file ${_labirynt_lib}/libc.a ${_labirynt_gcclib}/libstdc++.a
			/usr/include/${triplet}/c++/${_labirynt_gcc})
		if(NOT EXISTS ${_labirynt_file})
			message(FATAL_ERROR "${_labirynt_file} is missing: the ${arch} programs link the "
				"${arch} packages' libraries.  As root: dpkg --add-architecture ${arch}; "
				"apt-get update; apt-get install libc6-dev:${arch} libstdc++-${_labirynt_gcc}-dev:${arch}")
		endif()
	endforeach()
	# -nostdinc drops the compiler's whole search list; it is laid again
	# in its order, with the target's packages in place of the copies.
	string(JOIN " " _labirynt_includes -nostdinc
		-isystem /usr/include/c++/${_labirynt_gcc}
		-isystem /usr/include/${triplet}/c++/${_labirynt_gcc}
		-isystem /usr/include/c++/${_labirynt_gcc}/backward
		-isystem ${_labirynt_gcclib}/include
		-isystem /usr/include/${triplet}
		-isystem /usr/include)
	set(CMAKE_CXX_FLAGS_INIT "${_labirynt_includes}")
	set(CMAKE_C_FLAGS_INIT "-nostdinc -isystem ${_labirynt_gcclib}/include -isystem /usr/include/${triplet} -isystem /usr/include")
	# -B: the start files (crt1.o, crtbegin.o) come from the prefixes first.
	set(CMAKE_EXE_LINKER_FLAGS_INIT
		"-B${_labirynt_lib}/ -B${_labirynt_gcclib}/ -L${_labirynt_gcclib} -L${_labirynt_lib}")
	set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
	set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
endmacro()
