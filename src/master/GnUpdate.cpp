#include "GnUpdate.h"

#include "framework/dialogs/ModalForm.h"
#include "master/SentenciasGrupo.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

enum Column { kDescripcion = 0, kCampo = 1, kTipo = 2, kValor = 3 };

// The string grid; a value still in a cell editor can be stored before it is read.
class UpdateGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void commitOpenEditor() {
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (editor->isVisible()) {
                commitData(editor);
            }
        }
    }
};

} // namespace

TFrmGnUpdate::TFrmGnUpdate(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FrmGnUpdate"));
    // A window of its own, with only the system menu, whatever its owner.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAlign(TAlign::alNone);
    setBorderStyle(TFormBorderStyle::bsSingle);
    resize(602, 220);

    StrngGrdUpdate = new UpdateGrid(this);
    StrngGrdUpdate->setObjectName(QStringLiteral("StrngGrdUpdate"));
    StrngGrdUpdate->setColumnCount(4);
    StrngGrdUpdate->setHorizontalHeaderLabels({QStringLiteral("DESCRIPCION"),
                                               QStringLiteral("CAMPO"), QStringLiteral("TIPO"),
                                               QStringLiteral("VALOR")});
    StrngGrdUpdate->verticalHeader()->hide();
    const int widths[] = {226, 127, 42, 178};
    for (int c = 0; c < 4; ++c) {
        StrngGrdUpdate->setColumnWidth(c, widths[c]);
    }
    StrngGrdUpdate->setEditTriggers(QAbstractItemView::AllEditTriggers);
    StrngGrdUpdate->setTabKeyNavigation(true);
    StrngGrdUpdate->setShowGrid(true);

    EdtCampos = new QLineEdit(this);
    EdtCampos->setObjectName(QStringLiteral("EdtCampos"));
    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("Desea Continuar con La Actualización en  Grupo"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Image1 = new TLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setCaption(QStringLiteral("Si"));
    SpeedButton1->setFlat(true);
    SpeedButton2 = new TSpeedButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setCaption(QStringLiteral("No"));
    SpeedButton2->setFlat(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StrngGrdUpdate, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(EdtCampos, 1);
    row->addWidget(Image1);
    row->addWidget(Label1);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    layout->addLayout(row);

    OnShow = [this](TForm*) { FormShow(); };
    connect(StrngGrdUpdate, &QTableWidget::currentCellChanged, this,
            [this](int currentRow, int column, int, int previousColumn) {
                StrngGrdUpdateSelectCell(currentRow, column, previousColumn);
            });
    connect(EdtCampos, &QLineEdit::textChanged, this,
            [this](const QString& text) { EdtCamposChange(text); });
    SpeedButton1->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this] { SpeedButton1Click(); }, sender);
    };
    SpeedButton2->OnClick = [this](QObject*) { SpeedButton2Click(); };
}

void TFrmGnUpdate::PLsGn_GenerarEstructura(const TDataSet* dataSet, QList<TArregloCampos>& lista,
                                           bool) const {
    if (!dataSet) {
        return;
    }
    static const QStringList kSkipped{QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                      QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
                                      QStringLiteral("ADJ_GUID"), QStringLiteral("CAS_CONT")};
    for (const TField* field : dataSet->Fields()) {
        if (field->FieldKind() == TFieldKind::fkCalculated ||
            field->FieldKind() == TFieldKind::fkLookup ||
            kSkipped.contains(field->FieldName().toUpper())) {
            continue;
        }
        QString type;
        switch (field->DataType()) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
            type = QStringLiteral("S");
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftFloat:
            type = QStringLiteral("N");
            break;
        case TFieldType::ftDateTime:
            type = QStringLiteral("D");
            break;
        default:
            break;
        }
        const bool text = field->DataType() == TFieldType::ftString ||
                          field->DataType() == TFieldType::ftFixedChar;
        lista.append({field->FieldName(), field->DisplayLabel(), type, QString(), field->DataType(),
                      text ? field->Size() : 0});
    }
}

void TFrmGnUpdate::FormShow() {
    setCaption(QStringLiteral("Tarvik %1 - Actualización en Grupo.")
                   .arg(Clock::now().date().year(), 4, 10, QChar(u'0')));
}

