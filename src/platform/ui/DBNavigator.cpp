#include "DBNavigator.h"

#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"

#include <algorithm>

namespace tarvik {

namespace {

constexpr std::array<const char*, kNavigateButtonCount> kButtonNames{
    "nbFirst", "nbPrior", "nbNext",   "nbLast",    "nbInsert",       "nbDelete",
    "nbEdit",  "nbPost",  "nbCancel", "nbRefresh", "nbApplyUpdates", "nbCancelUpdates",
};

const std::array<QString, kNavigateButtonCount>& defaultHints() {
    static const std::array<QString, kNavigateButtonCount> hints{
        QStringLiteral("Primero"),         QStringLiteral("Anterior"),
        QStringLiteral("Siguiente"),       QStringLiteral("Último"),
        QStringLiteral("Insertar"),        QStringLiteral("Borrar"),
        QStringLiteral("Editar"),          QStringLiteral("Aplicar"),
        QStringLiteral("Cancelar"),        QStringLiteral("Refrescar"),
        QStringLiteral("Aplicar cambios"), QStringLiteral("Cancelar cambios"),
    };
    return hints;
}

// Reads the rows again from the provider, keeping the position as far as it exists.
void refreshDataSet(TDataSet& dataSet) {
    dataSet.CheckBrowseMode();
    auto* client = qobject_cast<TClientDataSet*>(&dataSet);
    if (!client || client->ProviderName().isEmpty()) {
        return;
    }
    if (client->ChangeCount() > 0) {
        throw EDatabaseError(
            QStringLiteral("Debe aplicar los cambios antes de refrescar los datos"));
    }
    const int recNo = client->RecNo();
    DisableControlsGuard guard(*client);
    client->Close();
    client->Open();
    if (recNo > 1) {
        client->setRecNo(recNo);
    }
}

} // namespace

QString navigateButtonName(TNavigateBtn index) {
    return QString::fromLatin1(kButtonNames[std::size_t(index)]);
}

TNavButton::TNavButton(TNavigateBtn index, QWidget* parent) : TSpeedButton(parent), m_index(index) {
    setObjectName(navigateButtonName(index));
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const auto index = TNavigateBtn(i);
        auto* button = new TNavButton(index, this);
        button->setFlat(false);
        button->setHint(defaultHints()[std::size_t(i)]);
        button->setCaption(QString());
        button->OnClick = [this, index](QObject*) { BtnClick(index); };
        m_buttons[std::size_t(i)] = button;
    }
    m_visible = TNavButtonSet::all()
                    .without(TNavigateBtn::nbApplyUpdates)
                    .without(TNavigateBtn::nbCancelUpdates);
    m_hints.OnChange = [this] { applyHints(); };
    resize(24 * 10, 25);
    setVisibleButtons(m_visible);
    updateButtons();
}

TDBNavigator::~TDBNavigator() {
    m_hints.OnChange = nullptr;
}

void TDBNavigator::setDataSource(TDataSource* source) {
    m_link.setDataSource(source);
    updateButtons();
}

void TDBNavigator::setVisibleButtons(TNavButtonSet buttons) {
    m_visible = buttons;
    for (TNavButton* button : m_buttons) {
        button->setVisible(buttons.contains(button->Index()));
    }
    updateGeometry();
    layoutButtons();
}

void TDBNavigator::setFlat(bool flat) {
    m_flat = flat;
    for (TNavButton* button : m_buttons) {
        button->setFlat(flat);
    }
}

