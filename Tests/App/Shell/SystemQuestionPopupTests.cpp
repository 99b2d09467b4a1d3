/*
 * Tests the popup the app shows for system questions. Both the tracking permission question and
 * the consent form must appear as a SystemQuestionPopup covering the window, keep clicks from
 * reaching what lies behind, and report accept, decline or Escape. The fixture installs the popup
 * as presenter after the base set-up and clears both presenters before the base tear-down, and
 * answer() drives the open popup as a person would. The consent test also follows a second start
 * to see which stored answers bring the question back, and a last test checks that the card fits
 * windows from small to wide.
 */
#include "ShellFixture.h"

#include "Consent/ConsentForm.h"
#include "Consent/ConsentInformation.h"
#include "System/TrackingPermission.h"
#include "Foundation/AppPaths.h"
#include "Views/Components/DesignScale.h"
#include "Views/Popup/PopupCard.h"
#include "Views/Popup/SystemQuestionPopup.h"
#include "Widgets/Button.h"

#include <QTest>

#include <optional>

namespace {
// What a person reaches at a point of the window: the top-most widget there.
QWidget* widgetAt(QWidget* window, QPoint point) { return window->childAt(point); }

// Walks up the parent chain starting at widget itself, so a widget counts as inside itself and a
// null widget is inside nothing.
bool isInside(const QWidget* widget, const QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor) return true;
    return false;
}
}  // namespace

class SystemQuestions : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        SystemQuestionPopup::installAsPresenter();
    }
    void TearDown() override {
        TrackingPermission::shared().setQuestionPresenter(nullptr);
        ConsentForm::setPresenter(nullptr);
        ShellFixture::TearDown();
    }

    // findChild searches the whole tree and returns the first popup found or nullptr, which is why
    // tests flush deferred deletes before expecting nullptr.
    SystemQuestionPopup* shownPopup() { return window->findChild<SystemQuestionPopup*>(); }

    // Answers the open question as a person would: a click on a button, or Escape.
    void answer(const QString& how) {
        SystemQuestionPopup* popup = shownPopup();
        ASSERT_NE(popup, nullptr);
        if (how == QStringLiteral("escape")) {
            // Escape goes to the focused widget, or to the window when nothing has focus.
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Escape);
        } else {
            // Any text other than "accept" clicks decline.
            ui::Button* button = how == QStringLiteral("accept") ? popup->acceptButton.get() : popup->declineButton.get();
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
    }
};

TEST_F(SystemQuestions, TheTrackingQuestionIsTheAppsOwnModalPopupAndEachAnswerIsKept) {
    struct Case { const char* how; TrackingPermission::Status status; };
    for (auto c : {Case{"accept", TrackingPermission::Status::authorized}, Case{"decline", TrackingPermission::Status::denied},
                   Case{"escape", TrackingPermission::Status::denied}}) {
        SCOPED_TRACE(c.how);
        // Removing the stored file makes each case ask afresh instead of reusing the previous
        // case's answer.
        QFile::remove(apppaths::configDir() + QStringLiteral("/tracking-permission.json"));
        // Something clickable behind the question.
        auto* behind = new ui::Button(window);
        behind->setGeometry(window->rect());
        behind->show();
        int clicksBehind = 0;
        QObject::connect(behind, &QAbstractButton::clicked, [&] { ++clicksBehind; });
        settle();

        std::optional<TrackingPermission::Status> answered;
        TrackingPermission::shared().requestTrackingAuthorization([&](TrackingPermission::Status s) { answered = s; });
        ASSERT_TRUE(waitUntil([&] { return shownPopup() && shownPopup()->isVisible(); }, 2000));
        SystemQuestionPopup* popup = shownPopup();
        // The popup covers the whole window, so every point of the window belongs to it.
        EXPECT_EQ(popup->geometry(), window->rect());
        EXPECT_EQ(popup->titleLabel->text(), TrackingPermission::question().title);
        EXPECT_EQ(popup->acceptButton->title(), QStringLiteral("Allow"));

        // A click where the button behind shows lands on the question's backdrop.
        QWidget* hit = widgetAt(window, QPoint(5, 5));
        EXPECT_TRUE(isInside(hit, popup));
        // The click is sent to the widget found at (5, 5), with the point mapped into that
        // widget's own coordinates.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, QPoint(5, 5)));
        QCoreApplication::processEvents();
        EXPECT_EQ(clicksBehind, 0);
        EXPECT_FALSE(answered.has_value());

        answer(QString::fromLatin1(c.how));
        ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }, 2000));
        // Accept and decline are kept as authorized and denied; Escape is kept as denied too.
        EXPECT_EQ(*answered, c.status);
        EXPECT_EQ(TrackingPermission::shared().status(), c.status);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownPopup(), nullptr);
        // behind is deleted at the end of each case, so each case adds a fresh one.
        delete behind;
    }
}

