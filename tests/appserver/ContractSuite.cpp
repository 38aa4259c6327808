/*
 * Gives each contract test a fresh database with demo data, plus the helpers that open a server on
 * it, log in and build changes. SetUp keeps the generated credentials and login looks the password
 * up there, so connect, login and session need SetUp to have finished. deltaOf turns a row that a
 * test has read into the change it sends back.
 */
#include "ContractSuite.h"

#include "appserver/core/PasswordHash.h"

namespace tarvik::appserver::testing {

void AppServerContractTest::SetUp() {
    const ContractTarget& target = GetParam();
    const QString reason = unavailableReason(target.engine);
    if (!reason.isEmpty()) {
        // A required engine fails the test and an optional one skips it. Both macros return from
        // SetUp at once, so m_database stays null, which the reset in TearDown accepts.
        if (isRequired(target.engine)) {
            FAIL() << "required database engine not available: " << reason.toStdString();
        }
        GTEST_SKIP() << reason.toStdString();
    }
    m_database = std::make_unique<TestDatabase>(target.engine);
    // The schema has to be in place before fillDemoData can insert its rows.
    initDatabase(m_database->settings());
    DemoOptions options;
    options.rexanRows = kRexanRows;
    options.password = randomPassword();
    m_credentials = fillDemoData(m_database->settings(), options);
}

void AppServerContractTest::TearDown() {
    m_database.reset();
}

std::unique_ptr<IAppServer> AppServerContractTest::connect() {
    return GetParam().connect(m_database->settings());
}

int AppServerContractTest::login(IAppServer& server, const QString& user, QVariantList& data,
                                 QString& msg, const QString& program, int company,
                                 const QString* password) {
    // The server answers through the list itself: slot 0 is the request, slot 1 receives the
    // session data and slot 2 the message.
    QVariantList args{QVariantList{QStringLiteral("login"), user,
                                   password != nullptr ? *password : m_credentials.password(user),
                                   QStringLiteral("C"), company, program,
                                   QStringLiteral("127.0.0.1"), QStringLiteral("LOCAL")},
                      QVariantList(), QString()};
    const int result = server.invoke(QStringLiteral("ProgramLogin"), args).toInt();
    data = args[1].toList();
    msg = args[2].toString();
    return result;
}

std::unique_ptr<IAppServer> AppServerContractTest::session(const QString& user) {
    auto server = connect();
    QVariantList data;
    QString msg;
    EXPECT_EQ(login(*server, user, data, msg), 0) << msg.toStdString();
    return server;
}

void AppServerContractTest::chooseCompany(IAppServer& server, int company) {
    QVariantList args{QVariantList{company}};
    server.invoke(QStringLiteral("AsignaEmpresa"), args);
}

std::string targetName(const ::testing::TestParamInfo<ContractTarget>& info) {
    return info.param.name;
}

Delta deltaOf(const DataPacket& packet, TUpdateKind kind, qsizetype row,
              const QVariantMap& values) {
    Delta d;
    d.tableName = packet.tableName;
    d.keyFields = packet.keyFields;
    d.fields = packet.fields;
    DeltaRow r;
    r.kind = kind;
    if (kind != TUpdateKind::ukInsert) {
        r.oldValues = packet.rows.row(row);
    }
    if (kind != TUpdateKind::ukDelete) {
        // An insert starts from nulls, a modify from the old row, so untouched fields keep their
        // value. A delete leaves newValues and changed empty.
        r.newValues = kind == TUpdateKind::ukInsert ? QVariantList(packet.fields.size(), QVariant())
                                                    : r.oldValues;
        for (int i = 0; i < packet.fields.size(); ++i) {
            const bool touched = values.contains(packet.fields[i].name);
            if (touched) {
                r.newValues[i] = values.value(packet.fields[i].name);
            }
            r.changed.append(touched);
        }
    }
    d.rows.append(r);
    return d;
}

} // namespace tarvik::appserver::testing
