#pragma once

#include <QPointer>
#include <QScrollArea>

namespace ui {

// A vertically scrolling page. Its content view spans the scroll view's width; its height is
// what the constraints inside it give at that width, so the page scrolls once its content is
// taller than the scroll view. Transparent: the screen shows
// through.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Puts the content view in (pinned to all edges, as wide as the scroll view).
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content; }
    void setShowsVerticalScrollIndicator(bool shows);
    // Measures the content again (after rows were added or removed).
    void updateContentSize();
    double contentOffsetY() const;
    void setContentOffsetY(double offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> content;
};

}  // namespace ui
