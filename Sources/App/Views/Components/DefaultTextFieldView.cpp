#include "DefaultTextFieldView.h"

#include "AppColor.h"
#include "AppFont.h"
#include "DesignScale.h"
#include "Widgets/Layout/ConstraintLayout.h"

DefaultTextFieldView::DefaultTextFieldView(QWidget* parent) : ui::View(parent) { setupViews(); }

void DefaultTextFieldView::setupViews() {
    textField->setTextColor(AppColor::titleText);
    textField->setFont(appFont(15, FontWeight::regular));
    bottomLineView->setBackgroundColor(AppColor::line);
    ui::addSubview(this, textField);
    ui::addSubview(this, bottomLineView);

    const double s = designScale();
    using ui::layout;
    // field: top 0, leading and trailing 10 inside, 40 high
    layout(textField).top().equalTo(this);
    layout(textField).horizontalEdges().equalTo(this).inset(10 * s);
    layout(textField).height().equalTo(40 * s);
    // line: leading, trailing and bottom on the view, top on the field's bottom, 1 high
    layout(bottomLineView).horizontalEdges().bottom().equalTo(this);
    layout(bottomLineView).top().equalTo(textField).bottom();
    layout(bottomLineView).height().equalTo(1 * s);
}

