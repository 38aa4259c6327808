/*
 * Builds the table catalog in memory on first use and answers questions about it by name.
 * buildTables lists the tables through small helpers that fill ColumnDef and TableDef, and
 * schemaTables keeps the one list the other lookups share. SchemaManager walks that list in order
 * to create tables and add absent columns. The tests for private, hidden and client-writable names
 * compare fixed names and do not consult the catalog, so renaming a table or column here means
 * changing them too.
 */
#include "Schema.h"

namespace tarvik::appserver {

namespace {
using enum TFieldType;

// Varying-length text. A required column becomes NOT NULL only when its table is created;
// ensureColumns adds it to an existing table without that constraint.
ColumnDef str(const char* name, int size, bool required = false) {
    return {QString::fromLatin1(name), ftString, size, required};
}
// Same as str but for the type, which the engine's columnType receives and turns into its own DDL.
ColumnDef fixed(const char* name, int size, bool required = false) {
    return {QString::fromLatin1(name), ftFixedChar, size, required};
}
// For types that take no length, so size stays 0. A text column belongs in str or fixed, which
// carry one.
ColumnDef col(const char* name, TFieldType type, bool required = false) {
    return {QString::fromLatin1(name), type, 0, required};
}
// Keeps the order given, which becomes the column order of the PRIMARY KEY clause. Spell each name
// exactly as in the column list: ensureTable compares them with regard to case when it adds NOT
// NULL.
QStringList key(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names) {
        list.append(QString::fromLatin1(n));
    }
    return list;
}

// The audit columns every table the client writes carries first.
QList<ColumnDef> audited(QList<ColumnDef> columns, bool required = false) {
    // The flag covers just these three columns, the caller's own keep theirs. The tables below
    // leave it false, so their audit columns accept null.
    QList<ColumnDef> all{fixed("ACT_USUA", 8, required), col("ACT_HORA", ftDateTime, required),
                         fixed("ACT_ESTA", 1, required)};
    all.append(columns);
    return all;
}

// A table exists for the server once it is appended here. Editing an entry is not enough for a
// database already at the latest version: upgrade() runs no step there, so the change needs a new
// version and its own step. Even then ensureTable adds absent columns only; it leaves the type,
// size and key of existing ones as they are. No entry declares a foreign key, so the order of the
// tables is free and the rows of related tables are not tied together by the database.
QList<TableDef> buildTables() {
    QList<TableDef> t;
    // Spells out its audit columns instead of calling audited, because here they are varying text
    // and required. The key is RMT_LOGE alone, so a number cannot repeat in another company.
    t.append({QStringLiteral("GN_REXAN"),
              {str("ACT_USUA", 8, true),
               col("ACT_HORA", ftDateTime, true),
               str("ACT_ESTA", 1, true),
               col("COD_EMPR", ftSmallint, true),
               col("CAS_CONT", ftInteger),
               str("ADJ_GUID", 36),
               col("RMT_LOGE", ftInteger, true),
               col("COD_RETO", ftInteger, true),
               col("MEN_RETO", ftMemo, true),
               col("RAD_DOCU", ftFloat),
               str("EXP_DOCU", 20),
               str("IDE_DOCU", 30),
               col("IDE_UPFL", ftFloat),
               col("TIP_DOCU", ftInteger),
               col("SER_ZELN", ftInteger),
               col("SUB_ZELN", ftInteger),
               col("DEP_ZELN", ftInteger),
               col("CON_ZELN", ftInteger),
               col("PAI_ZELN", ftInteger),
               col("DTO_ZELN", ftInteger),
               col("MPI_ZELN", ftInteger),
               fixed("COD_USUA", 8),
               str("NOM_FILE", 100),
               col("FEC_TRAN", ftDateTime)},
              key({"RMT_LOGE"})});
    // TIP_SERV holds "G" and "EML", so it is wider than one character.
    t.append({QStringLiteral("GN_WEBSE"),
              audited({col("COD_EMPR", ftSmallint, true), fixed("TIP_SERV", 3, true),
                       fixed("WES_WSDL", 100), str("WES_URLU", 255), str("WES_SERV", 100),
                       fixed("WES_PEUR", 100), str("BDE_SERV", 50), str("BDE_NOBD", 50),
                       str("BDE_USER", 50), str("BDE_PASS", 50), fixed("BDE_MOTO", 1),
                       col("CAS_CONT", ftInteger), str("EMP_CODA", 32), fixed("MAN_CONT", 1),
                       fixed("MAN_PROX", 1), str("RUT_CONT", 255), str("DIR_PROX", 255)}),
              key({"COD_EMPR", "TIP_SERV"})});
    // Its key is the company column itself, so companyTables() returns this table too, along with
    // those that merely refer to a company.
    t.append(
        {QStringLiteral("GN_EMPRE"),
         audited({col("COD_EMPR", ftSmallint, true), fixed("INI_EMPR", 10), fixed("NOM_EMPR", 80),
                  col("BMP_REPO", ftBlob), col("NIT_EMPR", ftFloat), col("PAI_EMPR", ftSmallint),
                  fixed("EMP_DEFA", 1), str("UNI_DADE", 30), str("UNI_DADS", 30),
                  str("CEN_TAVO", 30), str("TER_MINA", 30), str("FOR_CTVO", 30)}),
         key({"COD_EMPR"})});
    // LOG_DIPM, LOG_NMBM and COD_EMPL: client addresses, computer name, employee.
    t.append({QStringLiteral("GN_LOGBO"),
              {fixed("LOG_TIPO", 1), str("LOG_USUA", 8), col("LOG_FECH", ftDateTime),
               str("LOG_TABL", 30), col("LOG_REGI", ftMemo), str("LOG_DIPM", 255),
               str("LOG_NMBM", 100), col("COD_EMPL", ftFloat)},
              {}});
    // TIP_USUA and BLO_USUA are required and have no default here, so an insert must give both.
    // The password hash is not in this table but in AS_CLAVE, which isPrivateTable closes to
    // clients.
    t.append({QStringLiteral("GN_USUAR"),
              audited({str("COD_USUA", 8, true), str("NOM_USUA", 80), col("COD_LANG", ftSmallint),
                       str("USU_MBOX", 100), str("PAS_MBOX", 100), fixed("TIP_USUA", 1, true),
                       fixed("BLO_USUA", 1, true), str("MEN_BLOQ", 255)}),
              key({"COD_USUA"})});
    // The key is the pair: a user may have rows for companies 1 and 2, but not two rows for
    // company 1.
    t.append({QStringLiteral("GN_UEMPR"),
              audited({str("COD_USUA", 8, true), col("COD_EMPR", ftSmallint, true)}),
              key({"COD_USUA", "COD_EMPR"})});
    // COD_PROG has the same type and length in GN_DZENT and AS_PERMI, where it is part of the key;
    // change the three together.
    t.append({QStringLiteral("GN_PROGR"),
              audited({str("COD_PROG", 20, true), str("NOM_PROG", 80), str("RTF_HELP", 150),
                       fixed("REQ_LANZ", 1)}),
              key({"COD_PROG"})});
    // Numbers run within a form: note 1 of one form and note 1 of another are different rows.
    // There is no COD_EMPR, so hasCompanyColumn is false and a company filter cannot apply to this
    // table.
    t.append({QStringLiteral("GN_NOTAS"),
              audited({fixed("FOR_NOTA", 20, true), col("RMT_NOTA", ftInteger, true),
                       fixed("CAM_NOTA", 8),        fixed("CON_CAMP", 255),
                       str("ALE_NOTA", 1),          str("TIP_ALER", 1),
                       col("FEC_ALER", ftDateTime), str("CUM_ALER", 1),
                       fixed("TEM_NOTA", 50),       str("PRI_ALER", 1),
                       str("COR_ALER", 1),          fixed("USU_NOTA", 8),
                       fixed("USU_ALTE", 8),        col("FEC_NOTA", ftDateTime),
                       fixed("DES_NOT1", 50),       fixed("DES_NOT2", 50),
                       fixed("DES_NOT3", 50),       fixed("DES_NOT4", 50),
                       fixed("DES_NOT5", 50),       str("MOS_NOTA", 1),
                       col("LIT_NOTA", ftMemo)}),
              key({"FOR_NOTA", "RMT_NOTA"})});
    // RUT_FILE is part of the key, so a note may have several files but the same path only once.
    // FOR_NOTA and RMT_NOTA repeat the note's key by value, with no constraint behind them.
    t.append({QStringLiteral("GN_NFILE"),
              audited({fixed("FOR_NOTA", 20, true), col("RMT_NOTA", ftInteger, true),
                       fixed("RUT_FILE", 250, true), fixed("DES_FILE", 255)}),
              key({"FOR_NOTA", "RMT_NOTA", "RUT_FILE"})});
    // Unlike GN_NOTAS and GN_NFILE, this one has COD_EMPR and so appears in companyTables().
    // COD_EMPL is ftFloat as in BI_EMPLE and NM_CONTR, so the values compare alike across the
    // three.
    t.append({QStringLiteral("GN_CONOT"),
              audited({fixed("FOR_NOTA", 20, true), col("RMT_NOTA", ftInteger, true),
                       col("COD_EMPR", ftSmallint, true), col("COD_EMPL", ftFloat, true)}),
              key({"FOR_NOTA", "RMT_NOTA", "COD_EMPR", "COD_EMPL"})});
    // One COD_VARI may hold a different value for each pair of EMP_VARI and PAI_VARI. The company
    // test goes by the exact name COD_EMPR, so EMP_VARI does not make this a company table.
    t.append({QStringLiteral("GN_ZENTF"),
              audited({fixed("COD_VARI", 8, true), col("DES_VARI", ftMemo), fixed("VAL_VARI", 20),
                       col("EMP_VARI", ftSmallint, true), col("PAI_VARI", ftSmallint, true)}),
              key({"COD_VARI", "EMP_VARI", "PAI_VARI"})});
    // Holds nothing but the link and its audit columns: a program may name many variables and a
    // variable may serve many programs, each pair once.
    t.append({QStringLiteral("GN_DZENT"),
              audited({str("COD_PROG", 20, true), fixed("COD_VARI", 8, true)}),
              key({"COD_PROG", "COD_VARI"})});
    // GN_DREPO, GN_DGRAF and GN_REGLA share the key of form and number, but only GN_DREPO is in
    // clientWritableTables().
    t.append({QStringLiteral("GN_DREPO"),
              audited({str("FOR_DREP", 20, true), col("RMT_DREP", ftInteger, true),
                       str("NOM_DREP", 50), str("RUT_DREP", 150), col("REP_PLAN", ftBlob)}),
              key({"FOR_DREP", "RMT_DREP"})});
    t.append({QStringLiteral("GN_CWORD"),
              audited({fixed("FOR_CWOR", 20, true), col("RMT_CWOR", ftInteger, true),
                       fixed("NOM_CWOR", 50), fixed("RUT_PLAN", 150), fixed("RUT_DATA", 150),
                       fixed("CAM_GENE", 255)}),
              key({"FOR_CWOR", "RMT_CWOR"})});
    t.append({QStringLiteral("GN_DGRAF"),
              audited({str("FOR_DGRA", 20, true), col("RMT_DGRA", ftInteger, true),
                       str("NOM_DGRA", 50), col("DEF_DGRA", ftBlob)}),
              key({"FOR_DGRA", "RMT_DGRA"})});
    // The definition is text (ftMemo) here, while GN_DGRAF keeps its own as binary (ftBlob).
    t.append({QStringLiteral("GN_REGLA"),
              audited({str("FOR_REGL", 20, true), col("RMT_REGL", ftInteger, true),
                       str("NOM_REGL", 50), col("DEF_REGL", ftMemo)}),
              key({"FOR_REGL", "RMT_REGL"})});
    // An employee code is unique within a company only: code 5 in companies 1 and 2 makes two
    // rows, so a join needs both key columns.
    t.append({QStringLiteral("BI_EMPLE"),
              audited({col("COD_EMPR", ftSmallint, true), col("COD_EMPL", ftFloat, true),
                       str("NOM_EMPL", 60), str("APE_EMPL", 60), str("TIP_DOCU", 2),
                       str("COD_INTE", 20), fixed("SEX_EMPL", 1), str("NAC_IONA", 3),
                       col("FEC_NACI", ftDateTime), fixed("EST_CIVI", 1)}),
              key({"COD_EMPR", "COD_EMPL"})});
    // NRO_CONT extends the key of BI_EMPLE, so an employee may have several rows in one company. A
    // join on company and employee alone can therefore return more than one row.
    t.append({QStringLiteral("NM_CONTR"),
              audited({col("COD_EMPR", ftSmallint, true),
                       col("COD_EMPL", ftFloat, true),
                       col("NRO_CONT", ftSmallint, true),
                       str("COD_CARG", 10),
                       col("COD_CCOS", ftInteger),
                       col("COD_CENP", ftInteger),
                       col("COD_AREA", ftInteger),
                       col("COD_GPRO", ftInteger),
                       col("COD_TNOM", ftInteger),
                       str("TIP_CONT", 2),
                       str("TIP_SALA", 2),
                       str("FOR_PAGO", 2),
                       col("COD_ARBO", ftInteger),
                       str("IDE_ARBO", 20),
                       col("COD_NIV1", ftInteger),
                       col("COD_NIV2", ftInteger),
                       col("COD_NIV3", ftInteger),
                       col("COD_NIV4", ftInteger),
                       col("COD_NIV5", ftInteger),
                       col("COD_NIV6", ftInteger),
                       col("COD_NIV7", ftInteger),
                       col("RMT_NIVE", ftInteger),
                       col("FEC_INGR", ftDateTime),
                       fixed("IND_ACTI", 1)}),
              key({"COD_EMPR", "COD_EMPL", "NRO_CONT"})});

    // The server's own tables.
    t.append({QStringLiteral("AS_CLAVE"),
              {str("COD_USUA", 8, true), str("HAS_CLAV", 255, true), col("ACT_HORA", ftDateTime)},
              key({"COD_USUA"})});
    // Rights of a user in a program: the nine flags of the permission string.
    t.append({QStringLiteral("AS_PERMI"),
              audited({str("COD_USUA", 8, true), str("COD_PROG", 20, true), fixed("PER_MODI", 1),
                       fixed("PER_INSE", 1), fixed("PER_BORR", 1), fixed("PER_CONS", 1),
                       fixed("PER_IMPR", 1), fixed("PER_AGRR", 1), fixed("PER_AGRS", 1),
                       fixed("PER_BGRR", 1), fixed("PER_BGRS", 1)}),
              key({"COD_USUA", "COD_PROG"})});
    // One row per setting, its value kept as text of at most 255 characters. The value may be
    // null, so a row that exists does not prove a value is set.
    t.append({QStringLiteral("AS_PARAM"),
              {str("NOM_PARA", 30, true), str("VAL_PARA", 255)},
              key({"NOM_PARA"})});
    // No primary key, as in GN_LOGBO: the same user and program may appear any number of times,
    // and ensureTable leaves out the PRIMARY KEY clause.
    t.append({QStringLiteral("AS_SALID"),
              {str("COD_USUA", 8), str("COD_PROG", 20), col("FEC_SALI", ftDateTime)},
              {}});
    return t;
}
} // namespace

