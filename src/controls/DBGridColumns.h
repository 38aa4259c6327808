#pragma once

#include "platform/ui/Colors.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

class TDBGridColumns;

// The title of a grid column: caption, font and font colour.
class TColumnTitle {
public:
    explicit TColumnTitle(std::function<void()> changed) : m_changed(std::move(changed)) {}

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QFont Font() const { return m_font; }
    void setFont(const QFont& font);
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor color);

private:
    std::function<void()> m_changed;
    QString m_caption;
    QFont m_font;
    TColor m_fontColor = clWindowText;
};

// One column of a data grid: the field it shows, its title, width, colour and
// whether it is shown. A Width of -1 takes the field's display width.
class TColumn {
public:
    explicit TColumn(TDBGridColumns& owner);

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    TColumnTitle& Title() { return m_title; }
    const TColumnTitle& Title() const { return m_title; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    int Width() const { return m_width; }
    void setWidth(int width);
    TColor Color() const { return m_color; }
    void setColor(TColor color);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    int Index() const;

private:
    void changed();

    TDBGridColumns& m_owner;
    QString m_fieldName;
    TColumnTitle m_title;
    bool m_visible = true;
    int m_width = -1;
    TColor m_color = clWindow;
    bool m_readOnly = false;
};

// The columns of a grid. Until a column is added by hand the grid keeps one column
// per field of its dataset; once one is, the grid shows exactly the columns added.
class TDBGridColumns {
public:
    explicit TDBGridColumns(std::function<void(bool layout)> changed)
        : m_changed(std::move(changed)) {}
    TDBGridColumns(const TDBGridColumns&) = delete;
    TDBGridColumns& operator=(const TDBGridColumns&) = delete;

    int Count() const { return int(m_columns.size()); }
    TColumn& Items(int index) const { return *m_columns.at(std::size_t(index)); }
    TColumn& operator[](int index) const { return Items(index); }
    TColumn& Add();
    void Clear();
    // -1 when no column shows that field (compared without regard to case).
    int IndexOfField(const QString& fieldName) const;
    bool isCustomized() const { return m_customized; }
    void setCustomized(bool customized) { m_customized = customized; }
    int indexOf(const TColumn* column) const;

private:
    friend class TColumn;
    friend class TColumnTitle;
    void columnChanged(bool layout) {
        if (m_changed) {
            m_changed(layout);
        }
    }

    std::function<void(bool)> m_changed;
    std::vector<std::unique_ptr<TColumn>> m_columns;
    bool m_customized = false;
};

} // namespace tarvik
