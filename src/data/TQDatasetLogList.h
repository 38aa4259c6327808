#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tarvik {

class TDataSet;
class TQDatasetLog;

// The audit loggers of a form, one per dataset, and the user they write as. The list
// does not own its loggers: they belong to FOwner, and one destroyed by its owner is
// left in place as an empty slot that no operation uses.
class TQDatasetLogList {
public:
    explicit TQDatasetLogList(QObject* owner = nullptr, const QString& codUsua = {});
    TQDatasetLogList(const TQDatasetLogList&) = delete;
    TQDatasetLogList& operator=(const TQDatasetLogList&) = delete;

    // The index of the dataset's logger, which is enabled and takes the list's user;
    // a new logger, owned by FOwner (the application object when unset), is made for
    // a dataset not yet in the list. -1 for no dataset.
    int Add(TDataSet* dataSet);
    // The first logger watching the dataset, -1 when none.
    int IndexOf(const TDataSet* dataSet) const;
    bool Contains(const TDataSet* dataSet) const { return IndexOf(dataSet) >= 0; }
    // Takes the dataset's logger out of the list without freeing it; its former
    // index, or -1.
    int Remove(const TDataSet* dataSet);
    // Gives every logger of the list this user; loggers added later still get the
    // user the list was created with.
    void SetUsua(const QString& codUsua);

    int Count() const { return int(m_items.size()); }
    // nullptr once the logger has been destroyed.
    TQDatasetLog* Items(int index) const { return m_items.at(index).data(); }
    QObject* Owner() const { return FOwner.data(); }
    QString CodUsua() const { return FCodUsua; }

private:
    QPointer<QObject> FOwner;
    QString FCodUsua;
    QList<QPointer<TQDatasetLog>> m_items;
};

} // namespace tarvik
