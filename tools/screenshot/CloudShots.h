#pragma once

class QDir;
class QWidget;

// Pictures of the update dialog (offered, and downloading) and of the message centre, each
// shown over `window`. Sample texts are made up here; no service is asked. False when a
// picture could not be written.
bool saveUpdateDialogs(QWidget &window, const QDir &dir);
bool saveMessageCentre(QWidget &window, const QDir &dir);
