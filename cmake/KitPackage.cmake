# SPDX-License-Identifier: MIT
# A Debian package of the programs, their manual pages, the licence and
# the release notes, made with `cpack -G DEB` in the build folder.

# The default contact has no real mail host, which lintian reports as
# bogus-mail-host; a packager sets a real one.
set(KIT_PACKAGE_CONTACT "codeprint kit maintainers <maintainers@localhost>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The codeprint kit authors")
set(CPACK_PACKAGE_CONTACT "${KIT_PACKAGE_CONTACT}")
# The package's description, as Debian's packaging states it once: the
# synopsis on the Description line of packaging/debian/control, the long
# description on the lines after it, each with one blank in front, which
# CPack puts back.
file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/control kit_control)
if(NOT kit_control MATCHES "\nDescription: ([^\n]+)\n(( [^\n]*\n)+)")
    message(FATAL_ERROR "packaging/debian/control has no Description to take")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) " "\\1" kit_description "${CMAKE_MATCH_2}")
string(STRIP "${kit_description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# git-reformats and git-code-blame run git; the other programs need none of
# it, and whoever runs `git reformats` or `git code-blame` has it. As
# packaging/debian/control says.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS git)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# `cmake --install` leaves compressing the manual pages and adding a
# copyright file and a changelog to a distribution's own tools; the package
# made here does that itself, in its staging folder, and only for a release
# that NEWS.md records.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/KitDebianFiles.cmake)
set(CPACK_KIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_KIT_RELEASED ${KIT_RELEASED})
set(CPACK_KIT_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_KIT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# `cpack --config CPackSourceConfig.cmake` packs the sources alone.
set(CPACK_SOURCE_GENERATOR TGZ)
# The patterns are matched against whole paths, so each is anchored to the
# source folder: the tree may itself lie under a folder named build, as in
# Debian's build daemons. The folder's name is made literal by putting each
# character that a regular expression reads otherwise in brackets.
string(REGEX REPLACE "([.+*?()|{}$])" "[\\1]" kit_source_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "")
foreach(kit_ignored IN ITEMS "[.]git(/|$)" "build(/|$)" "build-[^/]*(/|$)" "CMakeUserPresets[.]json$"
                             "(.*/)?(crash|leak|oom|timeout|slow-unit)-[^/]*$" "(.*/)?[.](vscode|idea)/"
                             "(.*/)?[^/]*~$" "(.*/)?[^/]*[.]swp$")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "^${kit_source_pattern}/${kit_ignored}")
endforeach()
include(CPack)
