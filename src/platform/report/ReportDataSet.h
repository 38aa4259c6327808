#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "platform/report/ReportObjectClasses.h"

namespace tarvik::report {

// A named source of rows for a report ("frxDBDGnRexan", "QryGnEmpre"). Reports find
// their datasets by user name, compared without regard to case. The report walks a
// master band's dataset with first()/next()/eof() and reads any other dataset at its
// current row. Adapters over the application's datasets implement this; the report
// never owns a dataset.
class ReportDataSet : public QObject {
    Q_OBJECT
public:
    explicit ReportDataSet(QObject* parent = nullptr);
    ~ReportDataSet() override;

    QString userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }

    virtual QStringList fieldNames() const = 0;
    // Position of a field, compared without regard to case; -1 when there is none.
    virtual int fieldIndex(const QString& name) const;

    // Called as a report starts running, before it looks at the fields: a query
    // dataset takes its connection and parameters here.
    virtual void beforeStartReport() {}

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    // A dataset the report owns and its template carries names its registered class
    // here (ReportObjectClasses.h) and saves and restores its properties; the others
    // leave the template alone.
    virtual QString templateClass() const { return {}; }
    virtual void saveTemplate(TemplateProperties& properties) const { Q_UNUSED(properties); }
    // Sets the properties read from a template; runs nothing.
    virtual void loadTemplate(const TemplateProperties& properties) { Q_UNUSED(properties); }

    // Values of the current row; a null QVariant for a null field or no current row.
    virtual QVariant value(int field) const = 0;
    // The bytes of a blob field (a picture); empty when null.
    virtual QByteArray blob(int field) const = 0;

private:
    QString m_userName;
};

// Rows held in memory: fixtures, and reports over values computed by the caller.
class MemoryReportDataSet : public ReportDataSet {
    Q_OBJECT
public:
    explicit MemoryReportDataSet(QObject* parent = nullptr);

    void setFieldNames(const QStringList& names);
    // A row of values in field order; missing trailing values are null.
    void appendRow(const QVariantList& values);
    void clearRows();
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_current = 0; }
    void next() override;
    bool eof() const override { return m_current >= int(m_rows.size()); }
    QVariant value(int field) const override;
    QByteArray blob(int field) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_current = 0;
};

} // namespace tarvik::report
