// The alert e-mail of a saved note.
#include "FrmNotas.h"

#include "data/SClientDataSet.h"
#include "platform/core/DialogService.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/mail/SmtpClient.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace tarvik {

namespace {

// Section of the ini file that leerCorreo reads; a key placed under another section has no effect
// on the mail.
const QString kCorreo = QStringLiteral("CORREO");

// Server settings for one mail, filled by leerCorreo and copied into SmtpSettings at the end of
// EnviarCorreo. The initial values are what remains when the section is missing: neither kind of
// TLS, a login, and a wait of 20 seconds.
struct CorreoSettings {
    QString servidor;
    int port = 0;
    bool useSsl = false;
    bool sinAutenticar = false;
    bool useTls = false;
    // Not in the original section: a password may cross an unencrypted connection
    // only when the installation says so; extra trusted roots for the server.
    bool authPlano = false;
    QString caFile;
    // Seconds the server may stay silent before the send is given up.
    int espera = 20;
};

// Builds the settings anew for each mail, so nothing is kept between calls. A switch is on only
// for an exact upper-case "S"; a missing key, "N" or a lower-case "s" leaves it off.
CorreoSettings leerCorreo() {
    const TIniFile ini(ProductFolder::textosIni());
    CorreoSettings s;
    s.servidor = ini.ReadString(kCorreo, QStringLiteral("SERVIDOR"), QString());
    s.port = ini.ReadInteger(kCorreo, QStringLiteral("PORT"), 0);
    s.useSsl = ini.ReadString(kCorreo, QStringLiteral("USEASSL"), QStringLiteral("N")) == u"S";
    s.sinAutenticar =
        ini.ReadString(kCorreo, QStringLiteral("USEAEXCHANGE"), QStringLiteral("N")) == u"S";
    s.useTls = ini.ReadString(kCorreo, QStringLiteral("USETLS"), QStringLiteral("N")) == u"S";
    s.authPlano = ini.ReadString(kCorreo, QStringLiteral("AUTHPLANO"), QStringLiteral("N")) == u"S";
    s.caFile = ini.ReadString(kCorreo, QStringLiteral("CAFILE"), QString());
    // The floor of 1 keeps a zero or negative ESPERA from becoming a useless timeout: 0 gives 1,
    // 45 stays 45, and without the key the struct's 20 stands.
    s.espera = std::max(1, ini.ReadInteger(kCorreo, QStringLiteral("ESPERA"), s.espera));
    return s;
}

// The lines of a text as a string list takes them: a break is CR, LF or CR LF, and a
// break at the very end adds no line.
QStringList lineas(const QString& text) {
    // For example "\rFecha: x\r\r1: a" gives four lines: an empty one, "Fecha: x", an empty one
    // and "1: a".
    QStringList out;
    QString current;
    // Tells an unfinished last line from a text that ended in a break: "a\r" gives just "a", and
    // an empty text gives no lines at all.
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out.append(current);
            current.clear();
            pending = false;
            // The LF of a CR LF pair is skipped here; otherwise "a\r\nb" would get an empty line
            // between "a" and "b".
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) {
        out.append(current);
    }
    return out;
}

// The file-name part of a stored path: after its last "\", ":" or "/".
QString nombreArchivo(const QString& path) {
    // In "C:\docs\a.pdf" the last separator is at 7, so the name starts at 8. With no separator
    // the maximum is -1 and the whole text is kept.
    const qsizetype cut =
        std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u':'), path.lastIndexOf(u'/')});
    return path.mid(cut + 1);
}

// Fixed-width columns come back padded from some engines; the blanks are no part of
// the text.
QString trimRight(const QString& text) {
    // Only the space character is dropped, and only at the end: leading blanks and tabs stay, and
    // a text of nothing but spaces becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    return text.left(end);
}

// Turns a stored code into the caption that DBCCBPrio shows for it, so both lists must keep the
// same order: "1 " gives "Media". An empty, non-numeric or out-of-range code such as "3" gives an
// empty text, and the mail then leaves the priority out.
QString prioridadTexto(const QString& code) {
    static const QStringList names{QStringLiteral("Alta"), QStringLiteral("Media"),
                                   QStringLiteral("Baja")};
    bool ok = false;
    const int index = code.trimmed().toInt(&ok);
    return ok && index >= 0 && index < names.size() ? names[index] : QString();
}

