# The program for 32-bit x86 (the PCs with ISA slots), built on a 64-bit x86 Debian with the
# host's compilers in their -m32 mode and the i386 multiarch libraries (scripts/ensure-deps.sh
# --i386 installs them). Such a machine runs the 32-bit programs as they are, so the tests and
# the package's library check run here too: this is no cross build.
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# What the package says it is built for; cpack asks dpkg otherwise, which names the host.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
# The libraries are the i386 ones, also where a find module asks pkg-config first (expat);
# the host's 64-bit folders are not searched at all, so that a missing i386 package is told
# when the build is configured rather than when it links.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
