#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace tarvik {

// A captioned group of radio buttons, one per line of Items; ItemIndex is the line
// chosen, -1 for none. The buttons share the group's height in equal rows.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }

    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);
    void addItem(const QString& item);

    int ItemIndex() const;
    void setItemIndex(int index);

    QRadioButton* button(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeButtons();

    QStringList m_items;
    QButtonGroup* m_buttons;
};

} // namespace tarvik
