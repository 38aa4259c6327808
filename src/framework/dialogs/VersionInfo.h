#pragma once

#include <QString>
#include <array>

namespace tarvik {

// The version data of a file: the twelve values of its version resource and the
// date and time it was last written.
struct TVersionInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
    QString FileDate;
    // The language and code page of the values, eight hexadecimal digits.
    QString Translation;

    // The twelve value names, in resource order.
    static const std::array<const char*, 12>& valueNames();
    QString* value(const char* name);
};

// Reads the version data that our libraries embed (VersionResource.h) from the file,
// without loading it. Values the file does not carry stay empty. Throws Exception
// when the file cannot be read, has no version data or no language entry.
void GetVersionInfo(const QString& FileName, TVersionInfo& Info);

} // namespace tarvik
