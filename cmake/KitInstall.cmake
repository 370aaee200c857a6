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

# git-reformats and git-code-blame are git subcommands, found by git under
# those names alone (`git reformats`, `git code-blame`): no prefix is put in
# front of them.

# Each program's installed name, for the manual pages (@KIT_CLIENT@, ...).
foreach(kit_program IN ITEMS freshtag codeprint codeprintsum client)
    string(TOUPPER ${kit_program} kit_upper)
    set(KIT_${kit_upper} ${KIT_PROGRAM_PREFIX}${kit_program})
endforeach()
set(KIT_GIT_REFORMATS git-reformats)

# kit_install_program(PROGRAM [INSTALLED_NAME NAME] [BASH_COMPLETION]): the
# program, and PROGRAM.1.in in the current source folder made into
# PROGRAM.1 in the build folder, installed in section 1, both under the
# installed name: the prefix and PROGRAM, or NAME. With BASH_COMPLETION,
# also the completion for bash of that name in packaging/bash-completion,
# where bash-completion's loader looks for a command's by its name (and
# git's completion asks it for git-SUBCOMMAND's).
function(kit_install_program program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "BASH_COMPLETION" "INSTALLED_NAME" "")
    set(name ${KIT_PROGRAM_PREFIX}${program})
    if(arg_INSTALLED_NAME)
        set(name ${arg_INSTALLED_NAME})
    endif()
    # A target's own install rule cannot rename it, and only such a rule
    # strips what it installs (cmake --install --strip, CPack): a renamed
    # copy is stripped here as that rule would strip it.
    if(NOT name STREQUAL program)
        set(installed ${CMAKE_INSTALL_BINDIR}/${name})
        install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR}
                RENAME ${name})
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
    string(TOUPPER ${name} KIT_PAGE_TITLE)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    configure_file(${program}.1.in ${page} @ONLY)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${name}.1)
    if(arg_BASH_COMPLETION)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/${name}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    endif()
endfunction()
