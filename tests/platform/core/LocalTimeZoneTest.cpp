/*
 * Checks that pinLocalTimeZone gives TZ an explicit value when it is unset and leaves a value set
 * by the user alone. The first test compares the same local times as UTC instants before and after
 * the call, so a change of zone would show.
 */
#include "platform/core/LocalTimeZone.h"

#include "support/ScopedEnv.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {
// Local times either side of the usual daylight-saving changes and long ago.
QList<qint64> instantsOf(const QList<QDateTime>& local) {
    QList<qint64> instants;
    for (const QDateTime& dt : local) {
        instants.append(dt.toMSecsSinceEpoch());
    }
    return instants;
}

// In much of Europe, 2:30 is skipped on 29 March 2026 and occurs twice on 25 October, so a wrong
// rule would shift these instants.
QList<QDateTime> sampleLocalTimes() {
    QList<QDateTime> times;
    for (const QDate& day : {QDate(2026, 1, 15), QDate(2026, 3, 29), QDate(2026, 7, 1),
                             QDate(2026, 10, 25), QDate(1950, 6, 1), QDate(1899, 12, 30)}) {
        times.append(QDateTime(day, QTime(2, 30)));
        times.append(QDateTime(day, QTime(12, 0)));
    }
    return times;
}
} // namespace

TEST(LocalTimeZone, UnsetZoneIsPinnedToTheSameZone) {
    test::ScopedTimeZone unset{QByteArray()};
    // Must be taken before the call, while TZ is still unset.
    const QList<qint64> before = instantsOf(sampleLocalTimes());
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    pinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(instantsOf(sampleLocalTimes()), before);
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), systemZone);
}

TEST(LocalTimeZone, ZoneTheUserSetIsKept) {
    test::ScopedTimeZone bogota("America/Bogota");
    pinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Bogota"));
    const QDateTime noon(QDate(2026, 7, 1), QTime(12, 0));
    // Bogotá is five hours behind UTC, so noon becomes 17:00.
    EXPECT_EQ(noon.toUTC().time(), QTime(17, 0));
}
