#pragma once

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFileSizeLimit.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace tarvik::test {

struct ColumnSpec {
    const char* name;
    TFieldType type;
    int size = 0;
    const char* label = nullptr;
};

// A dataset of rows of its own, named as an export names its sheet or table.
inline std::unique_ptr<TClientDataSet> makeDataSet(const QString& name,
                                                   const std::vector<ColumnSpec>& columns,
                                                   const std::vector<QVariantList>& rows) {
    auto dataSet = std::make_unique<TClientDataSet>();
    dataSet->setObjectName(name);
    for (const ColumnSpec& column : columns) {
        dataSet->FieldDefs().Add(QString::fromLatin1(column.name), column.type, column.size);
    }
    dataSet->CreateDataSet();
    for (const ColumnSpec& column : columns) {
        if (column.label) {
            dataSet->FieldByName(QString::fromLatin1(column.name))
                ->setDisplayLabel(QString::fromUtf8(column.label));
        }
    }
    for (const QVariantList& row : rows) {
        dataSet->Append();
        for (int i = 0; i < row.size(); ++i) {
            dataSet->Fields().at(i)->setValue(row.at(i));
        }
        dataSet->Post();
    }
    dataSet->First();
    return dataSet;
}

// The interpreter of the Debian packages the readers come from (python3-openpyxl),
// ahead of any other python3 on the search path.
inline QString systemPython() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

// Runs a Python reader on a file we wrote; its standard output, or a failure.
inline QString runPython(const QString& script, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(environment);
    process.start(systemPython(), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << "python3 did not finish";
        return {};
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Cell {
    QString sheet;
    QString type; // openpyxl's Python type: str, int, float, bool, datetime, time
    QString format;
    QString value;
};

// Every filled cell of an xlsx file as openpyxl reads it, by sheet and coordinate
// ("Hoja!A1"); dates and times in ISO form.
inline std::map<QString, Cell> readWorkbook(const QString& file) {
    static const QString script = QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = c.value
            v = v.isoformat() if hasattr(v, 'isoformat') else str(v)
            out.append([ws.title, c.coordinate, type(c.value).__name__, c.number_format, v])
print(json.dumps(out))
)");
    std::map<QString, Cell> cells;
    const QJsonArray rows = QJsonDocument::fromJson(runPython(script, {file}).toUtf8()).array();
    for (const QJsonValue& row : rows) {
        const QJsonArray r = row.toArray();
        cells[r[0].toString() + u'!' + r[1].toString()] = {r[0].toString(), r[2].toString(),
                                                           r[3].toString(), r[4].toString()};
    }
    return cells;
}

} // namespace tarvik::test
