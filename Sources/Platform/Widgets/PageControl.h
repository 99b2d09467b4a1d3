#pragma once

#include "View.h"

namespace ui {

// Page dots: one per page, the current one in its own colour.
class PageControl : public View {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    void setNumberOfPages(int pages);
    int numberOfPages() const { return pages; }
    void setCurrentPage(int page);
    int currentPage() const { return current; }
    void setPageIndicatorColor(const QColor& color);
    void setCurrentPageIndicatorColor(const QColor& color);
    void setDotSize(double size, double spacing);

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentPageChanged(int page);
    // A page chosen by a click (after currentPageChanged).
    void pageSelected(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pages = 0;
    int current = 0;
    QColor dotColor = QColor(0, 0, 0, 60);
    QColor currentColor = Qt::black;
    double dot = 8;
    double gap = 10;
};

}  // namespace ui