// Only a regular file the user can read goes with a mail: never a folder, a device, a
// pipe or a socket.
void exigirArchivoLegible(const QString& path) {
    std::error_code error;
    // The status is taken before the file is opened, because opening a pipe for reading can block
    // until something writes to it. Symbolic links are followed, so a link to a regular file
    // passes.
    const auto status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
    if (error || !std::filesystem::is_regular_file(status) || !QFileInfo(path).isReadable()) {
        throw Exception(QStringLiteral("No se adjunta \"%1\": no es un archivo que usted pueda "
                                       "leer. El correo no se envió.")
                            .arg(path));
    }
}

} // namespace

// Sends the current row of QryGnNotas from the mailbox of FUsuario to that of the note's alternate
// user. QryTemporal serves two lookups in turn, sender and then recipient, and the sending comes
// last, so a failure on the way means that nothing was sent. An Exception ends in a message here
// and does not reach the caller.
void TFrmNotas::EnviarCorreo() {
    const CorreoSettings settings = leerCorreo();
    try {
        QryTemporal->Close();
        QryTemporal->SetCommandText(
            QStringLiteral(" SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER "
                           "(COD_USUA) = UPPER (:P_COD_USUA)) "));
        QryTemporal->Params()
            .ParamByName(QStringLiteral("P_COD_USUA"))
            .setAsString(FUsuario.trimmed());
        QryTemporal->Open();
        QString nombre;
        QString buzon;
        QString clave;
        if (!QryTemporal->IsEmpty()) {
            nombre = QryTemporal->FieldByName(QStringLiteral("NOM_USUA"))->AsString().trimmed();
            buzon = QryTemporal->FieldByName(QStringLiteral("USU_MBOX"))->AsString().trimmed();
            clave = QryTemporal->FieldByName(QStringLiteral("PAS_MBOX"))->AsString().trimmed();
        }
        QryTemporal->Close();
        // A user with neither mailbox nor password does not send mail: the method ends without a
        // message.
        if (buzon.isEmpty() && clave.isEmpty()) {
            return;
        }

        MailMessage message;
        message.subject = QryGnNotas->FieldByName(QStringLiteral("TEM_NOTA"))->AsString().trimmed();
        message.fromAddress = buzon;
        message.fromName = nombre;

        const auto fieldOf = [this](const QString& name) { return QryGnNotas->FieldByName(name); };
        QString texto;
        if (!fieldOf(QStringLiteral("FEC_ALER"))->IsNull()) {
            texto += QStringLiteral("\rFecha: ") + fieldOf(QStringLiteral("FEC_ALER"))->AsString();
        }
        const QString prioridad = prioridadTexto(fieldOf(QStringLiteral("PRI_ALER"))->AsString());
        if (!prioridad.isEmpty()) {
            texto += QStringLiteral("\rPrioridad: ") + prioridad;
        }
        // Together with the CR that opens the next entry, this leaves an empty line between the
        // heading and the note lines.
        texto += u'\r';
        for (int i = 1; i <= 5; ++i) {
            // The label keeps the number of the field, so when DES_NOT2 is null the mail shows
            // "1:" followed by "3:".
            const TField* linea = fieldOf(QStringLiteral("DES_NOT%1").arg(i));
            if (!linea->IsNull()) {
                texto += QStringLiteral("\r%1: ").arg(i) + trimRight(linea->AsString());
            }
        }
        if (!fieldOf(QStringLiteral("LIT_NOTA"))->IsNull()) {
            texto +=
                QStringLiteral("\rTexto: \r") + fieldOf(QStringLiteral("LIT_NOTA"))->AsString();
        }
        message.bodyLines = lineas(texto);
        message.bodyLines.append(QString());

        // Files this user attached in this dialog go unasked; any other stored path is
        // shown and goes only when the user confirms it.
        struct Adjunto {
            QString ruta;
            QString descripcion;
        };
        QList<Adjunto> adjuntos;
        QStringList ajenos;
        // The file list may be closed or empty; the mail then goes without attachments and without
        // a question.
        if (QryGnNfile->Active() && !QryGnNfile->IsEmpty()) {
            for (QryGnNfile->First(); !QryGnNfile->Eof(); QryGnNfile->Next()) {
                const QString ruta =
                    QryGnNfile->FieldByName(QStringLiteral("RUT_FILE"))->AsString().trimmed();
                adjuntos.append(
                    {ruta,
                     trimRight(QryGnNfile->FieldByName(QStringLiteral("DES_FILE"))->AsString())});
                // The key holds the note as well as the path, so a file attached to another note
                // does not count as attached to this one.
                if (!m_adjuntados.contains(claveArchivo(
                        QryGnNfile->FieldByName(QStringLiteral("FOR_NOTA"))->AsString(),
                        QryGnNfile->FieldByName(QStringLiteral("RMT_NOTA"))->AsInteger(), ruta))) {
                    ajenos.append(ruta);
                }
            }
        }
        if (!ajenos.isEmpty() &&
            MessageBox(QStringLiteral("El correo de la alerta adjuntaría estos archivos, que no "
                                      "adjuntó usted en esta sesión:\r\n") +
                           ajenos.join(QStringLiteral("\r\n")) +
                           QStringLiteral("\r\nDesea enviarlos con el correo?"),
                       FTituloForma, MessageType::Confirmation,
                       Buttons::YesNo()) != DialogButton::Yes) {
            // Any answer but Yes drops just the unconfirmed paths; the mail still goes with the
            // user's own files.
            adjuntos.removeIf([&](const Adjunto& a) { return ajenos.contains(a.ruta); });
        }
        if (!adjuntos.isEmpty()) {
            QString archivos;
            for (const Adjunto& a : adjuntos) {
                archivos +=
                    QStringLiteral("\rArchivo: ") + nombreArchivo(a.ruta) + u'\r' + a.descripcion;
                // One unusable file stops the whole mail: the exception leaves the loop before
                // anything is sent, and the outer handler shows it.
                exigirArchivoLegible(a.ruta);
                QFile file(a.ruta);
                if (!file.open(QIODevice::ReadOnly)) {
                    throw Exception(QStringLiteral("No se puede leer el archivo %1: %2")
                                        .arg(a.ruta, file.errorString()));
                }
                message.attachments.append({nombreArchivo(a.ruta), file.readAll()});
            }
            message.bodyLines.append(lineas(archivos));
        }

        QryTemporal->SetCommandText(
            QStringLiteral(" select usu_mbox  from gn_usuar  where (cod_usua = :P_COD_USUA) "));
        QryTemporal->Params()
            .ParamByName(QStringLiteral("P_COD_USUA"))
            .setAsString(fieldOf(QStringLiteral("USU_ALTE"))->AsString().trimmed());
        QryTemporal->Open();
        if (!QryTemporal->IsEmpty()) {
            const QString destino =
                QryTemporal->FieldByName(QStringLiteral("usu_mbox"))->AsString().trimmed();
            if (!destino.isEmpty()) {
                message.recipients.append(destino);
            }
        }
        QryTemporal->Close();
        // Reached when the alternate user is unknown as well as when the mailbox is blank; both
        // end in the same message.
        if (message.recipients.isEmpty()) {
            MessageBox(QStringLiteral("Error enviando correo electrónico. \r\nESmtpError: El "
                                      "usuario alterno \"%1\" no tiene buzón de correo: la "
                                      "alerta no se envió.")
                           .arg(fieldOf(QStringLiteral("USU_ALTE"))->AsString().trimmed()),
                       FTituloForma, MessageType::Error, Buttons::OK());
            return;
        }

        SmtpSettings smtp;
        smtp.host = settings.servidor;
        smtp.port = settings.port;
        // USETLS wins when both switches are "S"; USEASSL counts only without it.
        smtp.security = settings.useTls   ? SmtpSecurity::StartTls
                        : settings.useSsl ? SmtpSecurity::ImplicitTls
                                          : SmtpSecurity::None;
        smtp.authenticate = !settings.sinAutenticar;
        smtp.userName = buzon;
        smtp.password = clave;
        smtp.allowPlainTextAuth = settings.authPlano;
        smtp.caFile = settings.caFile;
        // The ini file gives seconds and the transport takes milliseconds: 20 becomes 20000.
        smtp.stallTimeoutMs = settings.espera * 1000;
        // Failures of the transport are reported here, so a failed connection can name the server.
        // Handlers are tried in order, which is why the connection error comes before the general
        // one.
        try {
            sendWhileHandlingEvents(mailTransport(), smtp, message);
        } catch (const ESmtpConnectError& e) {
            ShowMessage(QStringLiteral("Imposible conectar con el servidor \"") +
                        settings.servidor + QStringLiteral("\"\r") + e.message());
        } catch (const ESmtpError& e) {
            MessageBox(QStringLiteral("Error enviando correo electrónico. \r\nESmtpError: ") +
                           e.message(),
                       FTituloForma, MessageType::Error, Buttons::OK());
        }
    } catch (const Exception& e) {
        // The exception may have come between Open and Close, so the shared dataset is closed here
        // before the message appears.
        QryTemporal->Close();
        ShowMessage(e.message());
    }
}

} // namespace tarvik
