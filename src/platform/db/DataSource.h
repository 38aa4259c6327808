#pragma once

#include "platform/core/Event.h"
#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

namespace tarvik {

class TDataSource;

// What a data-aware control or a data source's client hears of its dataset. The
// link detaches itself from its source when destroyed.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const;
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const;
    bool Editing() const;
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Puts the dataset in edit state when the source allows it; true when editing.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void StateChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { Q_UNUSED(field); }
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void notify(TDataEvent event, TField* field);
    void refreshState();

    QPointer<TDataSource> m_source;
    bool m_readOnly = false;
    bool m_active = false;
    bool m_editing = false;
};

// Connects data-aware controls to a dataset.
class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvik::TDataSet* DataSet READ DataSet WRITE setDataSet)

public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet* dataSet);
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // dsInactive when disabled or without a dataset.
    TDataSetState State() const;
    // Puts a browsing dataset in edit state when AutoEdit allows it.
    void Edit();

    Event<TDataSource*, TField*> OnDataChange; // field: the one that changed, or none
    Event<TDataSource*> OnStateChange;
    Event<TDataSource*> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, TField* field);
    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);
    void refreshLinks();

    QPointer<TDataSet> m_dataSet;
    QList<TDataLink*> m_links;
    bool m_autoEdit = true;
    bool m_enabled = true;
    TDataSetState m_state = TDataSetState::dsInactive;
};

} // namespace tarvik
