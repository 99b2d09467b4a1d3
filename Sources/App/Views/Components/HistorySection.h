#pragma once

#include "Bases/BaseTableViewCell.h"
#include "Widgets/Label.h"
#include "Widgets/Layout/LayoutConstraint.h"
#include "Widgets/View.h"

#include <QString>

// The title row of one age group of the history ("TODAY", ...). The group's conversation cards
// follow it as rows of the same table, so a long history builds only the cards that show; their
// heights are the group's: n cards of 64 points with 12 between them and 5 after the last.
// An empty group leaves a row one point high with its title hidden. Every number here is in
// points, not scaled.
class HistorySection : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit HistorySection(QWidget* parent = nullptr);

    ui::Lazy<ui::View> titleFrameView{this};
    ui::Lazy<ui::Label> titleLabel{titleFrameView.get()};

    // Fills the row for a group of `count` conversations; first: the group is "TODAY".
    void configure(int count, const QString& title, bool first);

    static constexpr double cardHeight = 64;
    static constexpr double cardSpacing = 12;
    static constexpr double cardsBottom = 5;
    // The title row: the top inset (20 for the first group, 25 for the others), the 17-point
    // title and the 12-point gap to the cards; 1 for an empty group.
    static double titleRowHeight(int count, bool first);
    // The cards of a group together: (n - 1) × 12 + n × 64 + 5, or 0 without any.
    static double cardsHeight(int count);
    // One card row: the card and the gap after it (5 after the group's last).
    static double cardRowHeight(int row, int count);

private:
    void setupViews();
    void setupLayout();

    ui::LayoutConstraint titleTopConstraint;
    ui::LayoutConstraint titleHeightConstraint;
};
