#pragma once

#include "Widgets/Label.h"
#include "Widgets/TableViewCell.h"
#include "Widgets/View.h"

// A tutor chip: a circle with the first character of the tutor's name, ringed in the accent
// colour while selected. The owner sets the letter with setTutorName.
class TutorCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit TutorCell(QWidget* parent = nullptr);

    ui::Lazy<ui::View> containerView{this};
    ui::Lazy<ui::Label> tutorNameLabel{containerView.get()};

    // Shows the first user-perceived character of the name (an emoji or accented letter whole).
    void setTutorName(const QString& name);
    void setSelected(bool selected) override;

private:
    void setupViews();
    void setupLayout();
};
