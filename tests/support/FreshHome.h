#pragma once

#include <QTemporaryDir>

// A home folder of the test program's own, made empty when the program starts and removed when
// it ends. Every standard location lies below it: the test-mode folders of QStandardPaths, the
// ones test mode leaves at the user's (the download folder), and the temporary folder (TMPDIR),
// so that what a test program run by hand leaves there goes with the rest. A run reads only what
// it wrote itself, whatever earlier runs left, and the user's own files stay untouched. Child
// processes inherit it.
class FreshHome
{
public:
    // Made before the application object, so that nothing has looked up a location yet.
    explicit FreshHome(const char *programPath);

    FreshHome(const FreshHome &) = delete;
    FreshHome &operator=(const FreshHome &) = delete;

    // False when the folder could not be made; the program must not run then.
    bool isValid() const { return made; }

private:
    QTemporaryDir folder;
    bool made = false;
};
