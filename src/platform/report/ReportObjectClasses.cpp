/*
 * Keeps two lists in function-local statics, one of dataset kinds and one of property editors, and
 * searches both by a linear scan that ignores case. Registering first removes the entry with the
 * same key and then appends, so a key occurs at most once and the latest registration wins. No
 * lock guards the lists, so calls from several threads have to be serialised by the callers.
 */
#include "platform/report/ReportObjectClasses.h"

#include <algorithm>

namespace tarvik::report {

namespace {

std::vector<ReportObjectClass>& classes() {
    static std::vector<ReportObjectClass> all;
    return all;
}

struct EditorEntry {
    QString className;
    QString property;
    PropertyEditor editor;
};

std::vector<EditorEntry>& editors() {
    static std::vector<EditorEntry> all;
    return all;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void registerReportObjectClass(ReportObjectClass objectClass) {
    // Must come before the move, which takes className away along with the rest of the object.
    unregisterReportObjectClass(objectClass.className);
    classes().push_back(std::move(objectClass));
}

void unregisterReportObjectClass(const QString& className) {
    auto& all = classes();
    all.erase(
        std::remove_if(all.begin(), all.end(),
                       [&](const ReportObjectClass& c) { return same(c.className, className); }),
        all.end());
}

const ReportObjectClass* findReportObjectClass(const QString& className) {
    for (const ReportObjectClass& c : classes()) {
        if (same(c.className, className)) {
            // Points into the vector: a later register or unregister can move or erase the entry,
            // so the pointer must not be kept across one.
            return &c;
        }
    }
    return nullptr;
}

std::vector<ReportObjectClass> reportObjectClasses() {
    return classes();
}

void registerPropertyEditor(const QString& className, const QString& property,
                            PropertyEditor editor) {
    unregisterPropertyEditor(className, property);
    editors().push_back({className, property, std::move(editor)});
}

void unregisterPropertyEditor(const QString& className, const QString& property) {
    auto& all = editors();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const EditorEntry& e) {
                                 return same(e.className, className) && same(e.property, property);
                             }),
              all.end());
}

// An editor may itself return an empty text; only found tells that apart from having no editor.
QString propertyText(const QString& className, const QString& property, const ReportDataSet& object,
                     bool* found) {
    for (const EditorEntry& e : editors()) {
        if (same(e.className, className) && same(e.property, property)) {
            if (found) {
                *found = true;
            }
            return e.editor(object);
        }
    }
    if (found) {
        *found = false;
    }
    return {};
}

} // namespace tarvik::report
