#pragma once

#include <QDialog>

class QPushButton;

// The consent question itself. Accept and Decline close it with an answer; closing it any
// other way leaves the question open for the next launch.
class ConsentFormDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { none, accepted, declined };

    explicit ConsentFormDialog(QWidget* parent);

    Choice choice() const { return chosen; }
    QPushButton* acceptButton() const { return acceptButtonView; }
    QPushButton* declineButton() const { return declineButtonView; }

private:
    Choice chosen = Choice::none;
    QPushButton* acceptButtonView = nullptr;
    QPushButton* declineButtonView = nullptr;
};
