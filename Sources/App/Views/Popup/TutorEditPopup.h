#pragma once

#include "Bases/BaseViewController.h"
#include "Views/Components/PopupButton.h"

#include <QPointer>

// What presents the tutor menu; it requires nothing: the menu uses the presenter's navigation.
class TutorEditPopupPopupDelegate {
public:
    virtual ~TutorEditPopupPopupDelegate() = default;
};

// The home header's "…" menu: one "Edit Tutor" row, 270 × 50 points. A tap closes the menu and,
// when the presenting screen still exists, emits editTutorTapped, on which the presenter opens
// the tutor list on its navigation controller. Not throttled.
class TutorEditPopup : public BaseViewController {
    Q_OBJECT
public:
    static constexpr double width = 270;  // points, not scaled
    static constexpr double height = 50;

    explicit TutorEditPopup(QWidget* parent = nullptr);

    ui::Lazy<PopupButton> editButton{this};
    // The presenter (a ui::ViewController implementing TutorEditPopupPopupDelegate), held weakly.
    QPointer<ui::ViewController> delegate;

    // The "Edit Tutor" row was tapped: the menu is closing and delegate still exists.
    void editTapped();

Q_SIGNALS:
    void editTutorTapped();

protected:
    void setupViews() override;
    void setupRx() override;
};
