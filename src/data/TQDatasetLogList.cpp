/*
 * Finds loggers by the dataset they watch and reuses them, so adding a dataset twice gives the
 * same index. Slots of destroyed loggers are skipped, not removed, which keeps the other indexes
 * valid until Remove shifts them.
 */
#include "TQDatasetLogList.h"

#include "TQDatasetLog.h"

#include "platform/core/Application.h"

namespace tarvik {

TQDatasetLogList::TQDatasetLogList(QObject* owner, const QString& codUsua)
    : FOwner(owner), FCodUsua(codUsua) {}

int TQDatasetLogList::Add(TDataSet* dataSet) {
    if (dataSet == nullptr) {
        return -1;
    }
    const int existing = IndexOf(dataSet);
    if (existing >= 0) {
        TQDatasetLog* log = m_items[existing].data();
        log->setUsuario(FCodUsua);
        log->setEnabled(true);
        return existing;
    }
    // An owner destroyed since construction also reads as null here; the application object then
    // replaces it for later loggers too.
    if (FOwner.isNull()) {
        FOwner = &Application::instance();
    }
    auto* log = new TQDatasetLog(FOwner.data());
    log->setUsuario(FCodUsua);
    log->setEnabled(true);
    log->SetDataSet(dataSet);
    m_items.append(log);
    return int(m_items.size()) - 1;
}

int TQDatasetLogList::IndexOf(const TDataSet* dataSet) const {
    if (dataSet == nullptr) {
        return -1;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i] && m_items[i]->DataSet() == dataSet) {
            return i;
        }
    }
    return -1;
}

int TQDatasetLogList::Remove(const TDataSet* dataSet) {
    const int index = IndexOf(dataSet);
    if (index >= 0) {
        // The logger keeps its hooks and goes on logging; those behind it move down one index.
        m_items.removeAt(index);
    }
    return index;
}

void TQDatasetLogList::SetUsua(const QString& codUsua) {
    for (const QPointer<TQDatasetLog>& log : m_items) {
        if (log) {
            log->setUsuario(codUsua);
        }
    }
}

} // namespace tarvik
