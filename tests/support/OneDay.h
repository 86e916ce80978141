#pragma once

#include <QDate>

// For code under test that reads the clock itself, where no day can be handed to it: runs
// `act(today)` and returns the day it ran on. When the day changes while `act` runs (a run
// across midnight), `act` runs again on the new day, so that the checks after it expect the day
// the code saw. `act` must be one that can be done again: it makes its objects anew.
template <typename Act>
QDate onOneDay(Act act)
{
    for (;;) {
        const QDate today = QDate::currentDate();
        act(today);
        if (QDate::currentDate() == today)
            return today;
    }
}
