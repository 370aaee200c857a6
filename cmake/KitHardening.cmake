# SPDX-License-Identifier: MIT
# The compile and link flags of Debian's hardened builds, for the kit's own
# targets: stack protector, fortified libc calls, stack clash protection,
# control-flow protection (x86) or branch protection (arm64),
# position-independent executables, and a GOT made read-only after start-up
# (RELRO with immediate binding).
#
# A distribution that builds the kit passes its own choice of these in
# CPPFLAGS, CXXFLAGS and LDFLAGS. Those win: a flag is added here only where
# the flags that reach the compiler and the linker say nothing of it
# (CPPFLAGS reach the compiler through KitPreprocessorFlags.cmake).
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

option(KIT_HARDENING "Build the kit's targets with hardening flags" ON)

if(KIT_HARDENING)
    check_pie_supported(LANGUAGES CXX)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" kit_build_type)
    set(kit_given_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${kit_build_type}}")
    set(kit_given_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${kit_build_type}}")

    # Each flag that the distribution's flags do not already decide.
    set(kit_hardening_compile_flags "")
    if(NOT kit_given_compile_flags MATCHES "-f(no-)?stack-protector")
        list(APPEND kit_hardening_compile_flags -fstack-protector-strong)
    endif()
    if(NOT kit_given_compile_flags MATCHES "-f(no-)?stack-clash-protection")
        list(APPEND kit_hardening_compile_flags -fstack-clash-protection)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
        if(NOT kit_given_compile_flags MATCHES "-f(no-)?cf-protection")
            list(APPEND kit_hardening_compile_flags -fcf-protection)
        endif()
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        if(NOT kit_given_compile_flags MATCHES "-mbranch-protection")
            list(APPEND kit_hardening_compile_flags -mbranch-protection=standard)
        endif()
    endif()

    if(NOT kit_given_compile_flags MATCHES "_FORTIFY_SOURCE")
        # Level 3 needs a recent compiler and C library; elsewhere the C
        # library warns that it falls back to 2, which -Werror turns into a
        # failure. Some compilers define the macro themselves, hence -U.
        set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -Werror")
        check_cxx_source_compiles("#include <cstring>\nint main() { return 0; }" KIT_HAVE_FORTIFY_SOURCE_3)
        unset(CMAKE_REQUIRED_FLAGS)
        if(KIT_HAVE_FORTIFY_SOURCE_3)
            set(kit_fortify_level 3)
        else()
            set(kit_fortify_level 2)
        endif()
        # The fortified calls are only there where the compiler optimizes.
        set(kit_optimized $<NOT:$<CONFIG:Debug>>)
        list(APPEND kit_hardening_compile_flags
             $<${kit_optimized}:-U_FORTIFY_SOURCE> $<${kit_optimized}:-D_FORTIFY_SOURCE=${kit_fortify_level}>)
    endif()

    set(kit_hardening_link_flags "")
    if(NOT kit_given_link_flags MATCHES "relro")
        list(APPEND kit_hardening_link_flags LINKER:-z,relro)
    endif()
    if(NOT kit_given_link_flags MATCHES "-z[ ,]*now")
        list(APPEND kit_hardening_link_flags LINKER:-z,now)
    endif()
endif()

function(kit_hardening target)
    if(NOT KIT_HARDENING)
        return()
    endif()
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE ${kit_hardening_compile_flags})
    target_link_options(${target} PRIVATE ${kit_hardening_link_flags})
endfunction()
