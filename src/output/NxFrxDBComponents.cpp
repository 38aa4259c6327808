/*
 * Runs a report's SQL through a client dataset and hands its rows to the report engine. A change
 * of the SQL text travels through m_strings.OnChange to the query, whose parameters are then
 * parsed again; UpdateParams fills them just before the query opens. The connection is either
 * given or taken from the newest living TNxFrxDBComponents, whose instances form a linked chain
 * headed by g_current. A static object at the end registers the class, so that templates can
 * create it and the designer can show its connection.
 */
#include "NxFrxDBComponents.h"

#include "data/SClientDataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/report/Report.h"
#include "platform/report/ReportObjectClasses.h"
#include "platform/ui/BitmapResources.h"

#include <QPainter>

namespace tarvik {

namespace {

// Head of the chain of living instances, newest first, linked through m_oldComponents. It is a
// plain pointer without a lock, so creation, destruction and lookup belong on one thread.
TNxFrxDBComponents* g_current = nullptr;

// Values of these types reach the query parameter as the variant they are; values of other types
// are turned into text first.
bool keepsItsType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime ||
           type == TFieldType::ftDateTime;
}

} // namespace

// The reference points into the vector, so another Add may move the items and leave it dangling.
// Duplicate names are not refused: Find returns the first match and does not reach a later one.
TfrxParamItem& TfrxParams::Add(const QString& name, TFieldType type) {
    m_items.push_back(TfrxParamItem{name, type, {}, {}});
    return m_items.back();
}

TfrxParamItem* TfrxParams::Find(const QString& name) {
    for (TfrxParamItem& item : m_items) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) {
            return &item;
        }
    }
    return nullptr;
}

TNxFrxDataSet::TNxFrxDataSet(QObject* owner)
    : report::ReportDataSet(owner), m_query(new SClientDataSet(this)) {
    m_query->setObjectName(QStringLiteral("FQuery"));
    m_query->setProviderName(QStringLiteral("DtsPTemporal"));
    m_query->setReadOnly(true);
    // The callback captures this, which holds because the string list is a member and cannot
    // outlive the object.
    m_strings.OnChange = [this] { SQLChanged(); };
    setDataBase(nullptr);
    m_strings.Clear();
    if (report::Report* report = OwnerReport()) {
        report->addDataSet(this);
    }
}

// The watch is cut here because QObject drops its connections only after the members of this class
// are gone.
TNxFrxDataSet::~TNxFrxDataSet() {
    QObject::disconnect(m_dataBaseWatch);
}

QString TNxFrxDataSet::GetDescription() {
    return QStringLiteral("Norvexa FrxDataset");
}

// m_dataBase is read back from the query, so it holds the connection in effect, a default one
// included, and not simply the argument. A default taken once is therefore passed back in by
// beforeStartReport like an assigned connection.
void TNxFrxDataSet::setDataBase(TCustomRemoteServer* dataBase) {
    if (dataBase) {
        m_query->setRemoteServer(dataBase);
    } else if (TNxFrxDBComponents* components = TNxFrxDBComponents::current()) {
        m_query->setRemoteServer(components->DefaultDatabase());
    } else {
        m_query->setRemoteServer(nullptr);
    }
    // The former watch goes first; otherwise the end of a connection no longer in use would still
    // call Notification.
    QObject::disconnect(m_dataBaseWatch);
    m_watched = nullptr;
    m_dataBase = m_query->RemoteServer();
    m_dbConnected = m_dataBase != nullptr;
    if (m_dataBase) {
        TCustomRemoteServer* watched = m_dataBase.data();
        // The bare address is kept beside the QPointer because QPointers are already null when
        // destroyed() is emitted, which would leave nothing to compare.
        m_watched = watched;
        m_dataBaseWatch = connect(watched, &QObject::destroyed, this,
                                  [this, watched](QObject*) { Notification(watched); });
    }
}

void TNxFrxDataSet::Notification(QObject* component) {
    // Only the address is compared: the component is being destroyed.
    if (component == m_watched) {
        // If the dying connection was also the default, the QPointer holding the default is null
        // by now, so the query ends without a connection instead of taking the dying one again.
        setDataBase(nullptr);
    }
}

// Climbs the whole parent chain, so the report may be a distant ancestor; the nearest one wins.
report::Report* TNxFrxDataSet::OwnerReport() const {
    for (QObject* owner = parent(); owner; owner = owner->parent()) {
        if (auto* report = qobject_cast<report::Report*>(owner)) {
            return report;
        }
    }
    return nullptr;
}

void TNxFrxDataSet::SQLChanged() {
    m_query->SetSQL(m_strings);
    m_query->Params().ParseSQL(m_query->CommandText(), true);
}

bool TNxFrxDataSet::Active() const {
    return m_query->Active();
}

