/*
 * Checks the remote function call from both sides: what the server receives, and how its answer,
 * error text and return code reach the caller. Zero means success and 1 means failure, with the
 * reason in the error argument.
 */
#include "MasterFormFixture.h"

#include "data/SDCOMConnection.h"

namespace tarvik::test {
namespace {

using RemoteFunctionTest = MasterFormTest;

TEST_F(RemoteFunctionTest, ArgumentsTravelAfterTheNameAndTheAnswerAfterTheErrorText) {
    TestMasterForm& f = start();
    QVariant out;
    // The old text shows that a successful call clears the error argument.
    QString error = QStringLiteral("antes");
    EXPECT_EQ(f.ExecRemoteFunction(f.DCOMCnction, QStringLiteral("ECO"),
                                   QVariantList{7, QStringLiteral("a")}, out, error),
              0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(out.toList(), (QVariantList{7, QStringLiteral("a")}));
    // Generic receives one array whose first element is the function name, followed by the
    // arguments.
    EXPECT_EQ(shape.lastArguments(QStringLiteral("Generic")).value(0).toList(),
              (QVariantList{QStringLiteral("ECO"), 7, QStringLiteral("a")}));

    // A null argument value adds nothing, so the array holds just the name, and the previous
    // answer in out is replaced by an empty list.
    EXPECT_EQ(f.ExecRemoteFunction(f.DCOMCnction, QStringLiteral("ECO"), QVariant(), out, error),
              0);
    EXPECT_EQ(shape.lastArguments(QStringLiteral("Generic")).value(0).toList(),
              QVariantList{QStringLiteral("ECO")});
    EXPECT_EQ(out.toList(), QVariantList());
}

TEST_F(RemoteFunctionTest, TheServersOwnErrorTextIsKept) {
    TestMasterForm& f = start();
    QVariant out;
    QString error;
    EXPECT_EQ(f.ExecRemoteFunction(f.DCOMCnction, QStringLiteral("NADA"), QVariant(), out, error),
              1);
    EXPECT_EQ(error, QStringLiteral("Función remota desconocida: NADA"));
    EXPECT_EQ(out.toList(), QVariantList());
}

TEST_F(RemoteFunctionTest, AFailedCallNeverThrowsAndNamesTheFunction) {
    SDCOMConnection unknown;
    unknown.setObjectName(QStringLiteral("DCOMPrueba"));
    unknown.setServerGUID(QStringLiteral("{00000000-0000-0000-0000-00000000ABCD}"));
    QVariant out;
    QString error;
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&unknown, QStringLiteral("D'Uno"),
                                                    QVariantList{1}, out, error),
              1);
    // The quote inside the function name is doubled in the message, so D'Uno appears as D''Uno.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error al llamar la función remota 'D''Uno'\r\n"
                                                "Error: SDCOM DCOMPrueba. Non successful")))
        << error.toStdString();
    // The cast gives the null pointer a definite type. A missing server is also reported through
    // the return code and text, not by an exception.
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(static_cast<TCustomRemoteServer*>(nullptr),
                                                    QStringLiteral("ECO"), QVariant(), out, error),
              1);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace tarvik::test
