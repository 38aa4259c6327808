#pragma once

#include <QDate>
#include <QTime>
#include <type_traits>

namespace tarvik::appserver {

// SQLite keeps date-times as text ("yyyy-MM-ddTHH:mm:ss", a blank for the T allowed,
// with or without ".zzz"). This reads the wall-clock fields of such text, as UTF-16
// or as the engine's own UTF-8, without the time-zone look-up a QDateTime would make
// per value. False for any other text.
template <typename Char>
bool parseStoredDateTime(const Char* p, qsizetype n, QDate& date, QTime& time) {
    auto at = [p](qsizetype i) -> char16_t {
        if constexpr (std::is_same_v<Char, QChar>) {
            return p[i].unicode();
        } else {
            return char16_t(static_cast<unsigned char>(p[i]));
        }
    };
    auto digits = [&at](qsizetype from, int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const int d = int(at(from + i)) - '0';
            if (d < 0 || d > 9) {
                return -1;
            }
            v = v * 10 + d;
        }
        return v;
    };
    if (n < 19 || at(4) != u'-' || at(7) != u'-' || (at(10) != u'T' && at(10) != u' ') ||
        at(13) != u':' || at(16) != u':') {
        return false;
    }
    int ms = 0;
    if (n == 23 && at(19) == u'.') {
        ms = digits(20, 3);
    } else if (n != 19) {
        return false;
    }
    date = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
    time = QTime(digits(11, 2), digits(14, 2), digits(17, 2), ms);
    return date.isValid() && time.isValid();
}

} // namespace tarvik::appserver
