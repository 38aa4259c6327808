/*
 * Stores the settings of a grid's columns and reports each change to the list that owns them.
 * Setters store the value first and notify afterwards, so whoever reacts reads the new state. The
 * notification carries true for a field name, visibility, width, added column or cleared list, and
 * false for titles, colour and read-only.
 */
#include "DBGridColumns.h"

namespace tarvik {

void TColumnTitle::setCaption(const QString& caption) {
    m_caption = caption;
    m_changed();
}

void TColumnTitle::setFont(const QFont& font) {
    m_font = font;
    m_changed();
}

void TColumnTitle::setFontColor(TColor color) {
    m_fontColor = color;
    m_changed();
}

// The title's callback captures this column, so the column must stay at one address for its whole
// life.
TColumn::TColumn(TDBGridColumns& owner)
    : m_owner(owner), m_title([this] { m_owner.columnChanged(false); }) {}

void TColumn::setFieldName(const QString& name) {
    m_fieldName = name;
    changed();
}

void TColumn::setVisible(bool visible) {
    m_visible = visible;
    changed();
}

void TColumn::setWidth(int width) {
    m_width = width;
    changed();
}

void TColumn::setColor(TColor color) {
    m_color = color;
    m_owner.columnChanged(false);
}

void TColumn::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_owner.columnChanged(false);
}

int TColumn::Index() const {
    return m_owner.indexOf(this);
}

void TColumn::changed() {
    m_owner.columnChanged(true);
}

TColumn& TDBGridColumns::Add() {
    // The first column added by hand replaces the ones made from the fields.
    if (!m_customized) {
        // Destroys the earlier columns, so pointers and references to them end here.
        m_columns.clear();
        m_customized = true;
    }
    // Each column is its own heap object, so the returned reference survives later additions.
    m_columns.push_back(std::make_unique<TColumn>(*this));
    columnChanged(true);
    return *m_columns.back();
}

void TDBGridColumns::Clear() {
    m_columns.clear();
    columnChanged(true);
}

int TDBGridColumns::IndexOfField(const QString& fieldName) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Case is ignored, and the first of several columns on one field wins.
        if (m_columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

int TDBGridColumns::indexOf(const TColumn* column) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Compares identity, so two columns on the same field keep separate positions.
        if (m_columns[i].get() == column) {
            return int(i);
        }
    }
    return -1;
}

} // namespace tarvik
