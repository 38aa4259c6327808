/*
 * Gives report preview windows the application's title and a plain set of window buttons.
 * NxAsignarRptPreview finds the reports and sets their OnPreview to call NxRptPreview, which
 * adjusts the window when the event fires. Only reports existing at that moment are hooked.
 */
#include "RptPreview.h"

#include "platform/core/Application.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/Form.h"

#include <QApplication>

namespace tarvik {

namespace {

void hook(report::Report* report) {
    report->OnPreview = [](report::Report* sender) { NxRptPreview(sender); };
}

} // namespace

// Takes a report itself or the direct children of any other component; deeper levels are not
// searched. An OnPreview handler already set is replaced.
void NxAsignarRptPreview(const QList<QObject*>& components) {
    for (QObject* component : components) {
        if (!component) {
            continue;
        }
        if (auto* report = qobject_cast<report::Report*>(component)) {
            hook(report);
            continue;
        }
        for (QObject* child : component->children()) {
            if (auto* report = qobject_cast<report::Report*>(child)) {
                hook(report);
            }
        }
    }
}

void NxAsignarRptPreview() {
    QList<QObject*> owners;
    for (QObject* child : Application::instance().children()) {
        if (qobject_cast<TForm*>(child) || qobject_cast<TDataModule*>(child)) {
            owners.append(child);
        }
    }
    // Forms without an owner are top-level windows.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A form can be both a child of the application and a top-level window; it is listed
            // once.
            if (qobject_cast<TForm*>(widget) && !owners.contains(widget)) {
                owners.append(widget);
            }
        }
    }
    NxAsignarRptPreview(owners);
}

void NxRptPreview(report::Report* Sender) {
    report::ReportPreview* preview = Sender ? Sender->previewWindow() : nullptr;
    if (!preview) {
        return;
    }
    // Qt hides a visible window when its flags change, so this belongs before the preview is
    // shown.
    preview->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
    preview->setWindowTitle(Application::instance().Title());
}

} // namespace tarvik
