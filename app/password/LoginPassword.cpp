#include "LoginPassword.h"

#include "LoginCheck.h"
#include "ProgramModules.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace LoginPassword {
namespace {
constexpr std::size_t ProblemBytes = 512;

struct LoginModule {
    OrvaneCheckLoginFunction checkLogin = nullptr;
    QString problem;
};

LoginModule Load()
{
    LoginModule module;
    const QString fileName = QStringLiteral(ORVANE_PAM_MODULE);
    const QStringList paths = ProgramModulePaths(fileName);
    const QString found = FindProgramModule(paths);
    if (found.isEmpty()) {
        //: Joins the paths in "it was looked for as %2"; keep the blanks on either side.
        const QString joiner = QCoreApplication::translate("LoginPassword", " and ");
        //: Why the login password cannot be checked; %1 is a file name, %2 the paths tried.
        module.problem =
            QCoreApplication::translate("LoginPassword", "the module %1 is missing; it was looked for as %2")
                .arg(fileName, paths.join(joiner));
        return module;
    }
    QLibrary library(found);
    module.checkLogin =
        reinterpret_cast<OrvaneCheckLoginFunction>(library.resolve(LoginCheck::CheckLoginName));
    if (!module.checkLogin)
        //: Why the login password cannot be checked; %1 is the module's path, %2 the system's reason.
        module.problem = QCoreApplication::translate("LoginPassword", "the module %1 cannot be used: %2")
                             .arg(found, library.errorString());
    return module;
}

const LoginModule& Module()
{
    static const LoginModule module = Load();
    return module;
}
} // namespace

QString Unavailable()
{
    return Module().problem;
}

Checked Check(const QString& typed)
{
    Checked checked;
    if (!Module().checkLogin) {
        checked.problem = Module().problem;
        return checked;
    }
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name) {
        //: Why the login password cannot be checked.
        checked.problem = QCoreApplication::translate("LoginPassword", "this user has no name in the system");
        return checked;
    }
    QByteArray password = typed.toUtf8();
    char problem[ProblemBytes] = {};
    const int result = Module().checkLogin(LoginCheck::Service, user->pw_name, password.constData(), problem,
                                           sizeof problem);
    explicit_bzero(password.data(), size_t(password.size()));
    checked.accepted = result == 1;
    if (result < 0)
        checked.problem = QString::fromLocal8Bit(problem);
    return checked;
}
} // namespace LoginPassword
