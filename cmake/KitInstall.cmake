# SPDX-License-Identifier: MIT
# Installing a program and its manual page. Each page is made from its
# template with the kit's version and release date, and installed as it is:
# compressing it is the packaging tool's job (debhelper's dh_compress, or
# cmake/KitDebianFiles.cmake for the package that CPack makes).

# A distribution may have to rename what it installs (`client` is a generic
# name), as autotools' --program-prefix does; the programs built keep their
# names.
set(KIT_PROGRAM_PREFIX "" CACHE STRING
    "Put in front of the names of the installed programs and their manual pages")

# kit_install_program(PROGRAM): the program, and PROGRAM.1.in in the current
# source folder made into PROGRAM.1 in the build folder, installed in
# section 1.
function(kit_install_program program)
    # Only a target's own install rule strips it (cmake --install --strip,
    # CPack); a renamed copy is left for the distribution's tools to strip.
    if(KIT_PROGRAM_PREFIX)
        install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR}
                RENAME ${KIT_PROGRAM_PREFIX}${program})
    else()
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    configure_file(${program}.1.in ${page} @ONLY)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${KIT_PROGRAM_PREFIX}${program}.1)
endfunction()
