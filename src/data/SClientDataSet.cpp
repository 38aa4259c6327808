#include "SClientDataSet.h"

#include "platform/remote/ReconcileErrorDialog.h"

namespace tarvik {

SClientDataSet::SClientDataSet(QObject* owner) : TClientDataSet(owner) {
    OnReconcileError = [this](TClientDataSet* dataSet, const EReconcileError& error,
                              TUpdateKind kind, TReconcileAction& action) {
        MarnelReconcileError(dataSet, error, kind, action);
    };
    m_sql.OnChange = [this] { SQLChanged(); };
}

void SClientDataSet::SetCommandText(const QString& text) {
    TClientDataSet::SetCommandText(text);
    Close();
    if (m_sql.Text() != CommandText()) {
        // Echoes back once through SQLChanged, which then finds both texts equal.
        m_sql.setText(CommandText());
    }
}

void SClientDataSet::SetSQL(const TStrings& lines) {
    if (lines.Text() == m_sql.Text()) {
        return;
    }
    Close();
    m_sql.BeginUpdate();
    m_sql.Assign(lines);
    if (CommandText() != m_sql.Text()) {
        SetCommandText(m_sql.Text());
    }
    m_sql.EndUpdate();
}

void SClientDataSet::SQLChanged() {
    SetCommandText(m_sql.Text());
}

void SClientDataSet::Loaded() {
    if (!CommandText().isEmpty() && CommandText() != m_sql.Text()) {
        m_sql.setText(CommandText());
    }
}

void SClientDataSet::Post() {
    TClientDataSet::Post();
    DoAutoApply();
}

void SClientDataSet::InternalDelete() {
    TClientDataSet::InternalDelete();
    try {
        DoAutoApply();
    } catch (...) {
        // The row stays deleted in the change log; the cursor must not point past it.
        resync(currentIndex());
        throw;
    }
}

void SClientDataSet::DoAutoApply() {
    if (!m_autoApply || ChangeCount() <= 0) {
        return;
    }
    try {
        ApplyUpdates(-1);
    } catch (const Exception& e) {
        throw Exception(objectName() + QStringLiteral(": ") + e.message());
    } catch (const std::exception& e) {
        throw Exception(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void SClientDataSet::MarnelReconcileError(TClientDataSet* dataSet, const EReconcileError& error,
                                          TUpdateKind updateKind, TReconcileAction& action) {
    action = HandleReconcileError(dataSet, updateKind, error);
    // A refused delete has no record left to correct: editing would edit whatever
    // record is current instead, and the audit trail would take its values for the
    // deleted row's.
    if (action != TReconcileAction::raCancel && dataSet && updateKind != TUpdateKind::ukDelete) {
        dataSet->Edit();
    }
}

void SClientDataSet::TarvikReconcileError(TClientDataSet*, const EReconcileError& error,
                                          TUpdateKind, TReconcileAction&) {
    throw EDatabaseError(error.message());
}

} // namespace tarvik
