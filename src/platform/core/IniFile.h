#pragma once

#include <QString>

namespace tarvik {

class TStrings;

// A settings file with the behaviour of the Windows profile functions: sections and
// keys compared without regard to case (first match wins), values trimmed, lines
// starting with ";" are comments. Every call reads the file afresh; every write
// rewrites it at once, keeping its other lines, their order and their comments. A
// missing file reads as empty. Files are written as UTF-8; files that are not valid
// UTF-8 are read as Latin-1.
class TIniFile {
public:
    explicit TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // An integer other than 0 is true; text that is not an integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Line breaks inside the value become one blank each run, so a value can never
    // add lines of its own to the file. Throws Exception when the file cannot be
    // written (a missing folder is not created).
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // The keys of a section, in file order.
    void ReadSection(const QString& section, TStrings& keys) const;
    void ReadSections(TStrings& sections) const;
    // The section as key=value lines, in file order.
    void ReadSectionValues(const QString& section, TStrings& values) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Writes are never buffered; kept for callers that flush explicitly.
    void UpdateFile() {}

private:
    QString m_fileName;
};

} // namespace tarvik
