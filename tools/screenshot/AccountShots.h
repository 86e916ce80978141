#pragma once

#include "tools/screenshot/LegibilityShots.h"

// The login dialog (phone page with a code sent, WeChat page waiting for the scan, WeChat page
// when no browser opens) and the user centre opened from `window` after that login. An
// in-process stand-in plays the backend for the run (services.ini points at it meanwhile and is
// put back afterwards); the WeChat page is not opened in a browser.
bool saveAccountShots(QWidget &window, const SaveShot &save);
