#pragma once

#include "platform/db/ClientDataSet.h"

namespace tarvik {

// The reconcile-error dialog: shows why the server refused a change and lets the user
// choose what becomes of it. Closing the dialog aborts the reconciling.
TReconcileAction HandleReconcileError(TDataSet* dataSet, TUpdateKind updateKind,
                                      const EReconcileError& error);

} // namespace tarvik
