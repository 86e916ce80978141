#include "platform/DesktopCompositing.h"

#include <QGuiApplication>

#ifdef TREVANO_HAVE_X11EXTRAS
#include <QX11Info>
#endif

bool DesktopCompositing::isActive()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
#ifdef TREVANO_HAVE_X11EXTRAS
    return QX11Info::isCompositingManagerRunning();
#else
    // Unknown: an opaque window looks right on every X11 desktop, a translucent one does not.
    return false;
#endif
}
