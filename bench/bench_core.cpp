// Measures the storage and password routines against the bare library calls they are built on, run side by
// side in one process, and prints each cost as a ratio to its baseline. Goal: both ratios at most 1.2.

#include "AppInfo.h"
#include "InstallationSettings.h"
#include "Module1.h"
#include "PasswordHash.h"
#include "Services.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Median time of one call, measuring candidate and baseline in turns so that both see the same machine load.
std::pair<double, double> MedianPair(int rounds, const std::function<void()>& candidate,
                                     const std::function<void()>& baseline)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        candidate();
        a.push_back(double(timer.nsecsElapsed()));
        timer.restart();
        baseline();
        b.push_back(double(timer.nsecsElapsed()));
    }
    // Sorting puts the median in the middle, so a round slowed by other work on the machine hardly
    // moves it. rounds must be at least 1. An odd number has a true middle: 41 rounds give index
    // 20, with 20 samples on either side.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// Takes nanoseconds, candidate first: 2.4e6 against 2.0e6 prints 2.400 ms, 2.000 ms and ratio
// 1.20. Above 1 the candidate is the slower.
void Report(const char* name, std::pair<double, double> times)
{
    std::printf("%-40s %10.3f ms  baseline %10.3f ms  ratio %.2f\n", name, times.first / 1e6,
                times.second / 1e6, times.first / times.second);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Declared before the settings objects, so it is destroyed after them and the folder outlasts
    // their last write.
    QTemporaryDir dir;
    // setPath affects only QSettings objects made later, so it has to come before the store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const InstallationSettings installation(dir.filePath(u"none.ini"_s));
    QSettingsStore store;
    Services::Install({&store, nullptr, nullptr, nullptr, &installation});

    Module1::ButtonCount = Module1::MaxButtons;
    for (int i = 0; i < Module1::MaxButtons; ++i) {
        Module1::ButtonCaptions[i] = QStringLiteral("Button %1").arg(i);
        Module1::ButtonCommands[i] = QStringLiteral("\"/usr/bin/program number %1\" --option value").arg(i);
    }
    QSettings bare(dir.filePath(u"bare.ini"_s), QSettings::IniFormat);
    Report("SaveButtonTable, 100 buttons",
           MedianPair(
               41, [] { Module1::SaveButtonTable(); },
               [&] {
                   // Button i has its command under key 2i and its caption under 2i + 1, so button
                   // 3 uses 6 and 7.
                   bare.setValue(u"Settings/ind"_s, u"100"_s);
                   for (int i = 0; i < Module1::MaxButtons; ++i) {
                       bare.setValue(u"Settings/"_s + QString::number(2 * i + 1), Module1::ButtonCaptions[i]);
                       bare.setValue(u"Settings/"_s + QString::number(2 * i), Module1::ButtonCommands[i]);
                   }
                   // setValue changes only memory; without sync the baseline would leave out
                   // writing the file.
                   bare.sync();
               }));

    Module1::SetPassword(u"lanterns"_s);
    const QByteArray salt(PasswordHash::SaltBytes, 'x');
    Report("PasswordMatches, 600000 rounds",
           MedianPair(
               7, [] { Module1::PasswordMatches(u"lanterns"_s); },
               [&] {
                   // The key's size counts in the cost: PBKDF2 with SHA-256 repeats all its
                   // iterations for each further 32 bytes.
                   unsigned char key[PasswordHash::KeyBytes];
                   PKCS5_PBKDF2_HMAC("lanterns", 8, reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), PasswordHash::DefaultIterations, EVP_sha256(),
                                     sizeof key, key);
               }));
    // The ratios are only printed; the exit status does not depend on them.
    return 0;
}
