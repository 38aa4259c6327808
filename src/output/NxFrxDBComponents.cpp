#include "NxFrxDBComponents.h"

#include "data/SClientDataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/report/Report.h"

namespace tarvik {

namespace {

TNxFrxDBComponents* g_current = nullptr;

bool keepsItsType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime ||
           type == TFieldType::ftDateTime;
}

} // namespace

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
    m_strings.OnChange = [this] { SQLChanged(); };
    setDataBase(nullptr);
    m_strings.Clear();
    if (report::Report* report = OwnerReport()) {
        report->addDataSet(this);
    }
}

TNxFrxDataSet::~TNxFrxDataSet() {
    QObject::disconnect(m_dataBaseWatch);
}

QString TNxFrxDataSet::GetDescription() {
    return QStringLiteral("Norvexa FrxDataset");
}

void TNxFrxDataSet::setDataBase(TCustomRemoteServer* dataBase) {
    if (dataBase) {
        m_query->setRemoteServer(dataBase);
    } else if (TNxFrxDBComponents* components = TNxFrxDBComponents::current()) {
        m_query->setRemoteServer(components->DefaultDatabase());
    } else {
        m_query->setRemoteServer(nullptr);
    }
    QObject::disconnect(m_dataBaseWatch);
    m_watched = nullptr;
    m_dataBase = m_query->RemoteServer();
    m_dbConnected = m_dataBase != nullptr;
    if (m_dataBase) {
        TCustomRemoteServer* watched = m_dataBase.data();
        m_watched = watched;
        m_dataBaseWatch = connect(watched, &QObject::destroyed, this,
                                  [this, watched](QObject*) { Notification(watched); });
    }
}

void TNxFrxDataSet::Notification(QObject* component) {
    // Only the address is compared: the component is being destroyed.
    if (component == m_watched) {
        setDataBase(nullptr);
    }
}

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
            item->Value = report->calc(item->Expression);
        }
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
        const QString name = m_fieldAliases.Names(index);
        return m_query->FindField(name.isEmpty() ? m_fieldAliases[index] : name);
    }
    return index < m_query->FieldCount() ? m_query->Fields()[index] : nullptr;
}

void TNxFrxDataSet::beforeStartReport() {
    // A connection assigned after the object was made reaches the query here.
    setDataBase(m_dataBase.data());
    if (!m_strings.isEmpty()) {
        setActive(false);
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

} // namespace tarvik
