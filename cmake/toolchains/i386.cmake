# Cross build for i686 Linux with Debian's i686-linux-gnu compiler; CTest runs the
# target's programs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386 -L /usr/i686-linux-gnu)

# Under qemu-i386 a dynamically linked i386 program hangs in the child after
# fork; statically linked ones do not. The test programs fork to start the
# programs under test, so they are linked statically (the kit's programs
# themselves stay as they are).
set(KIT_STATIC_TESTS ON CACHE BOOL "Link the test programs statically")
