# The protections that Debian gives its own packages
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all with dpkg-buildflags, Debian 12
# and 13 together), for every program this project builds: the static one
# in the tar.gz, the .deb's, and the Windows exe.  tests/package checks the
# list against dpkg-buildflags wherever that is installed, and reads the
# shipped binaries for the result.
include(CheckCXXCompilerFlag)

option(LABIRYNT_HARDEN "Build with stack, buffer and relocation protections" ON)

# Adds each flag the compiler takes to labirynt_options.
function(labirynt_harden_with)
	foreach(flag IN LISTS ARGN)
		string(MAKE_C_IDENTIFIER "LABIRYNT_HAS${flag}" has)
		check_cxx_compiler_flag(${flag} ${has})
		if(${has})
			target_compile_options(labirynt_options INTERFACE ${flag})
		endif()
	endforeach()
endfunction()

if(NOT LABIRYNT_HARDEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	return()
endif()

if(LABIRYNT_FOR_WINDOWS)
	# mingw-w64 takes the guard from libssp, which the static link puts
	# into the exe: no new DLL.  ASLR, high-entropy ASLR and NX are the
	# linker's defaults.
	labirynt_harden_with(-fstack-protector-strong)
	if(LABIRYNT_HAS_fstack_protector_strong)
		# At the link too: that is what brings in libssp.
		target_link_options(labirynt_options INTERFACE -fstack-protector-strong)
	endif()
	return()
endif()

labirynt_harden_with(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
# ARM's branch protection (BTI and PAC); clang for x86 takes the flag
# with no more than a warning, so it goes by the machine.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
	labirynt_harden_with(-mbranch-protection=standard)
endif()
# A compiler that defines its own fortify level (Ubuntu's) would otherwise
# warn of the redefinition; glibc warns, too, when nothing is optimised.
target_compile_options(labirynt_options INTERFACE -Wformat -Werror=format-security -Wdate-time
	$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)

# Position-independent code throughout, so that the static program can be a
# static PIE; the dynamic one is a PIE by the compiler's default, as on every
# distribution today (CMake's own -pie, from check_pie_supported, would come
# after -static-pie and undo it).  Read-only relocations, bound at start.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT APPLE)
	target_link_options(labirynt_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