// The pointer leads into this table's own list, so it lasts only while the TableDef lives and its
// columns are not changed.
const ColumnDef* TableDef::column(const QString& columnName) const {
    for (const ColumnDef& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

const QList<TableDef>& schemaTables() {
    // A local static is built once, on the first call, even when several threads arrive together.
    // The list is const afterwards, so pointers from findTable and companyTables stay valid while
    // the program runs.
    static const QList<TableDef> tables = buildTables();
    return tables;
}

// AS_VERSI gives nullptr as well, since SchemaManager creates it outside the catalog.
const TableDef* findTable(const QString& tableName) {
    for (const TableDef& t : schemaTables()) {
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0) {
            return &t;
        }
    }
    return nullptr;
}

// Expects the bare table name; the comparison ignores case and nothing else.
bool isPrivateTable(const QString& tableName) {
    return tableName.compare(QLatin1String("AS_CLAVE"), Qt::CaseInsensitive) == 0;
}

// The column does not matter: for AS_CLAVE even COD_USUA gives true.
bool isProtectedColumn(const QString& tableName, const QString&) {
    return isPrivateTable(tableName);
}

// Both names must match, so BDE_USER of the same table is not hidden, nor would a BDE_PASS in
// another table be.
bool isHiddenColumn(const QString& tableName, const QString& columnName) {
    return tableName.compare(QLatin1String("GN_WEBSE"), Qt::CaseInsensitive) == 0 &&
           columnName.compare(QLatin1String("BDE_PASS"), Qt::CaseInsensitive) == 0;
}

const QStringList& clientWritableTables() {
    // A closed list: a table added to the catalog stays closed to client writes until it is named
    // here too.
    static const QStringList tables{QStringLiteral("GN_REXAN"), QStringLiteral("GN_LOGBO"),
                                    QStringLiteral("GN_NOTAS"), QStringLiteral("GN_NFILE"),
                                    QStringLiteral("GN_CONOT"), QStringLiteral("GN_CWORD"),
                                    QStringLiteral("GN_DREPO")};
    return tables;
}

bool isClientWritable(const QString& tableName) {
    // Blanks around the name are dropped first, so " gn_notas " counts as GN_NOTAS.
    return clientWritableTables().contains(tableName.trimmed(), Qt::CaseInsensitive);
}

bool hasCompanyColumn(const TableDef& table) {
    return table.column(kCompanyColumn) != nullptr;
}

// Returned in catalog order, as pointers into the shared list that the caller must not delete.
QList<const TableDef*> companyTables() {
    QList<const TableDef*> list;
    for (const TableDef& t : schemaTables()) {
        if (hasCompanyColumn(t)) {
            list.append(&t);
        }
    }
    return list;
}

// Raise this together with a new step in SchemaManager::upgrade(). The loop there records each
// number it passes, whether or not a step did any work for it.
int latestSchemaVersion() {
    return 1;
}

} // namespace tarvik::appserver
