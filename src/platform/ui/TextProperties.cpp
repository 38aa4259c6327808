/*
 * Reads and writes the texts, lists and selections of arbitrary QObjects without knowing the
 * application's own classes. Each accessor first looks for a property of a fixed name, declared or
 * dynamic, and most then fall back to the matching Qt widget type. A reader and its setter test in
 * the same order, so a value is written back to where it was read. Having no such value is told
 * apart from an empty one: readers return nullopt or null, setters false. components lists the
 * objects under an owner that these functions can be applied to.
 */
#include "TextProperties.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSequentialIterable>
#include <QVariant>
#include <QWidget>

namespace tarvik::ui {

namespace {

// Covers Q_PROPERTY declarations, inherited ones included, but not dynamic properties.
bool isDeclared(const QObject* object, const char* name) {
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// QObject::property returns an invalid QVariant for an unknown name; checking for existence first
// lets callers tell a missing property from one that holds nothing. A null object counts as having
// none.
std::optional<QVariant> propertyValue(const QObject* object, const char* name) {
    if (!object) {
        return std::nullopt;
    }
    if (isDeclared(object, name) || object->dynamicPropertyNames().contains(name)) {
        return object->property(name);
    }
    return std::nullopt;
}

// QObject::setProperty answers false for every dynamic property, even when it stored
// the value.
bool writeProperty(QObject* object, const char* name, const QVariant& value) {
    // For a declared property the answer means something: it is false when, for instance, the
    // property has no WRITE function.
    if (isDeclared(object, name)) {
        return object->setProperty(name, value);
    }
    object->setProperty(name, value);
    return true;
}

bool hasProperty(const QObject* object, const char* name) {
    return propertyValue(object, name).has_value();
}

std::optional<QStringList> stringListProperty(const QObject* object, const char* name) {
    std::optional<QVariant> value = propertyValue(object, name);
    // The type must match exactly. toStringList would also turn a plain string into a list of one,
    // and a property of another type has to fall through to the caller's next choice.
    if (value && value->metaType() == QMetaType::fromType<QStringList>()) {
        return value->toStringList();
    }
    return std::nullopt;
}

// Gives null for a missing property, a value that is no QObject pointer and a null object alike,
// so calls can be nested without checks.
QObject* objectProperty(const QObject* object, const char* name) {
    std::optional<QVariant> value = propertyValue(object, name);
    return value ? value->value<QObject*>() : nullptr;
}

// The action Qt makes for a menu shows the menu's title; translating both would
// translate the title twice.
bool isMenuAction(const QAction* action) {
    const auto* menu = qobject_cast<const QMenu*>(action->parent());
    return menu && menu->menuAction() == action;
}

// Qt names the parts it makes of a widget "qt_..." (a scroll area's viewport, a spin box's
// edit), and leaves theirs unnamed: those are not the form's. The form's own named
// controls placed inside them (a panel on a scroll box's viewport) are.
void collect(QObject* parent, QList<QPointer<QObject>>& out, bool insideQtPart = false) {
    for (QObject* child : parent->children()) {
        const QString& name = child->objectName();
        const bool qtPart =
            name.startsWith(QLatin1String("qt_")) || (insideQtPart && name.isEmpty());
        if (!qtPart) {
            out.append(child);
        }
        // Descends into Qt's parts too, although they are not listed. A named control below one
        // passes false on, so its own unnamed children are listed again. Parents come before their
        // children.
        collect(child, out, qtPart);
    }
}

} // namespace

// The property comes first, so a class such as TMenuItem, which is no widget, answers with its own
// Caption. An object without any caption, or a null one, gives nullopt.
std::optional<QString> caption(const QObject* object) {
    if (std::optional<QVariant> value = propertyValue(object, "Caption")) {
        return value->toString();
    }
    // Has to precede the window test at the end: a QMenu is a popup window itself and would answer
    // with its window title.
    if (const auto* menu = qobject_cast<const QMenu*>(object)) {
        return menu->title();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(object)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(object)) {
        return label->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(object)) {
        return group->title();
    }
    if (const auto* action = qobject_cast<const QAction*>(object)) {
        if (isMenuAction(action)) {
            return std::nullopt;
        }
        return action->text();
    }
    // Only a top-level widget has a title to show; a plain child widget has no caption.
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && widget->isWindow()) {
        return widget->windowTitle();
    }
    return std::nullopt;
}

// Returns false when the object has no caption to set. That includes a menu's own action, whose
// text is changed through the menu's title.
bool setCaption(QObject* object, const QString& value) {
    if (hasProperty(object, "Caption")) {
        return writeProperty(object, "Caption", value);
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(value);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(value);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(value);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(value);
        return true;
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (isMenuAction(action)) {
            return false;
        }
        action->setText(value);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) {
        widget->setWindowTitle(value);
        return true;
    }
    return false;
}

std::optional<QString> hint(const QObject* object) {
    if (std::optional<QVariant> value = propertyValue(object, "Hint")) {
        return value->toString();
    }
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        return widget->toolTip();
    }
    // An action without a tool tip of its own answers with its text.
    if (const auto* action = qobject_cast<const QAction*>(object)) {
        return action->toolTip();
    }
    return std::nullopt;
}

