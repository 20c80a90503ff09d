# Cross-build for 32-bit ARM Linux with Debian's armel cross compiler, which
# builds for ARMv5TE: its static program runs on every Raspberry Pi, from
# the ARMv6 of the Pi Zero and Pi 1 up, under a 32-bit or a 64-bit kernel.
# Debian's armhf compiler builds for ARMv7, which the ARMv6 Pis lack.  The
# programs run here under qemu-user as the ARM1176, the Pi Zero's processor,
# so that an instruction newer than ARMv6 fails the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -cpu arm1176 -L /usr/arm-linux-gnueabi)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The release is named for the machines it runs on, not for one Debian
# architecture: labirynt-VERSION-Linux-arm32.tar.gz.  It has no .deb: an
# armel package installs on no Raspberry Pi OS, and an armhf one would
# install on every 32-bit one and then fail on the ARMv6 Pis.
set(LABIRYNT_PROCESSOR arm32)
set(LABIRYNT_DEB OFF)
set(LABIRYNT_TARGET arm32)
# It links the cross compiler's own copies of the C and C++ libraries
# (libc6-dev-armel-cross): Debian's armel C library cannot stand beside
# this machine's through multiarch while the security archive serves
# no armel build of the version installed here.
