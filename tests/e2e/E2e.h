#pragma once

// What the end-to-end tests of the log form share: the harness and the log form's
// own ways of being driven.
#include "support/ShippedModule.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace tarvik::test::e2e {

// The row of the QBE dialog's condition grid that names `field` (column 3).
inline int qbeRow(QTableWidget* grid, const QString& field) {
    for (int r = 0; grid && r < grid->rowCount(); ++r) {
        if (grid->item(r, 3) && grid->item(r, 3)->text() == field) {
            return r;
        }
    }
    ADD_FAILURE() << "the QBE grid has no row for " << field.toStdString();
    return -1;
}

// Types a condition into the expression cell of a field's row, as a user: scrolls to it,
// clicks it and types (the first key opens the cell editor).
inline void typeCondition(QWidget& qbe, const QString& field, const QString& condition) {
    auto* grid = find<QTableWidget>(&qbe, "StringGrid1");
    const int row = qbeRow(grid, field);
    if (row < 0) {
        return;
    }
    QTableWidgetItem* cell = grid->item(row, 1);
    grid->scrollToItem(cell);
    user::click(grid->viewport(), grid->visualItemRect(cell).center());
    user::type(grid, condition);
}

// The texts of one column of the log grid as shown, by its header (caption or field).
inline QStringList gridColumn(QWidget* form, const QStringList& headers) {
    auto* grid = find<QAbstractItemView>(form, "DBGFrm");
    QStringList values;
    if (!grid || !grid->model()) {
        return values;
    }
    QAbstractItemModel* model = grid->model();
    int column = -1;
    QStringList seen;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        seen << header;
        if (headers.contains(header, Qt::CaseInsensitive)) {
            column = c;
        }
    }
    if (column < 0) {
        ADD_FAILURE() << "the log grid has no column " << headers.join(u'/').toStdString()
                      << "; it shows [" << seen.join(QStringLiteral(" | ")).toStdString() << ']';
        return values;
    }
    while (model->canFetchMore({})) {
        model->fetchMore({});
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        values << model->index(r, column).data().toString();
    }
    return values;
}

// The code of the company the selector shows.
inline QString selectedCompany(ShippedModule& module, QWidget* form) {
    auto* companies = find<QComboBox>(form, "cmbEmpresa");
    if (!companies) {
        return {};
    }
    return module.db().scalar(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE NOM_EMPR = ?"),
                              {companies->currentText()});
}

} // namespace tarvik::test::e2e
