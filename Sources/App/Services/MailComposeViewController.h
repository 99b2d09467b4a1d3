#pragma once

#include "MailComposeViewControllerDelegate.h"

#include <QObject>

#include <concepts>
#include <functional>

// What MailController needs of a composer: its delegate, a way to close it, an empty
// composer from the plain constructor and, for the kind, whether mail can be sent now.
// Composers are QObjects, so a composer that is gone is noticed.
class MailComposeViewController {
public:
    virtual ~MailComposeViewController() = default;
    virtual MailComposeViewControllerDelegate* mailComposeDelegate() const = 0;
    virtual void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate) = 0;
    virtual void dismissComposer(bool animated, std::function<void()> completion) = 0;
};

template <class T>
concept MailComposeViewControllerType =
    std::derived_from<T, MailComposeViewController> && std::derived_from<T, QObject> && std::default_initializable<T> &&
    requires {
        { T::canSendMail() } -> std::convertible_to<bool>;
    };
