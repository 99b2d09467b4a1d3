#pragma once

#include "Layout/LayoutConstraint.h"
#include "View.h"

#include <vector>

namespace ui {

enum class StackAxis { vertical, horizontal };

// Lines its arranged subviews up along an axis with a fixed spacing, each filling the stack
// across that axis. Its length along the axis follows the subviews; with none it is 0.
class StackView : public View {
    Q_OBJECT
public:
    explicit StackView(QWidget* parent = nullptr);
    ~StackView() override;

    void setAxis(StackAxis axis);
    StackAxis axis() const { return direction; }
    void setSpacing(double spacing);
    double spacing() const { return gap; }

    void addArrangedSubview(QWidget* view);
    // Takes the view out of the line (it stays a subview until deleted or moved).
    void removeArrangedSubview(QWidget* view);
    const std::vector<QWidget*>& arrangedSubviews() const { return arranged; }

private:
    void relink();
    void forget(QObject* view);

    StackAxis direction = StackAxis::vertical;
    double gap = 0;
    std::vector<QWidget*> arranged;
    std::vector<LayoutConstraint> links;
};

}  // namespace ui
