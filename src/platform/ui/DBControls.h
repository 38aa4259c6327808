#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/FieldDataLink.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tarvik {

enum class TBiDiMode : quint8 { bdLeftToRight, bdRightToLeft };

// Data-aware edit, memo and text: each shows one field of its DataSource's dataset.
// Typing puts the dataset in edit state through the data source (when AutoEdit and
// the field allow; otherwise the key is dropped), Escape shows the field again, and
// the text reaches the field when the record is updated (before a post, or when the
// focus leaves). The control is read-only while the dataset is not being edited.

class TDBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(tarvik::TDataSource* DataSource READ DataSource WRITE setDataSource)

public:
    explicit TDBEdit(QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void setReadOnly(bool readOnly);
    TBiDiMode BiDiMode() const { return m_biDiMode; }
    void setBiDiMode(TBiDiMode mode);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    TFieldDataLink& dataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void dataChange();
    void editingChange();
    void updateData();

    TFieldDataLink m_link;
    TBiDiMode m_biDiMode = TBiDiMode::bdLeftToRight;
    int m_tag = 0;
};

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(tarvik::TDataSource* DataSource READ DataSource WRITE setDataSource)

public:
    explicit TDBMemo(QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void setReadOnly(bool readOnly);
    QString text() const { return toPlainText(); }
    TFieldDataLink& dataLink() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void dataChange();
    void editingChange();
    void updateData();

    TFieldDataLink m_link;
    bool m_loading = false;
};

// Shows the display text of a field; never edits.
class TDBText : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(tarvik::TDataSource* DataSource READ DataSource WRITE setDataSource)

public:
    explicit TDBText(QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    TField* Field() const { return m_link.Field(); }

private:
    TFieldDataLink m_link;
};

// For the data-aware controls: whether a key changes the text (and so needs the
// dataset in edit state), and whether a typed character suits the field's type.
bool isEditingKey(const QKeyEvent* event);
bool fieldAcceptsChar(const TField* field, QChar c);
// Edit() of the link, with what a Before handler throws shown as for any event
// handler; false when the dataset did not enter edit state.
bool tryEdit(TFieldDataLink& link, QObject* sender);

} // namespace tarvik
