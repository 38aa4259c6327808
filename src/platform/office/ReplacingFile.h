#pragma once

#include <QString>
#include <memory>

class QIODevice;

namespace tarvik {

// A file written under a temporary name in the folder of its target and put in the
// target's place only by Commit, in one rename: the target is never half written,
// and an existing target stays as it was until the new file is whole. Without
// Commit the temporary file is removed. The file put in place has the mode of the
// file it replaces, or the one the user's umask gives a new file, so an export to a
// shared folder is as readable as any other file there.
class ReplacingFile {
public:
    explicit ReplacingFile(QString target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const QString& target() const { return m_target; }
    // The name to write to, for writers that open the file themselves.
    const QString& temporary() const { return m_temporary; }
    // A device writing straight to the temporary file. After a failed write it takes
    // nothing more; CheckStream (and Commit) then throw Exception saying why in Spanish.
    QIODevice& Stream();
    void CheckStream() const;
    // Replaces the target; with replaceExisting false an existing target is an error.
    // Throws Exception with the reason when the file cannot take its place.
    void Commit(bool replaceExisting = true);
    // Removes the temporary file now.
    void Discard();

    // The message of a file that could not be written for the system's reason error.
    static QString WriteFailure(const QString& fileName, int error);
    // What a failed export or merge tells of the file it did not replace.
    static QString NotModified(const QString& fileName);

private:
    class Sink;
    QString m_target;
    QString m_temporary;
    std::unique_ptr<Sink> m_sink;
    bool m_done = false;
};

} // namespace tarvik
