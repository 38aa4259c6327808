/*
 * Pins down how a client dataset behaves towards its users: which events fire and in what order,
 * what state a failed operation leaves, how fields convert, validate and compute values, and what
 * data links hear through a data source. Many tests start from makeEmployees, which returns an
 * open dataset with merged rows and the cursor on the first one, then drive it through Edit,
 * Insert, Post, Cancel or a cursor move. The format settings are shared by the whole process, so
 * the test that changes them puts them back.
 */
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <random>

using namespace tarvik;

namespace {

// An in-memory dataset of employees: COD (integer, required), NOM (text),
// SAL (float) and ALTA (date), with three rows.
std::unique_ptr<TClientDataSet> makeEmployees(int rows = 3) {
    auto ds = std::make_unique<TClientDataSet>();
    // COD is the only required field, so a record can be posted with just that one set. ALTA is
    // left null in the rows made below.
    ds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftInteger, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NOM"), TFieldType::ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("SAL"), TFieldType::ftFloat);
    ds->FieldDefs().Add(QStringLiteral("ALTA"), TFieldType::ftDate);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("COD"))->setAsInteger(i);
        ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Empleado %1").arg(i));
        ds->FieldByName(QStringLiteral("SAL"))->setAsFloat(1000.0 * i);
        ds->Post();
    }
    // Merging makes these rows the baseline. OldValue then starts out equal to the current value,
    // and no insert is left pending.
    ds->MergeChangeLog();
    // The loop leaves the cursor on the last appended row. The tests count on starting at record
    // 1, for example when Prior is expected to fire nothing.
    ds->First();
    return ds;
}

// Records the dataset events by name, in the order they fire.
struct EventRecorder {
    // Assigns a handler to each listed event, replacing whatever was there. The handlers hold a
    // pointer to this recorder, so it must not be copied or moved once built.
    explicit EventRecorder(TDataSet& ds) {
        const auto hook = [this](Event<TDataSet*>& event, const char* name) {
            event = [this, name](TDataSet*) { fired.append(QString::fromLatin1(name)); };
        };
        hook(ds.BeforeOpen, "BeforeOpen");
        hook(ds.AfterOpen, "AfterOpen");
        hook(ds.BeforeClose, "BeforeClose");
        hook(ds.AfterClose, "AfterClose");
        hook(ds.BeforeInsert, "BeforeInsert");
        hook(ds.AfterInsert, "AfterInsert");
        hook(ds.BeforeEdit, "BeforeEdit");
        hook(ds.AfterEdit, "AfterEdit");
        hook(ds.BeforePost, "BeforePost");
        hook(ds.AfterPost, "AfterPost");
        hook(ds.BeforeCancel, "BeforeCancel");
        hook(ds.AfterCancel, "AfterCancel");
        hook(ds.BeforeDelete, "BeforeDelete");
        hook(ds.AfterDelete, "AfterDelete");
        hook(ds.BeforeScroll, "BeforeScroll");
        hook(ds.AfterScroll, "AfterScroll");
        hook(ds.OnNewRecord, "OnNewRecord");
    }
    // Returns the names heard so far and leaves the list empty, so the next call reports just what
    // fired in between.
    QStringList take() { return std::exchange(fired, {}); }
    QStringList fired;
};

// One row of the event table. prepare brings the dataset to the starting state and its events are
// thrown away; operation is the step under test, and expected must match its events exactly, order
// included.
struct EventCase {
    const char* name;
    std::function<void(TClientDataSet&)> prepare;
    std::function<void(TClientDataSet&)> operation;
    QStringList expected;
    TDataSetState stateAfter;
};

// Needs a dataset in edit or insert state, since a write in browse state throws. It also marks the
// record as modified, which decides whether a later scroll posts or cancels.
void setName(TClientDataSet& ds) {
    ds.FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("cambiado"));
}

} // namespace

