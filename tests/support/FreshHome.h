#pragma once

#include <QTemporaryDir>

// A home folder of the test program's own, made empty when the program starts and removed when
// it ends. Every standard location lies below it: the test-mode folders of QStandardPaths, and
// the ones test mode leaves at the user's (the download folder). A run reads only what it wrote
// itself, whatever earlier runs left, and the user's own files stay untouched. Child processes
// inherit it.
class FreshHome
{
public:
    // Made before the application object, so that nothing has looked up a location yet.
    explicit FreshHome(const char *programPath);

    FreshHome(const FreshHome &) = delete;
    FreshHome &operator=(const FreshHome &) = delete;

    // False when no temporary folder could be made; the program must not run then.
    bool isValid() const { return folder.isValid(); }

private:
    QTemporaryDir folder;
};
