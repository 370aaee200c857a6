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

# `cpack --config CPackSourceConfig.cmake` packs the sources alone.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git/" "/\\\\.git$" "/build/" "/build-[^/]*/" "/CMakeUserPresets\\\\.json$"
    "/crash-" "/leak-" "/oom-" "/timeout-" "/slow-unit-" "/\\\\.vscode/" "/\\\\.idea/" "~$" "\\\\.swp$")
include(CPack)
