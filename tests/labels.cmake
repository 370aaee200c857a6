# SPDX-License-Identifier: MIT
# Read by CTest after the GoogleTest programs have listed their tests: the
# properties of single tests.
# netns: makes network namespaces, which needs root or a user namespace
# (skipped where neither can be had, as for a normal user in a chroot).
set_tests_properties(Client.FailuresInNetworkNamespaces PROPERTIES LABELS "loopback;netns")
# large: pushes half a gigabyte through a pipe, which proves nothing new
# where an emulator or a sanitizer runs the program (the bit count's carry
# is checked in-process by Md5.BitCountCarries*); those runs leave it out.
set_tests_properties(Codeprint.InputLargerThan512MiB PROPERTIES LABELS large)
# The longest test, a thousand runs of freshtag, first: where the suite runs
# in parallel (ctest -j), the others then run beside it rather than after.
set_tests_properties(Freshtag.ManyRunsAreWellFormedDistinctAndBalanced PROPERTIES COST 1000)
