#include "WaitNotice.h"

#include "RefusalDelay.h"
#include "TextFit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace Lock {
namespace {
QString WaitText(int seconds)
{
    if (seconds == 0)
        return {};
    // English shows untranslated, so one second has a text of its own; each translation gives its language's
    // plural forms for the rest.
    if (seconds == 1)
        return QCoreApplication::translate("WaitNotice", "Wait 1 second before the next try.");
    return QCoreApplication::translate("WaitNotice", "Wait %n seconds before the next try.", nullptr,
                                       seconds);
}
} // namespace

QLabel* NewWaitNotice(QWidget* dialog, const QRect& place, QPushButton* ok)
{
    auto* notice = new QLabel(dialog);
    notice->setObjectName(QStringLiteral("lblWait"));
    notice->setGeometry(place);
    const auto update = [notice, ok] {
        const RefusalDelay& delay = RefusalDelay::Instance();
        notice->setText(WaitText(delay.StepsLeft()));
        TextFit::FitText(notice);
        ok->setEnabled(!delay.Waiting());
    };
    QObject::connect(&RefusalDelay::Instance(), &RefusalDelay::Changed, notice, update);
    update();
    return notice;
}
} // namespace Lock
