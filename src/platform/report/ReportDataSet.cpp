/*
 * Finds fields by name and serves rows held in memory through one cursor, m_current, which value()
 * reads at and eof() compares with the row count.
 */
#include "platform/report/ReportDataSet.h"

namespace tarvik::report {

ReportDataSet::ReportDataSet(QObject* parent) : QObject(parent) {}

ReportDataSet::~ReportDataSet() = default;

int ReportDataSet::fieldIndex(const QString& name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

MemoryReportDataSet::MemoryReportDataSet(QObject* parent) : ReportDataSet(parent) {}

void MemoryReportDataSet::setFieldNames(const QStringList& names) {
    m_fields = names;
    // Rows were sized to the old field list, and value() checks an index against m_fields alone,
    // so they must go with it.
    m_rows.clear();
    m_current = 0;
}

void MemoryReportDataSet::appendRow(const QVariantList& values) {
    // With three fields, five values lose the last two and a single value gains two nulls.
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size()) {
        row.append(QVariant());
    }
    m_rows.push_back(std::move(row));
}

void MemoryReportDataSet::clearRows() {
    m_rows.clear();
    m_current = 0;
}

void MemoryReportDataSet::next() {
    if (!eof()) {
        ++m_current;
    }
}

QVariant MemoryReportDataSet::value(int field) const {
    if (eof() || field < 0 || field >= m_fields.size()) {
        return {};
    }
    return m_rows[size_t(m_current)][field];
}

QByteArray MemoryReportDataSet::blob(int field) const {
    return value(field).toByteArray();
}

} // namespace tarvik::report
