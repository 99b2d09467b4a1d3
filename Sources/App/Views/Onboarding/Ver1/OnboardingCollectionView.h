#pragma once

#include "OnboardingCell.h"
#include "Widgets/View.h"

#include <QList>
#include <QPointer>

#include <functional>

class QPropertyAnimation;

// The onboarding carousel: one full-size item per page side by side, moved only by code (no
// hand scrolling). Items come from the data source on reloadData.
class OnboardingCollectionView : public ui::View {
    Q_OBJECT
public:
    static constexpr double scrollDuration = 0.35;

    explicit OnboardingCollectionView(QWidget* parent = nullptr);

    std::function<int()> numberOfItems;
    std::function<void(OnboardingCell*, int)> configureCell;

    void reloadData();
    int itemCount() const { return int(cells.size()); }
    OnboardingCell* cellForItem(int item) const;
    // Centres the item; an item that does not exist is ignored (returns false).
    bool scrollToItem(int item, bool animated);
    // The item the carousel rests on or moves to.
    int targetItem() const { return target; }

protected:
    void layoutSubviews() override;

private:
    QWidget* content;
    QList<QPointer<OnboardingCell>> cells;
    QPointer<QPropertyAnimation> running;
    int target = 0;
};
