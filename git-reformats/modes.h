// SPDX-License-Identifier: MIT
// What git-reformats does: report the reformats of a range of history, or
// check a list of them. Each returns the run's status.
#ifndef REFORMATS_MODES_H
#define REFORMATS_MODES_H

#include "common/line_output.h"
#include "options.h"

namespace reformats {

// 0, or 2 on trouble.
int ReportRange(const Options &options, kit::LineOutput &output);

// 0 when every listed commit is a reformat, 1 when one is not, 2 on trouble.
int CheckList(const Options &options, kit::LineOutput &output);

} // namespace reformats

#endif
