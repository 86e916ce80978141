#pragma once

#include "tools/screenshot/LegibilityShots.h" // SaveShot

// Pictures of the update dialog (offered, and downloading) and of the message centre, each
// shown over `window`. Sample texts are made up here; no service is asked. False when a
// picture could not be written.
bool saveUpdateDialogs(QWidget &window, const SaveShot &save);
bool saveMessageCentre(QWidget &window, const SaveShot &save);
