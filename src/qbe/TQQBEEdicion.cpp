// The ordering list and the editing of the grids of the query-by-example dialog.
#include "QqueryJoin.h"
#include "TQQBE.h"

#include "controls/FechaFormato.h"
#include "controls/TQsFecha.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>

namespace tarvik {

namespace {
// The expression column has the same number in StringGrid1, SGAdicContr and SGAdicEmple; the
// double click and the templates rely on that.
constexpr int kDescripcion = 0;
constexpr int kExpresion = 1;
constexpr int kTipo = 2;
constexpr int kCampo = 3;
} // namespace

void TQQBE::SpdBtnCriterioClick() {
    const int row = StringGrid1->currentRow();
    if (row < 0) {
        return;
    }
    const QString campo = cell(StringGrid1, row, kCampo);
    for (const QString& entry : orderingEntries()) {
        // Only the part before the last " - " is compared, so a field listed as ASC cannot be
        // added again as DESC. An entry without a separator is compared whole.
        if (entry.left(entry.lastIndexOf(QLatin1String(" - "))) == campo) {
            return;
        }
    }
    ListBoxO->addItem(campo +
                      (RdDesc->isChecked() ? QStringLiteral(" - DESC") : QStringLiteral(" - ASC")));
}

void TQQBE::RdGrpOrdenClick() {
    QListWidgetItem* item = ListBoxO->currentItem();
    if (item == nullptr) {
        return;
    }
    QString text = item->text();
    // The last separator is the one that counts: "A - B - ASC" becomes "A - B" before the new
    // direction is added.
    const qsizetype at = text.lastIndexOf(QLatin1String(" - "));
    if (at >= 0) {
        text.truncate(at);
    }
    item->setText(text +
                  (RdDesc->isChecked() ? QStringLiteral(" - DESC") : QStringLiteral(" - ASC")));
}

void TQQBE::moveOrdering(int step) {
    const int row = ListBoxO->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= ListBoxO->count()) {
        return;
    }
    // takeItem hands the item to this method and insertItem gives it back to the list. The target
    // row is valid after the removal: with A, B, C, row 0 and step 1, A is inserted at 1, giving
    // B, A, C.
    QListWidgetItem* item = ListBoxO->takeItem(row);
    ListBoxO->insertItem(other, item);
    ListBoxO->setCurrentRow(other);
}

void TQQBE::SpdBttnBorradoClick() {
    const int row = ListBoxO->currentRow();
    if (row >= 0) {
        // The list no longer owns an item it has given up, so it is deleted here.
        delete ListBoxO->takeItem(row);
    }
}

// In the expression column, appends the column reference of the row to what is there; a row beyond
// the filter tables adds nothing. In the type column of StringGrid1, a "D" row opens the date
// picker instead.
void TQQBE::expressionDoubleClick(QTableWidget* g, int row, int column) {
    if (column == kExpresion) {
        QString reference;
        if (g == StringGrid1) {
            reference = cell(g, row, kCampo);
        } else if (g == SGAdicContr && row < int(kFiltrosContrato.size())) {
            reference = QLatin1String(kFiltrosContrato[std::size_t(row)].columna);
        } else if (g == SGAdicEmple && row < int(kFiltrosEmpleado.size())) {
            reference = QLatin1String(kFiltrosEmpleado[std::size_t(row)].columna);
        }
        setCell(g, row, kExpresion, cell(g, row, kExpresion) + reference);
        return;
    }
    if (g != StringGrid1 || column != kTipo || cell(g, row, kTipo) != QStringLiteral("D")) {
        return;
    }
    QsFchQBE->Click();
    if (QsFchQBE->Fecha() == QStringLiteral("Unknown")) {
        return;
    }
    const std::optional<QDate> date = LeerFechaCorta(QsFchQBE->Fecha());
    if (!date) {
        return;
    }
    const QString picked = FormatDateTime(FStFormatoFecha, *date);
    QString text = cell(g, row, kExpresion);
    // A cell that still holds just the format text counts as empty. The first date goes in bare, a
    // later one in quotes: picking 05/03/2024 after ">" gives "> '05/03/2024'".
    if (text == FStFormatoSesion) {
        text.clear();
    }
    setCell(g, row, kExpresion,
            text.isEmpty() ? picked : text + QStringLiteral(" '") + picked + u'\'');
}

QTableWidget* TQQBE::activeGrid() const {
    for (QTableWidget* g : {StringGrid1, SGAdicContr, SGAdicEmple}) {
        // While a cell is being edited the focus is on the editor inside the grid, hence the
        // ancestor test. With the focus elsewhere, m_activeGrid decides.
        if (g->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == g) {
            return g;
        }
    }
    return m_activeGrid;
}

void TQQBE::appendTemplate(const QString& text) {
    QTableWidget* g = activeGrid();
    const int row = g->currentRow();
    if (row < 0) {
        return;
    }
    // An open cell editor receives the template where the user is typing.
    for (QLineEdit* editor : g->viewport()->findChildren<QLineEdit*>()) {
        // Text written to the cell under an open editor would be overwritten when the editor
        // commits, so the editor is changed instead.
        if (editor->isVisible()) {
            editor->setText(editor->text() + text);
            editor->setCursorPosition(int(editor->text().size()));
            return;
        }
    }
    setCell(g, row, kExpresion, cell(g, row, kExpresion) + text);
}

void TQQBE::Edit1Change(const QString& text) {
    const QString wanted = text.toLower();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // The first description containing the text wins, ignoring case. An empty text matches the
        // first row; without a match the selection stays where it is.
        if (cell(StringGrid1, row, kDescripcion).toLower().contains(wanted)) {
            StringGrid1->setCurrentCell(row, kExpresion);
            StringGrid1->scrollToItem(StringGrid1->item(row, kExpresion));
            return;
        }
    }
}

} // namespace tarvik
