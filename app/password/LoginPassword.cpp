/*
 * Checks a typed password against the login of the user this process runs as, through a function
 * from a module loaded once. Both Check and Unavailable go through Module(), so whichever comes
 * first triggers the load. Built without ORVANE_PAM_MODULE, no function is ever set and Check ends
 * with the reason.
 */
#include "LoginPassword.h"

#include "LoginCheck.h"
#include "ProgramModules.h"

#include <QCoreApplication>

#include <cstring>

#ifdef ORVANE_PAM_MODULE
#include <pwd.h>
#include <unistd.h>
#endif

namespace LoginPassword {
namespace {
constexpr std::size_t ProblemBytes = 512;

struct LoginModule {
    OrvaneCheckLoginFunction checkLogin = nullptr;
    QString problem;
};

LoginModule Load()
{
#ifndef ORVANE_PAM_MODULE
    //: Why the login password cannot be checked: the system has no PAM (Windows).
    return {nullptr,
            QCoreApplication::translate("LoginPassword", "this system offers no login password check")};
#else
    const LoadedModule loaded =
        LoadProgramModule(QStringLiteral(ORVANE_PAM_MODULE), {LoginCheck::CheckLoginName});
    LoginModule module;
    module.problem = loaded.problem;
    if (!loaded.functions.isEmpty())
        module.checkLogin = reinterpret_cast<OrvaneCheckLoginFunction>(loaded.functions[0]);
    return module;
#endif
}

const LoginModule& Module()
{
    // The first result is kept for the life of the process, a failed load included, so there is no
    // second try.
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
#ifdef ORVANE_PAM_MODULE
    // The name comes from the effective user id, not from the environment, which the caller could
    // set.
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
    // A plain memset before the buffer is freed could be optimised away; explicit_bzero is not.
    explicit_bzero(password.data(), size_t(password.size()));
    // A refusal (0) leaves `problem` empty; only a negative result fills it, so callers can tell a
    // wrong password from a check that failed.
    checked.accepted = result == 1;
    if (result < 0)
        checked.problem = QString::fromLocal8Bit(problem);
#endif
    return checked;
}
} // namespace LoginPassword
