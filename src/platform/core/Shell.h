#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tarvik {

struct ShellResult {
    bool ok = false;
    // Why it failed, in the user's words; empty on success.
    QString message;
};

// The desktop shell: documents and addresses open in the desktop's default
// application, programs start from an argument vector. Nothing goes through a command
// line interpreter, so no text can change what runs.
class IShellService {
public:
    virtual ~IShellService() = default;
    // A local file (which must exist) or an address such as "http://..." or "mailto:".
    virtual ShellResult openDocument(const QString& target) = 0;
    // arguments[0] is the program, looked up on the search path when it has no folder.
    virtual ShellResult startProgram(const QStringList& arguments) = 0;
};

// The real shell: xdg-open for documents, a detached process for programs.
class DesktopShell : public IShellService {
public:
    ShellResult openDocument(const QString& target) override;
    ShellResult startProgram(const QStringList& arguments) override;
};

// Why a target may not be handed to the desktop as a document, or empty when it may: a
// local file must be a regular file, neither executable nor a launcher or a script
// (by its permissions, its first bytes, its type or its extension); an address must be
// http, https or mailto.
QString documentRefusal(const QString& target);

// The shell of the process: the desktop's unless a service is installed.
IShellService& shellService();

// Installs a service for its own lifetime (the caller keeps it alive) and puts the
// previous one back.
class ShellServiceOverride {
public:
    explicit ShellServiceOverride(IShellService& service);
    ~ShellServiceOverride();
    ShellServiceOverride(const ShellServiceOverride&) = delete;
    ShellServiceOverride& operator=(const ShellServiceOverride&) = delete;

private:
    IShellService* m_previous;
};

} // namespace tarvik
