#include "IniFile.h"

#include "Exception.h"
#include "Strings.h"
#include "TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

struct IniLine {
    enum class Kind { Other, Section, Key };
    QString raw;
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

IniLine parseLine(const QString& raw) {
    IniLine line{raw, IniLine::Kind::Other, {}, {}};
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = IniLine::Kind::Section;
        line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    if (trimmed.startsWith(u';')) {
        return line;
    }
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq > 0) {
        line.kind = IniLine::Kind::Key;
        line.name = trimmed.left(eq).trimmed();
        line.value = trimmed.mid(eq + 1).trimmed();
    }
    return line;
}

// The whole file in memory for one call.
class IniDocument {
public:
    explicit IniDocument(const QString& fileName) : m_fileName(fileName) {
        QFile file(fileName);
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            return;
        }
        const QString text = decodeText(file.readAll());
        if (text.contains(u"\r\n")) {
            m_lineBreak = QStringLiteral("\r\n");
        }
        static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
        QStringList raw = text.split(breaks);
        if (!raw.isEmpty() && raw.last().isEmpty()) {
            raw.removeLast();
        }
        for (const QString& line : raw) {
            m_lines.push_back(parseLine(line));
        }
    }

    // The range of lines after the header of the first matching section.
    struct Range {
        size_t header;
        size_t begin;
        size_t end;
    };
    std::optional<Range> section(const QString& name) const {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == IniLine::Kind::Section && sameName(m_lines[i].name, name)) {
                size_t end = i + 1;
                while (end < m_lines.size() && m_lines[end].kind != IniLine::Kind::Section) {
                    ++end;
                }
                return Range{i, i + 1, end};
            }
        }
        return std::nullopt;
    }

    std::optional<size_t> key(const QString& sectionName, const QString& keyName) const {
        const auto range = section(sectionName);
        if (!range) {
            return std::nullopt;
        }
        for (size_t i = range->begin; i < range->end; ++i) {
            if (m_lines[i].kind == IniLine::Kind::Key && sameName(m_lines[i].name, keyName)) {
                return i;
            }
        }
        return std::nullopt;
    }

    std::vector<IniLine>& lines() { return m_lines; }
    const std::vector<IniLine>& lines() const { return m_lines; }

    void save() const {
        QString text;
        for (const IniLine& line : m_lines) {
            text += line.raw;
            text += m_lineBreak;
        }
        QSaveFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            throw Exception(
                QStringLiteral("No se puede escribir el archivo de configuración \"%1\": %2")
                    .arg(m_fileName, file.errorString()));
        }
    }

private:
    QString m_fileName;
    QString m_lineBreak = QStringLiteral("\n");
    std::vector<IniLine> m_lines;
};

std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    int value = 0;
    if (text.startsWith(u'$')) {
        value = text.mid(1).toInt(&ok, 16);
    } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        value = text.mid(2).toInt(&ok, 16);
    } else {
        value = text.toInt(&ok, 10);
    }
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const IniDocument doc(m_fileName);
    const auto index = doc.key(section, key);
    return index ? doc.lines()[*index].value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    return parseInteger(ReadString(section, key, QString())).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QString clean = value;
    clean.replace(breaks, QStringLiteral(" "));
    IniDocument doc(m_fileName);
    auto& lines = doc.lines();
    const IniLine line = parseLine(key + u'=' + clean);
    if (const auto index = doc.key(section, key)) {
        lines[*index] = line;
    } else if (const auto range = doc.section(section)) {
        size_t at = range->end;
        while (at > range->begin && lines[at - 1].raw.trimmed().isEmpty()) {
            --at;
        }
        lines.insert(lines.begin() + qsizetype(at), line);
    } else {
        lines.push_back(parseLine(u'[' + section + u']'));
        lines.push_back(line);
    }
    doc.save();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadSection(const QString& section, TStrings& keys) const {
    const IniDocument doc(m_fileName);
    QStringList names;
    if (const auto range = doc.section(section)) {
        for (size_t i = range->begin; i < range->end; ++i) {
            if (doc.lines()[i].kind == IniLine::Kind::Key) {
                names.append(doc.lines()[i].name);
            }
        }
    }
    keys.Assign(names);
}

void TIniFile::ReadSections(TStrings& sections) const {
    const IniDocument doc(m_fileName);
    QStringList names;
    for (const IniLine& line : doc.lines()) {
        if (line.kind == IniLine::Kind::Section) {
            names.append(line.name);
        }
    }
    sections.Assign(names);
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& values) const {
    const IniDocument doc(m_fileName);
    QStringList pairs;
    if (const auto range = doc.section(section)) {
        for (size_t i = range->begin; i < range->end; ++i) {
            const IniLine& line = doc.lines()[i];
            if (line.kind == IniLine::Kind::Key) {
                pairs.append(line.name + u'=' + line.value);
            }
        }
    }
    values.Assign(pairs);
}

void TIniFile::EraseSection(const QString& section) {
    IniDocument doc(m_fileName);
    const auto range = doc.section(section);
    if (!range) {
        return;
    }
    auto& lines = doc.lines();
    lines.erase(lines.begin() + qsizetype(range->header), lines.begin() + qsizetype(range->end));
    doc.save();
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    IniDocument doc(m_fileName);
    const auto index = doc.key(section, key);
    if (!index) {
        return;
    }
    doc.lines().erase(doc.lines().begin() + qsizetype(*index));
    doc.save();
}

bool TIniFile::SectionExists(const QString& section) const {
    return IniDocument(m_fileName).section(section).has_value();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return IniDocument(m_fileName).key(section, key).has_value();
}

} // namespace tarvik
