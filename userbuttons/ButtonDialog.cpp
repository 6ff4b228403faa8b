#include "ButtonDialog.h"

#include "ButtonTable.h"
#include "FileDialogService.h"
#include "Services.h"
#include "Twips.h"
#include "WindowKinds.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

ButtonDialog::ButtonDialog(const QString& title, int leftTwips, int topTwips)
    : title_(title), leftTwips_(leftTwips), topTwips_(topTwips)
{}

QWidget* ButtonDialog::CreateWindow()
{
    auto* window = NewOffTaskBarWindow();
    window->setWindowTitle(title_);
    window->setGeometry(Twips::Rect(leftTwips_, topTwips_, 3705, 1635));

    lblrun = new QLabel(QStringLiteral("Run"), window);
    lblrun->setGeometry(Twips::Rect(0, 120, 1575, 375));
    lblrun->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtrun = new QLineEdit(window);
    txtrun->setGeometry(Twips::Rect(0, 360, 1935, 285));
    lblcaption = new QLabel(QStringLiteral("Caption"), window);
    lblcaption->setGeometry(Twips::Rect(0, 720, 1935, 375));
    lblcaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtcaption = new QLineEdit(window);
    txtcaption->setGeometry(Twips::Rect(0, 960, 2055, 285));
    // A command line or caption may be of any length.
    txtrun->setMaxLength(std::numeric_limits<int>::max());
    txtcaption->setMaxLength(std::numeric_limits<int>::max());

    btnbrowse = new QPushButton(QStringLiteral("&Browse"), window);
    btnbrowse->setGeometry(Twips::Rect(2280, 120, 1335, 375));
    btncancel = new QPushButton(QStringLiteral("&Cancel"), window);
    btncancel->setGeometry(Twips::Rect(2280, 600, 1335, 255));
    btnok = new QPushButton(QStringLiteral("&Ok"), window);
    btnok->setGeometry(Twips::Rect(2280, 960, 1335, 375));
    // Enter and Escape mean nothing to these dialogs: no button is the default one.
    for (QPushButton* button : {btnbrowse, btncancel, btnok}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    QWidget::setTabOrder(btnbrowse, btncancel);
    QWidget::setTabOrder(btncancel, btnok);
    QWidget::setTabOrder(btnok, txtrun);
    QWidget::setTabOrder(txtrun, txtcaption);
    btnbrowse->setFocus();

    connect(btnbrowse, &QPushButton::clicked, this, [this] { btnbrowse_Click(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancel_Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnok_Click(); });
    return window;
}

void ButtonDialog::ForgetControls()
{
    lblrun = nullptr;
    txtrun = nullptr;
    lblcaption = nullptr;
    txtcaption = nullptr;
    btnbrowse = nullptr;
    btncancel = nullptr;
    btnok = nullptr;
}

QStringList ButtonDialog::BrowseFilters()
{
    QStringList filters{QStringLiteral("Application(*.exe) (*.exe)")};
#ifndef Q_OS_WIN
    filters << QStringLiteral("All files (*)");
#endif
    return filters;
}

void ButtonDialog::btnbrowse_Click()
{
    const auto picked = Services::Files().OpenFile(Window(), QStringLiteral("Browse"), BrowseFilters());
    // The dialog may have been closed while the picker was up.
    if (picked && txtrun)
        txtrun->setText(*picked);
}

void ButtonDialog::btncancel_Click()
{
    Unload();
}

QString ButtonDialog::CaptionToStore() const
{
    return ButtonTable::CaptionFor(txtcaption->text(), txtrun->text());
}
