#pragma once
// Answers the message boxes that the code under test shows modally: polls for the active modal
// QMessageBox, records its caption, text and informative text and presses `answer` (OK unless a
// test says otherwise).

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
            infos.append(box->informativeText());
            icons.append(box->icon());
            buttons.append(box->standardButtons());
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->accept();
        });
        poll_.start(10);
    }

    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList captions;
    QStringList texts;
    QStringList infos;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButtons> buttons;

  private:
    QTimer poll_;
};
