/*
 * Lets the user insert, edit and try out the queries a report owns. The combo box picks a query by
 * its user name, showQuery fills the editors from the properties the query saves, and applyQuery
 * builds such properties from the editors, loads them and runs the query. Each insert, apply or
 * revert ends with fieldsChanged, so listeners can read the field lists again. The constructor
 * stores the properties of the queries found at that moment, and revert uses them together with
 * the list of inserted queries to undo the session.
 */
#include "platform/report/ReportQueryPanel.h"

#include "platform/core/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace tarvik::report {

namespace {

// The values are column indexes of TblParametros, so their order must match the header labels set
// in the constructor.
enum Column { Nombre, Tipo, Expresion, Valor };

// A table cell that never got an item has a null pointer here and counts as empty text.
QString cell(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The table takes ownership of the new item and deletes the one it replaces.
void setCell(QTableWidget& table, int row, int column, const QString& text) {
    table.setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

ReportQueryPanel::ReportQueryPanel(Report& report, QWidget* parent)
    : QGroupBox(QStringLiteral("Consultas"), parent), m_report(report) {
    setObjectName(QStringLiteral("GrpConsultas"));
    CmbClase = new QComboBox(this);
    CmbClase->setObjectName(QStringLiteral("CmbClase"));
    for (const ReportObjectClass& objectClass : reportObjectClasses()) {
        // The class name travels as item data; the insert button looks the class up by it, not by
        // the visible description.
        CmbClase->addItem(objectClass.bitmap ? QIcon(objectClass.bitmap()) : QIcon(),
                          objectClass.description, objectClass.className);
    }
    BtnInsertar = new QPushButton(QStringLiteral("I&nsertar Consulta"), this);
    BtnInsertar->setObjectName(QStringLiteral("BtnInsertarConsulta"));
    CmbConsulta = new QComboBox(this);
    CmbConsulta->setObjectName(QStringLiteral("CmbConsulta"));
    LblBaseDatos = new QLabel(this);
    LblBaseDatos->setObjectName(QStringLiteral("LblBaseDatos"));
    EdtSQL = new QPlainTextEdit(this);
    EdtSQL->setObjectName(QStringLiteral("EdtSQL"));
    EdtSQL->setMaximumHeight(70);
    TblParametros = new QTableWidget(0, 4, this);
    TblParametros->setObjectName(QStringLiteral("TblParametros"));
    TblParametros->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Tipo"),
                                              QStringLiteral("Expresión"),
                                              QStringLiteral("Valor")});
    // The four columns share the panel's width, so every cell is in sight.
    TblParametros->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    TblParametros->setMaximumHeight(90);
    TblParametros->setEditTriggers(QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    EdtAlias = new QPlainTextEdit(this);
    EdtAlias->setObjectName(QStringLiteral("EdtAlias"));
    EdtAlias->setToolTip(QStringLiteral("Una línea por campo: CAMPO=Alias"));
    EdtAlias->setMaximumHeight(50);
    BtnAplicar = new QPushButton(QStringLiteral("Aplicar Cons&ulta"), this);
    BtnAplicar->setObjectName(QStringLiteral("BtnAplicarConsulta"));
    LblEstado = new QLabel(this);
    LblEstado->setObjectName(QStringLiteral("LblEstadoConsulta"));
    LblEstado->setWordWrap(true);

    auto* form = new QFormLayout(this);
    auto* insert = new QHBoxLayout;
    insert->addWidget(CmbClase, 1);
    insert->addWidget(BtnInsertar);
    form->addRow(insert);
    form->addRow(QStringLiteral("Consulta:"), CmbConsulta);
    form->addRow(QStringLiteral("Base de datos:"), LblBaseDatos);
    form->addRow(QStringLiteral("SQL:"), EdtSQL);
    form->addRow(QStringLiteral("Parámetros:"), TblParametros);
    form->addRow(QStringLiteral("Alias:"), EdtAlias);
    form->addRow(BtnAplicar);
    form->addRow(LblEstado);

    // What the designer may have to put back.
    for (ReportDataSet* query : queries()) {
        // The index operator creates the empty entry that saveTemplate then fills. This must
        // happen before any edit, or revert would put back changed texts.
        query->saveTemplate(m_original[query]);
    }
    connect(BtnInsertar, &QPushButton::clicked, this, [this] {
        if (const ReportObjectClass* objectClass =
                findReportObjectClass(CmbClase->currentData().toString())) {
            insertQuery(*objectClass);
        }
    });
    // Clearing and filling the combo box also fires this signal; the flag keeps showQuery from
    // running on a half-built list.
    connect(CmbConsulta, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating) {
            showQuery();
        }
    });
    connect(BtnAplicar, &QPushButton::clicked, this, [this] { applyQuery(); });
    BtnInsertar->setEnabled(CmbClase->count() > 0);
    refreshList(nullptr);
}

