# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the kit is installed in the
# staging folder of the Debian package: what Debian's tools would add, made
# here as lintian expects it. The manual pages compressed with `gzip -9n`
# (no name or time stamp, so that builds are reproducible), the licence as a
# machine-readable copyright file, and NEWS.md as a compressed Debian
# changelog.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
if(NOT CPACK_KIT_RELEASED)
    message(FATAL_ERROR "NEWS.md must start with the release of ${CPACK_PACKAGE_VERSION}, as "
                        "'## ${CPACK_PACKAGE_VERSION} (YYYY-MM-DD HH:MM UTC)', before it is packaged")
endif()

set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(kit_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
    if(failed)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${failed}): ${command}")
    endif()
endfunction()

file(GLOB pages ${staged}/${CPACK_KIT_MAN_DIR}/*)
foreach(page IN LISTS pages)
    if(NOT page MATCHES "\\.gz$")
        kit_run(gzip -9n ${page})
    endif()
endforeach()

set(doc ${staged}/${CPACK_KIT_DOC_DIR})
file(MAKE_DIRECTORY ${doc})
file(COPY ${CPACK_KIT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc})
kit_run(bash ${CPACK_KIT_SOURCE_DIR}/packaging/news-to-changelog.sh ${CPACK_KIT_SOURCE_DIR}/NEWS.md
        ${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_CONTACT} OUTPUT_FILE ${doc}/changelog)
kit_run(gzip -9n ${doc}/changelog)
# Whatever the umask of the build.
file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
