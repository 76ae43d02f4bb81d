// The demo issue built into the reader (--demo): its six data files, in memory.
#pragma once
#include "pc/dos.h"

namespace host {

// Defined by the file that demo/CMakeLists.txt generates, which only the reader links.
pc::MemoryFiles DemoIssueFiles();

}  // namespace host
