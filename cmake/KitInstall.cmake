# SPDX-License-Identifier: MIT
# Installing a program and its manual page. Each page is made from its
# template with the kit's version, its release date and the programs' names
# as installed, and installed as it is: compressing it is the packaging
# tool's job (debhelper's dh_compress, or cmake/KitDebianFiles.cmake for the
# package that CPack makes).

# The programs are installed as kit-freshtag, kit-codeprint and kit-client:
# a program named plainly `client` on every user's PATH would be anybody's,
# and one prefix for all three keeps the kit's programs together. The
# programs built keep their own names; a prefix of "" installs those.
set(KIT_PROGRAM_PREFIX "kit-" CACHE STRING
    "Put in front of the names of the installed programs and their manual pages")

# Each program's installed name, for the manual pages (@KIT_CLIENT@, ...).
foreach(kit_program IN ITEMS freshtag codeprint codeprintsum client)
    string(TOUPPER ${kit_program} kit_upper)
    set(KIT_${kit_upper} ${KIT_PROGRAM_PREFIX}${kit_program})
endforeach()

# kit_install_program(PROGRAM): the program, and PROGRAM.1.in in the current
# source folder made into PROGRAM.1 in the build folder, installed in
# section 1, both under the installed name.
function(kit_install_program program)
    # A target's own install rule cannot rename it, and only such a rule
    # strips what it installs (cmake --install --strip, CPack): a renamed
    # copy is stripped here as that rule would strip it.
    if(KIT_PROGRAM_PREFIX)
        set(installed ${CMAKE_INSTALL_BINDIR}/${KIT_PROGRAM_PREFIX}${program})
        install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR}
                RENAME ${KIT_PROGRAM_PREFIX}${program})
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
                                RESULT_VARIABLE failed)
                if(failed)
                    message(FATAL_ERROR \"could not strip ${installed}\")
                endif()
            endif()")
    else()
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
    string(TOUPPER ${KIT_PROGRAM_PREFIX}${program} KIT_PAGE_TITLE)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    configure_file(${program}.1.in ${page} @ONLY)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${KIT_PROGRAM_PREFIX}${program}.1)
endfunction()
