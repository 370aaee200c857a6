# SPDX-License-Identifier: MIT
# The compile and link flags of Debian's hardened builds, for the kit's own
# targets: stack protector, fortified libc calls, stack clash and (on x86)
# control-flow protection, position-independent executables, and a GOT made
# read-only after start-up (RELRO with immediate binding).
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

option(KIT_HARDENING "Build the kit's targets with hardening flags" ON)

if(KIT_HARDENING)
    check_pie_supported(LANGUAGES CXX)
    # Level 3 needs a recent compiler and C library; elsewhere the C library
    # warns that it falls back to 2, which -Werror turns into a failure.
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -Werror")
    check_cxx_source_compiles("#include <cstring>\nint main() { return 0; }" KIT_HAVE_FORTIFY_SOURCE_3)
    unset(CMAKE_REQUIRED_FLAGS)
    if(KIT_HAVE_FORTIFY_SOURCE_3)
        set(kit_fortify_level 3)
    else()
        set(kit_fortify_level 2)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
        set(kit_on_x86 ON)
    else()
        set(kit_on_x86 OFF)
    endif()
endif()

function(kit_hardening target)
    if(NOT KIT_HARDENING)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -fstack-clash-protection)
    if(kit_on_x86)
        target_compile_options(${target} PRIVATE -fcf-protection)
    endif()
    # The fortified calls are only there where the compiler optimizes.
    target_compile_options(${target} PRIVATE
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${kit_fortify_level}>)
    target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
endfunction()
