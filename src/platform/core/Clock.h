#pragma once

#include <QDate>
#include <QDateTime>

namespace tarvik {

// The one source of "now" for the system, so that tests can fix the time.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // A fixed time answered by now() until clearFixed(); tests only.
    static void setFixed(const QDateTime& moment);
    static void clearFixed();
    static bool isFixed();
};

} // namespace tarvik
