/*
 * Answers icon requests from one object that keeps two caches for the run: the icon names of each
 * command, and the icon for each pair of stored icon and names. Names do not depend on the theme
 * and survive its change; icons are valid only for the set-up numbered serial_. For() sets up the
 * theme and fills the caches, while Known() only returns an icon already kept under the set-up in
 * force.
 */
#include "ShownIcons.h"

#include "AppSingleton.h"
#include "InstalledIconNames.h"
#include "ProgramIconNames.h"
#include "ProgramIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace ShownIcons {
namespace {
// What the lookups learnt, for the run. Parented to the application, so no icon outlives it.
class Lookups : public QObject {
public:
    // Null without an application.
    static Lookups* Instance() { return QCoreApplication::instance() ? &AppSingleton<Lookups>() : nullptr; }

    void Forget()
    {
        // installedRead_ is left alone here: Icon() resets it when it meets a new set-up number.
        names_.clear();
        icons_.clear();
        ProgramIcons::ForgetThemeSetUp();
    }

    std::optional<QIcon> Kept(const QString& stored, const QString& command)
    {
        // Zero means that no icon has been looked up yet. A different number means the kept icons
        // belong to an earlier set-up and must not be shown.
        if (serial_ == 0 || ProgramIcons::ThemeSetUpInForce() != serial_)
            return std::nullopt;
        const auto found = icons_.constFind(Key(stored, Names(command)));
        if (found == icons_.constEnd())
            return std::nullopt;
        return *found;
    }

    QIcon Icon(const QString& stored, const QString& command)
    {
        // A theme set up anew (another theme, or after Forget()) may answer otherwise.
        const quint64 serial = ProgramIcons::EnsureThemeSetUp();
        if (serial != serial_) {
            icons_.clear();
            installedRead_ = false;
            serial_ = serial;
        }
        const QStringList& names = Names(command);
        const QString key = Key(stored, names);
        auto found = icons_.constFind(key);
        if (found == icons_.constEnd()) {
            // The installed names are read at the first miss and at most once per set-up, so
            // answers from the cache never pay for it.
            if (!installedRead_) {
                installed_.Build(ProgramIcons::CurrentFolders());
                installedRead_ = true;
            }
            // Whatever Resolve() gives is kept, a null icon included, so a fruitless search is not
            // repeated.
            found = icons_.insert(key, ProgramIcons::Resolve(stored, names, &installed_));
        }
        return *found;
    }

private:
    friend Lookups& AppSingleton<Lookups>();
    Lookups() = default;

    static QString Key(const QString& stored, const QStringList& names)
    {
        // The null character keeps the parts apart: stored "ab" with name "c" differs from stored
        // "a" with name "bc". Commands that yield the same names share one icon.
        return stored + QChar() + names.join(QChar());
    }

    // The reference points into names_, so it must not be used after another insertion or
    // Forget().
    const QStringList& Names(const QString& command)
    {
        auto found = names_.constFind(command);
        if (found == names_.constEnd())
            found = names_.insert(command, ProgramIconNames::NamesForCommand(command));
        return *found;
    }

    // The theme set-up the kept icons were looked up under.
    quint64 serial_ = 0;
    QHash<QString, QStringList> names_;
    QHash<QString, QIcon> icons_;
    InstalledIconNames installed_;
    bool installedRead_ = false;
};
} // namespace

QIcon For(const QString& stored, const QString& command)
{
    if (Lookups* lookups = Lookups::Instance())
        return lookups->Icon(stored, command);
    return ProgramIcons::Resolve(stored, ProgramIconNames::NamesForCommand(command), nullptr);
}

std::optional<QIcon> Known(const QString& stored, const QString& command)
{
    if (Lookups* lookups = Lookups::Instance())
        return lookups->Kept(stored, command);
    return std::nullopt;
}

void Forget()
{
    if (Lookups* lookups = Lookups::Instance())
        lookups->Forget();
}
} // namespace ShownIcons
