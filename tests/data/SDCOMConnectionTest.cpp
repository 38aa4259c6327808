/*
 * Checks how SDCOMConnection keeps a class id and a ProgID in step, when it drops an open
 * connection, and how it words a failed one. The fixture registers one class in the registry and
 * an in-process activator for it, so connecting needs no real server. Activators are kept for the
 * whole process, so a test or the fixture must take back what it sets.
 */
#include "data/SDCOMConnection.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"
#include "support/TempProductFolder.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
const QString kClassId = QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}");
const QString kProgId = QStringLiteral("QGnRexanBD.QGnRexan");

// Stands in for a registered server class: the connection only needs an object to hold.
class IdleServer : public IAppServer {
public:
    DataPacket AS_GetRecords(const QString&, const QString&, const ParamList&) override {
        return {};
    }
    ApplyResult AS_ApplyUpdates(const QString&, const Delta&, int) override { return {}; }
    QStringList AS_GetProviderNames() override { return {}; }
    QVariant invoke(const QString&, QVariantList&) override { return {}; }
};

// Both registrations are needed: the registry entry links the ProgID and the class id, and the
// activator supplies the object when the connection opens.
class SDCOMConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerServerClass(kProgId, kClassId);
        ServerActivation::registerInProcess(kClassId,
                                            [] { return std::make_unique<IdleServer>(); });
        connection.setObjectName(QStringLiteral("DCOMCnction"));
    }
    // Without this the activator would stay in place for the tests that run later in the process.
    void TearDown() override { ServerActivation::unregisterInProcess(kClassId); }

    test::TempProductFolder folder;
    SDCOMConnection connection;
};

// Connects, expects an exception and returns its message cut at each carriage return. If nothing
// is thrown it records a failure and returns an empty list, so the callers stop at their check for
// seven lines.
QStringList connectionFailure(SDCOMConnection& connection) {
    try {
        connection.setConnected(true);
    } catch (const Exception& e) {
        return e.message().split(u'\r');
    }
    ADD_FAILURE() << "the connection did not fail";
    return {};
}
} // namespace

TEST_F(SDCOMConnectionTest, EmptyGuidDisconnectsAndReadsEmpty) {
    connection.setServerGUID(kClassId);
    connection.setConnected(true);
    ASSERT_TRUE(connection.Connected());
    EXPECT_EQ(connection.ServerName(), kProgId);
    // Assigning the Net class id closes the open connection, even though it is the id already in
    // use.
    connection.setServerGUIDNet(kClassId);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.ServerGUIDNet(), kClassId);
    EXPECT_EQ(connection.ServerNameNet(), kProgId);

    // Connected again, so that the next check shows the empty id closing it and not the assignment
    // above.
    connection.setConnected(true);
    connection.setServerGUIDNet(QString());
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(connection.ServerGUIDNet(), QString());
    EXPECT_EQ(connection.ServerNameNet(), kProgId) << "an empty class id keeps the ProgID";
}

// A ProgID that the registry does not know is kept as typed, but the class id of the previous one
// is cleared, so the two do not describe different classes. A known ProgID then brings its class
// id back.
TEST_F(SDCOMConnectionTest, UnknownProgIdReadsBackWithEmptyGuid) {
    connection.setServerGUIDNet(kClassId);
    connection.setServerNameNet(QStringLiteral("Nadie.Conoce"));
    EXPECT_EQ(connection.ServerNameNet(), u"Nadie.Conoce");
    EXPECT_EQ(connection.ServerGUIDNet(), QString());
    connection.setServerNameNet(kProgId);
    EXPECT_EQ(connection.ServerGUIDNet(), kClassId);
}

TEST_F(SDCOMConnectionTest, MalformedGuidIsAConversionError) {
    EXPECT_THROW(connection.setServerGUIDNet(QStringLiteral("{no-es-un-guid}")), EConvertError);
    EXPECT_NO_THROW(
        connection.setServerGUIDNet(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    EXPECT_EQ(connection.ServerGUIDNet(), QString());
}

TEST_F(SDCOMConnectionTest, LoadingStoresWithoutLookup) {
    // Outside loading, this ProgID would fill in the class id, as the test of the unknown ProgID
    // shows; with the flag set the name is only stored and the id stays empty.
    connection.setLoading(true);
    connection.setServerNameNet(kProgId);
    EXPECT_EQ(connection.ServerGUIDNet(), QString());
    connection.setLoading(false);
}

TEST_F(SDCOMConnectionTest, FailureMessageNamesTheLocalMachine) {
    connection.setServerName(QStringLiteral("No.Registrado"));
    connection.setServerGUID(QString());
    const QStringList lines = connectionFailure(connection);
    // The seven parts are the title, a blank, the computer, the server, a blank, a heading and the
    // cause. With no computer name set, the third reads LocalMachine.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], u"SDCOM DCOMCnction. Non successful connection Server!");
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], u"ComputerName: LocalMachine");
    EXPECT_EQ(lines[3], u"Server Name: No.Registrado");
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], u"Error message:");
    EXPECT_FALSE(lines[6].isEmpty());
    EXPECT_FALSE(connection.Connected());
}

TEST_F(SDCOMConnectionTest, FailureMessageNamesTheRemoteComputer) {
    ServerActivation::setRemoteActivator(
        [](const QString& computer, const QString&, const QString&) -> std::unique_ptr<IAppServer> {
            throw Exception(QStringLiteral("No se pudo conectar con ") + computer);
        });
    connection.setServerGUID(kClassId);
    // A computer name sends the request to the remote activator, although the same class is also
    // registered in process.
    connection.setComputerName(QStringLiteral("srvnomina"));
    const QStringList lines = connectionFailure(connection);
    // Reset before the assertions, since a failing ASSERT leaves the test at once and the
    // activator would remain set.
    ServerActivation::setRemoteActivator({});
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[2], u"ComputerName: srvnomina");
    EXPECT_EQ(lines[3], QStringLiteral("Server Name: ") + kProgId);
    EXPECT_EQ(lines[6], u"No se pudo conectar con srvnomina");
}
