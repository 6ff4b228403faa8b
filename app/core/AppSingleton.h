#pragma once

#include <QCoreApplication>
#include <QPointer>

// The one object of class T for the run, made on first use and parented to the application, so that it goes
// with it and a later application (a test's next) gets a new one. One made before the application exists is
// parented to it on the first use after. A class with a constructor of its own befriends its specialization.
template <class T> T& AppSingleton()
{
    static QPointer<T> instance;
    if (!instance)
        instance = new T;
    if (!instance->parent() && QCoreApplication::instance())
        instance->setParent(QCoreApplication::instance());
    return *instance;
}
