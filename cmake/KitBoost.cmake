# SPDX-License-Identifier: MIT
# The Boost headers, as the target Boost::headers, for freshtag and its test.
if(CMAKE_CROSSCOMPILING)
    # The Boost headers are the same for every processor. Only they are shown
    # to the cross compiler, not the host's whole include folder.
    set(KIT_HOST_BOOST_HEADERS /usr/include/boost CACHE PATH "The host's Boost headers")
    set(boost_root ${CMAKE_BINARY_DIR}/boost-headers)
    file(MAKE_DIRECTORY ${boost_root})
    file(CREATE_LINK ${KIT_HOST_BOOST_HEADERS} ${boost_root}/boost SYMBOLIC)
    add_library(kit_boost_headers INTERFACE)
    target_include_directories(kit_boost_headers SYSTEM INTERFACE ${boost_root})
    add_library(Boost::headers ALIAS kit_boost_headers)
else()
    # Through Boost's own package configuration: CMake's FindBoost is gone
    # from CMake 3.30 on. 1.74 is Debian 12's, the oldest tried.
    find_package(Boost 1.74 CONFIG REQUIRED)
endif()
