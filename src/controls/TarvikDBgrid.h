#pragma once

#include "controls/DBGridColumns.h"
#include "controls/DBGridModel.h"
#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Menus.h"

#include <QPointer>
#include <QTableView>

namespace tarvik {

// The striped data grid: records in two alternating colours with the current record
// in a third, four reserved column colours that stay as they are, and column links
// (a linked column's title lights up under the mouse, and a right click on it opens
// a program or a web page for the current record). The grid's current row is the
// dataset's current record, both ways.
class TTarvikDBgrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QStringList Titulos READ titleCaptions WRITE setTitleCaptions)

public:
    explicit TTarvikDBgrid(QWidget* parent = nullptr);
    ~TTarvikDBgrid() override;

    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const { return m_link.DataSet(); }
    TDBGridColumns& Columns() { return m_columns; }
    const TDBGridColumns& Columns() const { return m_columns; }

    TColor ColorFilaA() const { return m_colorA; }
    void setColorFilaA(TColor color);
    TColor ColorFilaB() const { return m_colorB; }
    void setColorFilaB(TColor color);
    TColor ColorFoco() const { return m_colorF; }
    void setColorFoco(TColor color);
    static bool isReservedColor(TColor color);

    // pChItem "A", "B", "F" set one colour from pColor; "G" turns the stripes off
    // (pBoDefault) or puts back the colours of creation. The grid repaints in any case.
    void EstablecerColores(bool pBoDefault, QChar pChItem, const QVariant& pColor);

    // Registers links: field name i opens link text i. Lists of different lengths
    // are ignored; a second call appends.
    void CrearVinculos(const QStringList& campos, const QVariant& paths);
    bool hasLinks() const { return m_vincular; }
    const TStringList& linkFields() const { return m_campos; }
    const TStringList& linkPaths() const { return m_paths; }
    // The right click on a column title: opens the column's link for the current
    // record when it has one. What fails goes to the caller.
    void OpenLink(int column);
    // The mouse over a column title: every title black and bold, a linked one blue,
    // bold and underlined.
    void HoverTitle(int column);

    // The column that has the cell focus, and its field.
    int SelectedIndex() const;
    void setSelectedIndex(int column);
    TField* SelectedField() const;
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void setTabStop(bool tabStop);
    TPopupMenu* PopupMenu() const { return m_popup.data(); }
    void setPopupMenu(TPopupMenu* menu) { m_popup = menu; }
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    QStringList titleCaptions() const;
    void setTitleCaptions(const QStringList& captions);
    TDBGridModel& gridModel() { return m_model; }

    // key: the Qt key code, set to 0 to consume it.
    Event<TTarvikDBgrid*, int&, Qt::KeyboardModifiers> OnKeyDown;
    // key: the character typed (also inside a cell editor); a null character
    // consumes it.
    Event<TTarvikDBgrid*, QChar&> OnKeyPress;
    Event<TTarvikDBgrid*> OnDblClick;
    Event<TTarvikDBgrid*, Qt::KeyboardModifiers, QPoint> OnMouseMove;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDBGridModel;
    class Link : public TDataLink {
    public:
        explicit Link(TTarvikDBgrid& grid) : m_grid(grid) {}

    protected:
        void ActiveChanged() override { m_grid.layoutChanged(); }
        void LayoutChanged() override { m_grid.layoutChanged(); }
        void StateChanged() override { m_grid.dataChanged(); }
        void DataSetChanged() override { m_grid.dataChanged(); }
        void DataSetScrolled() override { m_grid.dataChanged(); }
        void RecordChanged(TField*) override { m_grid.m_model.refreshRows(); }

    private:
        TTarvikDBgrid& m_grid;
    };

    void layoutChanged();
    void dataChanged();
    void columnsChanged(bool layout);
    void buildDefaultColumns();
    void applyColumnLayout();
    int autoColumnWidth(int column) const;
    void fitColumnTitles();
    void syncCurrentRow();
    // True when the key was consumed or replaced.
    bool keyPress(QObject* target, QKeyEvent* event);
    void repaintRows();

    TColor m_colorA = clWhite;
    TColor m_colorB = clInfoBk;
    TColor m_colorF = clHighlight;
    TStringList m_campos;
    TStringList m_paths;
    bool m_vincular = false;
    TDBGridColumns m_columns;
    TDBGridModel m_model;
    QPointer<TPopupMenu> m_popup;
    int m_tag = 0;
    bool m_syncing = false;
    bool m_inKeyPress = false;
    bool m_buildingColumns = false;
    Link m_link{*this};
};

} // namespace tarvik
