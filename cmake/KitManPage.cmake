# SPDX-License-Identifier: MIT
# Manual pages and documents as Debian installs them: the page made from its
# template with the kit's version and release date, then compressed with
# `gzip -9n` (no name or time stamp, so that builds are reproducible).

# kit_gzip(SOURCE OUTPUT): makes OUTPUT, SOURCE compressed, as part of `all`.
function(kit_gzip source output)
    get_filename_component(name ${output} NAME)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(kit-gzip-${name} ALL DEPENDS ${output})
endfunction()

# kit_man_page(PROGRAM): PROGRAM.1.in in the current source folder becomes
# PROGRAM.1 and PROGRAM.1.gz in the build folder; the latter is installed.
function(kit_man_page program)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    configure_file(${program}.1.in ${page} @ONLY)
    kit_gzip(${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
