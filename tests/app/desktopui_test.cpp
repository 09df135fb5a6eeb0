// The real desktop's message box with "Do not show this again": the check box is there, in the
// catalogue's words with an access key, and its tick is the answer.

#include "app/desktopuserinterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Plays the user on the box once it is shown: ticks the check box or not, and presses OK.
class TBoxAnswer {
public:
  explicit TBoxAnswer(bool tick) {
    FPoll = new QTimer;
    QObject::connect(FPoll, &QTimer::timeout, [this, tick] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      Text = box->text();
      if (QCheckBox* optOut = box->checkBox()) {
        CheckBoxText = optOut->text();
        optOut->setChecked(tick);
      }
      box->button(QMessageBox::Ok)->click();
    });
    FPoll->start(10);
  }
  ~TBoxAnswer() { delete FPoll.data(); }

  QString Text;
  QString CheckBoxText;

private:
  QPointer<QTimer> FPoll;
};

TEST(DesktopUserInterface, TheOptOutBoxAnswersWithTheTick) {
  TDesktopUserInterface desktop;
  for (bool tick : {false, true}) {
    TBoxAnswer answer(tick);
    EXPECT_EQ(desktop.ShowMessageWithOptOut(mkInformation, QStringLiteral("<b>12 lines</b>")), tick);
    EXPECT_EQ(answer.Text, QStringLiteral("<b>12 lines</b>"));
    EXPECT_EQ(answer.CheckBoxText, QStringLiteral("&Do not show this again"));
  }
}

}  // namespace
