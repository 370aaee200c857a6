# SPDX-License-Identifier: MIT
# A Debian package of the three programs, their manual pages, the licence and
# the release notes, made with `cpack -G DEB` in the build folder.

# The default contact has no real mail host, which lintian reports as
# bogus-mail-host; a packager sets a real one.
set(KIT_PACKAGE_CONTACT "codeprint kit maintainers <maintainers@localhost>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The codeprint kit authors")
set(CPACK_PACKAGE_CONTACT "${KIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random UUIDs, source fingerprints and a log client")
# CPack puts the summary first, as the synopsis; each line of the long
# description is a line of the control file, at most 80 columns long.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three small command-line tools: freshtag prints a random version-4 UUID;
codeprint prints the MD5 fingerprint of a C-like source text after dropping
its comments and collapsing its white space; client sends one log datagram
to the log daemon on this machine and prints its acknowledgement.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
