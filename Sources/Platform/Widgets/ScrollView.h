#pragma once

#include "View.h"

#include <QScrollArea>

namespace ui {

// A vertical scroll view over one content view. The content is as wide as the viewport and as
// high as the constraints inside it ask (measured like a self-sizing cell), so a form laid out
// with constraints from its top to its bottom scrolls when it is taller than the screen.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    View* contentView() const { return content; }
    void setShowsVerticalScrollIndicator(bool shows);
    void setBackgroundColor(const QColor& color);
    // Measures the content again (after its constraints changed) and resizes it.
    void updateContentSize();
    double contentOffset() const;
    void setContentOffset(double offset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    View* content;
    bool updating = false;
};

}  // namespace ui