TEST_F(SystemQuestions, TheConsentFormStoresAcceptOrDeclineAndLeavesTheQuestionOpenOnEscape) {
    struct Case { const char* how; ConsentInformation::Answer stored; bool canRequestAds; };
    for (auto c : {Case{"accept", ConsentInformation::Answer::granted, true},
                   Case{"decline", ConsentInformation::Answer::declined, false},
                   Case{"escape", ConsentInformation::Answer::none, false}}) {
        SCOPED_TRACE(c.how);
        auto& info = ConsentInformation::shared();
        // With the storage file removed and the state reset, the update finds no answer, so the
        // form is required.
        QFile::remove(ConsentInformation::storagePath());
        info.reset();
        bool updated = false;
        info.requestConsentInfoUpdate(ConsentRequestParameters{}, [&](std::optional<Error>) { updated = true; });
        ASSERT_TRUE(waitUntil([&] { return updated; }, 3000));
        ASSERT_TRUE(info.isFormRequired());
        settle();
        bool done = false;
        ConsentForm::loadAndPresentIfRequired(window, [&](std::optional<Error> error) {
            EXPECT_FALSE(error.has_value());
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return shownPopup() && shownPopup()->isVisible(); }, 2000));
        EXPECT_EQ(shownPopup()->titleLabel->text(), ConsentForm::question().title);
        // What the form says about asking again is what happens below.
        const QString shownText = shownPopup()->subtitleLabel->text();
        EXPECT_FALSE(shownText.contains(QStringLiteral("only once"))) << shownText.toStdString();
        EXPECT_TRUE(shownText.contains(QStringLiteral("Your choice is kept"))) << shownText.toStdString();
        EXPECT_TRUE(shownText.contains(QStringLiteral("without choosing, you are asked again at the next start")))
            << shownText.toStdString();
        answer(QString::fromLatin1(c.how));
        ASSERT_TRUE(waitUntil([&] { return done; }, 2000));
        EXPECT_EQ(info.storedAnswer(), c.stored);
        // Only a granted answer allows ad requests; Escape stores none.
        EXPECT_EQ(info.canRequestAds(), c.canRequestAds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The next start: only a closed form without a choice is shown again.
        info.reset();
        updated = false;
        info.requestConsentInfoUpdate(ConsentRequestParameters{}, [&](std::optional<Error>) { updated = true; });
        ASSERT_TRUE(waitUntil([&] { return updated; }, 3000));
        // Only a form closed without a choice is required again. It is closed again with Escape so
        // that its completion runs and the case can end.
        const bool askedAgain = c.stored == ConsentInformation::Answer::none;
        EXPECT_EQ(info.isFormRequired(), askedAgain);
        done = false;
        ConsentForm::loadAndPresentIfRequired(window, [&](std::optional<Error>) { done = true; });
        if (askedAgain) {
            ASSERT_TRUE(waitUntil([&] { return shownPopup() && shownPopup()->isVisible(); }, 2000));
            answer(QStringLiteral("escape"));
        }
        ASSERT_TRUE(waitUntil([&] { return done; }, 2000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownPopup(), nullptr);
        // Reset so that the next case starts with no answer held in memory.
        info.reset();
    }
}

TEST_F(SystemQuestions, TheCardStaysInsideTheWindowAndKeepsACardsWidthOnAWideOne) {
    struct Case { QSize size; };
    // For each size, from a small phone to a wide desktop, the card must lie fully inside the
    // window and be no wider than maximumCardWidth times designScale, rounded up plus one pixel,
    // and both buttons must lie inside the card.
    for (auto c : {Case{{320, 480}}, Case{{393, 852}}, Case{{1280, 800}}, Case{{1920, 1080}}}) {
        SCOPED_TRACE(c.size.width());
        window->resize(c.size);
        settle();
        std::optional<SystemQuestionAnswer> answered;
        // Presented with a nullptr parent, the popup is still expected inside the window, where
        // shownPopup looks for it.
        SystemQuestionPopup::present(nullptr, ConsentForm::question(), [&](SystemQuestionAnswer a) { answered = a; });
        SystemQuestionPopup* popup = shownPopup();
        ASSERT_NE(popup, nullptr);
        settle();
        // The card's rectangle in window coordinates: frameView's top-left mapped up to the
        // window, with frameView's size.
        const QRect card(popup->frameView->mapTo(window, QPoint(0, 0)), popup->frameView->size());
        EXPECT_TRUE(window->rect().contains(card)) << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
        EXPECT_LE(card.width(), int(std::ceil(popupcard::maximumCardWidth * designScale())) + 1);
        for (ui::Button* button : {popup->acceptButton.get(), popup->declineButton.get()})
            EXPECT_TRUE(popup->frameView->rect().contains(button->geometry()));
        screenshot(QStringLiteral("first-run-consent-%1x%2").arg(c.size.width()).arg(c.size.height()));
        answer(QStringLiteral("escape"));
        ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }, 2000));
        // Escape on a plain question reports dismissed, not decline.
        EXPECT_EQ(*answered, SystemQuestionAnswer::dismissed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
