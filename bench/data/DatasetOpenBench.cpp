// Opening the log through the client dataset on the in-process SQLite server, against
// a bare forward-only query loop that reads the same rows into memory and against the
// engine's own C loop over the same rows, in one run. Prints the time ratios (targets
// <= 1.3 against the query loop, <= 1.5 against the C loop), the dataset's memory
// against the rows' raw text size (target <= 1.5), the resident size the process gains
// by the open and, over both default sizes, how the time grows with the rows (target
// <= 11 for ten times the rows); asserts nothing.
//   bench_dataset_open [rows]
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "host/DemoEnvironment.h"
#include "loginterface/logform/LogQuery.h"
#include "platform/core/LocalTimeZone.h"
#include "support/ProcessMemory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace tarvik;

namespace {
constexpr int kRuns = 3;

struct BareResult {
    double seconds = 0;
    qsizetype rows = 0;
    std::size_t textBytes = 0;
};

// What a hand-written loop does: every value of every row kept in memory.
BareResult bareLoop(const QString& path, const QString& sql) {
    BareResult result;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(sql);
        const int columns = query.record().count();
        std::vector<std::vector<QVariant>> rows;
        while (query.next()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int c = 0; c < columns; ++c) {
                row.push_back(query.value(c));
            }
            rows.push_back(std::move(row));
        }
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        result.rows = qsizetype(rows.size());
        for (const auto& row : rows) {
            for (const QVariant& v : row) {
                result.textBytes += std::size_t(v.isNull() ? 0 : v.toString().toUtf8().size());
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return result;
}

// The engine's own loop: every value of every row copied out of sqlite3 as it stands.
BareResult engineLoop(const QString& path, const QString& sql) {
    BareResult result;
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw Exception(QStringLiteral("No se pudo abrir %1").arg(path));
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* rawStatement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &rawStatement, nullptr) !=
        SQLITE_OK) {
        throw Exception(QString::fromUtf8(sqlite3_errmsg(db.get())));
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         &sqlite3_finalize);
    const int columns = sqlite3_column_count(statement.get());
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const auto* value =
                reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), c));
            row.emplace_back(value ? value : "",
                             std::size_t(sqlite3_column_bytes(statement.get(), c)));
        }
        rows.push_back(std::move(row));
    }
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.rows = qsizetype(rows.size());
    return result;
}

struct DataSetResult {
    double seconds = 0;
    qsizetype rows = 0;
    std::size_t memory = 0;
    long residentGrowthKb = 0;
};

DataSetResult dataSetOpen(SDCOMConnection& connection, const QString& sql) {
    SClientDataSet log;
    log.setObjectName(QStringLiteral("SClntDtStGnRexan"));
    log.setRemoteServer(&connection);
    log.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    log.setReadOnly(true);
    log.SetCommandText(sql);
    // Memory freed by earlier runs goes back to the system first, so what the open takes
    // shows in the resident size instead of hiding in the heap's free lists.
    malloc_trim(0);
    const long before = bench::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    log.Open();
    DataSetResult result;
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    result.residentGrowthKb = bench::statusKb("VmRSS:") - before;
    result.rows = log.RecordCount();
    result.memory = log.memoryUsage();
    return result;
}

void login(SDCOMConnection& connection, const DemoEnvironment& demo) {
    const QVariantList params{QString(),
                              DemoEnvironment::kDemoUser,
                              demo.password(DemoEnvironment::kDemoUser),
                              QStringLiteral("C"),
                              1,
                              QStringLiteral("QGnRexan"),
                              QStringLiteral("127.0.0.1"),
                              QStringLiteral("LOCAL")};
    QVariantList args{QVariant(params), QVariantList(), QString()};
    if (connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt() == 1) {
        throw Exception(args[2].toString());
    }
    QVariantList all{QVariant(QVariantList{0})};
    connection.AppServer()->invoke(QStringLiteral("AsignaEmpresa"), all);
}
} // namespace

int main(int argc, char** argv) {
    // As the host does before anything else.
    pinLocalTimeZone();
    // Some demo documents are drawn with fonts, which need a GUI application; nothing is
    // shown, so the offscreen platform serves everywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QList<int> sizes =
        argc > 1 ? QList<int>{QString::fromLatin1(argv[1]).toInt()} : QList<int>{100000, 1000000};
    try {
        QList<double> seconds;
        for (const int size : sizes) {
            std::printf("Preparing %d GN_REXAN rows...\n", size);
            std::fflush(stdout);
            DemoEnvironment demo(size);
            SDCOMConnection connection;
            connection.setServerGUID(DemoEnvironment::kClassIdNet);
            connection.setConnected(true);
            login(connection, demo);
            const QString sql = logQueryText();

            bareLoop(demo.database().path, sql); // warm the page cache for both
            BareResult bare;
            BareResult engine;
            DataSetResult cds;
            bare.seconds = engine.seconds = cds.seconds = 1e9;
            for (int run = 0; run < kRuns; ++run) {
                const BareResult b = bareLoop(demo.database().path, sql);
                const BareResult e = engineLoop(demo.database().path, sql);
                const DataSetResult d = dataSetOpen(connection, sql);
                if (b.seconds < bare.seconds) {
                    bare = b;
                }
                if (e.seconds < engine.seconds) {
                    engine = e;
                }
                if (d.seconds < cds.seconds) {
                    cds = d;
                }
            }
            std::printf("GN_REXAN %d rows: bare QtSql loop %.3f s (%lld rows), client dataset "
                        "%.3f s (%lld rows), ratio %.2f (target <= 1.3)\n",
                        size, bare.seconds, static_cast<long long>(bare.rows), cds.seconds,
                        static_cast<long long>(cds.rows), cds.seconds / bare.seconds);
            std::printf("  sqlite3 C loop %.3f s (%lld rows), client dataset against it: ratio "
                        "%.2f (target <= 1.5)\n",
                        engine.seconds, static_cast<long long>(engine.rows),
                        cds.seconds / engine.seconds);
            std::printf("  dataset memory %.1f MB for %.1f MB of raw text, ratio %.2f "
                        "(target <= 1.5)\n",
                        double(cds.memory) / 1e6, double(bare.textBytes) / 1e6,
                        double(cds.memory) / double(std::max<std::size_t>(bare.textBytes, 1)));
            std::printf(
                "  resident size grew by %.1f MB during the open (dataset counts %.1f MB)\n",
                double(cds.residentGrowthKb) / 1e3, double(cds.memory) / 1e6);
            if (cds.rows != bare.rows || engine.rows != bare.rows) {
                std::fprintf(stderr, "row counts differ: %lld, %lld, %lld\n",
                             static_cast<long long>(bare.rows), static_cast<long long>(engine.rows),
                             static_cast<long long>(cds.rows));
                return 1;
            }
            seconds.append(cds.seconds);
            std::fflush(stdout);
        }
        if (sizes.size() == 2 && sizes[1] == 10 * sizes[0]) {
            std::printf("open time at %d rows against %d rows: ratio %.2f (target <= 11)\n",
                        sizes[1], sizes[0], seconds[1] / seconds[0]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