bool setHint(QObject* object, const QString& value) {
    if (hasProperty(object, "Hint")) {
        return writeProperty(object, "Hint", value);
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(value);
        return true;
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(value);
        return true;
    }
    return false;
}

// Tries a string list property "Items", then the entries of a combo box or list widget, and
// "Titulos" last. An empty list means a list without entries, nullopt an object that has no list.
std::optional<QStringList> items(const QObject* object) {
    if (std::optional<QStringList> list = stringListProperty(object, "Items")) {
        return list;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(object)) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i) {
            list.append(combo->itemText(i));
        }
        return list;
    }
    if (const auto* listWidget = qobject_cast<const QListWidget*>(object)) {
        QStringList list;
        for (int i = 0; i < listWidget->count(); ++i) {
            list.append(listWidget->item(i)->text());
        }
        return list;
    }
    return stringListProperty(object, "Titulos");
}

// A property takes the whole new list, whatever its length, while the entries of a combo box or
// list widget are renamed in place.
bool setItems(QObject* object, const QStringList& value) {
    if (stringListProperty(object, "Items")) {
        return writeProperty(object, "Items", value);
    }
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        // Only positions present on both sides are touched, so the number of entries, their data
        // and the selection survive: three entries given two texts keep the third. Equal texts are
        // skipped to avoid needless change signals.
        for (int i = 0; i < std::min(combo->count(), int(value.size())); ++i) {
            if (combo->itemText(i) != value.at(i)) {
                combo->setItemText(i, value.at(i));
            }
        }
        return true;
    }
    if (auto* listWidget = qobject_cast<QListWidget*>(object)) {
        for (int i = 0; i < std::min(listWidget->count(), int(value.size())); ++i) {
            if (listWidget->item(i)->text() != value.at(i)) {
                listWidget->item(i)->setText(value.at(i));
            }
        }
        return true;
    }
    if (stringListProperty(object, "Titulos")) {
        return writeProperty(object, "Titulos", value);
    }
    return false;
}

// For the Qt widgets -1 means that nothing is selected; nullopt means that the object has no
// selection at all.
std::optional<int> itemIndex(const QObject* object) {
    if (std::optional<QVariant> value = propertyValue(object, "ItemIndex")) {
        return value->toInt();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(object)) {
        return combo->currentIndex();
    }
    if (const auto* listWidget = qobject_cast<const QListWidget*>(object)) {
        return listWidget->currentRow();
    }
    return std::nullopt;
}

