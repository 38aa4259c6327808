#pragma once

#include <QList>

class QObject;

namespace tarvik {

namespace report {
class Report;
}

// Every report preview of the module carries the application's title and only the
// system-menu icon.

// Hooks NxRptPreview to each given report, and to the reports each other given
// component owns directly.
void NxAsignarRptPreview(const QList<QObject*>& components);
// The same for every form and data module of the application.
void NxAsignarRptPreview();
// The report's preview handler: sets up its preview window when it exists.
void NxRptPreview(report::Report* Sender);

} // namespace tarvik
