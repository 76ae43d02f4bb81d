// This build carries no demo issue.
#include "host/demo_issue.h"

namespace host {

pc::MemoryFiles DemoIssueFiles() { return {}; }

}  // namespace host