ReportQueryPanel::~ReportQueryPanel() = default;

// A query belongs to the panel only if the report is its parent and it names a template class.
// Template writing applies the same test, so what can be edited here is what gets stored.
QList<ReportDataSet*> ReportQueryPanel::queries() const {
    QList<ReportDataSet*> owned;
    for (ReportDataSet* dataSet : m_report.dataSets()) {
        if (dataSet->parent() == &m_report && !dataSet->templateClass().isEmpty()) {
            owned.append(dataSet);
        }
    }
    return owned;
}

// The lookup goes by name, so two datasets with the same user name could not be told apart here.
ReportDataSet* ReportQueryPanel::currentQuery() const {
    const QString name = CmbConsulta->currentText();
    return name.isEmpty() ? nullptr : m_report.findDataSet(name);
}

// With a null argument the combo box keeps its first entry, which it selects by itself when filled
// from empty. showQuery is called once at the end because the signals in between were ignored.
void ReportQueryPanel::refreshList(ReportDataSet* select) {
    m_updating = true;
    CmbConsulta->clear();
    for (ReportDataSet* query : queries()) {
        CmbConsulta->addItem(query->userName());
    }
    if (select) {
        CmbConsulta->setCurrentText(select->userName());
    }
    m_updating = false;
    showQuery();
}

ReportDataSet* ReportQueryPanel::insertQuery(const ReportObjectClass& objectClass) {
    QString name;
    // The empty name forces the first pass. If Consulta1 and Consulta2 are taken, the loop stops
    // at Consulta3.
    for (int n = 1; name.isEmpty() || m_report.findDataSet(name); ++n) {
        name = QStringLiteral("Consulta%1").arg(n);
    }
    ReportDataSet* query = objectClass.create(m_report);
    query->setObjectName(name);
    // The name has to be set before refreshList, which lists and selects queries by it.
    query->setUserName(name);
    m_report.addDataSet(query);
    m_inserted.append(query);
    refreshList(query);
    Q_EMIT fieldsChanged();
    return query;
}

// The editors are emptied before the null check, so that no text of the previous query remains
// when none is selected.
void ReportQueryPanel::showQuery() {
    ReportDataSet* query = currentQuery();
    for (QWidget* w :
         std::initializer_list<QWidget*>{EdtSQL, TblParametros, EdtAlias, BtnAplicar}) {
        w->setEnabled(query != nullptr);
    }
    EdtSQL->clear();
    EdtAlias->clear();
    TblParametros->setRowCount(0);
    LblBaseDatos->clear();
    LblEstado->clear();
    if (!query) {
        return;
    }
    LblBaseDatos->setText(propertyText(query->templateClass(), QStringLiteral("Database"), *query));
    TemplateProperties properties;
    // The editors see a query only through its template properties, so the panel needs no
    // knowledge of the concrete query class.
    query->saveTemplate(properties);
    for (const TemplateProperty& property : properties) {
        if (property.name == u"SQL") {
            EdtSQL->setPlainText(property.text);
        } else if (property.name == u"FieldAliases") {
            // Each Param property becomes one table row: its text is the expression, while name,
            // type and value come from its attributes.
            EdtAlias->setPlainText(property.text);
        } else if (property.name == u"Param") {
            const int row = TblParametros->rowCount();
            TblParametros->insertRow(row);
            setCell(*TblParametros, row, Nombre,
                    property.attributes.value(QStringLiteral("paramName")));
            setCell(*TblParametros, row, Tipo,
                    property.attributes.value(QStringLiteral("dataType")));
            setCell(*TblParametros, row, Expresion, property.text);
            setCell(*TblParametros, row, Valor, property.attributes.value(QStringLiteral("value")));
        }
    }
}

