#pragma once

#include <QByteArray>

// The smallest Windows executable that code-signing tools accept: a DOS stub header, the PE
// headers of a 32-bit console program and one code section holding a single "ret". It is
// never run; tests sign it and check the signature.
QByteArray minimalPeImage();
