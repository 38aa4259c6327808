#pragma once

#include "platform/core/Strings.h"
#include "platform/db/FieldType.h"
#include "platform/db/RemoteServer.h"
#include "platform/report/ReportDataSet.h"

#include <QPointer>
#include <QSet>
#include <vector>

namespace tarvik {

class SClientDataSet;
class TField;
namespace report {
class Report;
}

// A parameter of a report query: its value is given, or computed from the expression
// when the report runs.
struct TfrxParamItem {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    QString Expression;
    QVariant Value;
};

// The report parameters of a query; names compare without regard to case.
class TfrxParams {
public:
    int Count() const { return int(m_items.size()); }
    TfrxParamItem& Items(int index) { return m_items.at(std::size_t(index)); }
    TfrxParamItem& Add(const QString& name, TFieldType type = TFieldType::ftUnknown);
    TfrxParamItem* Find(const QString& name);
    void Clear() { m_items.clear(); }
    const std::vector<TfrxParamItem>& items() const { return m_items; }

private:
    std::vector<TfrxParamItem> m_items;
};

class TNxFrxDBComponents;

// A report query that runs its SQL on the application server through the generic
// provider. Without a connection of its own it takes the default connection of the
// current TNxFrxDBComponents. Owned by a report, it joins that report's datasets and
// evaluates its parameter expressions with it.
class TNxFrxDataSet : public report::ReportDataSet {
    Q_OBJECT

public:
    explicit TNxFrxDataSet(QObject* owner = nullptr);
    ~TNxFrxDataSet() override;

    static QString GetDescription();

    TCustomRemoteServer* DataBase() const { return m_dataBase.data(); }
    // Nil picks up the default connection of the current TNxFrxDBComponents.
    void setDataBase(TCustomRemoteServer* dataBase);
    bool DBConnected() const { return m_dbConnected; }

    TStrings& SQL() { return m_strings; }
    const TStrings& SQL() const { return m_strings; }
    void setSQL(const TStrings& text) { m_strings.Assign(text); }

    TfrxParams& Params() { return m_params; }
    // "FIELD=Alias" lines: the fields the report sees, under their aliases.
    TStrings& FieldAliases() { return m_fieldAliases; }

    // The client dataset the report reads.
    SClientDataSet& Query() const { return *m_query; }

    bool Active() const;
    // Opening copies the report parameters first.
    void setActive(bool active);

    // Whether the object is being edited in a designer or read from a template: the
    // parameter expressions are then left alone.
    bool isDesigning() const { return m_designing; }
    void setDesigning(bool on) { m_designing = on; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }

    // The report this object belongs to (its owner), if any.
    report::Report* OwnerReport() const;

    void GetFieldList(TStrings& list);
    // Copies the report parameters into the query's parameters.
    void UpdateParams();
    // Whether a query parameter was marked bound by the last UpdateParams.
    bool isParamBound(const QString& name) const;

    // Carried by report templates as its SQL, parameters and field aliases; loading
    // sets them and runs nothing.
    static QString templateClassName() { return QStringLiteral("TNxFrxDataSet"); }
    QString templateClass() const override { return templateClassName(); }
    void saveTemplate(report::TemplateProperties& properties) const override;
    void loadTemplate(const report::TemplateProperties& properties) override;

    // The report dataset.
    QStringList fieldNames() const override;
    void beforeStartReport() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;
    QByteArray blob(int field) const override;

private:
    void SQLChanged();
    void Notification(QObject* component);
    TField* fieldAt(int index) const;

    TStringList m_strings;
    SClientDataSet* m_query; // owned as a Qt child
    QPointer<TCustomRemoteServer> m_dataBase;
    QMetaObject::Connection m_dataBaseWatch;
    const QObject* m_watched = nullptr;
    bool m_dbConnected = false;
    TfrxParams m_params;
    TStringList m_fieldAliases;
    QSet<QString> m_boundParams;
    bool m_designing = false;
    bool m_loading = false;
};

// The form component that supplies the default connection of report queries. The
// instance created last and not yet destroyed is the current one; destroying it makes
// the one before it current again, and an instance destroyed out of order is taken out
// of the chain, so no link ever points at a destroyed instance.
class TNxFrxDBComponents : public QObject {
    Q_OBJECT

public:
    explicit TNxFrxDBComponents(QObject* owner = nullptr);
    ~TNxFrxDBComponents() override;

    static QString GetDescription();
    // Nil while none exists.
    static TNxFrxDBComponents* current();

    TCustomRemoteServer* DefaultDatabase() const { return m_defaultDatabase.data(); }
    void setDefaultDatabase(TCustomRemoteServer* dataBase) { m_defaultDatabase = dataBase; }
    TNxFrxDBComponents* OldComponents() const { return m_oldComponents; }

private:
    QPointer<TCustomRemoteServer> m_defaultDatabase;
    TNxFrxDBComponents* m_oldComponents = nullptr; // not owned; unlinked on destruction
};

// The designer's text for the DataBase property of a report query.
class TfrxDatabaseProperty {
public:
    explicit TfrxDatabaseProperty(const TNxFrxDataSet& dataSet) : m_dataSet(dataSet) {}
    // The connection's name; else the name of the current default connection; else
    // the text for "not assigned".
    QString GetValue() const;

private:
    const TNxFrxDataSet& m_dataSet;
};

} // namespace tarvik
