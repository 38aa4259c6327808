/*
 * Feeds a report from a live dataset by moving that dataset's own cursor. Starting a pass creates
 * a Walk, which holds the saved position and the muted events; the reading methods then take
 * whatever row the cursor stands on. Reaching the end, changing the dataset or destroying this
 * object drops the Walk, and its destructor puts everything back.
 */
#include "output/ReportDBDataSet.h"

#include "platform/db/Field.h"

namespace tarvik {

ReportDBDataSet::Walk::Walk(TDataSet& walked) : dataSet(&walked), bookmark(walked.GetBookmark()) {
    walked.DisableControls();
    // The hook hands over the earlier handler to call; ignoring it is what silences the event.
    const auto quiet = [](const EventHook<TDataSet*>::Previous&, TDataSet*) {};
    beforeScroll.hook(walked.BeforeScroll, quiet);
    afterScroll.hook(walked.AfterScroll, quiet);
}

ReportDBDataSet::Walk::~Walk() {
    // The hooks point at events inside the dataset, so their own destructors would reach into a
    // destroyed object unless they let go first.
    if (!dataSet) {
        // Destroyed while the report ran: nothing of it may be touched.
        beforeScroll.release();
        afterScroll.release();
        return;
    }
    // An exception leaving a destructor would end the process.
    try {
        if (dataSet->Active() && dataSet->BookmarkValid(bookmark)) {
            dataSet->GotoBookmark(bookmark);
        }
    } catch (...) {
        // The row went away while the report ran; the cursor stays where it is.
    }
    // The hooks come off after the cursor has moved back, so that move is silent too.
    beforeScroll.reset();
    afterScroll.reset();
    dataSet->EnableControls();
}

ReportDBDataSet::ReportDBDataSet(QObject* owner) : report::ReportDataSet(owner) {}

ReportDBDataSet::~ReportDBDataSet() {
    endWalk();
}

void ReportDBDataSet::setDataSet(TDataSet* dataSet) {
    endWalk();
    m_dataSet = dataSet;
}

void ReportDBDataSet::endWalk() {
    m_walk.reset();
}

bool ReportDBDataSet::isOpen() const {
    return m_dataSet && m_dataSet->Active();
}

QStringList ReportDBDataSet::fieldNames() const {
    QStringList names;
    if (m_dataSet) {
        for (const TField* field : m_dataSet->Fields()) {
            names << field->FieldName();
        }
    }
    return names;
}

void ReportDBDataSet::first() {
    m_ended = false;
    if (!isOpen()) {
        m_ended = true;
        return;
    }
    if (!m_walk) {
        m_walk = std::make_unique<Walk>(*m_dataSet);
    }
    m_dataSet->First();
    if (m_dataSet->Eof()) {
        endWalk();
        m_ended = true;
    }
}

void ReportDBDataSet::next() {
    if (!m_walk || !isOpen()) {
        return;
    }
    m_dataSet->Next();
    // Once the walk ends the cursor is back on the user's row and Eof() no longer tells that the
    // rows ran out; m_ended remembers it.
    if (m_dataSet->Eof()) {
        endWalk();
        m_ended = true;
    }
}

bool ReportDBDataSet::eof() const {
    if (m_ended || !isOpen()) {
        return true;
    }
    // Before first() the cursor is the user's own, so only emptiness counts.
    return m_walk ? m_dataSet->Eof() : m_dataSet->IsEmpty();
}

// With 5 fields the valid indexes are 0 to 4; others give null, which value() and blob() turn into
// an empty result.
TField* ReportDBDataSet::fieldAt(int index) const {
    if (!isOpen() || m_dataSet->IsEmpty() || index < 0 || index >= m_dataSet->FieldCount()) {
        return nullptr;
    }
    return m_dataSet->Fields().at(index);
}

QVariant ReportDBDataSet::value(int field) const {
    const TField* f = fieldAt(field);
    if (!f || f->IsNull()) {
        return {};
    }
    return f->Value();
}

QByteArray ReportDBDataSet::blob(int field) const {
    const TField* f = fieldAt(field);
    if (!f || f->IsNull()) {
        return {};
    }
    return f->Value().toByteArray();
}

} // namespace tarvik
