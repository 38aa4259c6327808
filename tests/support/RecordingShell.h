#pragma once

#include "platform/core/Shell.h"

#include <vector>

namespace tarvik {

// Answers success (or the outcome set by setResult) and records every request.
class RecordingShell : public IShellService {
public:
    struct Request {
        enum class Kind { OpenDocument, StartProgram };
        Kind kind;
        // The target alone for a document; the whole vector for a program.
        QStringList arguments;
    };

    ShellResult openDocument(const QString& target) override;
    ShellResult startProgram(const QStringList& arguments) override;

    void setResult(ShellResult result) { m_result = std::move(result); }
    const std::vector<Request>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    ShellResult m_result{true, {}};
    std::vector<Request> m_requests;
};

} // namespace tarvik
