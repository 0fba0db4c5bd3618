// The command line of a recording: --record FILE and the options that go
// with it, declared here and called from introplay's declarations.
#pragma once

#include "host/run/run_options.h"

namespace host {

namespace cli {
class Command;
}

namespace record {

// Declares --record, --record-size, --record-fit, --fps, --record-tail and
// --record-gain into `into`.
void declareRecordOptions(cli::Command& command, RecordOptions& into);

// The checks of a parsed command line that concern recording: a format for
// the file's extension, a size that format can take, the options that go
// with --record given only with it, no recording where nothing is played,
// and a build that can record. Throws UsageError.
void checkRecordOptions(const Options& options);

}  // namespace record
}  // namespace host
