/*
 * Implements the screen's container lookups and its presentation calls. navigationController and
 * tabBarController walk up the widget parents to the nearest container of that type. present and
 * dismiss hand the work to Presentation. Hero ids are kept as a dynamic widget property.
 */
#include "ViewController.h"

#include "NavigationController.h"
#include "Presentation.h"
#include "TabBarController.h"

namespace ui {

ViewController::ViewController(QWidget* parent) : View(parent) {}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent rather than this widget, so a container never finds itself; returns
    // null when no ancestor matches.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigationController*>(w)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<TabBarController*>(w)) return tabs;
    return nullptr;
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion) {
    Presentation::present(this, controller, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // presented is a QPointer, so once the presented screen is deleted it reads null and the call
    // dismisses this screen instead.
    ViewController* target = presented ? presented.data() : this;
    Presentation::dismiss(target, animated, std::move(completion));
}

// Kept under the "ui.heroId" property; a view never tagged reads back an empty string, because an
// invalid QVariant converts to an empty QString.
void setHeroId(QWidget* view, const QString& id) { view->setProperty("ui.heroId", id); }
QString heroId(const QWidget* view) { return view->property("ui.heroId").toString(); }

}  // namespace ui
