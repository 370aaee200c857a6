# SPDX-License-Identifier: MIT
# CMake hands CXXFLAGS to the compiler but not CPPFLAGS, which a
# distribution's tools export as well (`dpkg-buildflags --export`), with
# -D_FORTIFY_SOURCE among them. They are taken in here for every compile, as
# autotools would: read once, at the first configure, as CMake reads
# CXXFLAGS; a flag that the C++ flags already hold (debhelper merges CPPFLAGS
# into them) is not given twice.
set(KIT_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every compile; by default CPPFLAGS at the first configure")
separate_arguments(kit_cppflags UNIX_COMMAND "${KIT_CPPFLAGS}")
foreach(kit_flag IN LISTS kit_cppflags)
    string(FIND " ${CMAKE_CXX_FLAGS} " " ${kit_flag} " kit_flag_at)
    if(kit_flag_at EQUAL -1)
        string(APPEND CMAKE_CXX_FLAGS " ${kit_flag}")
    endif()
endforeach()
