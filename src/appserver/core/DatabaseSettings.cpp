/*
 * Reads a server's settings from an INI file and derives the values the rest of the program asks
 * for. load() goes through the [Database] section, resolves relative paths against the INI file's
 * folder, takes secrets from files or the environment, and refuses numbers out of range by
 * throwing. secretFiles() walks the same keys to name the files that hold secrets, and
 * requireOwnerOnly() tests the permissions of one such file. The role and engine names are worked
 * out on each call, so the fields keep the text as written.
 */
#include "DatabaseSettings.h"

#include "MailboxPassword.h"

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace tarvik::appserver {

// The file is opened only to fail early with the system's reason; the values themselves are read
// later, by name, through TIniFile.
IniSection::IniSection(const QString& iniFile, const QString& section)
    : m_file(iniFile), m_section(section) {
    QFile file(iniFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                            .arg(iniFile, file.errorString()));
    }
}

bool IniSection::contains(const QString& key) const {
    return TIniFile(m_file).ValueExists(m_section, key);
}

QString IniSection::value(const QString& key) const {
    return TIniFile(m_file).ReadString(m_section, key, QString());
}

namespace {
// With /etc/tarvik/app.ini, "db/t.db" becomes /etc/tarvik/db/t.db, whatever the working directory.
// An empty path stays empty, so an absent key does not turn into the folder itself.
QString besideIni(const QString& iniFile, const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isAbsolute()) {
        return path;
    }
    return QFileInfo(iniFile).absoluteDir().filePath(path);
}
} // namespace

DatabaseSettings DatabaseSettings::load(const QString& iniFile) {
    const IniSection ini(iniFile, QStringLiteral("Database"));
    DatabaseSettings s;
    s.engine = ini.value(QStringLiteral("Engine"));
    s.path = besideIni(iniFile, ini.value(QStringLiteral("Path")));
    s.host = ini.value(QStringLiteral("Host"));
    // An absent key keeps the default 5432. A key that is present must hold a number from 1 to
    // 65535, so an empty value is refused too.
    if (ini.contains(QStringLiteral("Port"))) {
        bool ok = false;
        s.port = ini.value(QStringLiteral("Port")).toInt(&ok);
        if (!ok || s.port <= 0 || s.port > 65535) {
            throw Exception(QStringLiteral("Puerto no válido en %1: %2")
                                .arg(iniFile, ini.value(QStringLiteral("Port"))));
        }
    }
    s.name = ini.value(QStringLiteral("Name"));
    s.user = ini.value(QStringLiteral("User"));
    // The first source present wins: Password, then PasswordFile, then the environment. The test
    // is for the key and not its value, so an empty "Password=" also stops the search.
    if (ini.contains(QStringLiteral("Password"))) {
        s.password = ini.value(QStringLiteral("Password"));
    } else if (ini.contains(QStringLiteral("PasswordFile"))) {
        const QString path = besideIni(iniFile, ini.value(QStringLiteral("PasswordFile")));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("No se puede leer el archivo de contraseña %1: %2")
                                .arg(path, file.errorString()));
        }
        // Trimming removes the line end that editors add, and with it any spaces at either end of
        // the password.
        s.password = QString::fromUtf8(file.readAll()).trimmed();
    } else {
        s.password = qEnvironmentVariable("TARVIK_DB_PASSWORD");
    }
    s.clientUser = ini.value(QStringLiteral("ClientUser"));
    if (ini.contains(QStringLiteral("ClientPasswordFile"))) {
        const QString path = besideIni(iniFile, ini.value(QStringLiteral("ClientPasswordFile")));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("No se puede leer el archivo de contraseña %1: %2")
                                .arg(path, file.errorString()));
        }
        s.clientPassword = QString::fromUtf8(file.readAll()).trimmed();
    } else {
        s.clientPassword = qEnvironmentVariable("TARVIK_DB_CLIENT_PASSWORD");
    }
    // Read through TIniFile directly, because ini is tied to the [Database] section. Without the
    // key, mailboxKey stays empty.
    const QString keyFile =
        TIniFile(iniFile).ReadString(QStringLiteral("Mail"), QStringLiteral("KeyFile"), QString());
    if (!keyFile.isEmpty()) {
        s.mailboxKey = MailboxPassword::readKeyFile(besideIni(iniFile, keyFile));
    }
    // Reads an optional limit. The value in the file is multiplied by unit, but fallback is
    // returned as it is and so must already be in the final unit: MaxResultMB=512 gives 536870912
    // bytes, the same as the default.
    const auto bound = [&](const QString& key, qint64 fallback, qint64 unit) {
        if (!ini.contains(key)) {
            return fallback;
        }
        bool ok = false;
        const qint64 value = ini.value(key).toLongLong(&ok);
        // The ceiling of 2^40 keeps the product in range: times 2^20 for megabytes it reaches
        // 2^60, which still fits in a qint64.
        if (!ok || value < 0 || value > (qint64(1) << 40)) {
            throw Exception(QStringLiteral("Valor no válido en [Database] %1 de %2: '%3'")
                                .arg(key, iniFile, ini.value(key)));
        }
        return value * unit;
    };
    s.maxResultRows = bound(QStringLiteral("MaxResultRows"), s.maxResultRows, 1);
    s.maxResultBytes = bound(QStringLiteral("MaxResultMB"), s.maxResultBytes, qint64(1024) * 1024);
    s.maxResultsTotalBytes =
        bound(QStringLiteral("ResultMemoryMB"), s.maxResultsTotalBytes, qint64(1024) * 1024);
    // Never below 1 MiB, so a 0 here means the smallest allowance and not "no bound" as it does
    // for a provider's result.
    s.maxStatementWriteBytes =
        std::max<qint64>(1024 * 1024, bound(QStringLiteral("MaxStatementWriteMB"),
                                            s.maxStatementWriteBytes, qint64(1024) * 1024));
    // Builds on bound() and narrows it to between one second and one day (86400). A 0 passes
    // bound() but is refused here, and the range makes the cast to int lossless.
    const auto seconds = [&](const QString& key, int fallback) {
        const qint64 value = bound(key, fallback, 1);
        if (value < 1 || value > 86400) {
            throw Exception(QStringLiteral("Valor no válido en [Database] %1 de %2: '%3'")
                                .arg(key, iniFile, ini.value(key)));
        }
        return int(value);
    };
    s.groupStatementSeconds =
        seconds(QStringLiteral("GroupStatementTimeout"), s.groupStatementSeconds);
    s.lockWaitSeconds = seconds(QStringLiteral("LockWait"), s.lockWaitSeconds);
    return s;
}