void TDBNavigator::applyHints() {
    for (int i = 0; i < kNavigateButtonCount && i < m_hints.Count(); ++i) {
        m_buttons[std::size_t(i)]->setHint(m_hints[i]);
    }
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

QSize TDBNavigator::sizeHint() const {
    constexpr int kButtonWidth = 24;
    constexpr int kButtonHeight = 18;
    int count = 0;
    for (TNavButton* button : m_buttons) {
        count += m_visible.contains(button->Index()) ? 1 : 0;
    }
    return {count * kButtonWidth, std::max(kButtonHeight, height())};
}

// The visible buttons share the width; the last one takes what is left over.
void TDBNavigator::layoutButtons() {
    int count = 0;
    for (TNavButton* button : m_buttons) {
        count += m_visible.contains(button->Index()) ? 1 : 0;
    }
    if (count == 0) {
        return;
    }
    const int each = width() / count;
    int left = 0;
    int placed = 0;
    for (TNavButton* button : m_buttons) {
        if (!m_visible.contains(button->Index())) {
            continue;
        }
        ++placed;
        const int w = placed == count ? width() - left : each;
        button->setGeometry(left, 0, w, height());
        left += w;
    }
}

void TDBNavigator::updateButtons() {
    TDataSet* dataSet = m_link.DataSet();
    const bool active = m_link.Active() && dataSet;
    const bool editing = active && m_link.Editing();
    const bool canModify = active && dataSet->CanModify() && !m_link.ReadOnly();
    const bool empty = !active || dataSet->IsEmpty();
    const int recNo = active ? dataSet->RecNo() : 0;
    const int count = active ? dataSet->RecordCount() : 0;
    const bool up = active && !empty && !dataSet->Bof() && recNo > 1;
    const bool down = active && !empty && !dataSet->Eof() && recNo < count;
    const auto* client = active ? qobject_cast<const TClientDataSet*>(dataSet) : nullptr;
    const bool pending = client && client->ChangeCount() > 0;

    const auto set = [this](TNavigateBtn index, bool enabled) {
        button(index)->setEnabled(enabled);
    };
    set(TNavigateBtn::nbFirst, up);
    set(TNavigateBtn::nbPrior, up);
    set(TNavigateBtn::nbNext, down);
    set(TNavigateBtn::nbLast, down);
    set(TNavigateBtn::nbInsert, canModify);
    set(TNavigateBtn::nbDelete, canModify && !empty);
    set(TNavigateBtn::nbEdit, canModify && !editing);
    set(TNavigateBtn::nbPost, editing);
    set(TNavigateBtn::nbCancel, editing);
    set(TNavigateBtn::nbRefresh, active);
    set(TNavigateBtn::nbApplyUpdates, canModify && pending);
    set(TNavigateBtn::nbCancelUpdates, canModify && pending);
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
    TDataSet* dataSet = m_link.DataSet();
    if (!dataSet || !m_link.Active()) {
        return;
    }
    BeforeAction(this, index);
    runAction(index);
    OnClick(this, index);
}

void TDBNavigator::runAction(TNavigateBtn index) {
    TDataSet& dataSet = *m_link.DataSet();
    switch (index) {
    case TNavigateBtn::nbFirst:
        dataSet.First();
        break;
    case TNavigateBtn::nbPrior:
        dataSet.Prior();
        break;
    case TNavigateBtn::nbNext:
        dataSet.Next();
        break;
    case TNavigateBtn::nbLast:
        dataSet.Last();
        break;
    case TNavigateBtn::nbInsert:
        dataSet.Insert();
        break;
    case TNavigateBtn::nbDelete:
        if (!m_confirmDelete ||
            MessageDlg(QStringLiteral("¿Borrar registro?"), MessageType::Confirmation,
                       Buttons::OKCancel()) != DialogButton::Cancel) {
            dataSet.Delete();
        }
        break;
    case TNavigateBtn::nbEdit:
        dataSet.Edit();
        break;
    case TNavigateBtn::nbPost:
        dataSet.Post();
        break;
    case TNavigateBtn::nbCancel:
        dataSet.Cancel();
        break;
    case TNavigateBtn::nbRefresh:
        refreshDataSet(dataSet);
        break;
    case TNavigateBtn::nbApplyUpdates:
        if (auto* client = qobject_cast<TClientDataSet*>(&dataSet)) {
            client->ApplyUpdates(-1);
        }
        break;
    case TNavigateBtn::nbCancelUpdates:
        if (auto* client = qobject_cast<TClientDataSet*>(&dataSet)) {
            client->CancelUpdates();
        }
        break;
    }
    updateButtons();
}

} // namespace tarvik