void ReportQueryPanel::addMissingParameters() {
    // Matches a colon followed by an identifier, unless a colon or word character stands before
    // it. "ID = :Cliente" yields Cliente, while "x::int" and "12:30" yield nothing.
    static const QRegularExpression marker(QStringLiteral(R"((?<![:\w]):([A-Za-z_]\w*))"));
    QStringList known;
    for (int row = 0; row < TblParametros->rowCount(); ++row) {
        known << cell(*TblParametros, row, Nombre).toUpper();
    }
    for (auto it = marker.globalMatch(EdtSQL->toPlainText()); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Names are compared in upper case, so :fecha and :FECHA share one row, and a marker used
        // twice adds only one. Rows whose marker has left the SQL are kept.
        if (!known.contains(name.toUpper())) {
            known << name.toUpper();
            const int row = TblParametros->rowCount();
            TblParametros->insertRow(row);
            setCell(*TblParametros, row, Nombre, name);
            setCell(*TblParametros, row, Tipo, QStringLiteral("string"));
            setCell(*TblParametros, row, Expresion, QString());
            setCell(*TblParametros, row, Valor, QString());
        }
    }
}

bool ReportQueryPanel::applyQuery() {
    ReportDataSet* query = currentQuery();
    if (!query) {
        return false;
    }
    // Must come before the rows are collected, so that parameters just typed into the SQL are part
    // of what is loaded.
    addMissingParameters();
    TemplateProperties properties;
    properties.push_back({QStringLiteral("SQL"), {}, EdtSQL->toPlainText()});
    for (int row = 0; row < TblParametros->rowCount(); ++row) {
        // A row without a name is left out, so clearing the name is a way to drop a parameter.
        if (cell(*TblParametros, row, Nombre).isEmpty()) {
            continue;
        }
        TemplateProperty param{QStringLiteral("Param"), {}, cell(*TblParametros, row, Expresion)};
        param.attributes.insert(QStringLiteral("paramName"), cell(*TblParametros, row, Nombre));
        param.attributes.insert(QStringLiteral("dataType"), cell(*TblParametros, row, Tipo));
        // An empty value cell leaves the attribute out altogether.
        if (!cell(*TblParametros, row, Valor).isEmpty()) {
            param.attributes.insert(QStringLiteral("value"), cell(*TblParametros, row, Valor));
        }
        properties.push_back(std::move(param));
    }
    if (!EdtAlias->toPlainText().trimmed().isEmpty()) {
        properties.push_back(
            {QStringLiteral("FieldAliases"), {}, EdtAlias->toPlainText().trimmed()});
    }
    // The new texts are loaded before the trial run and stay in the query even if it fails; revert
    // is what brings the old ones back.
    query->loadTemplate(properties);
    bool ran = true;
    try {
        // Run as the report runs it, so its fields are known.
        query->beforeStartReport();
        query->first();
        LblEstado->setText(QStringLiteral("Campos: ") +
                           query->fieldNames().join(QStringLiteral(", ")));
    } catch (const Exception& e) {
        LblEstado->setText(QStringLiteral("La consulta no se pudo ejecutar: ") + e.message());
        ran = false;
    }
    LblBaseDatos->setText(propertyText(query->templateClass(), QStringLiteral("Database"), *query));
    // Sent after a failed run too, because the query's properties have changed either way.
    Q_EMIT fieldsChanged();
    return ran;
}

void ReportQueryPanel::revert() {
    for (const QPointer<ReportDataSet>& query : m_inserted) {
        // The QPointer is null if the query was deleted elsewhere in the meantime.
        if (query) {
            // Taken out of the report before the delete, so the report keeps no pointer to a dead
            // object.
            m_report.removeDataSet(query);
            delete query.data();
        }
    }
    m_inserted.clear();
    for (auto& [query, properties] : m_original) {
        // The stored key may point to a query that no longer exists. contains only compares
        // addresses, so the pointer is not followed until the report is known to own the query.
        if (queries().contains(query)) {
            query->loadTemplate(properties);
        }
    }
    refreshList(nullptr);
    Q_EMIT fieldsChanged();
}

} // namespace tarvik::report
