#pragma once

#include <QObject>
#include <QString>

// The child of `parent` named `name`. A missing one ends the run at once: it means the form
// changed, and every later step would only fail on a null pointer.
template <typename T>
T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("missing child %s", qPrintable(name));
    return found;
}

template <typename T>
T *child(const QObject *parent, const QString &name)
{
    return child<T>(*parent, name);
}
