#pragma once

#include "platform/core/Event.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportDataSet.h"

#include <QPointer>
#include <memory>

namespace tarvik {

// A report dataset over one of the application's datasets (the log, the company
// row). A report that walks it leaves the user where he was: the cursor comes back
// to its row, the data-aware controls hear nothing and the dataset's scroll events
// stay quiet while the report reads the rows. A dataset that is closed or gone reads
// as empty.
class ReportDBDataSet : public report::ReportDataSet {
    Q_OBJECT
    // Published, so the translation reaches the fields it reports.
    Q_PROPERTY(tarvik::TDataSet* DataSet READ DataSet WRITE setDataSet)

public:
    explicit ReportDBDataSet(QObject* owner = nullptr);
    ~ReportDBDataSet() override;

    TDataSet* DataSet() const { return m_dataSet.data(); }
    void setDataSet(TDataSet* dataSet);

    // Puts the cursor back on the row it was on before the walk; also run by the
    // walk's end and by the destructor, so a report that fails midway returns it too.
    void endWalk();
    bool isWalking() const { return bool(m_walk); }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;
    QByteArray blob(int field) const override;

private:
    struct Walk {
        explicit Walk(TDataSet& dataSet);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        QPointer<TDataSet> dataSet;
        TBookmark bookmark;
        EventHook<TDataSet*> beforeScroll;
        EventHook<TDataSet*> afterScroll;
    };

    bool isOpen() const;
    TField* fieldAt(int index) const;

    QPointer<TDataSet> m_dataSet;
    std::unique_ptr<Walk> m_walk;
    bool m_ended = false; // the last walk reached the end and the cursor went back
};

} // namespace tarvik
