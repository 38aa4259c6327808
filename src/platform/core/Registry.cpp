#include "Registry.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>

namespace tarvik {

namespace {

QString rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

// "\a\\b\" -> "a\b"; forward slashes are not separators in registry paths.
QString normalisePath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

QString lookupName(const QString& text) {
    return text.toLower();
}

// The file holds, per root, the keys by lower-case path:
// { "name": original path, "values": { lower-case name: [name, data] } }.
class RegistryFile {
public:
    explicit RegistryFile(const QString& fileName) : m_fileName(fileName) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
            m_damaged = !bytes.trimmed().isEmpty() && !doc.isObject();
            m_data = doc.object();
        }
    }

    bool keyExists(RegistryRoot root, const QString& path) const {
        return path.isEmpty() || m_data.value(rootName(root)).toObject().contains(lookupName(path));
    }
    QJsonObject key(RegistryRoot root, const QString& path) const {
        return m_data.value(rootName(root)).toObject().value(lookupName(path)).toObject();
    }
    void setKey(RegistryRoot root, const QString& path, const QJsonObject& key) {
        QJsonObject keys = m_data.value(rootName(root)).toObject();
        keys.insert(lookupName(path), key);
        m_data.insert(rootName(root), keys);
    }
    // Creates the key and every missing parent, as the desktop registry does.
    void createKey(RegistryRoot root, const QString& path) {
        const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
        QString sub;
        for (const QString& part : parts) {
            sub = sub.isEmpty() ? part : sub + u'\\' + part;
            if (!keyExists(root, sub)) {
                setKey(root, sub, QJsonObject{{QStringLiteral("name"), sub}});
            }
        }
    }
    bool deleteKey(RegistryRoot root, const QString& path) {
        QJsonObject keys = m_data.value(rootName(root)).toObject();
        const QString lower = lookupName(path);
        if (!keys.contains(lower)) {
            return false;
        }
        const QString prefix = lower + u'\\';
        for (const QString& name : keys.keys()) {
            if (name == lower || name.startsWith(prefix)) {
                keys.remove(name);
            }
        }
        m_data.insert(rootName(root), keys);
        return true;
    }

    // A file we cannot read is kept as it is rather than replaced by what little we
    // would write into it.
    void save() const {
        if (m_damaged) {
            throw Exception(
                QStringLiteral("El registro \"%1\" está dañado; no se modificó").arg(m_fileName));
        }
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        QSaveFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(m_data).toJson(QJsonDocument::Indented)) < 0 ||
            !file.commit()) {
            throw Exception(QStringLiteral("No se puede escribir el registro \"%1\": %2")
                                .arg(m_fileName, file.errorString()));
        }
    }

private:
    QString m_fileName;
    QJsonObject m_data;
    bool m_damaged = false;
};

// Runs one read-modify-write of the file under its lock file.
template <typename Change>
auto modify(const QString& fileName, Change change) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.lock()) {
        throw Exception(QStringLiteral("No se puede bloquear el registro \"%1\"").arg(fileName));
    }
    RegistryFile file(fileName);
    return change(file);
}

QString registryGuid(const QString& classId) {
    QString text = classId.trimmed();
    if (!text.startsWith(u'{')) {
        text = u'{' + text + u'}';
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull()) {
        return {};
    }
    return uuid.toString(QUuid::WithBraces).toUpper();
}

} // namespace

TRegistry::TRegistry(quint32 access) : m_file(fileName()), m_access(access) {}

TRegistry::~TRegistry() = default;

