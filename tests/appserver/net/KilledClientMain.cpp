// A client that its test kills in the middle of ApplyUpdates: it logs in, opens the
// audit table, sends a delta of many inserts (the whole frame, or only half of it),
// writes "enviado" on standard output and waits to be killed.
//   net_test_killed_client PORT USER PASSWORD ROWS whole|half
#include "appserver/net/FrameChannel.h"
#include "appserver/net/Protocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::appserver::net;

namespace {
constexpr int kTimeoutMs = 120000;

// Sends a request and returns the reader of an Ok reply, positioned on its results.
QByteArray call(FrameChannel& channel, const QByteArray& request) {
    channel.writeFrame(request, kTimeoutMs);
    QByteArray reply = channel.readFrame(kTimeoutMs, kTimeoutMs).value();
    // This reader serves only to check the status and is dropped. What goes back is the whole
    // reply, so a caller that wants the results makes its own reader and steps over the array
    // header and the status again.
    WireReader r(reply, WireLimits{});
    r.readArrayHeader();
    const auto status = Status(r.readInt());
    if (status != Status::Ok) {
        throwFailure(status, r);
    }
    return reply;
}

// Builds the inserts from the table name, keys and fields the server itself described, so the
// delta fits the table on either engine. The number i goes into each row and tells them apart: for
// i = 3 the text reads "Anterior = 3, Actual = 3".
Delta auditRows(const DataPacket& shape, const QString& user, int count) {
    const QList<FieldInfo>& fields = shape.fields;
    Delta delta;
    delta.tableName = shape.tableName;
    delta.keyFields = shape.keyFields;
    delta.fields = fields;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        const QVariantMap values{
            {QStringLiteral("LOG_TIPO"), QStringLiteral("E")},
            {QStringLiteral("LOG_USUA"), user},
            {QStringLiteral("LOG_FECH"), now},
            {QStringLiteral("LOG_TABL"), QStringLiteral("GN_REXAN")},
            {QStringLiteral("LOG_REGI"),
             QStringLiteral("RMT_LOGE: Anterior = %1, Actual = %1").arg(i)},
            {QStringLiteral("LOG_DIPM"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("LOG_NMBM"), QStringLiteral("cliente-cortado")},
            {QStringLiteral("COD_EMPL"), double(i)},
        };
        DeltaRow row;
        row.kind = TUpdateKind::ukInsert;
        // Walks all fields, not just those with a value, because newValues and changed are matched
        // to fields by position. A field missing from the map gets an empty variant and is marked
        // as not changed.
        for (const FieldInfo& f : fields) {
            row.newValues.append(values.value(f.name));
            row.changed.append(values.contains(f.name));
        }
        delta.rows.append(std::move(row));
    }
    return delta;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Five arguments plus the program name. Exit code 2 means wrong usage, 1 a failure before or
    // during sending, so a test can tell these from a process it killed.
    if (args.size() != 6) {
        std::fputs("uso: net_test_killed_client PORT USER PASSWORD ROWS whole|half\n", stderr);
        return 2;
    }
    try {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(args[1].toUInt()));
        if (!socket.waitForConnected(kTimeoutMs)) {
            throw Exception(socket.errorString());
        }
        FrameChannel channel(socket, WireLimits{});

        // The hello opens the conversation with the protocol's name and version; the login and the
        // later requests follow on the same channel, each after the reply to the one before.
        WireWriter hello;
        hello.writeArrayHeader(2);
        hello.writeText(QString::fromLatin1(kProtocolName));
        hello.writeInt(kProtocolVersion);
        call(channel, hello.take());

        WireWriter login;
        login.writeArrayHeader(3);
        login.writeInt(int(Op::Invoke));
        login.writeText(QStringLiteral("ProgramLogin"));
        writeList(login, {QVariantList{QStringLiteral("L"), args[2], args[3], QStringLiteral("U"),
                                       1, QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")},
                          QVariant(), QVariant()});
        {
            // An Ok status says only that the call was carried out. The login's own result is the
            // value after it, and 1 there means the password was rejected.
            const QByteArray reply = call(channel, login.take());
            WireReader r(reply, WireLimits{});
            r.readArrayHeader();
            r.readInt();
            if (r.readValue().toInt() == 1) {
                throw Exception(QStringLiteral("inicio de sesión rechazado"));
            }
        }

        WireWriter open;
        open.writeArrayHeader(4);
        open.writeInt(int(Op::GetRecords));
        open.writeText(QStringLiteral("DtsPTemporal"));
        // The condition is never true, so no row comes back, but the reply still describes the
        // table's columns, which is all that auditRows needs.
        open.writeText(QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0"));
        writeParams(open, {});
        DataPacket shape;
        {
            const QByteArray reply = call(channel, open.take());
            WireReader r(reply, WireLimits{});
            r.readArrayHeader();
            r.readInt();
            qsizetype rows = 0;
            shape = readPacketHeader(r, rows);
        }

        WireWriter apply;
        apply.writeArrayHeader(4);
        apply.writeInt(int(Op::ApplyUpdates));
        apply.writeText(QStringLiteral("DtsPTemporal"));
        writeDelta(apply, auditRows(shape, args[2], args[4].toInt()));
        apply.writeInt(-1);
        // The frame is encoded here rather than sent with writeFrame so that it can be cut. With
        // "half", a frame of 1001 bytes goes out as its first 500, and the server is left waiting
        // for the rest; any other word sends it whole.
        QByteArray frame = encodeFrame(apply.data());
        if (args[5] == u"half") {
            frame.truncate(frame.size() / 2);
        }
        socket.write(frame);
        // No event loop runs in this program, and write may only queue the data, so it's pushed
        // out by hand. Announcing "enviado" sooner could get the process killed with bytes still
        // in its own buffer.
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(kTimeoutMs)) {
                throw Exception(socket.errorString());
            }
        }
        std::fputs("enviado\n", stdout);
        // Standard output is normally buffered when it goes to a pipe, and the waiting test would
        // not see the word without this.
        std::fflush(stdout);
        // Keeps the socket open, with the reply unread, until the kill comes. If none does, the
        // process ends by itself after ten minutes.
        QThread::sleep(600);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
