#pragma once

#include "Event.h"

#include <QString>
#include <QStringList>

namespace tarvik {

// An ordered list of text lines, as the components publish them (Items, Codigos, SQL,
// Campos). Look-ups ignore case unless CaseSensitive is set. Every change fires
// OnChange; inside BeginUpdate/EndUpdate it fires once, after the outermost EndUpdate,
// and only when something changed.
class TStrings {
public:
    TStrings() = default;
    explicit TStrings(const QStringList& lines) : m_lines(lines) {}
    TStrings(const TStrings& other)
        : m_lines(other.m_lines), m_caseSensitive(other.m_caseSensitive) {}
    // Copies the lines only; the handler and the update state stay ours.
    TStrings& operator=(const TStrings& other) {
        Assign(other);
        return *this;
    }
    virtual ~TStrings() = default;

    Event<> OnChange;

    int Count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QString& operator[](int index) const { return m_lines.at(checked(index)); }
    const QString& Strings(int index) const { return m_lines.at(checked(index)); }
    void setStrings(int index, const QString& value);
    const QStringList& lines() const { return m_lines; }

    int Add(const QString& line);
    void AddStrings(const TStrings& other);
    void AddStrings(const QStringList& lines);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    void Assign(const TStrings& other);
    void Assign(const QStringList& lines);
    int IndexOf(const QString& line) const;

    bool CaseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool value) { m_caseSensitive = value; }

    // Lines of the form name=value.
    int IndexOfName(const QString& name) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // An empty value removes the line; a new name appends a line.
    void setValues(const QString& name, const QString& value);

    // Every line followed by CR LF. Reading splits on CR LF, LF or CR; a final line
    // break adds no empty line.
    QString Text() const;
    void setText(const QString& text);

    // Items separated by commas; items holding blanks, commas, quotes or control
    // characters are double-quoted with inner quotes doubled. Reading also splits at
    // unquoted blanks.
    QString CommaText() const;
    void setCommaText(const QString& text);

    // UTF-8 with CR LF line breaks; reading falls back to Latin-1 for text that is not
    // valid UTF-8. Throws Exception when the file cannot be read or written.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int updateCount() const { return m_updateCount; }

    bool operator==(const TStrings& other) const { return m_lines == other.m_lines; }

private:
    int checked(int index) const;
    Qt::CaseSensitivity sensitivity() const {
        return m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }
    void changed();

    QStringList m_lines;
    bool m_caseSensitive = false;
    int m_updateCount = 0;
    bool m_changedInUpdate = false;
};

class TStringList : public TStrings {
public:
    using TStrings::TStrings;
    using TStrings::operator=;
};

} // namespace tarvik
