#pragma once

#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace tarvik {

// The final name component of a file name stored by the host, whose folder part may
// be written with "\" or "/". Empty when nothing usable is left ("", ".", "..", a
// trailing separator, a null character).
QString documentFileName(const QString& storedName);

// The private folder of a session for the documents it fetches: created for the
// owner alone under the temporary folder, removed with the object.
class SessionDocumentFolder {
public:
    // Throws EInOutError when the folder cannot be created.
    SessionDocumentFolder();
    SessionDocumentFolder(const SessionDocumentFolder&) = delete;
    SessionDocumentFolder& operator=(const SessionDocumentFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // Writes the bytes under a plain file name of the folder, readable and writable by
    // the owner only. An entry of that name is replaced, never followed: a link of
    // that name is replaced by the file. Returns the file's path; throws EInOutError.
    QString write(const QString& fileName, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// The search key and stored name of one log row.
struct DocumentRow {
    QVariant radicado;
    QVariant expediente;
    QVariant identificador;
    QString storedName;

    bool hasKey() const;
};

// Fetching a filed document from the document service at one address, writing it
// into the session's folder and opening it with the desktop shell. Every outcome but
// success carries the Spanish message the user is shown.
class DocumentFetch {
public:
    enum class Outcome {
        Opened,
        NoService,
        Offline,
        NoKey,
        BadName,
        Failed,
        Empty,
        NotWritten,
        NotOpened
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString message;
        QString path; // the file written, when it was
    };

    DocumentFetch(SessionDocumentFolder& folder, HTTPRIOServiceSettings settings = {});

    // The document of the row, from a service already known to be online. A row
    // without a complete key gives NoKey and no message: it has no document filed.
    Result fetch(const QString& url, const DocumentRow& row) const;

    static QString offlineMessage(const QString& url);

private:
    SessionDocumentFolder& m_folder;
    HTTPRIOServiceSettings m_settings;
};

} // namespace tarvik
