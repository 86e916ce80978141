#pragma once

#include <QByteArray>

// The process's own memory figures, as Linux reports them; the benchmarks that print a peak share these.
namespace Bench {

// One value of /proc/self/status in kB (e.g. "VmRSS", "VmHWM"), or -1 where there is none.
qint64 statusKilobytes(const QByteArray &field);

// Sets the peak resident set (VmHWM) back to the current one (Linux 4.0 and later);
// false where the system does not allow it.
bool resetPeakMemory();

} // namespace Bench
