#pragma once

#include "platform/ui/Colors.h"

#include <QWidget>

namespace tarvik {

// A gauge: a horizontal bar filled in ForeColor up to Progress of MaxValue, with the
// percentage written over it. Progress is kept within MinValue and MaxValue.
class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    void setMinValue(int value);
    int MaxValue() const { return m_max; }
    void setMaxValue(int value);
    int Progress() const { return m_progress; }
    void setProgress(int value);
    TColor ForeColor() const { return m_foreColor; }
    void setForeColor(TColor color);
    bool BorderStyle() const { return m_border; }
    void setBorderStyle(bool border);
    int PercentDone() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
    TColor m_foreColor = clBlack;
    bool m_border = true;
};

} // namespace tarvik
