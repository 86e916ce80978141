#pragma once

#include <QFont>

// `font` with Noto Sans CJK SC after its own family: the Windows families that the design
// names are missing elsewhere, and an unknown family would leave the choice to the system.
QFont withCjkFallback(QFont font);
