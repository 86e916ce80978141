#pragma once

#include "app/LoginGate.h"

#include <QString>

// The program's start-up, shared by main and the tools that show its windows the same way.

// Registers the compiled-in resources and sets the application attributes (high-DPI
// scaling and pixmaps, no native sibling widgets). Call before the QApplication exists.
void prepareApplication();

// Makes the widgets speak Chinese (Qt's own texts and the locale), makes network access use
// the system proxy configuration, installs the application style sheet and clears a settings
// lock that a killed run left behind. Call once the QApplication exists, before any widget.
void setUpApplication();

// Makes Chinese (China) the locale of every widget created from now on, whatever the system's
// locale is: Qt takes the month and day names of the date boxes' calendars from the locale,
// not from the translation. Numbers keep their plain form (no digit grouping), and the dates
// the program writes or reads use explicit numeric formats, which no locale changes.
void useChineseLocale();

// Installs Qt's Simplified Chinese translation (qtbase_zh_CN.qm in `folder`): the standard
// buttons of message boxes, the context menus of text fields. Without the file Qt's texts stay
// English and a warning says so; the answer is then false.
bool loadQtTranslation(const QString &folder);

// What main does once the application is set up: builds the main window hidden, lets the user
// in through the login gate, then shows the window and runs the event loop. Returns the exit
// code: 0 when the login is refused, the requested one after a quit before the event loop.
// `runLoginDialog` runs the login dialog; by default a LoginDialog that lives until the event
// loop has ended.
int runApplication(const LoginGate::DialogRunner &runLoginDialog = {});
