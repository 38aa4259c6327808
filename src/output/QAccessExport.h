#pragma once

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

namespace tarvik {

class TField;

// Copies chosen fields of a dataset into a new desktop database file: one table named
// after the dataset, one column per data field whose type has a column. There is no
// Access engine on this desktop, so the file is an SQLite database whatever extension
// the user gives it. Cancelling the save dialog ends the export quietly; failures are
// Exceptions with the message the user sees.
class TQAccessExport : public QObject {
    Q_OBJECT

public:
    explicit TQAccessExport(QObject* owner = nullptr);

    TDataSet* Dataset() const { return m_dataSet.data(); }
    void setDataset(TDataSet* dataSet) { m_dataSet = dataSet; }
    TStrings& Campos() { return m_campos; }
    void setCampos(const TStrings& campos) { m_campos.Assign(campos); }

    void ExportarDataSet();

    static const QString& Filtro();
    // The column definition of a field ("COD_EMPL INTEGER"); empty for a type without
    // one. Quoted, the name is written as an SQL identifier, so no field name can
    // change what the statement does.
    static QString DefinicionColumna(const TField& field, bool quoted = false);
    // The table statement for the fields named, in order.
    QString SentenciaTabla(bool quoted = false) const;

    // The file the last export wrote.
    const QString& LastFile() const { return m_lastFile; }

private:
    QPointer<TDataSet> m_dataSet;
    TStringList m_campos;
    QString m_lastFile;
};

} // namespace tarvik
