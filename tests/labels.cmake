# SPDX-License-Identifier: MIT
# Read by CTest after the GoogleTest programs have listed their tests.
# netns: makes network namespaces, which needs root or a user namespace
# (skipped where neither can be had, as for a normal user in a chroot).
set_tests_properties(Client.FailuresInNetworkNamespaces PROPERTIES LABELS "loopback;netns")
