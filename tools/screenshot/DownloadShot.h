#pragma once

#include "tools/screenshot/LegibilityShots.h" // SaveShot

// Picture of "数据更新" while a download runs: the progress on the button and the message of
// the user's check in the status bar. A loopback server of the tool's own offers a newer
// market file and sends 42 % of it; no outside service is asked. False when the picture could
// not be written.
bool saveMarketDownload(QWidget &window, const SaveShot &save);