void TFrmGnUpdate::FillUpdateGrid(const QList<TArregloCampos>& lista) {
    m_rows = lista;
    StrngGrdUpdate->setRowCount(int(lista.size()));
    for (int r = 0; r < lista.size(); ++r) {
        const TArregloCampos& campo = lista[r];
        const QString texts[] = {campo.lStDescCampo, campo.lStNombCampo, campo.lStTipoCampo,
                                 campo.lStValoCampo};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == kCampo || c == kTipo) {
                // The name and the type cannot take the selection.
                item->setFlags(Qt::ItemIsEnabled);
            } else if (c == kDescripcion) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            StrngGrdUpdate->setItem(r, c, item);
        }
    }
    if (!lista.isEmpty()) {
        StrngGrdUpdate->setCurrentCell(0, kValor);
    }
}

void TFrmGnUpdate::StrngGrdUpdateSelectCell(int row, int column, int previousColumn) {
    if (column != kCampo && column != kTipo) {
        return;
    }
    const int back = previousColumn == kCampo || previousColumn == kTipo || previousColumn < 0
                         ? int(kValor)
                         : previousColumn;
    StrngGrdUpdate->setCurrentCell(row, back);
}

void TFrmGnUpdate::EdtCamposChange(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    for (int r = 0; r < StrngGrdUpdate->rowCount(); ++r) {
        const QTableWidgetItem* item = StrngGrdUpdate->item(r, kDescripcion);
        if (item && item->text().contains(text, Qt::CaseInsensitive)) {
            StrngGrdUpdate->setCurrentCell(r, kValor);
            StrngGrdUpdate->scrollToItem(StrngGrdUpdate->item(r, kValor),
                                         QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

QList<TArregloCampos> TFrmGnUpdate::rowsWithValues() const {
    QList<TArregloCampos> rows;
    for (int r = 0; r < StrngGrdUpdate->rowCount() && r < m_rows.size(); ++r) {
        const QTableWidgetItem* item = StrngGrdUpdate->item(r, kValor);
        const QString value = item ? item->text() : QString();
        if (value.trimmed().isEmpty()) {
            continue;
        }
        TArregloCampos row = m_rows[r];
        row.lStNombCampo = row.lStNombCampo.trimmed();
        row.lStValoCampo = value.trimmed();
        rows.append(row);
    }
    return rows;
}

void TFrmGnUpdate::SpeedButton1Click() {
    // A value still in the cell editor counts as typed.
    static_cast<UpdateGrid*>(StrngGrdUpdate)->commitOpenEditor();
    EdtCampos->setFocus();
    const QList<TArregloCampos> rows = rowsWithValues();
    // Refused here, naming the field, rather than by the engine in its own words.
    for (const TArregloCampos& row : rows) {
        const QString refusal = SentenciasGrupo::validarValor(row);
        if (!refusal.isEmpty()) {
            MessageDlg(refusal, MessageType::Warning, Buttons::OK());
            return;
        }
    }
    if (rows.isEmpty()) {
        throw Exception(QStringLiteral("No Existen Modificaciones Para Actualizar!!!"));
    }
    FCAmposBloqueo = rows;
    m_result = TModalResult::mrYes;
    close();
}

void TFrmGnUpdate::SpeedButton2Click() {
    m_result = TModalResult::mrCancel;
    close();
}

bool TFrmGnUpdate::runDialog(const QList<TArregloCampos>& lista) {
    m_result = TModalResult::mrNone;
    FCAmposBloqueo.clear();
    m_setParams.clear();
    FillUpdateGrid(lista);
    ShowModal(*this);
    return m_result == TModalResult::mrYes;
}

bool TFrmGnUpdate::FboGn_EstructurarCambios(const QList<TArregloCampos>& lista,
                                            QList<TArregloCampos>& cambios) {
    if (!runDialog(lista)) {
        return false;
    }
    cambios = FCAmposBloqueo;
    return true;
}

bool TFrmGnUpdate::FboGn_EstructurarUpdate(const QList<TArregloCampos>& lista,
                                           const QString& commandText, QString& statement) {
    if (!runDialog(lista)) {
        return false;
    }
    SentenciasGrupo::ClausulaSet set = SentenciasGrupo::BuildSetClause(FCAmposBloqueo);
    if (set.texto.isEmpty()) {
        return false;
    }
    set.texto += QStringLiteral(", ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, "
                                "ACT_ESTA = :PST_ACT_ESTA");
    statement = SentenciasGrupo::BuildUpdateStatement(commandText, set.texto);
    m_setParams = set.params;
    return true;
}

} // namespace tarvik
