#pragma once

#include "Exception.h"

#include <QString>

namespace tarvik {

// A host library could not be loaded, or lacks an entry. The message names the file
// (and the entry); callers that owe the user a message of their own catch this and
// raise theirs.
class EHostLibrary : public Exception {
public:
    enum class Kind { MissingLibrary, MissingEntry };
    EHostLibrary(Kind kind, QString fileName, QString entry, QString message)
        : Exception(std::move(message)), m_kind(kind), m_fileName(std::move(fileName)),
          m_entry(std::move(entry)) {}
    Kind kind() const { return m_kind; }
    const QString& fileName() const { return m_fileName; }
    // Empty for a missing library.
    const QString& entry() const { return m_entry; }

private:
    Kind m_kind;
    QString m_fileName;
    QString m_entry;
};

// One library of the host, loaded by its file name from the host's own library folder
// and unloaded with the object. The folder is the setting TARVIK_HOST_LIBS, by default
// ../lib beside the running executable; the library search path is never consulted,
// so a library of the same name elsewhere on the system cannot stand in for it.
class HostLibrary {
public:
    // Throws EHostLibrary (MissingLibrary) when the name is not a plain file name or
    // the file cannot be loaded.
    explicit HostLibrary(const QString& fileName);
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    static QString folder();
    // The absolute path a file name is loaded from.
    static QString filePath(const QString& fileName);

    const QString& fileName() const { return m_fileName; }
    const QString& path() const { return m_path; }

    // The address of an entry; throws EHostLibrary (MissingEntry) when the library
    // has none of that name.
    void* entry(const char* name) const;
    // Typed form: entry<decltype(GetParams)>("GetParams").
    template <typename Function>
    Function* entry(const char* name) const {
        return reinterpret_cast<Function*>(entry(name));
    }

private:
    QString m_fileName;
    QString m_path;
    void* m_handle = nullptr;
};

} // namespace tarvik
