// The demo issue built into the reader (--demo): its six data files, in memory.
#pragma once
#include "pc/dos.h"

namespace host {

// Empty when this build carries no demo issue.
pc::MemoryFiles DemoIssueFiles();

}  // namespace host
