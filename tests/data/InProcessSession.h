#pragma once

#include "appserver/AppServer.h"
#include "data/SDCOMConnection.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"
#include "support/TempProductFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::test {

// A demo database on SQLite in a temporary folder, its server class registered for
// in-process activation, and a connection logged in as the demo user TARVIK.
class InProcessSession {
public:
    static inline const QString kClassId = QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}");
    static inline const QString kProgId = QStringLiteral("QGnRexanBD.QGnRexan");
    static inline const QString kPassword = QStringLiteral("clave-de-prueba");

    explicit InProcessSession(int rexanRows = 40) {
        settings.engine = QStringLiteral("sqlite");
        settings.path = dir.filePath(QStringLiteral("tarvik.db"));
        // Hashing the demo passwords is slow on purpose: build each database once per
        // process and give every test its own copy.
        if (!QFile::copy(demoDatabase(rexanRows), settings.path)) {
            ADD_FAILURE() << "cannot copy the demo database";
        }
        QFile(settings.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        registerServerClass(kProgId, kClassId);
        const appserver::DatabaseSettings copy = settings;
        ServerActivation::registerInProcess(kClassId,
                                            [copy] { return appserver::createAppServer(copy); });
        connection.setObjectName(QStringLiteral("DCOMCnction"));
        connection.setServerGUID(kClassId);
        connection.setConnected(true);
        login(QStringLiteral("TARVIK"), kPassword);
    }
    ~InProcessSession() { ServerActivation::unregisterInProcess(kClassId); }

    // ProgramLogin with the session-start argument layout; returns the result code.
    int login(const QString& user, const QString& password) {
        QVariantList params{QString(),
                            user,
                            password,
                            QStringLiteral("C"),
                            1,
                            QStringLiteral("QGnRexan"),
                            QStringLiteral("127.0.0.1"),
                            QStringLiteral("LOCAL")};
        QVariantList args{QVariant(params), QVariantList(), QString()};
        return connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt();
    }

    static QString demoDatabase(int rexanRows) {
        static QTemporaryDir templates;
        const QString path = templates.filePath(QStringLiteral("demo-%1.db").arg(rexanRows));
        if (!QFile::exists(path)) {
            appserver::DatabaseSettings demo;
            demo.engine = QStringLiteral("sqlite");
            demo.path = path;
            appserver::initDatabase(demo);
            appserver::DemoOptions options;
            options.rexanRows = rexanRows;
            options.password = kPassword;
            appserver::fillDemoData(demo, options);
        }
        return path;
    }

    TempProductFolder folder;
    QTemporaryDir dir;
    appserver::DatabaseSettings settings;
    SDCOMConnection connection;
};

} // namespace tarvik::test
