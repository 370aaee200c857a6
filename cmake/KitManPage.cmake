# SPDX-License-Identifier: MIT
# Manual pages: each made from its template with the kit's version and
# release date, and installed as it is. Compressing it is the packaging
# tool's job (debhelper's dh_compress, or cmake/KitDebianFiles.cmake for the
# package that CPack makes).

# kit_man_page(PROGRAM): PROGRAM.1.in in the current source folder becomes
# PROGRAM.1 in the build folder, installed in section 1.
function(kit_man_page program)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    configure_file(${program}.1.in ${page} @ONLY)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
