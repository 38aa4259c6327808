#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik::ui {

// Where the texts of a component live. Components are QObjects named by objectName;
// every control of ours follows this table, so that whatever walks a form by text
// (the interface translation, above all) reaches it. The first row that applies wins.
//
// | text         | read from and written to                                                |
// |--------------|-------------------------------------------------------------------------|
// | Caption      | "Caption" property (Q_PROPERTY or dynamic, any type shown as text);     |
// |              | else QMenu title; QAbstractButton, QLabel text; QGroupBox title;        |
// |              | QAction text (not the action that stands for a QMenu: the title is the  |
// |              | menu's caption); window title of any other window (a form)              |
// | Hint         | "Hint" property; else toolTip of a QWidget or QAction                   |
// | Items        | "Items" property holding a QStringList; else QComboBox, QListWidget     |
// |              | items; else "Titulos" property holding a QStringList                    |
// | ItemIndex    | "ItemIndex" property; else QComboBox currentIndex, QListWidget          |
// |              | currentRow                                                              |
// | Text         | "Text" property (memo views of a report)                                |
// | field        | an object with both a "FieldName" and a "DisplayLabel" property         |
// | DataSet      | "DataSet" object property when set; else the "DataSet" of the object in |
// |              | the "DataSource" property                                               |
// | Fields       | "Fields" property holding a list of objects; else the dataset's direct  |
// |              | children that are fields, in child order                                |
// | DataField    | "DataField" property (data-aware controls)                              |
// | FocusControl | "FocusControl" object property; else a QLabel's buddy                   |
// | label        | a QLabel, or any object with a "FocusControl" property                  |
// | components   | every descendant in pre-order (creation order), except Qt's own         |
// |              | internals: objects named "qt_..." and everything below them             |
//
// A getter answers nullopt (or null) when the object has no such text; a setter
// answers false when it has none or the property refused the value.

std::optional<QString> caption(const QObject* object);
bool setCaption(QObject* object, const QString& value);

std::optional<QString> hint(const QObject* object);
bool setHint(QObject* object, const QString& value);

std::optional<QStringList> items(const QObject* object);
// Changes only the lines that differ, so a list control keeps its selection as far as
// the control allows; the caller restores ItemIndex when it must.
bool setItems(QObject* object, const QStringList& value);

std::optional<int> itemIndex(const QObject* object);
bool setItemIndex(QObject* object, int value);

std::optional<QString> text(const QObject* object);
bool setText(QObject* object, const QString& value);

bool isField(const QObject* object);
QString fieldName(const QObject* field);
QString displayLabel(const QObject* field);
bool setDisplayLabel(QObject* field, const QString& value);

QObject* dataSet(const QObject* object);
QList<QObject*> fields(const QObject* dataSet);

std::optional<QString> dataField(const QObject* object);
QObject* focusControl(const QObject* label);
bool isLabel(const QObject* object);

// The class name without its namespace, for the few places that must recognise a
// component by its exact class.
QString className(const QObject* object);

// The components of owner, owner itself excluded. Guarded, since a property setter of
// one component may free another.
QList<QPointer<QObject>> components(QObject* owner);

} // namespace tarvik::ui
