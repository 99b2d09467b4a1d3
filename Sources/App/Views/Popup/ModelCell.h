#pragma once

#include "Bases/BaseCollectionViewCell.h"
#include "Models/ModelVersionModel.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// One page of the model chooser: a model version's avatar, name, icon, description and, at the
// bottom, the line of the service model behind it.
class ModelCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit ModelCell(QWidget* parent = nullptr);

    ui::Lazy<ui::ImageView> modelAvatar{this};
    ui::Lazy<ui::Label> modelNameLabel{this};
    ui::Lazy<ui::ImageView> modelIcon{this};
    ui::Lazy<ui::Label> bioLabel{this};
    ui::Lazy<ui::View> inforView{this};
    ui::Lazy<ui::ImageView> inforIcon{inforView.get()};
    ui::Lazy<ui::Label> inforLabel{inforView.get()};

    virtual void setupViews();
    virtual void setupLayout();
    // Fills the page from a version. Both pictures are cleared first, so a reused page never
    // shows another version's picture while (or instead of) loading its own.
    virtual void configure(const ModelVersionModel& version);

private:
    void showPicture(ui::ImageView* imageView, QString ModelCell::*wanted, const std::string& address);

    // The addresses the two pictures should show, to drop cache answers for an earlier version.
    QString avatarAddress;
    QString thumbAddress;
};
