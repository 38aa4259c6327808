// The history of saved queries of the query-by-example dialog.
#include "ConsultasGuardadas.h"
#include "TQQBE.h"

#include "platform/core/FormatSettings.h"

#include <QListWidget>
#include <QPainter>
#include <QTableWidget>

namespace tarvik {

namespace {

// Column numbers of StringGrid1. The editing code of the dialog repeats them, so a change in the
// column order has to be made in both places.
constexpr int kExpresion = 1;
constexpr int kTipo = 2;
constexpr int kCampo = 3;

QIcon historyIcon(bool shown) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(shown ? QColor(255, 255, 160) : QColor(Qt::white));
    p.drawRect(3, 1, 10, 13);
    for (int y = 4; y < 13; y += 3) {
        p.drawLine(5, y, 11, y);
    }
    return QIcon(pixmap);
}

// A cell that was never filled has no item, and it reads as an empty string.
QString text(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Gives one item the shown icon and the rest the plain one. Passing null clears every mark, since
// no item equals null. Signals are blocked because setIcon makes the list emit itemChanged, as if
// the item had been edited.
void TQQBE::markShown(QListWidgetItem* shown) {
    const QSignalBlocker block(LstVwConsulta);
    for (int i = 0; i < LstVwConsulta->count(); ++i) {
        QListWidgetItem* item = LstVwConsulta->item(i);
        item->setIcon(historyIcon(item == shown));
    }
}

// Rebuilds the list from m_store. With no names stored, FConsultas keeps the value it had.
void TQQBE::SetupConsultas() {
    const QSignalBlocker block(LstVwConsulta);
    LstVwConsulta->clear();
    const QStringList names = m_store->names();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(historyIcon(false), name, LstVwConsulta);
        // List items are not editable by default, and editItem in Renombrar1Click needs this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (!names.isEmpty()) {
        FConsultas = int(names.size());
    }
}

void TQQBE::SpdBttnNuevaClick() {
    commitEditors();
    ConsultasGuardadas::Contenido contenido;
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QString e = text(StringGrid1, row, kExpresion);
        // Rows without an expression are left out, so rows holding "> 5", "" and "= 3" are saved
        // as two pairs of field and expression.
        if (!e.isEmpty()) {
            contenido.sql.append({text(StringGrid1, row, kCampo), e});
        }
    }
    contenido.orden = orderingEntries();
    const QString name = m_store->newName(FConsultas);
    m_store->save(name, contenido);
    // Counted only after save has returned: if it throws, neither the counter nor the list
    // changes.
    ++FConsultas;
    const QSignalBlocker block(LstVwConsulta);
    auto* item = new QListWidgetItem(historyIcon(false), name, LstVwConsulta);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void TQQBE::LstVwConsultaClick() {
    QListWidgetItem* item = LstVwConsulta->currentItem();
    if (item == nullptr) {
        return;
    }
    markShown(item);
    VisualizaConsulta(item->text());
}

void TQQBE::VisualizaConsulta(const QString& pStFileName) {
    commitEditors();
    ListBoxO->clear();
    ConsultasGuardadas::Contenido contenido = m_store->load(pStFileName);
    // One entry per grid row, in row order, because the cells computed from this list are written
    // back by row number.
    TArCamposList campos;
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        TArCampos campo;
        campo.lStNombCampo = text(StringGrid1, row, kCampo);
        campo.lStTipoCampo = text(StringGrid1, row, kTipo);
        campos.append(campo);
    }
    // The file keeps what the grid shows: values on one line, placeholders in the
    // dialog's format. A file that cannot be written is still loaded.
    if (SeguirFormatoFecha(contenido, campos, FStFormatoFecha) || contenido.limpiado) {
        try {
            m_store->rewrite(pStFileName, contenido);
        } catch (const EInOutError&) {
        }
    }
    const QStringList cells = ExpresionesCargadas(contenido, campos, FStFormatoFecha);
    for (int row = 0; row < int(cells.size()) && row < StringGrid1->rowCount(); ++row) {
        setCell(StringGrid1, row, kExpresion, cells[row]);
    }
    ListBoxO->addItems(contenido.orden);
}

bool TQQBE::BorraConsulta(const QString& pStFileName) {
    return m_store->remove(pStFileName);
}

void TQQBE::SpdBttnAnteriorClick(bool siguiente) {
    const int count = LstVwConsulta->count();
    if (count == 0) {
        return;
    }
    const int row = LstVwConsulta->currentRow();
    int next = row;
    // With nothing selected, both directions go to the first query. At either end the method
    // returns without loading, so what is in the grid stays: with 3 queries and row 2, next does
    // nothing.
    if (row < 0) {
        next = 0;
    } else if (siguiente && row < count - 1) {
        next = row + 1;
    } else if (!siguiente && row > 0) {
        next = row - 1;
    } else {
        return;
    }
    LstVwConsulta->setCurrentRow(next);
    // Selecting a row from code emits no click signal, so the load is started here.
    LstVwConsultaClick();
}

void TQQBE::SpdBttnBorraConsultaClick() {
    QListWidgetItem* item = LstVwConsulta->currentItem();
    if (item == nullptr || !BorraConsulta(item->text())) {
        return;
    }
    --FConsultas;
    // Deleting the item also takes it out of the list. This is reached only when the store has
    // removed the query.
    delete item;
}

void TQQBE::Renombrar1Click() {
    QListWidgetItem* item = LstVwConsulta->currentItem();
    if (item == nullptr) {
        return;
    }
    // The old name is kept here because the item already shows the new text when the edit ends.
    m_renaming = item->text();
    if (LstVwConsulta->isVisible()) {
        LstVwConsulta->editItem(item);
    }
}

void TQQBE::LstVwConsultaEdited(const QString& newText) {
    QListWidgetItem* item = LstVwConsulta->currentItem();
    // Taking the name also empties m_renaming, so a second call for the same edit stops at the
    // check below, after clearing the marks.
    const QString old = std::exchange(m_renaming, QString());
    markShown(nullptr);
    if (item == nullptr || old.isEmpty()) {
        return;
    }
    const QSignalBlocker block(LstVwConsulta);
    const QString name = newText.trimmed();
    try {
        m_store->rename(old, name);
    } catch (...) {
        // A refused rename puts the old name back in the list before the error goes on to the
        // caller.
        item->setText(old);
        throw;
    }
    item->setText(name);
}

} // namespace tarvik
