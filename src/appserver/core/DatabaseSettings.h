#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace tarvik::appserver {

// Where a server's database lives. Engine "sqlite" (the default) uses path;
// "postgresql" uses the network fields.
struct DatabaseSettings {
    QString engine;
    QString path;
    QString host;
    int port = 5432;
    QString name;
    QString user;
    QString password;
    // PostgreSQL: the role the clients' own statements run under (default: user +
    // "_cliente") and its own password (none when not given: never the owner's).
    QString clientUser;
    QString clientPassword;
    // The key that seals the users' mailbox passwords (MailboxPassword); empty when
    // the server has none, and then no mailbox password leaves it.
    QByteArray mailboxKey;
    // The largest result a provider returns; 0 is no bound.
    qint64 maxResultRows = 5000000;
    qint64 maxResultBytes = qint64(512) * 1024 * 1024;
    // What the results of every session of the process may hold at once.
    qint64 maxResultsTotalBytes = qint64(2048) * 1024 * 1024;
    // Seconds a client's group statement may run, holding its locks, before it is
    // cancelled; and seconds the server's own writes wait for another's lock before
    // they give up with a message.
    int groupStatementSeconds = 30;
    // The bytes one client statement may write; each text value also keeps within its
    // column's declared size.
    qint64 maxStatementWriteBytes = qint64(64) * 1024 * 1024;
    int lockWaitSeconds = 3;

    QString clientRole() const;
    QString clientRolePassword() const;

    // Section [Database] of an INI file: Engine, Path, Host, Port, Name, User and
    // Password, or PasswordFile (a file holding it), or else the environment variable
    // TARVIK_DB_PASSWORD; ClientUser and ClientPasswordFile (or TARVIK_DB_CLIENT_PASSWORD);
    // MaxResultRows and MaxResultMB bound a provider's result; GroupStatementTimeout and
    // LockWait (seconds) bound a group statement and the server's waits for a lock;
    // MaxStatementWriteMB the bytes a client statement writes; ResultMemoryMB what the
    // results of all sessions hold at once. Section [Mail]:
    // KeyFile, the file of the mailbox-password key (64 hexadecimal digits). Sections and keys are
    // compared without regard to case; a relative Path or PasswordFile is taken from the INI file's
    // folder. Throws Exception when the file or the password file cannot be read.
    static DatabaseSettings load(const QString& iniFile);

    // The files of an INI file's settings that hold a secret: the INI file itself when
    // it holds a password, the password files and the mailbox key file.
    static QStringList secretFiles(const QString& iniFile);

    // "sqlite" or "postgresql", lower-cased, "sqlite" when empty.
    QString engineName() const;
};

// Throws Exception naming `file` when its group or other users may read or write it.
void requireOwnerOnly(const QString& file);

// One section of a settings file that must exist, read with the Windows rules
// (case-insensitive sections and keys, values trimmed). Absent keys give an empty
// string.
class IniSection {
public:
    IniSection(const QString& iniFile, const QString& section);
    bool contains(const QString& key) const;
    QString value(const QString& key) const;

private:
    QString m_file;
    QString m_section;
};

} // namespace tarvik::appserver