// For a combo box or list widget, true says that the object has a selection to set, not that value
// was in range.
bool setItemIndex(QObject* object, int value) {
    if (hasProperty(object, "ItemIndex")) {
        return writeProperty(object, "ItemIndex", value);
    }
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        combo->setCurrentIndex(value);
        return true;
    }
    if (auto* listWidget = qobject_cast<QListWidget*>(object)) {
        listWidget->setCurrentRow(value);
        return true;
    }
    return false;
}

// Property names are case-sensitive, so the "text" of a plain Qt edit does not count; only an
// object with a "Text" property answers.
std::optional<QString> text(const QObject* object) {
    if (std::optional<QVariant> value = propertyValue(object, "Text")) {
        return value->toString();
    }
    return std::nullopt;
}

bool setText(QObject* object, const QString& value) {
    if (hasProperty(object, "Text")) {
        return writeProperty(object, "Text", value);
    }
    return false;
}

// A field is recognised by having both properties, not by its class, which keeps this code free of
// any database header.
bool isField(const QObject* object) {
    return hasProperty(object, "FieldName") && hasProperty(object, "DisplayLabel");
}

// A missing property, or a null field, gives an empty string.
QString fieldName(const QObject* field) {
    return propertyValue(field, "FieldName").value_or(QVariant()).toString();
}

QString displayLabel(const QObject* field) {
    return propertyValue(field, "DisplayLabel").value_or(QVariant()).toString();
}

bool setDisplayLabel(QObject* field, const QString& value) {
    if (hasProperty(field, "DisplayLabel")) {
        return writeProperty(field, "DisplayLabel", value);
    }
    return false;
}

// Looks for a data set on the object itself, then on its data source. Without a data source the
// inner call returns null, and the outer one then returns null too.
QObject* dataSet(const QObject* object) {
    if (QObject* direct = objectProperty(object, "DataSet")) {
        return direct;
    }
    return objectProperty(objectProperty(object, "DataSource"), "DataSet");
}

QList<QObject*> fields(const QObject* dataSet) {
    QList<QObject*> list;
    if (!dataSet) {
        return list;
    }
    // A convertible "Fields" property settles the result even when it is empty; the children are
    // searched only without one.
    if (std::optional<QVariant> value = propertyValue(dataSet, "Fields");
        value && value->canConvert<QVariantList>()) {
        // The iterable walks whatever container the property holds, so its element type need not
        // be known here. Elements that are null or no QObject are left out.
        const auto iterable = value->value<QSequentialIterable>();
        for (const QVariant& element : iterable) {
            if (QObject* field = element.value<QObject*>()) {
                list.append(field);
            }
        }
        return list;
    }
    for (QObject* child : dataSet->children()) {
        if (isField(child)) {
            list.append(child);
        }
    }
    return list;
}

std::optional<QString> dataField(const QObject* object) {
    if (std::optional<QVariant> value = propertyValue(object, "DataField")) {
        return value->toString();
    }
    return std::nullopt;
}

QObject* focusControl(const QObject* label) {
    // Once the property exists its answer is final, even null; the buddy serves only labels
    // without it.
    if (hasProperty(label, "FocusControl")) {
        return objectProperty(label, "FocusControl");
    }
    if (const auto* qlabel = qobject_cast<const QLabel*>(label)) {
        return qlabel->buddy();
    }
    return nullptr;
}

bool isLabel(const QObject* object) {
    return qobject_cast<const QLabel*>(object) || hasProperty(object, "FocusControl");
}

QString className(const QObject* object) {
    const QString name = QString::fromLatin1(object->metaObject()->className());
    // Cuts off the namespaces: in "tarvik::TLabel" the last "::" is at 6, so the name starts at 8
    // and gives "TLabel".
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

// The owner itself is not in the list. The entries are QPointers, so one whose object is deleted
// while the caller works through the list turns null, and has to be checked before use.
QList<QPointer<QObject>> components(QObject* owner) {
    QList<QPointer<QObject>> list;
    if (owner) {
        collect(owner, list);
    }
    return list;
}

} // namespace tarvik::ui
