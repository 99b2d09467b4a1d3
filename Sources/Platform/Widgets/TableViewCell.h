#pragma once

#include "View.h"

#include <QString>

#include <functional>

namespace ui {

// A row of a table or an item of a collection. Cells are reused: prepareForReuse runs before a
// cell shows another row. A self-sizing cell answers heightForWidth.
class TableViewCell : public View {
    Q_OBJECT
public:
    explicit TableViewCell(QWidget* parent = nullptr);

    QString reuseIdentifier() const;
    virtual void prepareForReuse() {}
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected; }
    // Self-sizing: the height the constraints inside the cell give it at a width; a cell without
    // constraints answers its size hint's height. Cells may override both.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Background while selected (none: selection shows nothing).
    void setSelectedBackgroundColor(const QColor& color) { selectedColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected = false;
    QColor selectedColor;
};

using CollectionViewCell = TableViewCell;

// One row of a context menu.
struct ContextMenuAction {
    QString title;
    QString symbol;  // an icon registry symbol name, or empty
    bool destructive = false;
    std::function<void()> handler;
};

// The type name of a cell class: the identifier it is registered and reused under.
template <class T>
QString cellIdentifier() {
    return QString::fromLatin1(T::staticMetaObject.className()).section(QStringLiteral("::"), -1);
}

}  // namespace ui