// Asking for the state it already has does nothing: an open query is neither read again nor given
// new parameter values. Close it first to run it afresh.
void TNxFrxDataSet::setActive(bool active) {
    if (active == m_query->Active()) {
        return;
    }
    if (active) {
        UpdateParams();
        m_query->Open();
    } else {
        m_query->Close();
    }
}

// With aliases set, the names come from them and nothing is run. Without them the query is opened
// to learn its columns, and it stays open afterwards.
void TNxFrxDataSet::GetFieldList(TStrings& list) {
    list.Clear();
    if (m_fieldAliases.isEmpty() && m_strings.isEmpty()) {
        return;
    }
    if (m_fieldAliases.isEmpty()) {
        setActive(true);
    }
    list.Assign(fieldNames());
}

// Pairs parameters by name; a query parameter without a report parameter keeps its value and its
// bound mark.
void TNxFrxDataSet::UpdateParams() {
    TParams& params = m_query->Params();
    report::Report* report = OwnerReport();
    const bool designedOrLoaded = m_designing || m_loading;
    for (int i = 0; i < params.Count(); ++i) {
        TParam& param = params[i];
        TfrxParamItem* item = m_params.Find(param.Name());
        if (!item) {
            continue;
        }
        param.Clear();
        param.setDataType(item->DataType);
        bool bound = designedOrLoaded;
        if (!item->Expression.trimmed().isEmpty() && !designedOrLoaded && report) {
            // The result stays in the item after the run, so saveTemplate writes it out as the
            // parameter's value.
            item->Value = report->calc(item->Expression);
        }
        // A parameter left without a value is cleared and counts as unbound in a normal run, but
        // as bound while designing or loading. An ftInteger value 7 is passed as the text "7".
        if (!isNullValue(item->Value)) {
            bound = true;
            param.setValue(keepsItsType(item->DataType) ? item->Value
                                                        : QVariant(item->Value.toString()));
        }
        if (bound) {
            m_boundParams.insert(param.Name().toUpper());
        } else {
            m_boundParams.remove(param.Name().toUpper());
        }
    }
}

bool TNxFrxDataSet::isParamBound(const QString& name) const {
    return m_boundParams.contains(name.toUpper());
}

// A line with an empty alias part is listed under its field name: "CODIGO=" gives "CODIGO". One
// name per line keeps the positions equal to the indexes fieldAt takes.
QStringList TNxFrxDataSet::fieldNames() const {
    QStringList names;
    if (!m_fieldAliases.isEmpty()) {
        for (int i = 0; i < m_fieldAliases.Count(); ++i) {
            const QString alias = m_fieldAliases.ValueFromIndex(i);
            names.append(alias.isEmpty() ? m_fieldAliases.Names(i) : alias);
        }
        return names;
    }
    if (m_query->Active()) {
        for (const TField* field : m_query->Fields()) {
            names.append(field->FieldName());
        }
    }
    return names;
}

TField* TNxFrxDataSet::fieldAt(int index) const {
    if (!m_query->Active() || index < 0) {
        return nullptr;
    }
    if (!m_fieldAliases.isEmpty()) {
        if (index >= m_fieldAliases.Count()) {
            return nullptr;
        }
        // A line whose name part is empty is looked up whole as the field name.
        const QString name = m_fieldAliases.Names(index);
        return m_query->FindField(name.isEmpty() ? m_fieldAliases[index] : name);
    }
    return index < m_query->FieldCount() ? m_query->Fields()[index] : nullptr;
}

// The order counts: setActive(true) does nothing on an open query, so it is closed first, then
// connected, then opened. With no SQL it stays closed and eof() is true at once.
void TNxFrxDataSet::beforeStartReport() {
    // A connection assigned after the object was made reaches the query here; each run
    // reads afresh, also after the designer ran it.
    setActive(false);
    setDataBase(m_dataBase.data());
    if (!m_strings.isEmpty()) {
        setActive(true);
    }
}

void TNxFrxDataSet::first() {
    if (m_query->Active()) {
        m_query->First();
    }
}

void TNxFrxDataSet::next() {
    if (m_query->Active()) {
        m_query->Next();
    }
}

bool TNxFrxDataSet::eof() const {
    return !m_query->Active() || m_query->Eof();
}

// An unknown field, a closed query, a position past the last row and a null field all give the
// same invalid QVariant.
QVariant TNxFrxDataSet::value(int field) const {
    const TField* f = fieldAt(field);
    if (!f || eof() || f->IsNull()) {
        return {};
    }
    return f->Value();
}

QByteArray TNxFrxDataSet::blob(int field) const {
    return value(field).toByteArray();
}

TNxFrxDBComponents::TNxFrxDBComponents(QObject* owner)
    : QObject(owner), m_oldComponents(g_current) {
    g_current = this;
}

// With A, B and C created in that order, destroying C makes B current. Destroying B instead leaves
// C current and links it to A.
TNxFrxDBComponents::~TNxFrxDBComponents() {
    if (g_current == this) {
        g_current = m_oldComponents;
        return;
    }
    for (TNxFrxDBComponents* later = g_current; later; later = later->m_oldComponents) {
        if (later->m_oldComponents == this) {
            later->m_oldComponents = m_oldComponents;
            return;
        }
    }
}

