#pragma once

#include <QString>

namespace tarvik {

// A file written under a temporary name in the folder of its target and put in the
// target's place only by Commit, in one rename: the target is never half written,
// and an existing target stays as it was until the new file is whole. Without
// Commit the temporary file is removed.
class ReplacingFile {
public:
    explicit ReplacingFile(QString target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const QString& target() const { return m_target; }
    // The name to write to.
    const QString& temporary() const { return m_temporary; }
    // Replaces the target; with replaceExisting false an existing target is an error.
    // Throws Exception with the reason when the file cannot take its place.
    void Commit(bool replaceExisting = true);
    // Removes the temporary file now.
    void Discard();

private:
    QString m_target;
    QString m_temporary;
    bool m_done = false;
};

} // namespace tarvik
