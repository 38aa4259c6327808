/*
 * Appends both kinds of request to one list and returns the preset result; no program or document
 * is opened.
 */
#include "RecordingShell.h"

namespace tarvik {

ShellResult RecordingShell::openDocument(const QString& target) {
    m_requests.push_back({Request::Kind::OpenDocument, {target}});
    return m_result;
}

ShellResult RecordingShell::startProgram(const QStringList& arguments) {
    m_requests.push_back({Request::Kind::StartProgram, arguments});
    return m_result;
}

} // namespace tarvik
