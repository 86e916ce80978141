#pragma once

#include <functional>

class QDir;
class QString;
class QWidget;

// The pictures that show text and numbers whole at the window's size: a long item name
// selected with the crosshair at the chart's top right, the search history, a cleared
// search, the custom-filter rows and the moving-average dialog with empty fields.
// `save` grabs a widget into a file of the folder (and names it for the window size).
using SaveShot = std::function<bool(QWidget &widget, const QString &file)>;
bool saveLegibilityShots(QWidget &window, const SaveShot &save);
