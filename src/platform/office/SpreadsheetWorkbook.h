#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tarvik {

class SpreadsheetWorkbook;

// One sheet of a workbook. Rows and columns count from 0. In constant-memory mode the
// rows must be written in order, each row whole before the next.
class SpreadsheetSheet {
public:
    const QString& Name() const { return m_name; }

    void WriteText(int row, int col, const QString& text, lxw_format* format = nullptr);
    void WriteNumber(int row, int col, double value, lxw_format* format = nullptr);
    void WriteBoolean(int row, int col, bool value, lxw_format* format = nullptr);
    // A date, a time of day (null date) or both; the cell shows it with format.
    void WriteDateTime(int row, int col, const QDate& date, const QTime& time, lxw_format* format);
    void WriteBlank(int row, int col, lxw_format* format = nullptr);
    void SetColumnWidth(int col, double width);

private:
    friend class SpreadsheetWorkbook;
    SpreadsheetSheet(lxw_worksheet* sheet, QString name)
        : m_sheet(sheet), m_name(std::move(name)) {}
    void check(int error) const;

    lxw_worksheet* m_sheet;
    QString m_name;
};

// An xlsx workbook written by libxlsxwriter into a file; the file is whole only after
// Close. Constant-memory mode keeps one row in memory whatever the number of rows.
class SpreadsheetWorkbook {
public:
    explicit SpreadsheetWorkbook(const QString& fileName, bool constantMemory = true);
    ~SpreadsheetWorkbook();
    SpreadsheetWorkbook(const SpreadsheetWorkbook&) = delete;
    SpreadsheetWorkbook& operator=(const SpreadsheetWorkbook&) = delete;

    // Throws Exception for a name Excel refuses (empty, longer than 31 characters,
    // one of []:*?/\ or already used).
    SpreadsheetSheet& AddSheet(const QString& name);
    // The cell format showing numbers with an Excel number format; null for empty text.
    lxw_format* NumberFormat(const QString& code);
    lxw_format* BoldFormat();
    // Writes the file; throws Exception when it cannot. The compression runs on a
    // thread of its own while whileWriting is called every few hundredths of a second
    // on this one, so the window keeps painting.
    void Close(const std::function<void()>& whileWriting = {});

private:
    lxw_workbook* m_workbook = nullptr;
    QByteArray m_tmpdir;
    QString m_fileName;
    std::vector<std::unique_ptr<SpreadsheetSheet>> m_sheets;
    QHash<QString, lxw_format*> m_formats;
    lxw_format* m_bold = nullptr;
};

} // namespace tarvik
