#pragma once

// The program's start-up, shared by main and the tools that show its windows the same way.

// Registers the compiled-in resources and sets the application attributes (high-DPI
// scaling and pixmaps, no native sibling widgets). Call before the QApplication exists.
void prepareApplication();

// Makes network access use the system proxy configuration, installs the application style
// sheet and clears a settings lock that a killed run left behind. Call once the
// QApplication exists.
void setUpApplication();
