#pragma once

#include <QLabel>
#include <QPointer>

namespace tarvik {

// A label; FocusControl is the control that its hot key focuses and whose field
// label it is.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE setFocusControl)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QWidget* FocusControl() const { return m_focusControl.data(); }
    void setFocusControl(QWidget* control);

private:
    QPointer<QWidget> m_focusControl;
};

} // namespace tarvik
