#pragma once

#include "tools/screenshot/LegibilityShots.h" // SaveShot

// Pictures of the update dialog (the stand-in's sample version offered, offered as a forced
// update, and its unsigned installer refused) and of the message centre with sample notices, each shown over
// `window`. False when a picture could not be written.
bool saveUpdateDialogs(QWidget &window, const SaveShot &save);
bool saveMessageCentre(QWidget &window, const SaveShot &save);
