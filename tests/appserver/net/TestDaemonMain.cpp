#include "StubAppServer.h"

#include "appserver/net/ServeCommand.h"

#include <QCoreApplication>

// The serve command over the stub server, as its own process, for the tests that
// stop or kill the service.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return tarvik::appserver::net::serveWith(args, [](const QString&) {
        auto db = std::make_shared<tarvik::appserver::net::test::StubDatabase>();
        return [db] { return std::make_unique<tarvik::appserver::net::test::StubAppServer>(db); };
    });
}
