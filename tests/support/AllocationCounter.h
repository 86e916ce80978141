#pragma once

#include <QtGlobal>

// Counts the blocks that operator new hands out and operator delete takes back on the calling
// thread, for tests that check that some work keeps no memory once it is done. Its source
// replaces the global operators, so it is linked into the one test that uses it, never into
// the support library.
namespace AllocationCounter {

// Blocks allocated on this thread and not yet freed, since the thread started.
qint64 liveBlocks();

} // namespace AllocationCounter
