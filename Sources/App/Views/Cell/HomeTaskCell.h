#pragma once

#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

// A task of the "Recently" and "Most used" grids: its emoji and name, or a placeholder text
// beside a plain circle. The owning section writes the fields (showTask / showPlaceholder).
class HomeTaskCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit HomeTaskCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> topView{this};
    ui::Lazy<ui::Label> taskThumb{topView.get()};
    ui::Lazy<ui::Label> taskName{topView.get()};
    ui::Lazy<ui::View> taskThumbEmptyView{topView.get()};

    void showTask(const QString& name, const QString& avatar);
    // The emoji label keeps its old text, hidden.
    void showPlaceholder(const QString& text);

private:
    void setupViews();
    void setupLayout();
};
