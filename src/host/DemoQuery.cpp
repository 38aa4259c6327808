#include "host/DemoQuery.h"

#include "platform/core/Exception.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tarvik {

DemoQueryResult runFirstQuery(QWidget* form) {
    auto* qbe = form ? form->findChild<QAbstractButton*>(QStringLiteral("DBQbe1")) : nullptr;
    if (!qbe) {
        throw Exception(QStringLiteral("El formulario no tiene el botón de consulta DBQbe1"));
    }
    DemoQueryResult result;
    QPointer<QWidget> answered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered = box;
            result.messages << box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* button =
                yes ? yes : static_cast<QAbstractButton*>(box->defaultButton());
            // Queued: the answer opens no loop inside this timer's slot, which would stop
            // the timer from firing for the next window.
            if (button) {
                QTimer::singleShot(0, button, &QAbstractButton::click);
            } else {
                QTimer::singleShot(0, box, &QMessageBox::reject);
            }
            return;
        }
        if (modal->objectName() == u"QQBE") {
            if (auto* accept =
                    modal->findChild<QAbstractButton*>(QStringLiteral("SpdBttnAceptar"))) {
                answered = modal;
                QTimer::singleShot(0, accept, &QAbstractButton::click);
            }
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
