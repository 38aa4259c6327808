#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tarvik {

// What the first query of the demonstration left on the form.
struct DemoQueryResult {
    int rows = 0;
    QStringList messages; // the texts of the message boxes answered on the way
};

// Runs a first query by example on the master form `form` as a user does: clicks its QBE
// button, accepts the dialog without conditions and answers the question whether to query
// every row with Yes; any other message box is closed with its default button. So a picture
// of the form shows the log of the selected company instead of the empty grid the session
// start leaves. Throws Exception when the form has no QBE button.
DemoQueryResult runFirstQuery(QWidget* form);

} // namespace tarvik
