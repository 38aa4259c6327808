#pragma once

#include "platform/db/ClientDataSet.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

// A handler that is told which component it was called for.
using TNotifyEvent = std::function<void(QObject* sender)>;

// One dataset offered for export with detail.
class TQDatasetToExportItem {
public:
    QString Titulo;
    TNotifyEvent OnBeforeExport;

    TClientDataSet* DataSet() const { return m_dataSet.data(); }
    // Also keeps the dataset's current command text, trimmed, as SQLInicial.
    void setDataSet(TClientDataSet* dataSet);
    const QString& SQLInicial() const { return m_sqlInicial; }

private:
    QPointer<TClientDataSet> m_dataSet;
    QString m_sqlInicial;
};

// The datasets a form offers for export with detail, at most one entry per dataset.
// The list owns its items.
class TQDatasetToExportList {
public:
    TQDatasetToExportList() = default;
    TQDatasetToExportList(const TQDatasetToExportList&) = delete;
    TQDatasetToExportList& operator=(const TQDatasetToExportList&) = delete;
    ~TQDatasetToExportList() { Clear(); }

    int Count() const { return int(m_items.size()); }
    TQDatasetToExportItem& Items(int index) { return *m_items.at(std::size_t(index)); }

    // A dataset already listed keeps its entry as it is; its index is returned.
    int Add(TClientDataSet* aDataset, const QString& aTitulo, TNotifyEvent aOnBeforeExport);
    int IndexOf(const TClientDataSet* aDataset) const;
    void Delete(int index);
    // The leading texts, trimmed, without the empty ones; then every entry's title,
    // trimmed, in list order (empty titles included).
    QStringList Titulos(const QStringList& leading) const;
    // Frees the items, the last first.
    void Clear();

private:
    std::vector<std::unique_ptr<TQDatasetToExportItem>> m_items;
};

} // namespace tarvik
