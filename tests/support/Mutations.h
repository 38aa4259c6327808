#pragma once

#include <QByteArray>
#include <random>
#include <string_view>

namespace tarvik::test {

// One to four edits of a seed for the replay tests of the fuzz targets: a flipped bit,
// a cut-off, a byte the parser cares about (from tricky), a removed stretch, or a
// repeated stretch of the input itself. Deterministic for a given generator state.
inline QByteArray mutate(QByteArray input, std::mt19937& random, std::string_view tricky) {
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !input.isEmpty(); ++e) {
        const qsizetype at = qsizetype(random() % quint32(input.size()));
        switch (random() % 5) {
        case 0:
            input[at] = char(input[at] ^ char(1 << (random() % 8)));
            break;
        case 1:
            input.truncate(at);
            break;
        case 2:
            input.insert(at, tricky[random() % tricky.size()]);
            break;
        case 3:
            input.remove(at, 1 + qsizetype(random() % 8));
            break;
        default:
            input.insert(at, input.mid(qsizetype(random() % quint32(input.size())),
                                       qsizetype(random() % 40)));
            break;
        }
    }
    return input;
}

} // namespace tarvik::test
