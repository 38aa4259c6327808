#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvik {

class TField;

struct RecRestriccionesExcel {
    int MaxNumRows = 1048576;
    int MaxNumCols = 16384;
    int MaxStringLength = 99999;
};

// The rows-limit failure of a sheet of maxRows rows, header included.
Exception TooManyRows(int maxRows);
// Lets pending events through while a workbook is compressed.
void letScreenCatchUp();

class EMaxColumnsReached : public Exception {
public:
    explicit EMaxColumnsReached(int maxColumns);
};

// Copies chosen fields of a dataset into a spreadsheet. When the desktop has a
// spreadsheet program, the export writes a typed workbook (header, a number format
// and a width per column) and leaves it open in that program; otherwise it writes a
// workbook of formatted text values to a file the user picks. Every failure is an
// Exception with the message the user sees.
class TscExcelExport : public QObject {
    Q_OBJECT

public:
    explicit TscExcelExport(QObject* owner = nullptr);

    TDataSet* Dataset() const { return m_dataSet.data(); }
    void setDataset(TDataSet* dataSet) { m_dataSet = dataSet; }
    TStrings& Campos() { return m_campos; }
    void setCampos(const TStrings& campos) { m_campos.Assign(campos); }
    bool ExcelVisible() const { return m_excelVisible; }
    void setExcelVisible(bool visible) { m_excelVisible = visible; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString WorkSheetTitle() const { return m_workSheetTitle; }
    void setWorkSheetTitle(const QString& title) { m_workSheetTitle = title; }
    bool ShowExcelAfterExport() const { return m_showAfterExport; }
    void setShowExcelAfterExport(bool show) { m_showAfterExport = show; }

    void ExportDataSet();

    // The installed version from the Office keys of the current user; 99 without one.
    static int GetExcelVersion();
    static RecRestriccionesExcel ExcelLimits(int version);
    // Bijective base 26: 1 is A, 27 AA, 16384 XFD. Throws EMaxColumnsReached past
    // maxColumns.
    static QString ColumnToLetters(int column, int maxColumns);
    // A date format of the forms into the program's notation; international gives the
    // program's codes (17 date separator, 18 time separator, 19 year, 20 month, 21 day,
    // 22 hour, 23 minute, 24 second).
    static QString ConvertDateFormat(const QString& format,
                                     const std::function<QString(int)>& international);
    static QString ConvertDateFormat(const QString& format);
    // "." into the decimal separator and "," into the thousands separator.
    static QString LocalizeNumberFormat(const QString& format);
    static bool IsExportableType(TFieldType type);
    static bool IsNumericType(TFieldType type);
    static bool IsDecimalType(TFieldType type);
    static bool IsCodeColumn(const TField& field);
    // The text the export without a spreadsheet program writes for the current value.
    static QString TextoSinExcel(const TField& field);
    // The current value of a date, time or date-time field as text in the field's
    // display format, or else in the short formats the value needs; any date, also
    // on or before day zero.
    static QString TextoFecha(const TField& field);
    // Whether the typed workbook writes a date as text: a serial cannot show a date
    // before 1 March 1900 as the same day in every reader (the programs disagree on
    // the leap day of 1900, and none shows a serial below 1).
    static bool FechaSinSerial(const QDate& date);
    // The number format of a column of the typed workbook; empty for none.
    // dateTimeWithTime picks the date-time format of a column without display format.
    static QString FormatoColumna(const TField& field, bool dateTimeWithTime);

    // What the last export did: the workbook written, and the first blocks of rows
    // sent (up to 64) as cell ranges ("A2:C21").
    const QString& LastWorkbook() const { return m_lastWorkbook; }
    const QStringList& RangeAssignments() const { return m_ranges; }

private:
    void checkBeforeExport();
    void WriteWithExcel(const class SpreadsheetApplication& excel);
    void ExportWithoutExcel();

    QPointer<TDataSet> m_dataSet;
    TStringList m_campos;
    bool m_excelVisible = false;
    QString m_fileName;
    QString m_workSheetTitle;
    bool m_showAfterExport = true;
    int FIntExcelVersion = 99;
    RecRestriccionesExcel FRecExcelRestrictions;
    QString m_lastWorkbook;
    QStringList m_ranges;
};

} // namespace tarvik
