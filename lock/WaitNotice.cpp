#include "WaitNotice.h"

#include "RefusalDelay.h"

#include <QLabel>
#include <QPushButton>

namespace Lock {
namespace {
QString WaitText(int seconds)
{
    if (seconds == 0)
        return {};
    return seconds == 1 ? QStringLiteral("Wait 1 second before the next try.")
                        : QStringLiteral("Wait %1 seconds before the next try.").arg(seconds);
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
        ok->setEnabled(!delay.Waiting());
    };
    QObject::connect(&RefusalDelay::Instance(), &RefusalDelay::Changed, notice, update);
    update();
    return notice;
}
} // namespace Lock
