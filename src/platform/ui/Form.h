#pragma once

#include "platform/core/Event.h"

#include <QWidget>

namespace tarvik {

enum class TCloseAction : quint8 { caNone, caHide, caFree, caMinimize };
enum class TFormBorderStyle : quint8 { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A form: the owner of its components (Qt children, found by objectName) and a
// window, or a client-aligned child when embedded in another widget.
//
// OnCreate fires from DoCreate, which the constructing code calls once its
// components exist. OnShow fires once, on the first showing or on an explicit
// DoShow (offscreen use), whichever comes first. OnClose fires when the form is
// asked to close and decides what happens to it. OnDestroy fires from DoDestroy,
// which the owner calls before it frees the form (the destructor cannot: the
// derived form is gone by then). Whatever these handlers throw goes to the
// application's exception handling, as for any event handler.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TFormBorderStyle style);
    // alClient keeps the form filling its parent widget.
    TAlign Align() const { return m_align; }
    void setAlign(TAlign align);
    // Key events of the controls reach OnKeyDown and OnKeyPress of the form first.
    bool KeyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool preview);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show) { m_showHint = show; }
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void DoCreate();
    void DoShow();
    void DoDestroy();
    bool isCreated() const { return m_created; }
    bool wasShown() const { return m_shown; }

    Event<TForm*> OnCreate;
    Event<TForm*> OnShow;
    Event<TForm*, TCloseAction&> OnClose;
    Event<TForm*> OnDestroy;
    // key: the Qt key code, set to 0 to consume the key.
    Event<TForm*, int&, Qt::KeyboardModifiers> OnKeyDown;
    // key: the character typed, set to a null character to consume it.
    Event<TForm*, QChar&> OnKeyPress;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitParent();
    // True when the key was consumed.
    bool previewKey(QObject* target, QKeyEvent* event);

    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TAlign m_align = TAlign::alNone;
    QWidget* m_watchedParent = nullptr;
    bool m_keyPreview = false;
    bool m_showHint = false;
    int m_tag = 0;
    bool m_created = false;
    bool m_shown = false;
    bool m_destroyed = false;
    bool m_inPreview = false;
};

} // namespace tarvik
