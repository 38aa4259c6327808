// Opening the log through the client dataset on the in-process SQLite server, against
// a bare forward-only query loop that reads the same rows into memory, in one run.
// Prints the time ratio (target <= 1.5) and the dataset's memory against the rows' raw
// text size (target <= 2); asserts nothing.
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "host/DemoEnvironment.h"
#include "loginterface/LogQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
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

struct DataSetResult {
    double seconds = 0;
    qsizetype rows = 0;
    std::size_t memory = 0;
};

DataSetResult dataSetOpen(SDCOMConnection& connection, const QString& sql) {
    SClientDataSet log;
    log.setObjectName(QStringLiteral("SClntDtStGnRexan"));
    log.setRemoteServer(&connection);
    log.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    log.setReadOnly(true);
    log.SetCommandText(sql);
    QElapsedTimer timer;
    timer.start();
    log.Open();
    DataSetResult result;
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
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
    QCoreApplication app(argc, argv);
    const QList<int> sizes =
        argc > 1 ? QList<int>{QString::fromLatin1(argv[1]).toInt()} : QList<int>{100000, 1000000};
    try {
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
            DataSetResult cds;
            bare.seconds = cds.seconds = 1e9;
            for (int run = 0; run < kRuns; ++run) {
                const BareResult b = bareLoop(demo.database().path, sql);
                const DataSetResult d = dataSetOpen(connection, sql);
                if (b.seconds < bare.seconds) {
                    bare = b;
                }
                if (d.seconds < cds.seconds) {
                    cds = d;
                }
            }
            std::printf("GN_REXAN %d rows: bare loop %.3f s (%lld rows), client dataset %.3f s "
                        "(%lld rows), time ratio %.2f (target <= 1.5)\n",
                        size, bare.seconds, static_cast<long long>(bare.rows), cds.seconds,
                        static_cast<long long>(cds.rows), cds.seconds / bare.seconds);
            std::printf("  dataset memory %.1f MB for %.1f MB of raw text, memory ratio %.2f "
                        "(target <= 2)\n",
                        double(cds.memory) / 1e6, double(bare.textBytes) / 1e6,
                        double(cds.memory) / double(std::max<std::size_t>(bare.textBytes, 1)));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
