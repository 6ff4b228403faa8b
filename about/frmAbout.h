#pragma once

#include "Form.h"
#include "RegistryValue.h"

#include <QString>
#include <QStringList>

#include <array>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QFrame;

// The About window: the program's icon, name, version, description and licence, an OK button, a button that
// starts the system information program and a check box that makes Orvane start when the user logs in. The
// class also finds and starts that program without its window loaded.
class frmAbout : public Form {
    Q_OBJECT
public:
    using KeyLookup = Registry::Lookup;

    // What the user is told when no system information program can be started, in the user's language: the
    // programs looked for, as the bar's other fixed buttons name theirs.
    static QString UnavailableMessage();
    // The programs the system information lookup stands for: the installation's candidates for it, else the
    // program file Windows keeps.
    static QStringList SysInfoProgramsLookedFor();

    // Starts the system information program the registry names; tells the user when there is none.
    void StartSysInfo();
    // Reads one registry value as text into KeyVal. A text value loses one terminating NUL; a 32-bit number
    // becomes its unsigned decimal digits; a value of any other type is read but leaves KeyVal as passed.
    // When the value cannot be read KeyVal is emptied; when it reads as empty data (Failed) KeyVal stays.
    KeyLookup GetKeyValue(Registry::Handle KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                          QString& KeyVal);

    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Writes or removes the autostart entry as the box now says; a failure is told, and the box then shows
    // what is so.
    void chkAutostart_Click();

    QLabel* picIcon = nullptr;
    QLabel* lblAppTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblDescription = nullptr;
    std::array<QFrame*, 2> Line1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QCheckBox* chkAutostart = nullptr;
    QLabel* lblLicence = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;

private:
    bool TryStartSysInfo();
};
