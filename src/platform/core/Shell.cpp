#include "Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tarvik {

namespace {

IShellService*& installedShell() {
    static IShellService* service = nullptr;
    return service;
}

// "http://x", "mailto:a@b", "file:///x"; a Windows drive ("c:\x") is not a scheme.
bool isAddress(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// Types the desktop would run rather than show.
bool isRunnableType(const QMimeType& type) {
    static const QStringList runnable{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-bat"),
    };
    for (const QString& name : runnable) {
        if (type.inherits(name)) {
            return true;
        }
    }
    return false;
}

bool hasRunnableExtension(const QString& path) {
    static const QStringList extensions{
        QStringLiteral("desktop"),  QStringLiteral("sh"),  QStringLiteral("bash"),
        QStringLiteral("zsh"),      QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("py"),       QStringLiteral("pl"),  QStringLiteral("rb"),
        QStringLiteral("js"),       QStringLiteral("jar"), QStringLiteral("exe"),
        QStringLiteral("com"),      QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"),      QStringLiteral("ps1"), QStringLiteral("vbs"),
        QStringLiteral("scr"),      QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("deb"), QStringLiteral("rpm"),
        QStringLiteral("lnk"),      QStringLiteral("url"),
    };
    return extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

ShellResult startDetached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return {false, QStringLiteral("No fue posible ejecutar \"%1\": %2")
                           .arg(program, process.errorString())};
    }
    return {true, {}};
}

} // namespace

QString documentRefusal(const QString& target) {
    if (target.trimmed().isEmpty()) {
        return QStringLiteral("No se indicó el archivo a abrir.");
    }
    if (isAddress(target)) {
        const QString scheme = target.section(u':', 0, 0).toLower();
        if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
            return QStringLiteral("No se abre \"%1\": solo se abren direcciones http, https "
                                  "o mailto.")
                .arg(target);
        }
        return {};
    }
    const QFileInfo info(target);
    if (!info.exists()) {
        return QStringLiteral("No se encontró el archivo \"%1\".").arg(target);
    }
    if (!info.isFile()) {
        return QStringLiteral("No se abre \"%1\": no es un archivo.").arg(target);
    }
    const QFileDevice::Permissions run = QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                         QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile file(target);
    const bool script = file.open(QIODevice::ReadOnly) && file.peek(2) == "#!";
    if ((info.permissions() & run) || script || hasRunnableExtension(target) ||
        isRunnableType(QMimeDatabase().mimeTypeForFile(info))) {
        return QStringLiteral("No se abre \"%1\": es un programa, un lanzador o un guion, no un "
                              "documento.")
            .arg(target);
    }
    return {};
}

ShellResult DesktopShell::openDocument(const QString& target) {
    if (const QString refusal = documentRefusal(target); !refusal.isEmpty()) {
        return {false, refusal};
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        return {
            false,
            QStringLiteral("No hay una aplicación del escritorio para abrir \"%1\".").arg(target)};
    }
    return startDetached(QStringLiteral("xdg-open"), {target});
}

ShellResult DesktopShell::startProgram(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first().trimmed().isEmpty()) {
        return {false, QStringLiteral("No se indicó el programa a ejecutar.")};
    }
    const QString& program = arguments.first();
    const bool hasFolder = program.contains(u'/');
    if ((hasFolder && !QFileInfo(program).isExecutable()) ||
        (!hasFolder && QStandardPaths::findExecutable(program).isEmpty())) {
        return {false, QStringLiteral("No se encontró el programa \"%1\".").arg(program)};
    }
    return startDetached(program, arguments.mid(1));
}

IShellService& shellService() {
    static DesktopShell desktop;
    IShellService* installed = installedShell();
    return installed ? *installed : desktop;
}

ShellServiceOverride::ShellServiceOverride(IShellService& service) : m_previous(installedShell()) {
    installedShell() = &service;
}

ShellServiceOverride::~ShellServiceOverride() {
    installedShell() = m_previous;
}

} // namespace tarvik
