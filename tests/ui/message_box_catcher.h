#pragma once
// Answers the message boxes that the code under test shows modally: polls for the active modal
// QMessageBox, records its caption and text and presses its OK button.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class MessageBoxCatcher : public QObject {
  public:
    MessageBoxCatcher() {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->isHidden()) return;
            captions.append(box->windowTitle());
            texts.append(box->text());
            icons.append(box->icon());
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
        });
        poll_.start(10);
    }

    QStringList captions;
    QStringList texts;
    QList<QMessageBox::Icon> icons;

  private:
    QTimer poll_;
};