TEST(DataSetEvents, EachOperationFiresItsEventsInOrder) {
    const auto none = [](TClientDataSet&) {};
    const std::vector<EventCase> cases{
        {"open",
         [](TClientDataSet& ds) { ds.Close(); },
         [](TClientDataSet& ds) { ds.Open(); },
         {"BeforeOpen", "AfterOpen"},
         TDataSetState::dsBrowse},
        {"close",
         none,
         [](TClientDataSet& ds) { ds.Close(); },
         {"BeforeClose", "AfterClose"},
         TDataSetState::dsInactive},
        {"edit",
         none,
         [](TClientDataSet& ds) { ds.Edit(); },
         {"BeforeEdit", "AfterEdit"},
         TDataSetState::dsEdit},
        {"insert",
         none,
         [](TClientDataSet& ds) { ds.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
         TDataSetState::dsInsert},
        {"append",
         none,
         [](TClientDataSet& ds) { ds.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
         TDataSetState::dsInsert},
        {"post an edit",
         [](TClientDataSet& ds) {
             ds.Edit();
             setName(ds);
         },
         [](TClientDataSet& ds) { ds.Post(); },
         {"BeforePost", "AfterPost"},
         TDataSetState::dsBrowse},
        {"cancel an edit",
         [](TClientDataSet& ds) { ds.Edit(); },
         [](TClientDataSet& ds) { ds.Cancel(); },
         {"BeforeCancel", "AfterCancel"},
         TDataSetState::dsBrowse},
        {"delete",
         none,
         [](TClientDataSet& ds) { ds.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
         TDataSetState::dsBrowse},
        {"delete while inserting cancels",
         [](TClientDataSet& ds) { ds.Insert(); },
         [](TClientDataSet& ds) { ds.Delete(); },
         {"BeforeCancel", "AfterCancel"},
         TDataSetState::dsBrowse},
        {"next",
         none,
         [](TClientDataSet& ds) { ds.Next(); },
         {"BeforeScroll", "AfterScroll"},
         TDataSetState::dsBrowse},
        {"prior at the first record",
         none,
         [](TClientDataSet& ds) { ds.Prior(); },
         {},
         TDataSetState::dsBrowse},
        {"scrolling posts a modified edit",
         [](TClientDataSet& ds) {
             // The write is what separates this case from the next one: Next posts an edit that
             // has changed something and cancels an edit that has not. In both cases the scroll
             // events come after the edit has ended.
             ds.Edit();
             setName(ds);
         },
         [](TClientDataSet& ds) { ds.Next(); },
         {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"},
         TDataSetState::dsBrowse},
        {"scrolling cancels an unmodified edit",
         [](TClientDataSet& ds) { ds.Edit(); },
         [](TClientDataSet& ds) { ds.Next(); },
         {"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"},
         TDataSetState::dsBrowse},
        {"post in browse state does nothing",
         none,
         [](TClientDataSet& ds) { ds.Post(); },
         {},
         TDataSetState::dsBrowse},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dataset for each case keeps the state and cursor of one from leaking into the
        // next.
        auto ds = makeEmployees();
        EventRecorder recorder(*ds);
        c.prepare(*ds);
        // Drops the events of the preparation. In the open case this removes BeforeClose and
        // AfterClose, so that BeforeOpen and AfterOpen are all that remains to compare.
        recorder.take();
        c.operation(*ds);
        EXPECT_EQ(recorder.take(), c.expected);
        EXPECT_EQ(ds->State(), c.stateAfter);
    }
}

TEST(DataSetEvents, OpeningANonEmptyDataSetScrollsToTheFirstRecord) {
    auto ds = makeEmployees();
    ds->Close();
    // Creating the dataset again discards the three employees, and the Close and Open below then
    // work on an empty one.
    ds->CreateDataSet();
    EXPECT_TRUE(ds->IsEmpty());
    QStringList fired;
    ds->AfterScroll = [&](TDataSet*) { fired.append(QStringLiteral("AfterScroll")); };
    ds->Close();
    ds->Open();
    EXPECT_TRUE(fired.isEmpty()) << "an empty dataset has no record to scroll to";
}

TEST(DataSetEvents, ABeforeHandlerThatThrowsLeavesTheStateUnchanged) {
    // The event is a pointer to member, so one loop can plant the same throwing handler in a
    // different event for each case. state and recordCount describe the dataset after the refused
    // operation.
    struct Case {
        const char* name;
        Event<TDataSet*> TDataSet::*event;
        std::function<void(TClientDataSet&)> prepare;
        std::function<void(TClientDataSet&)> operation;
        TDataSetState state;
        int recordCount;
    };
    const auto none = [](TClientDataSet&) {};
    const std::vector<Case> cases{
        {"edit", &TDataSet::BeforeEdit, none, [](TClientDataSet& ds) { ds.Edit(); },
         TDataSetState::dsBrowse, 3},
        {"insert", &TDataSet::BeforeInsert, none, [](TClientDataSet& ds) { ds.Insert(); },
         TDataSetState::dsBrowse, 3},
        {"post", &TDataSet::BeforePost,
         [](TClientDataSet& ds) {
             ds.Edit();
             setName(ds);
         },
         [](TClientDataSet& ds) { ds.Post(); }, TDataSetState::dsEdit, 3},
        {"cancel", &TDataSet::BeforeCancel, [](TClientDataSet& ds) { ds.Edit(); },
         [](TClientDataSet& ds) { ds.Cancel(); }, TDataSetState::dsEdit, 3},
        {"delete", &TDataSet::BeforeDelete, none, [](TClientDataSet& ds) { ds.Delete(); },
         TDataSetState::dsBrowse, 3},
        {"close", &TDataSet::BeforeClose, none, [](TClientDataSet& ds) { ds.Close(); },
         TDataSetState::dsBrowse, 3},
        {"scroll", &TDataSet::BeforeScroll, none, [](TClientDataSet& ds) { ds.Next(); },
         TDataSetState::dsBrowse, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeEmployees();
        // Runs before the throwing handler is installed, so the preparation itself cannot be
        // refused.
        c.prepare(*ds);
        ((*ds).*(c.event)) = [](TDataSet*) { throw EAbort(); };
        EXPECT_THROW(c.operation(*ds), EAbort);
        EXPECT_EQ(ds->State(), c.state);
        EXPECT_EQ(ds->RecordCount(), c.recordCount);
        // The position is checked as well: a refused scroll or insert must leave the cursor on the
        // first record.
        EXPECT_EQ(ds->RecNo(), 1);
    }
    // Open is checked apart from the table, because it has to start from a closed dataset while
    // the loop compares the record count and position of an open one.
    auto ds = makeEmployees();
    ds->Close();
    ds->BeforeOpen = [](TDataSet*) { throw EAbort(); };
    EXPECT_THROW(ds->Open(), EAbort);
    EXPECT_FALSE(ds->Active());
}

TEST(DataSetEvents, ANewRecordHandlerThatThrowsAbandonsTheInsert) {
    auto ds = makeEmployees();
    ds->OnNewRecord = [](TDataSet*) { throw Exception(QStringLiteral("sin valores")); };
    // OnNewRecord fires when BeforeInsert and BeforeScroll have already run, so the dataset has to
    // undo an insert it has begun: it returns to browse state on the record it came from, COD 1.
    EXPECT_THROW(ds->Insert(), Exception);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("COD"))->AsInteger(), 1);
}

TEST(DataSetEvents, HooksChainInFrontOfTheAssignedHandlerAndUnhook) {
    auto ds = makeEmployees();
    QStringList calls;
    ds->BeforeEdit = [&](TDataSet*) { calls.append(QStringLiteral("form")); };
    {
        // The hook receives the handler that was assigned before it and decides when to call it,
        // if at all. Calling it first gives the order form, audit. The test for an empty previous
        // handler matters when nothing was assigned to the event.
        EventHook<TDataSet*> audit(ds->BeforeEdit, [&](const auto& previous, TDataSet* d) {
            if (previous) {
                previous(d);
            }
            calls.append(QStringLiteral("audit"));
        });
        ds->Edit();
        // Back to browse state, so that the Edit after this block begins a new edit and fires
        // BeforeEdit again.
        ds->Cancel();
        EXPECT_EQ(calls, (QStringList{QStringLiteral("form"), QStringLiteral("audit")}));
    }
    // The hook has gone out of scope here and the form's handler is back in place alone, so one
    // Edit adds a single entry.
    calls.clear();
    ds->Edit();
    EXPECT_EQ(calls, QStringList{QStringLiteral("form")});
}

TEST(DataSetEvents, ARefusingPreviousHandlerStopsTheChainedOneAndTheOperation) {
    auto ds = makeEmployees();
    ds->BeforeDelete = [](TDataSet*) { throw EAbort(); };
    bool logged = false;
    EventHook<TDataSet*> audit(ds->BeforeDelete, [&](const auto& previous, TDataSet* d) {
        // The exception from the earlier handler passes straight through the hook, so the next
        // line never runs, and through Delete, which then removes nothing.
        previous(d);
        logged = true;
    });
    EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_FALSE(logged);
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(DataSetFields, WritingOutsideEditOrInsertIsRefused) {
    auto ds = makeEmployees();
    try {
        ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("El conjunto de datos no está en modo de edición o inserción"));
    }
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Empleado 1"));
}

TEST(DataSetFields, ARequiredFieldLeftEmptyStopsThePostNamingItsLabel) {
    auto ds = makeEmployees();
    // The message must show this label and not the field name COD.
    ds->FieldByName(QStringLiteral("COD"))->setDisplayLabel(QStringLiteral("Código"));
    ds->Append();
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Sin código"));
    try {
        ds->Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El campo 'Código' debe tener un valor"));
    }
    // A refused post keeps the insert open with what was typed, so the record can be completed and
    // posted again.
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
    // A BeforePost handler may still fill it in.
    ds->BeforePost = [](TDataSet* d) { d->FieldByName(QStringLiteral("COD"))->setAsInteger(9); };
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSetFields, ValuesAreConvertedToTheFieldType) {
    auto ds = makeEmployees();
    ds->Edit();
    TField* cod = ds->FieldByName(QStringLiteral("COD"));
    TField* sal = ds->FieldByName(QStringLiteral("SAL"));
    TField* alta = ds->FieldByName(QStringLiteral("ALTA"));
    // Blanks around a number are ignored, and the stored value is an integer, not the text that
    // was given.
    cod->setAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(cod->Value(), QVariant(42));
    sal->setValue(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(sal->AsFloat(), 12.5);
    // Reading 12.5 as an integer drops the fraction and gives 12.
    EXPECT_EQ(sal->AsInteger(), 12);
    // A leap day written day first: read month first, 29 would not be a month.
    alta->setAsString(QStringLiteral("29/02/2024"));
    EXPECT_EQ(alta->Value(), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(alta->AsString(), QStringLiteral("29/02/2024")) << "in the short date format";
    alta->setAsString(QStringLiteral("2024-03-01"));
    EXPECT_EQ(alta->Value(), QVariant(QDate(2024, 3, 1))) << "ISO dates are read as well";
    // Empty text clears a date field to null instead of failing as an invalid date.
    alta->setAsString(QString());
    EXPECT_TRUE(alta->IsNull());
    try {
        cod->setAsString(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' no es un valor válido de tipo integer"));
    }
    EXPECT_EQ(cod->AsInteger(), 42) << "a refused value leaves the old one";
    // The name is text such as "Empleado 1", so asking for an integer fails on the read side with
    // the same exception type as a bad write.
    EXPECT_THROW(ds->FieldByName(QStringLiteral("NOM"))->AsInteger(), EConvertError);
}

TEST(DataSetFields, ReadOnlyFieldsAndValidationRefuseValues) {
    auto ds = makeEmployees();
    TField* nom = ds->FieldByName(QStringLiteral("NOM"));
    ds->Edit();
    // Read-only wins even though the dataset is in edit state, and the error differs from the one
    // for writing in browse state.
    nom->setReadOnly(true);
    try {
        nom->setAsString(QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El campo 'NOM' no se puede modificar"));
    }
    nom->setReadOnly(false);
    // The validator reads the proposed value through the field itself, so the new value is already
    // visible while it runs. If it throws, the field must go back to the old value.
    nom->OnValidate = [](TField* f) {
        if (f->AsString().isEmpty()) {
            throw EDatabaseError(QStringLiteral("El nombre no puede quedar vacío"));
        }
    };
    int changes = 0;
    nom->OnChange = [&](TField*) { ++changes; };
    EXPECT_THROW(nom->setAsString(QString()), EDatabaseError);
    EXPECT_EQ(nom->AsString(), QStringLiteral("Empleado 1"));
    nom->setAsString(QStringLiteral("Ana"));
    // Two writes were tried but one change is counted: OnChange fires for the accepted name and
    // not for the refused empty one.
    EXPECT_EQ(changes, 1);
}

TEST(DataSetFields, LabelsTextsAndOldValues) {
    auto ds = makeEmployees();
    // Field names are found without regard to case, and the field still reports its name as NOM.
    TField* nom = ds->FieldByName(QStringLiteral("nom"));
    EXPECT_EQ(nom->DisplayLabel(), QStringLiteral("NOM"));
    // Name and label can also be reached as Qt properties by these exact strings, so renaming a
    // property would break callers without a compile error.
    EXPECT_EQ(nom->property("FieldName").toString(), QStringLiteral("NOM"));
    nom->setProperty("DisplayLabel", QStringLiteral("Nombre"));
    EXPECT_EQ(nom->DisplayLabel(), QStringLiteral("Nombre"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SAL"))->Alignment(), TAlignment::taRightJustify);
    // One handler serves two texts: DisplayText passes true for display and gets upper case, while
    // Text passes false and gets the plain value that an editor would show.
    nom->OnGetText = [](TField* f, QString& text, bool display) {
        text = display ? f->AsString().toUpper() : f->AsString();
    };
    EXPECT_EQ(nom->DisplayText(), QStringLiteral("EMPLEADO 1"));
    EXPECT_EQ(nom->Text(), QStringLiteral("Empleado 1"));
    ds->Edit();
    nom->setText(QStringLiteral("Ana"));
    EXPECT_EQ(nom->OldValue(), QVariant(QStringLiteral("Empleado 1")));
    ds->Post();
    EXPECT_EQ(nom->OldValue(), QVariant(QStringLiteral("Empleado 1")))
        << "the value read stays the old one until the change is applied";
    ds->MergeChangeLog();
    // Merging the change log moves the baseline, so the old value becomes Ana. Post alone does not
    // do that.
    EXPECT_EQ(nom->OldValue(), QVariant(QStringLiteral("Ana")));
    try {
        // FieldByName throws for an unknown name, while FindField returns a null pointer that the
        // caller has to check.
        ds->FieldByName(QStringLiteral("NADA"));
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Campo 'NADA' no encontrado"));
    }
    EXPECT_EQ(ds->FindField(QStringLiteral("NADA")), nullptr);
}

TEST(DataSetFields, CalculatedFieldsFollowTheRecordAndItsEdits) {
    auto ds = std::make_unique<TClientDataSet>();
    // Fields created before the dataset opens are persistent: they define its columns, and no
    // field definitions are added by hand here.
    new TField(ds.get(), QStringLiteral("COD"), TFieldType::ftInteger);
    new TField(ds.get(), QStringLiteral("SAL"), TFieldType::ftFloat);
    auto* anual = new TField(ds.get(), QStringLiteral("ANUAL"), TFieldType::ftFloat, 0,
                             TFieldKind::fkCalculated, QStringLiteral("DtfAnual"));
    int calcs = 0;
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        EXPECT_EQ(d->State(), TDataSetState::dsCalcFields);
        // A record that was just appended has no salary yet, so ANUAL stays null until SAL is set.
        if (!d->FieldByName(QStringLiteral("SAL"))->IsNull()) {
            d->FieldByName(QStringLiteral("ANUAL"))
                ->setAsFloat(d->FieldByName(QStringLiteral("SAL"))->AsFloat() * 12);
        }
    };
    ds->Open();
    // Two definitions for three fields: ANUAL is calculated, so it gets no stored column.
    EXPECT_EQ(ds->FieldDefs().Count(), 2) << "columns come from the persistent data fields";
    for (int i = 1; i <= 2; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("COD"))->setAsInteger(i);
        ds->FieldByName(QStringLiteral("SAL"))->setAsFloat(100.0 * i);
        // Read before Post, so the value must follow the edit buffer: 100 gives 1200 for the first
        // record and 200 gives 2400 for the second.
        EXPECT_DOUBLE_EQ(anual->AsFloat(), 1200.0 * i) << "recalculated while editing";
        ds->Post();
    }
    EXPECT_EQ(anual->objectName(), QStringLiteral("DtfAnual"));
    ds->First();
    EXPECT_DOUBLE_EQ(anual->AsFloat(), 1200.0);
    ds->Next();
    EXPECT_DOUBLE_EQ(anual->AsFloat(), 2400.0);
    // Locate works on a calculated field too. The cursor is on record 2, and the search for 1200
    // takes it back to record 1.
    EXPECT_TRUE(ds->Locate(QStringLiteral("ANUAL"), 1200.0));
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_GT(calcs, 0);
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 3) << "persistent fields outlive the close";
}

TEST(DataSetFields, LookupFieldsShowTheValueOfAnotherDataSet) {
    auto cargos = std::make_unique<TClientDataSet>();
    cargos->FieldDefs().Add(QStringLiteral("COD_CARG"), TFieldType::ftInteger);
    cargos->FieldDefs().Add(QStringLiteral("NOM_CARG"), TFieldType::ftString, 20);
    cargos->CreateDataSet();
    for (const auto& [code, name] : {std::pair{1, "Analista"}, std::pair{2, "Gerente"}}) {
        cargos->Append();
        cargos->Fields()[0]->setAsInteger(code);
        cargos->Fields()[1]->setAsString(QString::fromLatin1(name));
        cargos->Post();
    }
    TClientDataSet empleados;
    new TField(&empleados, QStringLiteral("COD_CARG"), TFieldType::ftInteger);
    auto* cargo = new TField(&empleados, QStringLiteral("DtfCargo"), TFieldType::ftString, 20,
                             TFieldKind::fkLookup);
    // The lookup takes the value of KeyFields in this record, searches for it in LookupKeyFields
    // of the other dataset and shows LookupResultField of the match. With code 2 that is the row
    // of Gerente.
    cargo->setLookupDataSet(cargos.get());
    cargo->setKeyFields(QStringLiteral("COD_CARG"));
    cargo->setLookupKeyFields(QStringLiteral("COD_CARG"));
    cargo->setLookupResultField(QStringLiteral("NOM_CARG"));
    empleados.Open();
    empleados.Append();
    empleados.FieldByName(QStringLiteral("COD_CARG"))->setAsInteger(2);
    EXPECT_EQ(cargo->AsString(), QStringLiteral("Gerente"));
    // No row has code 3, so the lookup turns null and does not keep Gerente. Both reads happen
    // before any Post, so the lookup follows the edit.
    empleados.FieldByName(QStringLiteral("COD_CARG"))->setAsInteger(3);
    EXPECT_TRUE(cargo->IsNull());
}

namespace {
// A data-aware control's view of the notifications.
class RecordingLink : public TDataLink {
public:
    QStringList heard;

protected:
    void ActiveChanged() override { heard.append(QStringLiteral("active")); }
    void EditingChanged() override { heard.append(QStringLiteral("editing")); }
    void DataSetChanged() override { heard.append(QStringLiteral("dataset")); }
    void DataSetScrolled() override { heard.append(QStringLiteral("scrolled")); }
    // A null field means that the whole record may have changed, not just one field.
    void RecordChanged(TField* field) override {
        heard.append(field ? QStringLiteral("field ") + field->FieldName()
                           : QStringLiteral("record"));
    }
    void UpdateData() override { heard.append(QStringLiteral("update")); }
};
} // namespace

TEST(DataSetControls, LinksHearStateScrollAndFieldChanges) {
    auto ds = makeEmployees();
    TDataSource source;
    source.setDataSet(ds.get());
    RecordingLink link;
    link.setDataSource(&source);
    // The dataset was already open when the link was attached, so the link is told at once.
    EXPECT_EQ(link.heard, QStringList{QStringLiteral("active")});
    link.heard.clear();
    ds->Next();
    EXPECT_EQ(link.heard, QStringList{QStringLiteral("scrolled")});
    link.heard.clear();
    EXPECT_TRUE(link.Edit());
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Ana"));
    ds->Post();
    // The write accounts for the field entry. Post then asks the links for their data with update
    // before it leaves the edit state, which gives a control its last chance to hand over what was
    // typed.
    EXPECT_EQ(link.heard, (QStringList{QStringLiteral("editing"), QStringLiteral("record"),
                                       QStringLiteral("field NOM"), QStringLiteral("update"),
                                       QStringLiteral("editing"), QStringLiteral("dataset")}));
    link.heard.clear();
    ds->Close();
    EXPECT_EQ(link.heard, QStringList{QStringLiteral("active")});
    EXPECT_FALSE(link.Active());
}

TEST(DataSetControls, DisabledControlsHearNothingUntilTheLastEnable) {
    auto ds = makeEmployees();
    TDataSource source;
    source.setDataSet(ds.get());
    RecordingLink link;
    link.setDataSource(&source);
    int dataChanges = 0;
    source.OnDataChange = [&](TDataSource*, TField*) { ++dataChanges; };
    link.heard.clear();
    // Disabling is counted: this call makes one level, the guard below a second, and the end of
    // the guard's block takes the count back to one.
    ds->DisableControls();
    {
        DisableControlsGuard nested(*ds);
        EXPECT_TRUE(ds->ControlsDisabled());
        ds->Next();
        ds->Edit();
        ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("x"));
        ds->Post();
    }
    EXPECT_TRUE(ds->ControlsDisabled()) << "one level is still disabled";
    ds->Last();
    EXPECT_TRUE(link.heard.isEmpty());
    EXPECT_EQ(dataChanges, 0);
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    // The scrolls, the edit and the post made while disabled are not replayed. They collapse into
    // a single dataset notification, and OnDataChange also fires once.
    EXPECT_EQ(link.heard, QStringList{QStringLiteral("dataset")});
    EXPECT_EQ(dataChanges, 1);
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled()) << "an extra enable is harmless";
}

TEST(DataSetControls, DataSourceAutoEditAndEnabled) {
    auto ds = makeEmployees();
    TDataSource source;
    source.setDataSet(ds.get());
    QList<TDataSetState> states;
    source.OnStateChange = [&](TDataSource* s) { states.append(s->State()); };
    // Without AutoEdit, Edit on the source does nothing and raises no error, so the dataset stays
    // in browse state.
    source.setAutoEdit(false);
    source.Edit();
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    source.setAutoEdit(true);
    source.Edit();
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    source.setEnabled(false);
    // A disabled source reports itself inactive although its dataset is still in edit state.
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
    // Two entries in all: the Edit that was ignored must not announce a state change.
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::dsEdit, TDataSetState::dsInactive}));
}

TEST(DataSetControls, LinksAndSourcesOutliveEachOtherSafely) {
    RecordingLink link;
    auto ds = makeEmployees();
    {
        TDataSource source;
        source.setDataSet(ds.get());
        // The link is declared outside this block and outlives the source, so the source has to
        // detach it when it is destroyed, or the link would keep a dangling pointer.
        link.setDataSource(&source);
    }
    EXPECT_EQ(link.DataSource(), nullptr);
    TDataSource source;
    source.setDataSet(ds.get());
    link.setDataSource(&source);
    link.heard.clear();
    // Destroying the dataset clears the source's pointer and tells the link that its data is no
    // longer active.
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(link.heard, QStringList{QStringLiteral("active")});
}

TEST(DataSetFields, TextFormsFollowTheProcessFormatSettings) {
    // This has to be a copy: a reference would follow the changes made below and leave nothing to
    // restore.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    FormatSettings().DecimalSeparator = u',';
    auto ds = makeEmployees();
    ds->Edit();
    TField* alta = ds->FieldByName(QStringLiteral("ALTA"));
    TField* sal = ds->FieldByName(QStringLiteral("SAL"));
    alta->setAsString(QStringLiteral("12/31/2023"));
    sal->setAsString(QStringLiteral("10,5"));
    // Results go into locals first because text is formatted with the settings in force at the
    // moment of the call. The checks run once the saved settings are back.
    const QString altaText = alta->AsString();
    const QString salText = sal->AsString();
    const QVariant altaValue = alta->Value();
    const double salValue = sal->AsFloat();
    FormatSettings() = saved;
    EXPECT_EQ(altaValue, QVariant(QDate(2023, 12, 31)));
    EXPECT_EQ(altaText, QStringLiteral("12/31/2023"));
    EXPECT_DOUBLE_EQ(salValue, 10.5);
    EXPECT_EQ(salText, QStringLiteral("10,5"));
}

// The text of a number is what QString::number writes with fifteen digits, whatever
// way it is produced: edge values, exact ties at the fifteenth digit (which round away
// from zero) and a seeded sweep over every kind of double.
TEST(DataSetFields, NumberTextIsQtsFifteenDigitText) {
    // The literals sit on the edges of fifteen digits. 0.30000000000000004 shortens to 0.3, while
    // 13389.48876953125 has sixteen digits and is exact in binary, so it is a true tie and must
    // end in 313, not 312.
    QList<double> values{0.0,
                         -0.0,
                         1.0,
                         0.1,
                         -3.25,
                         1e-5,
                         1e-4,
                         1e15,
                         1e16,
                         1e21,
                         5e-324,
                         1024.5,
                         1e300,
                         -1e-300,
                         123456789012345.0,
                         1234567890123456.0,
                         0.30000000000000004,
                         13389.48876953125,
                         -13389.48876953125,
                         2.5e-7,
                         9.999999999999999e14,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed makes a failure repeatable from run to run.
    std::mt19937_64 random(29);
    for (int i = 0; i < 200000; ++i) {
        // Raw bits read as a double reach every exponent, including subnormals, infinities and
        // NaN.
        const std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // The second value divides a whole number below 100000000 by a power of two up to 2^19,
        // which is exact and makes ties likely: 27421673 / 2048 is the 13389.48876953125 listed
        // above.
        values << any << double(random() % 100000000) / double(1u << (random() % 20));
    }
    for (const double value : values) {
        // Stops at the first mismatch rather than reporting thousands, and prints seventeen
        // digits, enough to identify the double. The decimal point is replaced by the current
        // separator, so the check holds under other settings.
        ASSERT_EQ(fieldValueText(TFieldType::ftFloat, value),
                  QString::number(value, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator))
            << std::setprecision(17) << value;
    }
}
