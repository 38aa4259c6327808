#include "host/DemoQuery.h"

#include "platform/core/Exception.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tarvik {

namespace {
constexpr qint64 kPatienceMs = 30'000;
const QString kNotFinished = QStringLiteral("La consulta inicial no terminó");
} // namespace

DemoQueryResult runFirstQuery(QWidget* form) {
    auto* qbe = form ? form->findChild<QAbstractButton*>(QStringLiteral("DBQbe1")) : nullptr;
    if (!qbe) {
        throw Exception(QStringLiteral("El formulario no tiene el botón de consulta DBQbe1"));
    }
    DemoQueryResult result;
    QPointer<QWidget> answered;
    QPointer<QWidget> dialog;
    QTimer answer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // A window that cannot be answered (disabled, say) must not hold the picture back
        // for ever: after a while every window of the query is closed and that is said.
        if (clock.elapsed() > kPatienceMs) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                    box->reject();
                } else if (window->objectName() == u"QQBE" && window->isVisible()) {
                    window->hide();
                }
            }
            if (!result.messages.contains(kNotFinished)) {
                result.messages << kNotFinished;
            }
            return;
        }
        // The dialog is found among the windows: it runs a modal loop of its own.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!dialog && window->objectName() == u"QQBE" && window->isVisible()) {
                if (auto* accept =
                        window->findChild<QAbstractButton*>(QStringLiteral("SpdBttnAceptar"))) {
                    dialog = window;
                    QTimer::singleShot(0, accept, &QAbstractButton::click);
                    return;
                }
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered = box;
            result.messages << box->text();
            // Yes to the question whether to query every row; otherwise the box's own
            // accepting or default button.
            QAbstractButton* button = nullptr;
            for (const QMessageBox::ButtonRole role :
                 {QMessageBox::YesRole, QMessageBox::AcceptRole}) {
                for (QAbstractButton* candidate : box->buttons()) {
                    if (!button && box->buttonRole(candidate) == role) {
                        button = candidate;
                    }
                }
            }
            if (!button) {
                button = box->defaultButton();
            }
            // Queued: the answer opens no loop inside this timer's slot, which would stop
            // the timer from firing for the next window.
            if (button) {
                QTimer::singleShot(0, button, &QAbstractButton::click);
            } else {
                QTimer::singleShot(0, box, &QMessageBox::reject);
            }
            return;
        }
    });
    answer.start(10);
    qbe->click();
    answer.stop();
    QApplication::processEvents();
    if (auto* grid = form->findChild<QAbstractItemView*>(QStringLiteral("DBGFrm"));
        grid && grid->model()) {
        result.rows = grid->model()->rowCount();
    }
    return result;
}

} // namespace tarvik
