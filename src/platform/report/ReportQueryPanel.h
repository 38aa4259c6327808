#pragma once

#include "platform/report/ReportObjectClasses.h"

#include <QGroupBox>
#include <QPointer>
#include <map>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarvik::report {

class Report;
class ReportDataSet;

// The designer's panel for the queries a report owns: a query of any registered kind is
// inserted, and its SQL text, parameters (name, type, expression, value) and field
// aliases ("FIELD=Alias" lines) are edited through the properties its template carries.
// Applying runs the query once, as the report runs it (a read), so its fields can be put
// on the page; the connection it uses is shown by the kind's "Database" editor. Queries
// inserted or changed here are put back as they were when the designer is cancelled.
class ReportQueryPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit ReportQueryPanel(Report& report, QWidget* parent = nullptr);
    ~ReportQueryPanel() override;

    // The query shown in the panel, or null.
    ReportDataSet* currentQuery() const;
    ReportDataSet* insertQuery(const ReportObjectClass& objectClass);
    // Gives the shown query the texts of the editors and runs it; false, with the reason
    // in LblEstado, when it does not run.
    bool applyQuery();
    // Deletes the queries inserted here and gives the others back their properties.
    void revert();

    QComboBox* CmbClase = nullptr;
    QPushButton* BtnInsertar = nullptr;
    QComboBox* CmbConsulta = nullptr;
    QLabel* LblBaseDatos = nullptr;
    QPlainTextEdit* EdtSQL = nullptr;
    QTableWidget* TblParametros = nullptr;
    QPlainTextEdit* EdtAlias = nullptr;
    QPushButton* BtnAplicar = nullptr;
    QLabel* LblEstado = nullptr;

Q_SIGNALS:
    // The fields a query offers changed (applied, inserted or put back).
    void fieldsChanged();

private:
    QList<ReportDataSet*> queries() const;
    void refreshList(ReportDataSet* select);
    void showQuery();
    void addMissingParameters();

    Report& m_report;
    std::map<ReportDataSet*, TemplateProperties> m_original;
    QList<QPointer<ReportDataSet>> m_inserted;
    bool m_updating = false;
};

} // namespace tarvik::report
