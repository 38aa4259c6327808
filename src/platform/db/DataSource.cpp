/*
 * Passes dataset events on to the attached links and edit requests back to the dataset. dataEvent
 * hands an event to the links, whose notify turns it into a virtual hook, and then raises
 * OnDataChange or OnUpdateData. A swapped dataset or a change of Enabled goes through refreshLinks
 * instead. Source and link remember the state they last announced, so ActiveChanged,
 * EditingChanged and OnStateChange fire on real changes only. Links are not owned; whichever side
 * goes first detaches from the other.
 */
#include "DataSource.h"

namespace tarvik {

TDataLink::~TDataLink() {
    if (m_source) {
        m_source->removeLink(this);
    }
}

TDataSource* TDataLink::DataSource() const {
    return m_source.data();
}

void TDataLink::setDataSource(TDataSource* source) {
    if (m_source == source) {
        return;
    }
    if (m_source) {
        m_source->removeLink(this);
    }
    m_source = source;
    if (m_source) {
        m_source->addLink(this);
    }
    // Must follow the swap, as it compares the new source's state with the one last announced.
    refreshState();
}

TDataSet* TDataLink::DataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    return m_source && m_source->State() != TDataSetState::dsInactive;
}

bool TDataLink::Editing() const {
    if (!m_source) {
        return false;
    }
    const TDataSetState state = m_source->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

bool TDataLink::Edit() {
    if (!m_readOnly && m_source) {
        m_source->Edit();
    }
    // Reports the state reached, whoever caused it: a read-only link requests nothing, yet gets
    // true while the dataset is already being edited.
    return Editing();
}

// Tells the link about Active and Editing when they differ from what it last heard.
void TDataLink::refreshState() {
    const bool active = Active();
    if (active != m_active) {
        // Stored before the hook runs, so a hook that leads back here does not fire again for the
        // same change.
        m_active = active;
        ActiveChanged();
    }
    const bool editing = Editing();
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::notify(TDataEvent event, TField* field) {
    switch (event) {
    case TDataEvent::deUpdateState:
        refreshState();
        StateChanged();
        break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        RecordChanged(field);
        break;
    case TDataEvent::deDataSetChange:
        DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        DataSetScrolled();
        break;
    case TDataEvent::deLayoutChange:
        LayoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        UpdateData();
        break;
    }
}

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource() {
    if (m_dataSet) {
        m_dataSet->removeDataSource(this);
    }
    // Emptying the list and clearing the pointers directly detaches the links without calling
    // their hooks.
    for (TDataLink* link : std::exchange(m_links, {})) {
        link->m_source = nullptr;
    }
}

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (m_dataSet == dataSet) {
        return;
    }
    if (m_dataSet) {
        m_dataSet->removeDataSource(this);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->addDataSource(this);
    }
    refreshLinks();
}

void TDataSource::setEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    refreshLinks();
}

TDataSetState TDataSource::State() const {
    return m_enabled && m_dataSet ? m_dataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::Edit() {
    // dsBrowse implies a dataset, since State gives dsInactive without one, so m_dataSet needs no
    // check of its own.
    if (m_autoEdit && State() == TDataSetState::dsBrowse) {
        m_dataSet->Edit();
    }
}

void TDataSource::addLink(TDataLink* link) {
    if (!m_links.contains(link)) {
        m_links.append(link);
    }
}

void TDataSource::removeLink(TDataLink* link) {
    m_links.removeAll(link);
}

// After the dataset or Enabled changed: links hear the new state and fresh data.
void TDataSource::refreshLinks() {
    const TDataSetState state = State();
    if (state != m_state) {
        m_state = state;
        OnStateChange(this);
    }
    // Hooks may attach or detach links, so the loop walks a copy and looks each link up again
    // first: one removed meanwhile is skipped, one added meanwhile is not visited.
    for (TDataLink* link : QList<TDataLink*>(m_links)) {
        if (m_links.contains(link)) {
            link->refreshState();
            if (link->Active()) {
                link->DataSetChanged();
            }
        }
    }
    if (state != TDataSetState::dsInactive) {
        OnDataChange(this, nullptr);
    }
}

void TDataSource::dataEvent(TDataEvent event, TField* field) {
    // Events are dropped while disabled, not queued; enabling catches up through refreshLinks.
    if (!m_enabled) {
        return;
    }
    if (event == TDataEvent::deUpdateState) {
        const TDataSetState state = State();
        if (state != m_state) {
            m_state = state;
            OnStateChange(this);
        }
    }
    for (TDataLink* link : QList<TDataLink*>(m_links)) {
        if (m_links.contains(link)) {
            link->notify(event, field);
        }
    }
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        OnDataChange(this, field);
        break;
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        // No single field is to blame here, so handlers get null and should reread the whole
        // record.
        OnDataChange(this, nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        OnUpdateData(this);
        break;
    case TDataEvent::deUpdateState:
        break;
    }
}

} // namespace tarvik
