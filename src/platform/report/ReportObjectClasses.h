#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

namespace tarvik::report {

class Report;
class ReportDataSet;

// One saved property of a dataset a report's template carries: a name, attributes and
// a text, written as <Property name="..." ...>text</Property>.
struct TemplateProperty {
    QString name;
    QMap<QString, QString> attributes;
    QString text;
};
using TemplateProperties = std::vector<TemplateProperty>;

// A kind of dataset that a report owns and its template carries (a report query):
// the class name written in templates, the name scripts know its members by, the
// designer's picture and description, and how to make one for a report. Loading a
// template only creates registered kinds and sets their properties; nothing runs.
struct ReportObjectClass {
    QString className;
    QString scriptAncestor;
    QString description;
    std::function<QPixmap()> bitmap; // drawn when first shown
    std::function<ReportDataSet*(Report& owner)> create;
};

// Registers a kind, replacing one of the same class name.
void registerReportObjectClass(ReportObjectClass objectClass);
void unregisterReportObjectClass(const QString& className);
// Compared without regard to case; null when none is registered.
const ReportObjectClass* findReportObjectClass(const QString& className);
std::vector<ReportObjectClass> reportObjectClasses();

// The designer's text for a property of an object, given by an editor registered for
// the object's class and the property's name (compared without regard to case).
using PropertyEditor = std::function<QString(const ReportDataSet& object)>;
void registerPropertyEditor(const QString& className, const QString& property,
                            PropertyEditor editor);
void unregisterPropertyEditor(const QString& className, const QString& property);
// Empty when no editor is registered.
QString propertyText(const QString& className, const QString& property, const ReportDataSet& object,
                     bool* found = nullptr);

} // namespace tarvik::report