QString TNxFrxDBComponents::GetDescription() {
    return QStringLiteral("Norvexa FrxDBComponents");
}

TNxFrxDBComponents* TNxFrxDBComponents::current() {
    return g_current;
}

QString TfrxDatabaseProperty::GetValue() const {
    if (const TCustomRemoteServer* dataBase = m_dataSet.DataBase()) {
        return dataBase->objectName();
    }
    const TNxFrxDBComponents* components = TNxFrxDBComponents::current();
    if (components && components->DefaultDatabase()) {
        return components->DefaultDatabase()->objectName();
    }
    return QStringLiteral("(Sin asignar)");
}

// The property and attribute names are the ones loadTemplate looks for, so both change together. A
// null value writes no "value" attribute, which keeps it apart from an empty text.
void TNxFrxDataSet::saveTemplate(report::TemplateProperties& properties) const {
    properties.push_back({QStringLiteral("SQL"), {}, m_strings.Text()});
    for (const TfrxParamItem& item : m_params.items()) {
        report::TemplateProperty param{QStringLiteral("Param"), {}, item.Expression};
        param.attributes.insert(QStringLiteral("paramName"), item.Name);
        param.attributes.insert(QStringLiteral("dataType"), fieldTypeName(item.DataType));
        if (item.Value.isValid() && !item.Value.isNull()) {
            param.attributes.insert(QStringLiteral("value"), item.Value.toString());
        }
        properties.push_back(std::move(param));
    }
    if (!m_fieldAliases.isEmpty()) {
        properties.push_back({QStringLiteral("FieldAliases"), {}, m_fieldAliases.Text()});
    }
}

void TNxFrxDataSet::loadTemplate(const report::TemplateProperties& properties) {
    // New properties for a query the designer already ran: its text changes only closed.
    setActive(false);
    // The former flag is put back at the end, so a caller that had already switched loading on
    // keeps it on.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_params.Clear();
    for (const report::TemplateProperty& property : properties) {
        if (property.name == u"SQL") {
            m_strings.setText(property.text);
        } else if (property.name == u"Param") {
            TfrxParamItem& item = m_params.Add(
                property.attributes.value(QStringLiteral("paramName")),
                fieldTypeFromName(property.attributes.value(QStringLiteral("dataType"))));
            item.Expression = property.text;
            if (property.attributes.contains(QStringLiteral("value"))) {
                item.Value = property.attributes.value(QStringLiteral("value"));
            }
        } else if (property.name == u"FieldAliases") {
            m_fieldAliases.setText(property.text);
        }
    }
    m_loading = wasLoading;
}

namespace {

// The designer's picture of a report query: a small database drum.
QPixmap dataSetPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x20, 0x40, 0x80));
    painter.setBrush(QColor(0x70, 0xA0, 0xE0));
    // The body is drawn before the ellipses, which are centred on its top edge (y 4) and bottom
    // edge (y 12) and cover both lines.
    painter.drawRect(QRectF(2.5, 4, 11, 8));
    painter.drawEllipse(QRectF(2.5, 1.5, 11, 5));
    painter.drawEllipse(QRectF(2.5, 9.5, 11, 5));
    return pixmap;
}

// The registrations of the unit: the report script's name of the query's members, the
// editor of its DataBase property, and the report object with its picture.
struct Registrations {
    Registrations() {
        // The picture is passed as a function because a QPixmap needs a QGuiApplication, which may
        // not exist yet while static objects are built.
        registerBitmapResource(TNxFrxDataSet::templateClassName(), dataSetPicture);
        report::registerPropertyEditor(
            TNxFrxDataSet::templateClassName(), QStringLiteral("Database"),
            [](const report::ReportDataSet& object) {
                // The cast relies on this editor being registered under the class name of
                // TNxFrxDataSet.
                return TfrxDatabaseProperty(static_cast<const TNxFrxDataSet&>(object)).GetValue();
            });
        report::registerReportObjectClass(
            {TNxFrxDataSet::templateClassName(), QStringLiteral("TfrxCustomQuery"),
             TNxFrxDataSet::GetDescription(),
             [] { return LoadBitmapResource(TNxFrxDataSet::templateClassName()); },
             [](report::Report& owner) -> report::ReportDataSet* {
                 // The report becomes the parent and so the owner; the constructor finds it
                 // through OwnerReport and joins its datasets.
                 return new TNxFrxDataSet(&owner);
             }});
    }
    ~Registrations() {
        report::unregisterReportObjectClass(TNxFrxDataSet::templateClassName());
        report::unregisterPropertyEditor(TNxFrxDataSet::templateClassName(),
                                         QStringLiteral("Database"));
    }
};

const Registrations kRegistrations;

} // namespace

} // namespace tarvik
