#include "Shell.h"

#include <QFileInfo>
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

ShellResult DesktopShell::openDocument(const QString& target) {
    if (target.trimmed().isEmpty()) {
        return {false, QStringLiteral("No se indicó el archivo a abrir.")};
    }
    if (!isAddress(target) && !QFileInfo::exists(target)) {
        return {false, QStringLiteral("No se encontró el archivo \"%1\".").arg(target)};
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
