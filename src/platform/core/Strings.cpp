#include "Strings.h"

#include "Exception.h"
#include "TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace tarvik {

namespace {

Exception indexError(int index) {
    return Exception(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(index));
}

} // namespace

int TStrings::checked(int index) const {
    if (index < 0 || index >= Count()) {
        throw indexError(index);
    }
    return index;
}

void TStrings::changed() {
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    OnChange();
}

void TStrings::EndUpdate() {
    if (m_updateCount == 0) {
        return;
    }
    if (--m_updateCount == 0 && m_changedInUpdate) {
        m_changedInUpdate = false;
        OnChange();
    }
}

void TStrings::setStrings(int index, const QString& value) {
    m_lines[checked(index)] = value;
    changed();
}

int TStrings::Add(const QString& line) {
    m_lines.append(line);
    changed();
    return Count() - 1;
}

void TStrings::AddStrings(const TStrings& other) {
    AddStrings(other.m_lines);
}

void TStrings::AddStrings(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    m_lines.append(lines);
    changed();
}

void TStrings::Insert(int index, const QString& line) {
    if (index < 0 || index > Count()) {
        throw indexError(index);
    }
    m_lines.insert(index, line);
    changed();
}

void TStrings::Delete(int index) {
    m_lines.removeAt(checked(index));
    changed();
}

void TStrings::Clear() {
    if (m_lines.isEmpty()) {
        return;
    }
    m_lines.clear();
    changed();
}

void TStrings::Assign(const TStrings& other) {
    Assign(other.m_lines);
}

void TStrings::Assign(const QStringList& lines) {
    if (m_lines == lines) {
        return;
    }
    m_lines = lines;
    changed();
}

int TStrings::IndexOf(const QString& line) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_lines.at(i).compare(line, sensitivity()) == 0) {
            return i;
        }
    }
    return -1;
}

int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const qsizetype eq = m_lines.at(i).indexOf(u'=');
        if (eq >= 0 && QStringView(m_lines.at(i)).left(eq).compare(name, sensitivity()) == 0) {
            return i;
        }
    }
    return -1;
}

QString TStrings::Names(int index) const {
    const QString& line = Strings(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString TStrings::ValueFromIndex(int index) const {
    const QString& line = Strings(index);
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString TStrings::Values(const QString& name) const {
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStrings::setValues(const QString& name, const QString& value) {
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0) {
            Delete(index);
        }
        return;
    }
    if (index < 0) {
        Add(name + u'=' + value);
    } else {
        setStrings(index, name + u'=' + value);
    }
}

QString TStrings::Text() const {
    QString text;
    for (const QString& line : m_lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

void TStrings::setText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    Assign(lines);
}

QString TStrings::CommaText() const {
    if (Count() == 1 && m_lines.first().isEmpty()) {
        return QStringLiteral("\"\"");
    }
    QStringList items;
    items.reserve(m_lines.size());
    for (const QString& line : m_lines) {
        bool quote = false;
        for (QChar c : line) {
            if (c.unicode() <= u' ' || c == u',' || c == u'"') {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString escaped = line;
            escaped.replace(u'"', QStringLiteral("\"\""));
            items.append(u'"' + escaped + u'"');
        } else {
            items.append(line);
        }
    }
    return items.join(u',');
}

void TStrings::setCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    auto isBlank = [&](qsizetype at) {
        return at < n && text.at(at).unicode() >= 1 && text.at(at).unicode() <= u' ';
    };
    qsizetype p = 0;
    while (isBlank(p)) {
        ++p;
    }
    while (p < n) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text.at(p) == u'"') {
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p);
                ++p;
            }
        } else {
            const qsizetype begin = p;
            while (p < n && text.at(p).unicode() > u' ' && text.at(p) != u',') {
                ++p;
            }
            item = text.mid(begin, p - begin);
        }
        items.append(item);
        while (isBlank(p)) {
            ++p;
        }
        if (p < n && text.at(p) == u',') {
            if (p + 1 == n) {
                items.append(QString());
            }
            do {
                ++p;
            } while (isBlank(p));
        }
    }
    Assign(items);
}

void TStrings::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No se puede abrir el archivo \"%1\": %2")
                            .arg(fileName, file.errorString()));
    }
    setText(decodeText(file.readAll()));
}

void TStrings::SaveToFile(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text().toUtf8()) < 0 || !file.commit()) {
        throw Exception(QStringLiteral("No se puede escribir el archivo \"%1\": %2")
                            .arg(fileName, file.errorString()));
    }
}

} // namespace tarvik
