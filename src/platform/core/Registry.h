#pragma once

#include <QString>
#include <QtGlobal>

namespace tarvik {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

inline constexpr quint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr quint32 KEY_SET_VALUE = 0x0002;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr quint32 KEY_READ = 0x20019;
inline constexpr quint32 KEY_WRITE = 0x20006;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003F;
inline constexpr quint32 KEY_WOW64_64KEY = 0x0100;
inline constexpr quint32 KEY_WOW64_32KEY = 0x0200;

// The registry of the desktop, kept as one per-user file of keys and string values:
// environment variable TARVIK_REGISTRY names it, by default tarvik/registry.json in
// the user's configuration folder. Key paths and value names are compared without
// regard to case; "" is the key's default value. Each call reads the file afresh;
// each write locks it, re-reads it and replaces it whole, so several processes can
// share it. There is one view: the 64-bit-view bit of Access is only recorded.
class TRegistry {
public:
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    static QString fileName();

    RegistryRoot RootKey() const { return m_root; }
    // Closes the open key.
    void setRootKey(RegistryRoot root);
    quint32 Access() const { return m_access; }
    void setAccess(quint32 access) { m_access = access; }
    bool is64BitView() const { return (m_access & KEY_WOW64_64KEY) != 0; }

    // A key starting with "\" is taken from the root, any other from the open key.
    // Without canCreate a missing key is not opened and the result is false.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens for reading only (Access becomes KEY_READ, keeping the view bits).
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool hasOpenKey() const { return m_open; }
    QString CurrentPath() const { return m_current; }

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;
    // A missing value reads as empty text.
    QString ReadString(const QString& name) const;
    // Throws Exception when no key is open or the key was opened read-only.
    void WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);
    // Removes the key with all its subkeys.
    bool DeleteKey(const QString& key);

private:
    QString resolve(const QString& key) const;

    QString m_file;
    RegistryRoot m_root = HKEY_CURRENT_USER;
    quint32 m_access;
    bool m_open = false;
    bool m_writable = false;
    QString m_current;
};

// Class-id look-ups of the registered server classes: HKCR\<ProgID>\CLSID and
// HKCR\CLSID\{GUID}\ProgID, default values. Class ids are written in the registry's
// form, upper case in braces. An unknown name or id gives empty text.
QString ProgIDToClassID(const QString& progId);
QString ClassIDToProgID(const QString& classId);
// Writes both entries. Throws EConvertError for a class id that is not a GUID.
void registerServerClass(const QString& progId, const QString& classId);

} // namespace tarvik
