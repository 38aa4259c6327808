#pragma once

#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/ui/SpeedButton.h"

#include <QWidget>
#include <array>
#include <initializer_list>

namespace tarvik {

enum class TNavigateBtn : quint8 {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbApplyUpdates,
    nbCancelUpdates,
};
inline constexpr int kNavigateButtonCount = 12;

// A set of navigator buttons.
class TNavButtonSet {
public:
    constexpr TNavButtonSet() = default;
    TNavButtonSet(std::initializer_list<TNavigateBtn> buttons) {
        for (TNavigateBtn button : buttons) {
            m_bits |= bit(button);
        }
    }
    static TNavButtonSet all() { return TNavButtonSet(quint16((1u << kNavigateButtonCount) - 1)); }
    bool contains(TNavigateBtn button) const { return (m_bits & bit(button)) != 0; }
    TNavButtonSet with(TNavigateBtn button) const { return TNavButtonSet(m_bits | bit(button)); }
    TNavButtonSet without(TNavigateBtn button) const {
        return TNavButtonSet(quint16(m_bits & ~bit(button)));
    }
    bool operator==(const TNavButtonSet&) const = default;

private:
    explicit TNavButtonSet(quint16 bits) : m_bits(bits) {}
    static quint16 bit(TNavigateBtn button) { return quint16(1u << int(button)); }
    quint16 m_bits = 0;
};

// One button of a navigator.
class TNavButton : public TSpeedButton {
    Q_OBJECT

public:
    TNavButton(TNavigateBtn index, QWidget* parent);
    TNavigateBtn Index() const { return m_index; }

private:
    TNavigateBtn m_index;
};

// The record navigator: twelve buttons (named nbFirst ... nbCancelUpdates) acting on
// the dataset of its DataSource, enabled as the dataset's state allows. Hints holds
// one hint per button in button order; an empty list leaves the buttons' own hints.
class TDBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Hints READ hintLines WRITE setHintLines)

public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const { return m_link.DataSet(); }

    TNavButtonSet VisibleButtons() const { return m_visible; }
    void setVisibleButtons(TNavButtonSet buttons);
    // Asks "¿Borrar registro?" before deleting; on at creation.
    bool ConfirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    bool Flat() const { return m_flat; }
    void setFlat(bool flat);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    TStrings& Hints() { return m_hints; }
    void setHints(const TStrings& hints) { m_hints.Assign(hints); }
    QStringList hintLines() const { return m_hints.lines(); }
    void setHintLines(const QStringList& lines) { m_hints.Assign(lines); }

    TNavButton* button(TNavigateBtn index) const { return m_buttons[std::size_t(index)]; }
    const std::array<TNavButton*, kNavigateButtonCount>& buttons() const { return m_buttons; }

    // Runs the button's action as a click does: BeforeAction (which may abort by
    // throwing), the dataset operation, then OnClick. What they throw goes to the
    // caller; a click of a button goes to the application's exception handling.
    void BtnClick(TNavigateBtn index);

    Event<TDBNavigator*, TNavigateBtn> BeforeAction;
    Event<TDBNavigator*, TNavigateBtn> OnClick;

    // The enabled state of every button from the dataset's state.
    void updateButtons();

    // Room for every visible button, so a layout does not squeeze it to nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBNavigator& owner) : m_owner(owner) {}

    protected:
        void ActiveChanged() override { m_owner.updateButtons(); }
        void StateChanged() override { m_owner.updateButtons(); }
        void EditingChanged() override { m_owner.updateButtons(); }
        void DataSetChanged() override { m_owner.updateButtons(); }

    private:
        TDBNavigator& m_owner;
    };

    void applyHints();
    void layoutButtons();
    void runAction(TNavigateBtn index);

    std::array<TNavButton*, kNavigateButtonCount> m_buttons{};
    TNavButtonSet m_visible;
    TStringList m_hints;
    bool m_confirmDelete = true;
    bool m_flat = false;
    int m_tag = 0;
    Link m_link{*this};
};

// The name of a navigator button ("nbFirst").
QString navigateButtonName(TNavigateBtn index);

} // namespace tarvik
