/*
 * Keeps an ordered list of datasets with their export titles and handlers. Adding and removing
 * both rest on a search by dataset address, which prevents duplicates and turns a dataset into a
 * position. Positions are not stable: removing an entry moves the later ones down by one.
 */
#include "QDatasetToExportList.h"

namespace tarvik {

void TQDatasetToExportItem::setDataSet(TClientDataSet* dataSet) {
    m_dataSet = dataSet;
    // A copy taken at this moment; later changes to the dataset's command text do not reach it.
    m_sqlInicial = dataSet ? dataSet->CommandText().trimmed() : QString();
}

int TQDatasetToExportList::Add(TClientDataSet* aDataset, const QString& aTitulo,
                               TNotifyEvent aOnBeforeExport) {
    const int existing = IndexOf(aDataset);
    if (existing >= 0) {
        // The title and handler just passed in are dropped in this case.
        return existing;
    }
    auto item = std::make_unique<TQDatasetToExportItem>();
    item->Titulo = aTitulo.trimmed();
    item->setDataSet(aDataset);
    item->OnBeforeExport = std::move(aOnBeforeExport);
    m_items.push_back(std::move(item));
    return int(m_items.size()) - 1;
}

int TQDatasetToExportList::IndexOf(const TClientDataSet* aDataset) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->DataSet() == aDataset) {
            return int(i);
        }
    }
    return -1;
}

void TQDatasetToExportList::Delete(int index) {
    if (index >= 0 && index < Count()) {
        m_items.erase(m_items.begin() + index);
    }
}

QStringList TQDatasetToExportList::Titulos(const QStringList& leading) const {
    QStringList titles;
    for (const QString& text : leading) {
        if (!text.trimmed().isEmpty()) {
            titles.append(text.trimmed());
        }
    }
    for (const auto& item : m_items) {
        // Blank titles are kept so that entry i stays at i plus the number of leading texts kept.
        // Leading ("A", "") with titles ("x", "") gives ("A", "x", "").
        titles.append(item->Titulo.trimmed());
    }
    return titles;
}

void TQDatasetToExportList::Clear() {
    // Removing from the back fixes the order of destruction, which the vector's own clear does not
    // promise.
    while (!m_items.empty()) {
        m_items.pop_back();
    }
}

} // namespace tarvik