QString TRegistry::fileName() {
    const QString configured = qEnvironmentVariable("TARVIK_REGISTRY");
    if (!configured.isEmpty()) {
        return configured;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarvik/registry.json");
}

void TRegistry::setRootKey(RegistryRoot root) {
    CloseKey();
    m_root = root;
}

QString TRegistry::resolve(const QString& key) const {
    if (key.startsWith(u'\\') || !m_open || m_current.isEmpty()) {
        return normalisePath(key);
    }
    return normalisePath(m_current + u'\\' + key);
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QString path = resolve(key);
    if (!RegistryFile(m_file).keyExists(m_root, path)) {
        if (!canCreate) {
            return false;
        }
        modify(m_file, [&](RegistryFile& file) {
            file.createKey(m_root, path);
            file.save();
        });
    }
    m_open = true;
    m_writable = (m_access & KEY_SET_VALUE) != 0;
    m_current = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    m_access = KEY_READ | (m_access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
    const QString path = resolve(key);
    if (!RegistryFile(m_file).keyExists(m_root, path)) {
        return false;
    }
    m_open = true;
    m_writable = false;
    m_current = path;
    return true;
}

void TRegistry::CloseKey() {
    m_open = false;
    m_writable = false;
    m_current.clear();
}

bool TRegistry::KeyExists(const QString& key) const {
    return RegistryFile(m_file).keyExists(m_root, resolve(key));
}

bool TRegistry::ValueExists(const QString& name) const {
    if (!m_open) {
        return false;
    }
    return RegistryFile(m_file)
        .key(m_root, m_current)
        .value(QStringLiteral("values"))
        .toObject()
        .contains(lookupName(name));
}

QString TRegistry::ReadString(const QString& name) const {
    if (!m_open) {
        return {};
    }
    const QJsonObject values =
        RegistryFile(m_file).key(m_root, m_current).value(QStringLiteral("values")).toObject();
    return values.value(lookupName(name)).toArray().at(1).toString();
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (!m_open || !m_writable) {
        throw Exception(
            QStringLiteral("No se pudo guardar el valor '%1' en el registro").arg(name));
    }
    modify(m_file, [&](RegistryFile& file) {
        file.createKey(m_root, m_current);
        QJsonObject key = file.key(m_root, m_current);
        QJsonObject values = key.value(QStringLiteral("values")).toObject();
        values.insert(lookupName(name), QJsonArray{name, value});
        key.insert(QStringLiteral("values"), values);
        file.setKey(m_root, m_current, key);
        file.save();
    });
}

bool TRegistry::DeleteValue(const QString& name) {
    if (!m_open || !m_writable) {
        return false;
    }
    return modify(m_file, [&](RegistryFile& file) {
        QJsonObject key = file.key(m_root, m_current);
        QJsonObject values = key.value(QStringLiteral("values")).toObject();
        if (!values.contains(lookupName(name))) {
            return false;
        }
        values.remove(lookupName(name));
        key.insert(QStringLiteral("values"), values);
        file.setKey(m_root, m_current, key);
        file.save();
        return true;
    });
}

bool TRegistry::DeleteKey(const QString& key) {
    const QString path = resolve(key);
    if (path.isEmpty()) {
        return false;
    }
    return modify(m_file, [&](RegistryFile& file) {
        if (!file.deleteKey(m_root, path)) {
            return false;
        }
        file.save();
        return true;
    });
}

QString ProgIDToClassID(const QString& progId) {
    if (progId.trimmed().isEmpty()) {
        return {};
    }
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly(u'\\' + progId.trimmed() + QStringLiteral("\\CLSID"))) {
        return {};
    }
    return registryGuid(reg.ReadString(QString()));
}

QString ClassIDToProgID(const QString& classId) {
    const QString guid = registryGuid(classId);
    if (guid.isEmpty()) {
        return {};
    }
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\CLSID\\") + guid + QStringLiteral("\\ProgID"))) {
        return {};
    }
    return reg.ReadString(QString());
}

void registerServerClass(const QString& progId, const QString& classId) {
    const QString guid = registryGuid(classId);
    if (guid.isEmpty()) {
        throw EConvertError(
            QStringLiteral("'%1' no es un identificador de clase válido").arg(classId));
    }
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_CLASSES_ROOT);
    reg.OpenKey(u'\\' + progId.trimmed() + QStringLiteral("\\CLSID"), true);
    reg.WriteString(QString(), guid);
    reg.OpenKey(QStringLiteral("\\CLSID\\") + guid + QStringLiteral("\\ProgID"), true);
    reg.WriteString(QString(), progId.trimmed());
}

} // namespace tarvik
