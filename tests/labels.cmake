# SPDX-License-Identifier: MIT
# Read by CTest after the GoogleTest programs have listed their tests.
# netns: makes network namespaces, which needs root (skipped without it).
set_tests_properties(Client.FailuresInNetworkNamespaces PROPERTIES LABELS "loopback;netns")
