#pragma once

#include "platform/core/Event.h"
#include "platform/core/Strings.h"

#include <QComboBox>
#include <QListWidget>

namespace tarvik {

enum class TComboBoxStyle : quint8 { csDropDown, csSimple, csDropDownList };

// A combo box whose entries pair the text shown (Items) with a code (Codigos): entry
// i of Codigos is the code of entry i of Items. Both lists are the control's own;
// assigning copies the lines. OnChange fires when the user picks an entry or types.
class TCodeComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ itemLines WRITE setItemLines)
    Q_PROPERTY(QStringList Codigos READ codigoLines WRITE setCodigoLines)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    explicit TCodeComboBox(QWidget* parent = nullptr);
    ~TCodeComboBox() override;

    TStrings& Items() { return m_items; }
    void setItems(const TStrings& items) { m_items.Assign(items); }
    TStrings& Codigos() { return m_codigos; }
    void setCodigos(const TStrings& codigos) { m_codigos.Assign(codigos); }
    QStringList itemLines() const { return m_items.lines(); }
    void setItemLines(const QStringList& lines) { m_items.Assign(lines); }
    QStringList codigoLines() const { return m_codigos.lines(); }
    void setCodigoLines(const QStringList& lines) { m_codigos.Assign(lines); }

    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index);
    // The code at ItemIndex; empty when nothing is selected or the entry has none.
    QString SelectedCode() const;
    QString Text() const { return currentText(); }
    TComboBoxStyle Style() const { return m_style; }
    void setStyle(TComboBoxStyle style);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    Event<QObject*> OnChange;

protected:
    // The user changed the selection or the text.
    virtual void userChange();
    // Items or Codigos changed.
    virtual void listsChanged() {}

private:
    void rebuildItems();

    TStringList m_items;
    TStringList m_codigos;
    TComboBoxStyle m_style = TComboBoxStyle::csDropDown;
    int m_tag = 0;
};

// The code combo box of the forms (the company selector among them): the form reads
// the code at the selected position itself.
class TQsCmbCodigo : public TCodeComboBox {
    Q_OBJECT

public:
    explicit TQsCmbCodigo(QWidget* parent = nullptr);
};

// A list box with a code per entry.
class TQsListCodigo : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ itemLines WRITE setItemLines)
    Q_PROPERTY(QStringList Codigos READ codigoLines WRITE setCodigoLines)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    explicit TQsListCodigo(QWidget* parent = nullptr);
    ~TQsListCodigo() override;

    TStrings& Items() { return m_items; }
    void setItems(const TStrings& items) { m_items.Assign(items); }
    TStrings& Codigos() { return m_codigos; }
    void setCodigos(const TStrings& codigos) { m_codigos.Assign(codigos); }
    QStringList itemLines() const { return m_items.lines(); }
    void setItemLines(const QStringList& lines) { m_items.Assign(lines); }
    QStringList codigoLines() const { return m_codigos.lines(); }
    void setCodigoLines(const QStringList& lines) { m_codigos.Assign(lines); }

    int ItemIndex() const { return currentRow(); }
    void setItemIndex(int index) { setCurrentRow(index); }
    QString SelectedCode() const;

    Event<QObject*> OnClick;

private:
    void rebuildItems();

    TStringList m_items;
    TStringList m_codigos;
};

} // namespace tarvik