QStringList DatabaseSettings::secretFiles(const QString& iniFile) {
    const IniSection ini(iniFile, QStringLiteral("Database"));
    QStringList files;
    // The INI file counts as secret only when it holds a non-empty password itself.
    if (!ini.value(QStringLiteral("Password")).isEmpty()) {
        files.append(iniFile);
    }
    // Both files are listed whenever they are named, even if load() would take the password from
    // the Password key.
    for (const QString& key :
         {QStringLiteral("PasswordFile"), QStringLiteral("ClientPasswordFile")}) {
        if (!ini.value(key).isEmpty()) {
            files.append(besideIni(iniFile, ini.value(key)));
        }
    }
    const QString keyFile =
        TIniFile(iniFile).ReadString(QStringLiteral("Mail"), QStringLiteral("KeyFile"), QString());
    if (!keyFile.isEmpty()) {
        files.append(besideIni(iniFile, keyFile));
    }
    return files;
}

void requireOwnerOnly(const QString& file) {
    struct stat info = {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        throw Exception(QStringLiteral("No se puede leer %1").arg(file));
    }
    // Any permission bit for group or others is enough to refuse: mode 0640 leaves 040 under the
    // mask and throws, 0600 leaves 0 and passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw Exception(QStringLiteral("El archivo %1 guarda una clave y otros usuarios pueden "
                                       "leerlo; déjelo solo para el usuario del servicio "
                                       "(chmod 600)")
                            .arg(file));
    }
}

// A ClientUser that is not blank is used as given, without outer spaces. Otherwise the name comes
// from the owner: "ana" gives "ana_cliente", and a blank user gives "tarvik_cliente".
QString DatabaseSettings::clientRole() const {
    if (!clientUser.trimmed().isEmpty()) {
        return clientUser.trimmed();
    }
    const QString owner = user.trimmed().isEmpty() ? QStringLiteral("tarvik") : user.trimmed();
    return owner + QLatin1String("_cliente");
}

QString DatabaseSettings::clientRolePassword() const {
    // Never the owner's: a role of its own has a password of its own, or none.
    return clientPassword;
}

// Only trims, lower-cases and fills in the default. Other names pass through unchecked, "pg"
// staying "pg", and createEngine decides which of them exist.
QString DatabaseSettings::engineName() const {
    const QString e = engine.trimmed().toLower();
    return e.isEmpty() ? QStringLiteral("sqlite") : e;
}

} // namespace tarvik::appserver
