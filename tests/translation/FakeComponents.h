#pragma once

#include "platform/report/Report.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tarvik::test {

// A field as the datasets publish it.
class FakeField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE setDisplayLabel)

public:
    FakeField(QObject* parent, QString fieldName, QString displayLabel)
        : QObject(parent), m_fieldName(std::move(fieldName)),
          m_displayLabel(std::move(displayLabel)) {}
    QString FieldName() const { return m_fieldName; }
    QString DisplayLabel() const { return m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }

private:
    QString m_fieldName;
    QString m_displayLabel;
};

// A dataset that lists its fields itself, in an order of its own.
class FakeListedDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<FakeField*> Fields READ Fields)

public:
    using QObject::QObject;
    QList<FakeField*> Fields() const { return m_fields; }
    QList<FakeField*> m_fields;
};

// A list control whose Items setter resets ItemIndex, as a radio group does.
class FakeRadioGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    using QObject::QObject;
    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items) {
        m_items = items;
        m_itemIndex = -1;
    }
    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index) { m_itemIndex = index; }

private:
    QStringList m_items;
    int m_itemIndex = -1;
};

// A list control that refuses new items.
class FakeFailingList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)

public:
    using QObject::QObject;
    QStringList Items() const { return m_items; }
    void setItems(const QStringList&) { throw std::runtime_error("read-only list"); }
    QStringList m_items;
};

// A component whose caption setter refuses.
class FakeFailingCaption : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    using QObject::QObject;
    QString Caption() const { return m_caption; }
    void setCaption(const QString&) { throw std::runtime_error("caption refused"); }
    QString m_caption;
};

// A report of its own class, not exactly the platform's.
class DerivedReport : public report::Report {
    Q_OBJECT

public:
    using report::Report::Report;
};

class TDataSetProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSet)

public:
    TDataSetProvider(QObject* parent, QObject* dataSet) : QObject(parent), m_dataSet(dataSet) {}
    QObject* DataSet() const { return m_dataSet; }

private:
    QPointer<QObject> m_dataSet;
};

} // namespace tarvik::test
