// Building the query text from hostile expressions of a given size (nested free
// expressions, many EXPR words, a free expression that never closes, an operator
// followed by blanks), against a plain pattern of the same size, in one run. Prints
// each time ratio (target <= 10: every run of the builder stays linear); asserts
// nothing.
#include "qbe/AsignarSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tarvik;

namespace {
constexpr int kRuns = 3;

double build(const QString& kind, const QString& value) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        AsignarSQLData data;
        data.campos = {{QStringLiteral("NOM_FILE"), QStringLiteral("Archivo"), kind, value}};
        data.clauswhere = 1;
        data.formatoFecha = QStringLiteral("dd/mm/yyyy");
        QElapsedTimer timer;
        timer.start();
        AsignarSQL(data);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

struct Hostile {
    const char* name;
    const char* kind;
    std::function<QString(int)> value;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<int> sizes =
        argc > 1 ? QList<int>{QString::fromLatin1(argv[1]).toInt()} : QList<int>{100000, 1000000};
    const Hostile hostile[] = {
        {"nested free expressions", "I",
         [](int n) {
             return QStringLiteral("EXPR(").repeated(n / 6) + QStringLiteral(")").repeated(n / 6);
         }},
        {"EXPR words", "I", [](int n) { return QStringLiteral("expr ").repeated(n / 5); }},
        {"unclosed free expression", "I",
         [](int n) { return QStringLiteral("EXPR(") + QStringLiteral(")x").repeated(n / 2); }},
        {"operator and blanks", "S",
         [](int n) { return QStringLiteral("=") + QString(n, u' ') + u'x'; }},
    };
    for (const int size : sizes) {
        const double plain = build(QStringLiteral("S"), u'%' + QString(size, u'a') + u'%');
        std::printf("%d characters: plain pattern %.4f s\n", size, plain);
        for (const Hostile& h : hostile) {
            const double seconds = build(QString::fromLatin1(h.kind), h.value(size));
            std::printf("  %-26s %.4f s, ratio %.2f (target <= 10)\n", h.name, seconds,
                        seconds / std::max(plain, 1e-9));
        }
    }
    return 0;
}
